#include "scene/WindowMenus.h"

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "core/SystemParameter.h"

namespace {

void PlaceAt(UDIB& picture, int32_t x, int32_t y, Point rel)
{
    picture.offsetX = x + rel.x;
    picture.offsetY = y + rel.y;
}

// "base pos"; (0, 0) when absent.
void SetBasePosition(IWindowWithSystemButtons& window, const ConfigSection* section)
{
    const CFG::UValue& pos = ConfigValue(section, u"base pos");
    Point p;
    pos.AsPoint(p);
    window.SetPosition(p.x, p.y);
}

} // namespace

CGameMenu::CGameMenu() { hideWord_ = kHiddenFirst; }

bool CGameMenu::Load(const std::u16string&)
{
    const ConfigSection* section = FindConfigSection(kSection);
    if (!LoadImageByName(ConfigValue(section, u"base").AsText(), image_)) return false;
    buttonsFollow_ = ConfigValue(section, u"sync button pos").GetBool() ? 1 : 0;
    ReadWindowKeys(section);
    date_.reset();
    if (section && section->HasKey(u"date")) {
        date_ = std::make_unique<DateDisplay>();
        if (!date_->Load(section)) return false;
    }
    LoadIndicator(section, u"autoex icon", u"autoex pos", autoEx_, autoExPos_);
    LoadIndicator(section, u"cut-in icon", u"cut-in pos", cutIn_, cutInPos_);
    LoadIndicator(section, u"hold icon", u"hold pos", holdIcon_, holdPos_);
    SetBasePosition(*this, section);
    ResetHover();
    return true;
}

void CGameMenu::SetPosition(int32_t x, int32_t y)
{
    IDIBObject::SetPosition(x, y);
    image_.offsetX = x;
    image_.offsetY = y;
    PlaceAt(autoEx_, x, y, autoExPos_);
    PlaceAt(cutIn_, x, y, cutInPos_);
    PlaceAt(holdIcon_, x, y, holdPos_);
    Refresh();
}

void CGameMenu::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags)
{
    if (!IsVisible()) return;
    const CSystemParameter& sp = GetSystemParameter();
    if (sp.autoEx < autoEx_.cellCount) autoEx_.SetCell(sp.autoEx);
    cutIn_.SetCell(sp.allEffects && sp.cutIn ? 1 : 0);
    holdIcon_.SetCell(hold_);
    target.Draw(kBlendOwn, x, y, image_);
    target.Draw(kBlendOwn, x, y, autoEx_);
    target.Draw(kBlendOwn, x, y, cutIn_);
    target.Draw(kBlendOwn, x, y, holdIcon_);
    if (date_) date_->Draw(target, x, y);
}

void CGameMenu::DrawIncremental(UDIB& main, UDIB& backup)
{
    if (IsVisible()) UpdateButtons(main, backup);
}

void CGameMenu::Place(bool fourByThree)
{
    Point pos;
    if (ReadPlacement(FindConfigSection(kSection), fourByThree, pos)) SetPosition(pos.x, pos.y);
}

CInformationWindow::CInformationWindow() { hideWord_ = kHiddenFirst; }

bool CInformationWindow::Load(const std::u16string&)
{
    const ConfigSection* section = FindConfigSection(kSection);
    if (!LoadImageByName(ConfigValue(section, u"base").AsText(), image_)) return false;
    buttonsFollow_ = ConfigValue(section, u"sync button pos").GetBool() ? 1 : 0;
    ReadWindowKeys(section);
    if (!date_.Load(section)) return false;
    LoadIndicator(section, u"hold icon", u"hold pos", holdIcon_, holdPos_);
    SetBasePosition(*this, section);
    ResetHover();
    return true;
}

void CInformationWindow::SetPosition(int32_t x, int32_t y)
{
    IDIBObject::SetPosition(x, y);
    image_.offsetX = x;
    image_.offsetY = y;
    PlaceAt(holdIcon_, x, y, holdPos_);
    Refresh();
}

void CInformationWindow::Draw(UDIB& target, int32_t x, int32_t y, DrawFlags)
{
    if (!IsVisible()) return;
    if (date_.DayShown()) {
        holdIcon_.SetCell(hold_);
        target.Draw(kBlendOwn, x, y, image_);
        target.Draw(kBlendOwn, x, y, holdIcon_);
    }
    if (buttonsFollow_) date_.Draw(target, x + image_.offsetX, y + image_.offsetY);
    else date_.Draw(target, x, y);
}

void CInformationWindow::DrawIncremental(UDIB& main, UDIB& backup)
{
    if (IsVisible()) UpdateButtons(main, backup);
}

void CInformationWindow::Place(bool fourByThree)
{
    Point pos;
    if (ReadPlacement(FindConfigSection(kSection), fourByThree, pos)) SetPosition(pos.x, pos.y);
}
