#pragma once
// The two pop-up panels of the configuration screen: the sound panel for one
// character's voice switch and voice and background-voice volumes, and the
// effect panel with the individual effect switches. Each is drawn centred
// over the configuration screen's backdrop (its last finished frame) and is
// open exactly while it holds that backdrop. The configuration screen
// forwards its update and decide to the open panel and closes it when the
// panel reports 125.
//
// Panel state: -2 just opened (the next update redraws), -1 nothing under
// the pointer, else the code of the panel's hit table under the pointer.
#include <array>
#include <cstdint>
#include <vector>

#include "base/DIB.h"
#include "platform/Geometry.h"
#include "screens/Slider.h"

class ConfigSection;

class DetailedPanel {
public:
    DetailedPanel() = default;
    DetailedPanel(const DetailedPanel&) = delete;
    DetailedPanel& operator=(const DetailedPanel&) = delete;
    virtual ~DetailedPanel() = default;

    // Finds the code under the pointer and redraws when it changed ("check"
    // for a new element). False when nothing was drawn.
    virtual bool Update(UDIB& target, Point pointer);
    // Acts on the state's code and returns it; -1 when the state is
    // negative. A listed code sets the state to -2 (redraw); 125 closes the
    // panel.
    virtual int32_t Decide();
    virtual bool IsOpen() const { return backdrop_ != nullptr; }
    // The cancel action: the back button's code decided.
    virtual int32_t Cancel();

    bool IsLoaded() const { return loaded_ != 0; }
    int32_t State() const { return state_; }
    // Where the centred base stands; the panel's own layout points are
    // moved by it.
    Point BaseOffset() const { return baseOffset_; }

protected:
    // "base" (required: false, nothing more read), "hit table" and "check
    // mark" by name, the first two centred on the screen, and "back button"
    // by key moved by the same offset.
    bool LoadFrame(const ConfigSection* section);
    void BeginOpen(UDIB* backdrop);
    void DrawCheck(UDIB& target, Point at) const;
    void MoveByBase(UDIB& image) const;

    // Before the usual comparison of codes: a drag that redraws on its own
    // (true: the update ends with true).
    virtual bool Drag(UDIB& target, int32_t code, Point pointer);
    // Between the base and the back button.
    virtual void DrawContent(UDIB& target, int32_t code) = 0;
    // A listed code's action (false: not listed).
    virtual bool Act(int32_t code) = 0;

    uint8_t loaded_ = 0;
    UDIB* backdrop_ = nullptr;
    int32_t state_ = -2;
    UDIB base_;
    UDIB hitTable_;
    UDIB checkMark_;
    UDIB backButton_;
    Point baseOffset_;
};

class UDetailedSoundSetting : public DetailedPanel {
public:
    enum Code : int32_t {
        kVoiceSwitch = 0,
        kVoiceMin = 2,
        kVoiceMax = 3,
        kBgvMin = 4,
        kBgvMax = 5,
        kVoiceBar = 100,
        kBgvBar = 101,
    };

    UDetailedSoundSetting();

    // The layout (read once) for the character, over the backdrop.
    void Open(int32_t characterIndex, UDIB* backdrop);
    // The character and its voice key every time; the layout of section
    // "detailed sound setting" the first time it loads.
    void Load(int32_t characterIndex);

    int32_t CharacterIndex() const { return characterIndex_; }
    // The first two units of "voice%02d" (character index + 1) of section
    // "config screen" as one 32-bit value, the first in the low half; 0
    // when the key is missing, and a missing second unit counts as 0.
    uint32_t VoiceKey() const { return voiceKey_; }
    const std::vector<SliderRecord>& Sliders() const { return sliders_; }

protected:
    bool Drag(UDIB& target, int32_t code, Point pointer) override;
    void DrawContent(UDIB& target, int32_t code) override;
    bool Act(int32_t code) override;

private:
    bool VoiceEnabled() const;
    void RestoreUnder(UDIB& target, const DIBRect& rect) const;

    uint8_t characterIndex_ = 0;
    uint32_t voiceKey_ = 0;
    uint8_t dragging_ = 0;
    Point voicePlay_;
    std::vector<SliderRecord> sliders_;
    SliderFamily family_;
};

class UDetailedEffectSetting : public DetailedPanel {
public:
    // The switches in the order of their codes 0, 1, 6 to 12 (the forced
    // actions, codes 2 to 5, are a list of their own).
    enum Mark : size_t {
        kEffectMode,
        kLayerAction,
        kCutin,
        kCutinAnime,
        kPartsAnime,
        kEyeAnime,
        kXCount,
        kUnlockNotice,
        kHairMode,
        kMarkCount,
    };
    struct MarkPoint {
        uint8_t present = 0;   // the key exists; no check mark otherwise
        Point at;
    };

    void Open(UDIB* backdrop);
    // Section "detailed effect setting", the first time it loads.
    void Load();

    const std::array<MarkPoint, kMarkCount>& Marks() const { return marks_; }
    const std::vector<MarkPoint>& ForcedActions() const { return forced_; }

protected:
    void DrawContent(UDIB& target, int32_t code) override;
    bool Act(int32_t code) override;

private:
    // Whether the setting behind a mark is on (the check mark shows).
    static bool MarkOn(size_t mark);

    std::array<MarkPoint, kMarkCount> marks_{};
    std::vector<MarkPoint> forced_;
};
