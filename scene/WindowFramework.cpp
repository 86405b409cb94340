/*
 * Keeps the visibility, position and buttons of windows that carry system buttons. A window shows
 * while its hide word is zero, changed by explicit calls, and its auto-hidden flag is clear, which
 * the per-frame Update switches by the cursor in the system parameters. Auto-hiding and coming
 * back mark the window's rectangle dirty and raise the caller's redraw flag, which is only ever
 * set here, so one flag can serve several windows.
 */
#include "scene/WindowFramework.h"

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/SystemButton.h"

void IWindow::Show(bool on)
{
    if (on) hideWord_ &= ~kHiddenFirst;
    else hideWord_ |= kHiddenFirst;
}

void IWindow::ShowSecond(bool on)
{
    if (on) hideWord_ &= ~kHiddenSecond;
    else hideWord_ |= kHiddenSecond;
}

bool IWindow::SaveState(ByteWriter& out)
{
    // Neither the hold switch nor the auto-hidden flag is in this record; LoadHold restores both
    // from the hold record.
    out.I32(hideWord_);
    return true;
}

bool IWindow::LoadState(ByteReader& in) { return in.I32(hideWord_); }

void IWindowWithSystemButtons::Update(uint8_t& redraw)
{
    if (hideWord_ != 0) return;
    const CSystemParameter& sp = GetSystemParameter();
    const Point cursor{sp.cursorX, sp.cursorY};
    const uint32_t now = platform::GetMilliseconds();
    if (!PtInRect(showArea_, cursor)) {
        // lastShown_ is set on a return, not while the cursor stays inside: with a delay of 500
        // and a return at 1000, leaving at 1200 hides at 1500, but leaving at 2000 hides at once.
        // The unsigned difference stays right when the counter wraps.
        if (!hold_ && !autoHidden_ && now - lastShown_ >= uint32_t(autoHideDelay_)) {
            AddOwnDirtyRect();
            redraw = 1;
            autoHidden_ = 1;
        }
    } else if (autoHidden_) {
        AddOwnDirtyRect();
        redraw = 1;
        autoHidden_ = 0;
        lastShown_ = now;
    }
}

void IWindowWithSystemButtons::SetPosition(int32_t x, int32_t y)
{
    IDIBObject::SetPosition(x, y);
    image_.offsetX = x;
    image_.offsetY = y;
    PlaceParts(x, y);
    Refresh();
}

void IWindowWithSystemButtons::AddButton(CSystemButton* button)
{
    if (!button) return;
    buttons_.push_back(button);
    button->SetOwnerWindow(this);
    if (buttonsFollow_) button->FollowOwner();
}

bool IWindowWithSystemButtons::SaveHold(ByteWriter& out)
{
    out.U8(hold_);
    return true;
}

bool IWindowWithSystemButtons::LoadHold(ByteReader& in)
{
    uint8_t hold = 0;
    if (!in.U8(hold)) return false;
    hold_ = hold;
    // A window that is not held comes back auto-hidden and waits for the cursor to enter its show
    // area.
    autoHidden_ = hold_ ? 0 : 1;
    return true;
}

void IWindowWithSystemButtons::UpdateButtons(UDIB& main, UDIB& backup)
{
    // Without the reset, a frame in which no button is hit could keep the last frame's button.
    hovered_ = -1;
    const CSystemParameter& sp = GetSystemParameter();
    const Point cursor{sp.cursorX, sp.cursorY};
    for (CSystemButton* b : buttons_) b->HitTest(main, backup, hovered_, cursor);
}

void IWindowWithSystemButtons::DrawButtons(UDIB& target, int32_t x, int32_t y, DrawFlags flags)
{
    for (CSystemButton* b : buttons_) b->Draw(target, x, y, flags);
}

void IWindowWithSystemButtons::Refresh()
{
    if (!buttonsFollow_) return;
    for (CSystemButton* b : buttons_) b->FollowOwner();
}

bool IWindowWithSystemButtons::ReadWindowKeys(const ConfigSection* section)
{
    autoHideDelay_ = ConfigValue(section, u"auto hide").AsInt();
    ConfigValue(section, u"show area").AsRect(showArea_);
    return true;
}

void IWindowWithSystemButtons::AddOwnDirtyRect()
{
    const int32_t left = image_.offsetX, top = image_.offsetY;
    // A picture at (100, 50) with a 300 by 80 cell marks (100, 50) to (400, 130).
    GetSystemParameter().AddDirtyRect(left, top, left + image_.cell.width, top + image_.cell.height);
}

bool IWindowWithSystemButtons::ReadPlacement(const ConfigSection* section, bool fourByThree, Point& basePos)
{
    const CFG::UValue& area = ConfigValue(section, fourByThree ? u"show area sp" : u"show area");
    // The show area changes even when the base position is then missing and the result is false.
    if (area.IsDefined()) area.AsRect(showArea_);
    const CFG::UValue& pos = ConfigValue(section, fourByThree ? u"base pos sp" : u"base pos");
    if (!pos.IsDefined()) return false;
    pos.AsPoint(basePos);
    return true;
}

void LoadIndicator(const ConfigSection* section, std::u16string_view pictureKey, std::u16string_view posKey,
                   UDIB& picture, Point& pos)
{
    const char16_t* name = ConfigValue(section, pictureKey).AsText();
    if (name && *name && LoadImageByName(name, picture)) picture.SetCellCount(2);
    else picture.Release();
    ConfigValue(section, posKey).AsPoint(pos);
}
