/*
 * Loads the title menu's pictures from configuration, turns the pointer position into a button
 * code through the hit table, and maps that code to a decision. Enter has to succeed first, as it
 * fills the pictures; Update then sets the selection anew and Decision reads what the last Update
 * left. Buttons are indexed by hit code, so one number picks the picture, the hover look and the
 * choice.
 */
#include "modes/TitleMode.h"

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "screens/HitTable.h"
#include "screens/ScreenSound.h"

namespace {

constexpr char16_t kSection[] = u"title phase";
constexpr float kMusicCrossfade = 0.5f;

bool LoadByName(const ConfigSection* section, std::u16string_view key, UDIB& image)
{
    return LoadImageByName(ConfigValue(section, key).AsText(), image);
}

} // namespace

bool CTitleMode::LoadLayout()
{
    const ConfigSection* section = FindConfigSection(kSection);
    // Both pictures must load before buttons_ is filled, because Enter takes an empty buttons_ as
    // the sign that the layout is still to be read.
    if (!LoadByName(section, u"base", image_) || !LoadByName(section, u"hit table", hitTable_)) return false;
    buttons_.assign(kButtonSlots, UDIB());
    LoadImageSpecText(section, u"start", buttons_[kStart]);
    LoadImageSpecText(section, u"load", buttons_[kLoad]);
    LoadImageSpecText(section, u"config", buttons_[kConfig]);
    LoadImageSpecText(section, u"quit", buttons_[kQuit]);
    useSpecialMode_ = ConfigValue(section, u"use special mode").GetBool();
    if (useSpecialMode_) {
        // A text that does not compile leaves no condition: the button always shows.
        specialCondition_ = GetSystemParameter().interpreter.Compile(ConfigValue(section, u"use conditions").AsText());
        LoadImageSpecText(section, u"special", buttons_[kSpecial]);
    }
    return true;
}

bool CTitleMode::SpecialConditionHolds()
{
    return !specialCondition_ || GetSystemParameter().interpreter.Run(specialCondition_.get()) != 0;
}

void CTitleMode::DrawButton(UDIB& target, const UDIB& button) const { target.Draw(kBlendOwn, 0, 0, button); }

bool CTitleMode::Enter(UDIB& target)
{
    selection_ = -1;
    if (buttons_.empty() && !LoadLayout()) return false;
    // Only the opacity follows the condition; the slot itself stays, so codes still match indexes.
    if (useSpecialMode_) buttons_[kSpecial].opacity = SpecialConditionHolds() ? 255 : 0;
    Redraw(target, true);
    PlayMusic(ConfigValue(kSection, u"bgm name").Text(), kMusicCrossfade, true);
    return true;
}

void CTitleMode::Update(UDIB& target)
{
    // Cleared before the early return, so Decision gives None while a screen is open.
    selection_ = -1;
    // The screen drawn over the title owns the frame.
    if (GetScreenStateFlags().IsScreenOpen()) return;

    CSystemParameter& sp = GetSystemParameter();
    int32_t code = ReadHitTable(hitTable_, sp.cursorX, sp.cursorY);
    if (code == 0 || code == 3) code = -1;
    if (code == kSpecial && !(useSpecialMode_ && SpecialConditionHolds())) code = -1;
    selection_ = code;

    for (int32_t i = 0; i < int32_t(buttons_.size()); ++i) {
        UDIB& button = buttons_[size_t(i)];
        const uint32_t look = selection_ == i ? kCellHover : kCellNormal;
        // Passes over empty slots, buttons without a hover cell and buttons already in the right
        // look, so the sound plays once as the pointer arrives and not at every call.
        if (look >= button.cellCount || look == button.currentCell) continue;
        button.SetCell(look);
        // The background under the button, then the button in its new look.
        const DIBRect under{button.offsetX, button.offsetY, button.cell.width, button.cell.height};
        target.Draw(kBlendCopy, button.offsetX, button.offsetY, image_, &under);
        DrawButton(target, button);
        if (look == kCellHover) PlaySystemSound(screen_sound::kCheck);
        sp.redrawAll = 1;
    }
}

void CTitleMode::Redraw(UDIB& target, bool full)
{
    target.Draw(kBlendCopy, 0, 0, image_);
    if (!full) return;
    for (UDIB& button : buttons_) {
        if (button.cellCount > 0 && button.currentCell != kCellNormal) button.SetCell(kCellNormal);
        DrawButton(target, button);
    }
}

TitleChoice CTitleMode::Decision()
{
    switch (selection_) {
    case kStart: return TitleChoice::Start;
    case kLoad: return TitleChoice::Load;
    case kConfig: return TitleChoice::Config;
    case kQuit: return TitleChoice::Quit;
    // The condition is run again here because its result may have changed since Update.
    case kSpecial: return useSpecialMode_ && SpecialConditionHolds() ? TitleChoice::Special : TitleChoice::None;
    default: return TitleChoice::None;
    }
}
