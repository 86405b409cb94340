#pragma once
// The achievement banner: a base picture with two lines of text that fades
// in over 255 ms, stays, and fades out over the last 255 ms of its display
// time; notices that arrive meanwhile queue behind it. The banner is never
// drawn into the composed frame: the screen compositor lays it over the
// frame only while presenting and puts the pixels under it back afterwards.
//
// Times are read from the millisecond clock (platform/Clock.h) and compared
// as wrapping differences.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "base/DIB.h"
#include "base/DIBText.h"
#include "base/FontHolder.h"
#include "core/DataBase.h"

class NoticePopup : public IAchievementNotice {
public:
    static constexpr const char16_t* kFirstLine = u"実績を達成しました：";
    static constexpr int32_t kFadeMs = 255;

    struct Pending {
        std::u16string first;
        std::u16string second;
        int32_t displayTime = 0;
    };

    NoticePopup() = default;
    ~NoticePopup() override = default;
    NoticePopup(const NoticePopup&) = delete;
    NoticePopup& operator=(const NoticePopup&) = delete;

    // Section "notice": "base" (image specification), "base pos" (the top
    // right corner when absent), "text size" (12 when not positive),
    // "display time" (ms). A missing or empty section disables the banner;
    // false then, and when the base picture does not load.
    bool LoadSettings();
    // Starts the notice of an earned achievement, or queues it behind the
    // banner on screen. False when disabled or every effect is off.
    bool Show(std::u16string_view achievementName);
    void ShowAchievement(std::u16string_view name) override { Show(name); }
    // Once a frame: the fade, the "achievement" sound at full opacity, and
    // the next queued notice once the banner enters its last 255 ms (or, when
    // the banner ended before that was seen, once it has ended).
    void Update();
    // At presentation: clears visible once the clock has passed the end.
    // True when the banner is to be laid over the frame.
    bool ShowsAtPresent();
    // The banner's rectangle on the screen: position and cell size.
    DIBRect Rectangle() const { return DIBRect{x, y, banner.cell.width, banner.cell.height}; }
    // Where the second line of the current banner starts.
    int32_t SecondLineX() const { return secondLineX_; }
    size_t QueueSize() const { return queue.size(); }

    // Plays a system sound (the players' system-sound bank; unset: silent).
    std::function<void(const char16_t* name)> playSound;
    // The face of the banner's text.
    std::u16string faceName = u"ＭＳ ゴシック";

    uint8_t enabled = 0;
    uint8_t visible = 0;
    uint8_t redrawRequest = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t displayTime = 0;
    UDIB saveUnder;
    UDIB banner;
    UDIB base;
    FontHolder font;
    UDIBText text;
    uint32_t start = 0;
    uint32_t end = 0;
    std::deque<Pending> queue;

private:
    void StartNotice(const Pending& notice);
    void SetOpacity(int32_t value);

    int32_t secondLineX_ = 0;
};

// The process-wide banner, created on first use (tests reset it through
// ProcessWide<NoticePopup>).
NoticePopup& GetNoticePopup();
