#pragma once
// The objects the layer manager puts into its layers. CImageObject is a still
// picture with an optional hair overlay ("<name>_hair"), an anchor offset from
// the "anchor db" and an 8-bit mask ("<name>m") that only off-screen
// compositions draw; CFixedObject ignores the origin of the list that holds
// it; CPartsObject plays a keyframe part from an action file; CCutinObject is
// a part that obeys the cut-in settings; CButtonObject is a clickable picture
// with frame lists for its normal and hovered looks.
//
// The anchor offset moves only the draw position: X and Y stay where the
// script put the object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene/ObjectBase.h"

// ---- Settings and seams the layer objects read ----

// What the objects need from the parts of the engine above them: the core's
// screen-state word (bit 3: a museum scene replay runs) and the system-sound
// player ("check" when the pointer enters a button). Unset hooks give 0 and
// play nothing.
struct LayerObjectHooks {
    std::function<uint32_t()> screenStateFlags;
    std::function<void(const char16_t* name)> playSystemSound;
};
LayerObjectHooks& GetLayerObjectHooks();
constexpr uint32_t kScreenStateReplay = 0x8;

bool IsHairSettingOn();
// The all-effects and the cut-in settings both on.
bool IsCutinDisplayOnSetting();
// Cut-ins are shown and their animation setting is on too.
bool IsCutinAnimationOn();
// Layer animation runs in game states 1 to 4, and in 8 during a replay.
bool IsLayerAnimationState();

// ---- The keyframe part a parts object plays ----

// One evaluated frame of a part. flags select the fields: 1 position, 2
// opacity (0..1), 4 scale, 8 view (the cell rectangle), 0x10 0x20 0x40 the
// rotations about x, y, z (degrees), 0x80 and up the layer of a composition.
struct PartFrameState {
    int32_t frame = 0;
    uint32_t flags = 0;
    int32_t x = 0, y = 0;
    double opacity = 0, scale = 0, rotationX = 0, rotationY = 0, rotationZ = 0;
    int32_t layer = 0;
    int32_t viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
};

// The keyframe record of a part, read from an action file by the image-action
// reader, which installs the factory below.
class IPartAnimation {
public:
    virtual ~IPartAnimation() = default;
    // Reads the action file of that name; false when it is missing or malformed.
    virtual bool Load(const std::u16string& name) = 0;
    // False outside the first..last frame range.
    virtual bool Evaluate(int32_t frame, PartFrameState& state) = 0;
    virtual double Fps() const = 0;
    virtual int32_t LastFrame() const = 0;
    // Cycles to play; 0 or less: forever.
    virtual int32_t RepeatCount() const = 0;
    // The point of the picture, as a fraction of its cell size, that a
    // keyframe position places.
    virtual double AnchorX() const = 0;
    virtual double AnchorY() const = 0;
};
using PartAnimationFactory = std::function<std::unique_ptr<IPartAnimation>()>;
// Null until the action-file reader puts one in place: parts then stay idle.
void SetPartAnimationFactory(PartAnimationFactory factory);

// Milliseconds of one cycle of frames 0..last: ceil(last x 1000 / fps + 999 / fps).
uint32_t PartCycleMs(int32_t lastFrame, double fps);

// ---- What the layer manager asks of a bust-up layer (the bust-up object implements it) ----
class IBustupLayer {
public:
    virtual ~IBustupLayer() = default;
    // The full picture name last given (the layer name holds only "bu" + two characters).
    virtual std::u16string PictureName() const = 0;
    // Reloads the body after the dress state changed; true when it changed.
    virtual bool RefreshDress() = 0;
    virtual void Recompose() = 0;
};

// ---- The objects ----

class CImageObject : public IVKXXObjectBasic {
public:
    bool Load(const std::u16string& name) override;
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    int32_t DrawX() const override { return drawX_ + anchorX_; }
    int32_t DrawY() const override { return drawY_ + anchorY_; }
    // Brightens the target by the mask at (x, y): each mask pixel covers
    // mask ratio x mask ratio target pixels; strength 255 makes them white.
    virtual void DrawMask(UDIB& target, int32_t x, int32_t y);

