/*
 * Loads, places and draws the two menu windows from their configuration sections. Loading runs in
 * a fixed order: base picture and common keys, then date and indicators, then the position, which
 * also places the indicators. Drawing picks each indicator's cell from the current settings just
 * before it is drawn, so a changed setting needs no call to the window but shows only at the next
 * full draw.
 */
#include "scene/WindowMenus.h"

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "core/SystemParameter.h"

bool CMenuWindowBase::LoadBase(const ConfigSection* section)
{
    if (!LoadImageByName(ConfigValue(section, u"base").AsText(), image_)) return false;
    buttonsFollow_ = ConfigValue(section, u"sync button pos").GetBool() ? 1 : 0;
    ReadWindowKeys(section);
    return true;
}

void CMenuWindowBase::FinishLoad(const ConfigSection* section)
{
    Point p;
    ConfigValue(section, u"base pos").AsPoint(p);
    // Must follow the LoadIndicator calls: SetPosition reaches PlaceParts, which adds the
    // positions they read.
    SetPosition(p.x, p.y);
    ResetHover();
}

void CMenuWindowBase::DrawIncremental(UDIB& main, UDIB& backup)
{
    // The manager passes this call to hidden windows too, so the check is needed to keep their
    // buttons off the screen.
    if (IsVisible()) UpdateButtons(main, backup);
}

void CMenuWindowBase::Place(bool fourByThree)
{
    Point pos;
    // Without a base position in the section, the window stays where it is.
    if (ReadPlacement(FindConfigSection(section_), fourByThree, pos)) SetPosition(pos.x, pos.y);
}

bool CGameMenu::Load(const std::u16string&)
{
    const ConfigSection* section = FindConfigSection(kSection);
    if (!LoadBase(section)) return false;
    // Drops the date of an earlier load, so a section without the "date" key leaves none.
    date_.reset();
    if (section && section->HasKey(u"date")) {
        date_ = std::make_unique<DateDisplay>();
        if (!date_->Load(section)) return false;
    }
    LoadIndicator(section, u"autoex icon", u"autoex pos", autoEx_, autoExPos_);
    LoadIndicator(section, u"cut-in icon", u"cut-in pos", cutIn_, cutInPos_);
    LoadIndicator(section, u"hold icon", u"hold pos", holdIcon_, holdPos_);
    FinishLoad(section);
    return true;
}

void CGameMenu::PlaceParts(int32_t x, int32_t y)
{
    PlaceRelative(autoEx_, x, y, autoExPos_);
    PlaceRelative(cutIn_, x, y, cutInPos_);
    PlaceRelative(holdIcon_, x, y, holdPos_);
}

void CGameMenu::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags)
{
    if (!IsVisible()) return;
    const CSystemParameter& sp = GetSystemParameter();
    // With two cells, 0 and 1 select a cell; a value of 2 leaves the one last shown.
    if (sp.autoEx < autoEx_.cellCount) autoEx_.SetCell(sp.autoEx);
    // The cut-in setting shows as on only while all effects are on too.
    cutIn_.SetCell(sp.allEffects && sp.cutIn ? 1 : 0);
    holdIcon_.SetCell(hold_);
    // The base picture goes first, as it would cover the indicators.
    target.Draw(kBlendOwn, x, y, image_);
    target.Draw(kBlendOwn, x, y, autoEx_);
    target.Draw(kBlendOwn, x, y, cutIn_);
    target.Draw(kBlendOwn, x, y, holdIcon_);
    if (date_) date_->Draw(target, x, y);
}

bool CInformationWindow::Load(const std::u16string&)
{
    const ConfigSection* section = FindConfigSection(kSection);
    if (!LoadBase(section)) return false;
    // The date is required here, unlike in the game menu: when it fails, the hold icon and the
    // position are not read.
    if (!date_.Load(section)) return false;
    LoadIndicator(section, u"hold icon", u"hold pos", holdIcon_, holdPos_);
    FinishLoad(section);
    return true;
}

void CInformationWindow::PlaceParts(int32_t x, int32_t y)
{
    PlaceRelative(holdIcon_, x, y, holdPos_);
}

void CInformationWindow::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags)
{
    if (!IsVisible()) return;
    if (date_.DayShown()) {
        holdIcon_.SetCell(hold_);
        target.Draw(kBlendOwn, x, y, image_);
        target.Draw(kBlendOwn, x, y, holdIcon_);
    }
    // For a window at (200, 100) drawn at (0, 0), the date goes to (200, 100) when the buttons
    // follow the window, otherwise to (0, 0).
    if (buttonsFollow_) date_.Draw(target, x + image_.offsetX, y + image_.offsetY);
    else date_.Draw(target, x, y);
}
