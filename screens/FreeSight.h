#pragma once
// The free sight: how much of the characters' bodies the bust-ups show. The
// view mode of the system parameters is 0 face, 1 bust, 2 hip or 3 free; in
// free mode the focus value (0 top, 1 bottom) places the bodies.
//
// CFreeSightControl is the widget for it, shared by the free-sight screen,
// the dress-up screen and the scene editor: a vertical meter with a knob and
// the face, bust and hip buttons. Its codes are first + 0 face, + 1 bust,
// + 2 hip and + 3 the meter. Button cells: 1 normal, 2 pointer over it, 3 the
// current view mode; knob cells: 0 normal, 1 pointer over the meter.
//
// UFreeSight (id 112) shows the live scene behind its frame, so the player
// watches the bust-ups move while adjusting; ok keeps the new view, cancel
// puts back the one the screen was opened with. Codes: 0 to 3 the control,
// 4 "ok button", 125 "cancel button".
#include <cstdint>

#include "base/DIB.h"
#include "platform/Geometry.h"
#include "screens/SystemScreen.h"

class IVKXXObjectManagerBasic;

// The focus value from the first bust-up layer that follows the view mode
// (its free-sight ratio, limited to 0 ... 1); unchanged without one.
void UpdateFreeSightFocus(IVKXXObjectManagerBasic& layers);
// The same on the game's layer manager.
void UpdateFreeSightFocus();
// The canvas of a screen that shows the live scene, recomposed inside area
// (limited to the canvas): the scene, then the screen's frame over it.
void RecomposeScreenCanvas(UDIB& canvas, const UDIB& base, const Rect& area);

class CFreeSightControl {
public:
    static constexpr int32_t kFace = 0, kBust = 1, kHip = 2, kMeter = 3, kCodes = 4;

    CFreeSightControl() = default;
    CFreeSightControl(const CFreeSightControl&) = delete;
    CFreeSightControl& operator=(const CFreeSightControl&) = delete;
    virtual ~CFreeSightControl() = default;

    // Reads the layout on the first call; in view modes 0 to 2 the focus is
    // taken from the scene again.
    virtual void Open(int32_t firstCode);
    // The code under the pointer (unchanged when none). While the confirm
    // input is held on the meter the value follows the pointer: true when it
    // changed, and the whole screen is then marked for recomposition.
    virtual bool HitTest(int32_t& code, Point pointer);
    // The cells for the code under the pointer; true when one changed.
    virtual bool SetCells(int32_t code);
    virtual void Draw(UDIB& target);
    virtual void Update(UDIB& target, int32_t code);
    // The decide on one of the control's codes; true when the view changed.
    virtual bool Apply(int32_t code);
    // The focus moved by step in free mode.
    virtual void Wheel(float step);
    // Section "free-sight screen": "meter region" (left, top, right, bottom),
    // "knob", "face button", "bust button", "hip button".
    virtual void LoadLayout();
    virtual float Clamp(float value) const;
    virtual int32_t KnobY() const;
    // The focus for the pointer's height on the meter; the current value for
    // a meter without height.
    virtual float ValueFromPointer() const;

    int32_t FirstCode() const { return firstCode_; }
    const Rect& MeterRegion() const { return meter_; }
    // The meter has height: it gives a code and a value.
    bool HasMeter() const { return meter_.bottom > meter_.top; }
    const UDIB& Knob() const { return knob_; }
    // 0 face, 1 bust, 2 hip.
    const UDIB& Button(int32_t i) const { return buttons_[i]; }

private:
    uint8_t loaded_ = 0;
    int32_t firstCode_ = 0;
    Rect meter_{};
    UDIB knob_;
    UDIB buttons_[3];   // face, bust, hip
};

class UFreeSight : public ISystemScreen {
public:
    static constexpr int32_t kOk = 4;

    UFreeSight() = default;

    bool Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop) override;
    bool Update(UDIB& target) override;
    bool Decide() override;
    void Wheel(float step) override;
    // Section "free-sight screen": "base" by name, "ok button" and "cancel
    // button" by key.
    virtual void LoadLayout();

    const CFreeSightControl& Control() const { return control_; }

private:
    void DrawButtons(UDIB& target, int32_t code);

    UDIB base_;
    UDIB ok_;
    UDIB cancel_;
    float valueAtOpen_ = 0;
    int32_t viewModeAtOpen_ = 0;
    CFreeSightControl control_;
};
