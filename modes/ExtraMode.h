#pragma once
// IExtraSystemMode: the full-screen modes the core runs in a game state of
// their own (title, map, museum). A mode draws its whole screen into the
// image the core hands it and keeps one number, the selection: what is under
// the pointer (-1 nothing, -2 redraw on the next update, other values per
// mode). It never changes the game state; the core reads the selection when
// the player decides and does the rest.
//
// The object's own image holds the mode's background; a mode always stands
// at (0, 0).
#include <cstdint>
#include <string>

#include "scene/ObjectBase.h"

class IExtraSystemMode : public IVKXXObjectBasic {
public:
    using IVKXXObjectBasic::Update;

    // A mode is not loaded by name.
    bool Load(const std::u16string& name) override;
    void Update(uint8_t& redraw) override { (void)redraw; }
    // The background at (x, y) in its own blend mode.
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    IDIBObject* Clone() override { return nullptr; }
    // The position stays (0, 0) whatever is asked.
    void SetPosition(int32_t x, int32_t y) override;
    bool IsBusy() const override { return false; }
    const char16_t* CameraKey() const override { return nullptr; }

    // On entering the mode, with the image that becomes its first frame;
    // false makes the entry fail.
    virtual bool Enter(UDIB& target) = 0;
    // Every frame while no system screen is open, with the main screen image:
    // draws what changed and marks the frame for presenting when it drew.
    virtual void Update(UDIB& target) { (void)target; }
    // After the window size changed; full is false while a system screen is
    // open (the background alone, as the picture behind the screen).
    virtual void Redraw(UDIB& target, bool full) = 0;
    virtual int32_t Selection() const { return selection_; }

protected:
    int32_t selection_ = -1;
};
