#pragma once
// UBackLog: the backlog screen (id 64), laid out by section "log screen". It
// shows the script machine's message history (at most 50 entries) as full
// width lines, one entry a line, the oldest entry at the top and the newest
// on the last line when it opens. Each line carries the speaker's name on
// its first row (in "name color" of section "message window") and the text
// below it. Lines scroll one at a time (arrows, wheel in whole lines) or a
// page at a time (the bar above or below its thumb); holding the confirm
// input on the arrows or the bar keeps scrolling. Clicking a line with
// voices plays them again, all together.
//
// Codes: 0 up, 1 down, 2 page back, 3 page forward, 4 + i line i (only when
// it has voices); 125 (cancel) is left for the core. No "check" sound.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/DIBText.h"
#include "screens/SystemScreen.h"

class UBackLog : public ISystemScreen {
public:
    enum Code : int32_t {
        kUp = 0,
        kDown = 1,
        kPageBack = 2,
        kPageForward = 3,
        kLineFirst = 4,
    };
    static constexpr char16_t kEmptyText[] = u"ログがありません";

    // The voices of a line: their names (null where the script has no text
    // for an index), played together.
    using VoiceReplay = std::function<void(int32_t count, const char16_t* const* names)>;

    UBackLog();

    bool Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop) override;
    bool Update(UDIB& target) override;
    bool Decide() override;
    // Scrolls by floor(step) lines and fills the lines; a step of 0 only
    // refills them.
    void Wheel(float step) override;

    // Where replays go; the voice manager unless replaced (tests).
    void SetVoiceReplay(VoiceReplay replay) { replay_ = std::move(replay); }

    int32_t Lines() const { return lines_; }
    int32_t Entries() const { return entries_; }
    int32_t Top() const { return top_; }
    int32_t MaximumTop() const { return maximumTop_; }
    int32_t ThumbTop() const { return thumbTop_; }
    int32_t ThumbBottom() const { return thumbBottom_; }
    double ThumbRatio() const { return thumbRatio_; }
    bool Replaying() const { return replaying_ != 0; }
    const std::vector<UDIBText>& LineTexts() const { return lineTexts_; }
    // The voice text indices of screen line i (empty: no voices).
    const std::vector<int32_t>& LineVoices(size_t i) const { return lineVoices_[i]; }
    int32_t LineHeight() const;

private:
    void LoadLayout();
    void SetUpLines();
    void FillLines();
    void PlaceThumb();
    int32_t CodeUnderPointer();

    int32_t lines_ = 1;
    std::vector<UDIBText> lineTexts_;
    uint32_t nameColor_ = 0;
    std::vector<std::vector<int32_t>> lineVoices_;
    UDIB bar_, upButton_, downButton_, logo_, voiceIcon_, voiceFrame_;
    uint32_t highlightColor_ = 0;
    int32_t leftPos_ = 0;
    int32_t width_ = 0;
    int32_t entries_ = 0;
    double thumbRatio_ = 1.0;
    int32_t thumbTop_ = 0;
    int32_t thumbBottom_ = 0;
    uint8_t replaying_ = 0;
    int32_t top_ = 0;
    int32_t maximumTop_ = 0;
    VoiceReplay replay_;
};
