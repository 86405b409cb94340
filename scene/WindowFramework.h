#pragma once
// The base of the in-game windows (message window, game menu, information
// window) and of the CG viewer window. IWindow adds a hide word with two
// independent hide bits: the window shows only while both are clear, so a
// window hidden by Show(false) and by ShowSecond(false) stays hidden until
// both are undone. IWindowWithSystemButtons adds the system buttons placed on
// the window, hiding by itself while the cursor is outside its show area, and
// the "hold" switch that keeps it from hiding.
//
// A window's state record in a save slot is its hide word alone (int32), in
// place of the object state record; its hold record in the system data is one
// byte.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"
#include "platform/Geometry.h"
#include "scene/ObjectBase.h"

class CSystemButton;
class ConfigSection;

// A window id: four characters, the first in the low byte ("mesg" is
// 0x6773656D), each taken as one byte. A shorter name is padded with zero
// bytes.
template <typename Unit>
constexpr uint32_t PackWindowId(const Unit* units, size_t count)
{
    uint32_t id = 0;
    for (size_t i = 0; i < count && i < 4; ++i) id |= uint32_t(uint8_t(units[i])) << (8 * i);
    return id;
}

// A narrow name ends at its first zero.
constexpr uint32_t MakeWindowId(const char* name)
{
    size_t count = 0;
    while (name && count < 4 && name[count]) ++count;
    return PackWindowId(name, count);
}

// Engine text: all of its first four units count, a zero among them too.
constexpr uint32_t MakeWindowId(std::u16string_view name) { return PackWindowId(name.data(), name.size()); }

constexpr size_t kWindowStateRecordSize = 4;
constexpr size_t kWindowHoldRecordSize = 1;

class IWindow : public IVKXXObjectBasic {
public:
    static constexpr int32_t kHiddenFirst = 1;
    static constexpr int32_t kHiddenSecond = 2;

    virtual bool IsVisible() const { return hideWord_ == 0; }
    // On clears hide bit 0, off sets it.
    virtual void Show(bool on);
    // The same with hide bit 1.
    virtual void ShowSecond(bool on);
    int32_t HideWord() const { return hideWord_; }

    bool SaveState(ByteWriter& out) override;
    bool LoadState(ByteReader& in) override;

protected:
    int32_t hideWord_ = 0;
};

class IWindowWithSystemButtons : public IWindow {
public:
    // Hides the window when the cursor has left the show area (after the
    // auto-hide delay counted from when the cursor last brought it back) and
    // shows it again when the cursor returns; never while held or hidden.
    void Update(uint8_t& redraw) override;
    // Position, draw position and the base picture's offset, then every extra
    // picture (PlaceParts), then the buttons that follow.
    void SetPosition(int32_t x, int32_t y) override;
    bool IsVisible() const override { return hideWord_ == 0 && !autoHidden_; }

    // This frame's small changes straight into both screen images.
    virtual void DrawIncremental(UDIB& main, UDIB& backup) = 0;
    // Null is ignored. The button is not owned.
    virtual void AddButton(CSystemButton* button);
    virtual bool SaveHold(ByteWriter& out);
    // Fails (nothing changed) when the byte is missing.
    virtual bool LoadHold(ByteReader& in);
    virtual void ResetHover() { hovered_ = -1; }
    // Hit-tests every button at the cursor; the last one hit is the hovered.
    virtual void UpdateButtons(UDIB& main, UDIB& backup);
    virtual void DrawButtons(UDIB& target, int32_t x, int32_t y, DrawFlags flags);
    // Re-places the buttons with the window when they follow it.
    virtual void Refresh();
    // The type code of the button under the cursor; -1 when none or hidden.
    virtual int32_t HoveredButton() const { return IsVisible() ? hovered_ : -1; }
    virtual void SetHold(bool hold) { hold_ = hold ? 1 : 0; }
    virtual bool Hold() const { return hold_ != 0; }
    // Places the window for the screen layout (4:3 or the configured size).
    virtual void Place(bool fourByThree) = 0;
    virtual void AfterPlace() {}
    // "auto hide" (ms) and "show area" (x, y, width, height).
    virtual bool ReadWindowKeys(const ConfigSection* section);
    // Widens the system dirty rectangle by the window's picture at its offset.
    virtual void AddOwnDirtyRect();

    bool IsAutoHidden() const { return autoHidden_ != 0; }
    bool ButtonsFollow() const { return buttonsFollow_ != 0; }
    const Rect& ShowArea() const { return showArea_; }
    int32_t AutoHideDelay() const { return autoHideDelay_; }
    const std::vector<CSystemButton*>& Buttons() const { return buttons_; }

protected:
    // Offsets of the window's extra pictures for the window at (x, y).
    virtual void PlaceParts(int32_t x, int32_t y) { (void)x, (void)y; }
    // The layout keys of Place: "base pos sp" and "show area sp" for a 4:3
    // game, else "base pos" and "show area". A present show area replaces
    // the window's; true (with the point) when the base position is present.
    bool ReadPlacement(const ConfigSection* section, bool fourByThree, Point& basePos);

    uint8_t autoHidden_ = 0;
    uint8_t hold_ = 1;
    uint32_t lastShown_ = 0;
    uint8_t buttonsFollow_ = 0;
    int32_t autoHideDelay_ = 0;
    Rect showArea_;
    std::vector<CSystemButton*> buttons_;
    int32_t hovered_ = -1;
};

// A two-cell indicator picture (cell 0 selected) and its position relative to
// the window; a picture that does not load leaves the indicator empty.
void LoadIndicator(const ConfigSection* section, std::u16string_view pictureKey, std::u16string_view posKey,
                   UDIB& picture, Point& pos);

// Puts a window's extra picture at the window position plus its own.
inline void PlaceRelative(UDIB& picture, int32_t x, int32_t y, Point rel)
{
    picture.offsetX = x + rel.x;
    picture.offsetY = y + rel.y;
}
