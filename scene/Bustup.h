#pragma once
// A character's bust-up: the body picture for the character's dress and the
// player's view mode, an optional hair overlay and an eyes layer that blinks,
// composed into the object's own image and tinted by the layer manager's
// colour operation.
//
// The script names a bust-up by one picture name whose characters say what
// to show, counted from 0:
//   0-1  prefix            2-3  character number, "01" the first
//   4    size letter: u, m, d follow the view mode, f is fixed
//   5    dress variant digit, chosen when the body loads
//   6-7  dress number      8    expression set      9  variant letter
//   last two: the expression.
// The body is the name without its expression; the eyes layer is the whole
// name. An eyes composition's second layer is the blink strip, cut into
// vertical cells that the blink steps through.
#include <cstdint>
#include <functional>
#include <string>

#include "scene/LayerObjects.h"

class CBustupObject : public CImageObject, public IBustupLayer {
public:
    CBustupObject();

    // Refuses a name shorter than 12 characters, or one whose character
    // number is not two digits from "01" on.
    bool Load(const std::u16string& name) override;
    // The blink, while layers animate and the eye animation is on.
    void Update(uint8_t& redraw) override;
    int32_t DrawY() const override;
    const char16_t* CameraKey() const override { return cameraKey_; }
    void AddDirtyRect() override;

    // IBustupLayer
    std::u16string PictureName() const override { return pictureName_; }
    bool RefreshDress() override;
    void Recompose() override;

    // The body follows the view mode (its size letter is not 'f').
    virtual bool IsSized() const;
    // Where the fixed view position puts the body between its top and its
    // bottom edge at the screen's bottom; 0 when not in free sight or when
    // the body is no taller than the screen.
    virtual float FreeSightRatio() const;
    virtual void ApplyColourOp();
    virtual bool EyesShown() const;
    virtual int32_t ViewOffsetY() const;
    // The body by name (null: the body name again): 1 loaded, 0 unchanged,
    // -1 failed (shown in a message box).
    virtual int32_t LoadPicture(const char16_t* name);
    virtual bool SetExpression(const std::u16string& pictureName);

    const UDIB& Body() const { return body_; }
    const UDIB& Eyes() const { return eyes_; }
    const std::u16string& BodyName() const { return bodyName_; }
    bool Blinking() const { return blinking_ != 0; }
    float BlinkTimer() const { return blinkTimer_; }
    // The 15-bit random numbers of the blink waits (the C runtime's by default).
    void SetRandomSource(std::function<int()> random) { random_ = std::move(random); }

private:
    // Body, hair and eyes into the image (inside its clip); the blink strip at
    // cell 0 for the draw when stripAtRest.
    void Compose(bool stripAtRest);
    UDIB* BlinkStrip();
    const UDIB& FirstBodyLayer() const;

    UDIB body_;
    UDIB eyes_;
    std::u16string bodyName_;
    std::u16string pictureName_;
    float blinkTimer_ = 0;
    uint8_t blinking_ = 0;
    uint32_t lastBlinkStep_ = 0;
    char16_t cameraKey_[7] = {};
    std::function<int()> random_;
};

// The character number of a bust-up name (characters 2 and 3), from 1;
// 0 when it is not two digits or is "00".
int32_t BustupCharacterNumber(std::u16string_view name);