    const UDIB& Hair() const { return hair_; }
    const UDIB& Mask() const { return mask_; }
    const std::u16string& MaskName() const { return maskName_; }

protected:
    UDIB hair_;
    UDIB mask_;
    std::u16string maskName_;
    int32_t anchorX_ = 0;
    int32_t anchorY_ = 0;
};

// Drawn at its own position whatever list holds it; no camera shift.
class CFixedObject : public CImageObject {
public:
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    void AddDirtyRect() override;
};

class CPartsObject : public CImageObject {
public:
    static constexpr int32_t kNoStop = 0x7FFFFFFF;

    // The picture, then the part of the same name.
    bool Load(const std::u16string& name) override;
    void Update(uint8_t& redraw) override;
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    bool IsBusy() const override { return HasPart() && playing_ && start_ != 0; }
    bool SaveState(ByteWriter& out) override;
    // The object record, then the part: its name (at most 249 units), the
    // playing flag, the elapsed time and the frame fields.
    bool LoadState(ByteReader& in) override;

    // A name beginning with '*' is a Command; any other loads that part.
    virtual bool SetPart(const char16_t* name);
    virtual bool HasPart() const { return !partName_.empty(); }
    virtual bool ShowsAnimation() const { return true; }
    // "set N" shows frame N and pauses, "stop [N]" stops at once or at frame
    // N, "resume" goes on from the paused time. Only with a part loaded.
    virtual bool Command(std::u16string_view text);
    virtual void ResetPart();
    virtual void ApplyActionState(const PartFrameState& state);

    const std::u16string& PartName() const { return partName_; }
    bool Playing() const { return playing_ != 0; }
    int32_t CurrentFrame() const { return currentFrame_; }
    int32_t StopFrame() const { return stopFrame_; }
    int32_t SetFrame() const { return setFrame_; }
    int32_t RepeatsLeft() const { return repeatsLeft_; }
    uint32_t Start() const { return start_; }
    uint32_t Elapsed() const { return elapsed_; }

protected:
    // The frame the elapsed time points at (0 for a part without a rate).
    int32_t FrameAt(uint32_t elapsed) const;
    bool ApplyFrame(int32_t frame, bool report, uint8_t* redraw);

    std::unique_ptr<IPartAnimation> action_;
    std::u16string partName_;
    uint8_t playing_ = 0;
    uint32_t start_ = 0;
    int32_t repeatsLeft_ = 0;
    int32_t currentFrame_ = 0;
    int32_t stopFrame_ = kNoStop;
    int32_t setFrame_ = -1;
    uint32_t elapsed_ = 0;
};

class CCutinObject : public CPartsObject {
public:
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    void AddDirtyRect() override;
    bool ShowsAnimation() const override { return IsCutinAnimationOn(); }
};

class CButtonObject : public IVKXXObjectBasic {
public:
    // The picture, its cells and value from section "button object", the
    // frame lists "<name> norm" and "<name> on" (cell, ms pairs) and the hit
    // mask "<name>_hit" (a blank one of the cell size when there is none).
    bool Load(const std::u16string& name) override;
    void Update(uint8_t& redraw) override;
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    void AddDirtyRect() override;
    // Whether (x, y) hits the mask; entering plays "check".
    virtual bool HitTest(int32_t x, int32_t y);
    virtual int32_t Value() const { return value_; }

    bool Hovered() const { return hovered_ != 0; }
    const std::vector<int32_t>& NormalFrames() const { return normalFrames_; }
    const std::vector<int32_t>& HoverFrames() const { return hoverFrames_; }

protected:
    UDIB hitMask_;
    std::vector<int32_t> normalFrames_;   // cell, duration (ms; -1 forever) pairs
    std::vector<int32_t> hoverFrames_;
    int32_t value_ = 0;
    uint8_t hovered_ = 0;
    int32_t frameIndex_ = 0;
    uint32_t frameStart_ = 0;
    int32_t frameDuration_ = 0;
};
