#pragma once
// UConfig: the configuration screen (id 48), laid out by section "config
// screen". Every change goes at once into the system parameters, the voice
// manager or the volumes of the players; nothing is applied later, and the
// page reads every setting back whenever it redraws (so a reset by the core
// shows at the next frame).
//
// An 8-bit hit table gives the element under the pointer:
//   0 screen mode, 1 the 4:3 view (messages to the main window)
//   2 all effects, 3 effect detail (the effect panel; only with all effects)
//   5 cease skip, 6 enable skip unread, 7-9 automatic selection
//   10-19 character k's voice switch, 20-29 its sound panel
//   39 repeat voice, 40-43 voice mode
//   44-47, 48-55, 56-69 min and max of the speed, colour and volume sliders
//   98-99, 100-103, 104-110 their bars (the value under the pointer; held
//   down, the bar follows the pointer)
//   112-127 result codes, left for the core.
// A click still held from the one that opened the screen does not drag a
// bar until it has been released.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Geometry.h"
#include "screens/DetailedSetting.h"
#include "screens/Slider.h"
#include "screens/SystemScreen.h"

class UConfig : public ISystemScreen {
public:
    enum Code : int32_t {
        kScreenMode = 0,
        kSquareMode = 1,
        kAllEffects = 2,
        kEffectDetail = 3,
        kCeaseSkip = 5,
        kSkipUnread = 6,
        kAutoSelectFirst = 7,
        kAutoSelectLast = 9,
        kCharacterFirst = 10,
        kCharacterDetailFirst = 20,
        kCharacterCodes = 10,
        kRepeatVoice = 39,
        kVoiceModeFirst = 40,
        kVoiceModeLast = 43,
        kSpeedMinFirst = 44,
        kColorMinFirst = 48,
        kVolumeMinFirst = 56,
        kVolumeMinLast = 69,
        kSpeedBarFirst = 98,
        kColorBarFirst = 100,
        kVolumeBarFirst = 104,
        kVolumeBarLast = 110,
    };
    static constexpr int32_t kSpeedSliders = 2;
    static constexpr int32_t kColorSliders = 4;

    UConfig();

    bool Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop) override;
    bool Update(UDIB& target) override;
    bool Decide() override;

    bool HeldAtOpen() const { return heldAtOpen_ != 0; }
    const UDetailedSoundSetting& SoundPanel() const { return soundPanel_; }
    const UDetailedEffectSetting& EffectPanel() const { return effectPanel_; }
    const std::vector<SliderRecord>& SpeedSliders() const { return speed_; }
    const std::vector<SliderRecord>& ColorSliders() const { return color_; }
    const std::vector<SliderRecord>& VolumeSliders() const { return volume_; }
    const std::vector<ImagePairRecord>& Characters() const { return characters_; }

private:
    void LoadLayout();
    // What a min, max or bar code sets: the family, the record and the
    // value (-1: the value under the pointer).
    struct SliderTarget {
        std::vector<SliderRecord>* records = nullptr;
        const SliderFamily* family = nullptr;
        size_t index = 0;
        float value = -1.0f;
    };
    std::optional<SliderTarget> SliderOfCode(int32_t code);
    // Drags the bar under the pointer while the confirm input is held:
    // only the bar is redrawn.
    bool DragBar(UDIB& target, int32_t code);
    void Draw(UDIB& target, int32_t code);
    void DrawCheck(UDIB& target, Point at) const { target.Draw(kBlendOwn, at.x, at.y, checkMark_); }
    void DrawRadio(UDIB& target, const std::vector<Point>& positions, uint32_t index) const;
    void DecideCode(int32_t code);
    // Hands the decide or cancel action to an open panel; false when none is open.
    bool DecidePanel(DetailedPanel& panel);

    uint8_t heldAtOpen_ = 0;
    UDIB base_;   // "config base", then the hit table
    UDIB checkMark_;
    UDIB radioButton_;
    std::vector<ImagePairRecord> characters_;
    UDIB resetButton_, backButton_, titleButton_, exitButton_;
    Point screenMode_, squareMode_, allEffect_;
    UDIB effectDetail_;
    std::vector<Point> autoSelect_;
    Point ceaseSkip_, skipUnread_;
    std::vector<Point> voiceMode_;
    Point repeatVoice_;
    std::vector<SliderRecord> speed_, color_, volume_;
    SliderFamily speedFamily_, colorFamily_, volumeFamily_;
    UDetailedSoundSetting soundPanel_;
    UDetailedEffectSetting effectPanel_;
};
