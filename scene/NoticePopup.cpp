/*
 * Fades the achievement banner in and out and works through the notices queued behind it.
 * LoadSettings has to succeed before Show accepts a notice; Show hands it to StartNotice at once,
 * or queues it while a banner is up. Update derives the opacity from the clock and the start and
 * end times, so late frames cause no drift. Update and ShowsAtPresent share visible: either may
 * clear it at the end, and the next Update then takes the queue.
 */
#include "scene/NoticePopup.h"

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"

namespace {

constexpr int32_t kDefaultTextSize = 12;
constexpr int32_t kBoldWeight = 700;
constexpr int32_t kTextMargin = 8;
constexpr int32_t kSecondLineY = 32;

bool EffectsOn() { return GetSystemParameter().allEffects != 0; }

// now - then as a signed span, right across a wrap of the clock.
int32_t Since(uint32_t now, uint32_t then) { return int32_t(now - then); }

} // namespace

bool NoticePopup::LoadSettings()
{
    // Cleared first, so each early return below leaves the banner disabled with nothing queued.
    enabled = 0;
    visible = 0;
    queue.clear();
    const ConfigSection* section = FindConfigSection(u"notice");
    if (!section || section->Empty()) return false;
    if (!LoadImageSpecText(section, u"base", base)) {
        LogWrite(1, u"NoticePopup::LoadSettings : base画像が読み込めません\n");
        return false;
    }
    int32_t px = 0, py = 0;
    if (ConfigValue(section, u"base pos").AsPoint(px, py)) {
        x = px;
        y = py;
    } else {
        x = GetSystemParameter().screenWidth - base.Width();
        y = 0;
    }
    if (!saveUnder.CreateFilled(base.Width(), base.Height(), 0)) return false;
    int32_t size = ConfigValue(section, u"text size").AsInt();
    if (size <= 0) size = kDefaultTextSize;
    font.Release();
    if (!font.Create(size, kBoldWeight, faceName.c_str(), nullptr)) {
        LogWrite(1, u"NoticePopup::LoadSettings : フォントが作成できません\n");
        return false;
    }
    // Full-width characters at 96 dots per inch.
    const int32_t pitch = (size * 4 + 2) / 3;
    // The pitch above is 4/3 of the size rounded up: 12 gives 50 / 3 = 16, 10 gives 42 / 3 = 14.
    if (!text.Init(&font, pitch, base.Width(), base.Height(), 0, pitch)) return false;
    text.effectsAllowed = 0;
    displayTime = ConfigValue(section, u"display time").AsInt();
    enabled = 1;
    return true;
}

bool NoticePopup::Show(std::u16string_view achievementName)
{
    if (!enabled || !EffectsOn()) return false;
    Pending notice{kFirstLine, std::u16string(achievementName), displayTime};
    if (visible) queue.push_back(std::move(notice));
    else StartNotice(notice);
    return true;
}

void NoticePopup::StartNotice(const Pending& notice)
{
    banner.Copy(base);
    banner.opacity = visible ? 255 : 0;
    const uint32_t now = platform::GetMilliseconds();
    start = now;
    end = now + uint32_t(notice.displayTime);
    visible = 1;
    redrawRequest = 1;

    // Each line is laid out in the text image and laid over the banner.
    text.ResetLayout();
    text.DrawString(kTextMargin, kTextMargin, notice.first, 0, 0);
    banner.Draw(kBlendAlpha, 0, 0, text);
    const int32_t w = int32_t(text.MeasureString(notice.second, 1.0));
    // Centres the line: on a banner 300 wide, 100 of text starts at 150 - 50 = 100.
    secondLineX_ = w == 0 ? kTextMargin : banner.Width() / 2 - w / 2;
    text.DrawString(secondLineX_, kSecondLineY, notice.second, 0, 0);
    banner.Draw(kBlendAlpha, 0, 0, text);
}

void NoticePopup::SetOpacity(int32_t value)
{
    banner.opacity = uint8_t(value);
    redrawRequest = 1;
}

void NoticePopup::Update()
{
    if (!enabled || !EffectsOn()) return;
    // A banner that ended before its queue was taken (a display time within
    // the fade-in, a late frame, or the presentation saw the end first)
    // hands on to the next notice, which fades in.
    const auto startNext = [this] {
        // Moved out before the pop, because StartNotice takes a reference and the front element is
        // about to be destroyed.
        const Pending next = std::move(queue.front());
        queue.pop_front();
        StartNotice(next);
    };
    if (!visible) {
        if (!queue.empty()) startNext();
        return;
    }
    const uint32_t now = platform::GetMilliseconds();
    // Tested before the fade-in, so a display time under 255 ms still ends on time.
    if (Since(now, end) >= 0) {
        visible = 0;
        if (!queue.empty()) startNext();
        return;
    }
    const int32_t elapsed = Since(now, start);
    if (elapsed < kFadeMs) {
        SetOpacity(elapsed);
        return;
    }
    const int32_t left = Since(now, end);   // negative: time before the end
    // 1000 ms before the end left is -1000, which means full opacity; 100 ms before it, the
    // opacity is 100. The full stretch, and with it the sound, needs a display time above 510 ms.
    if (left < -kFadeMs) {
        if (banner.opacity != 255) {
            if (playSound) playSound(u"achievement");
            SetOpacity(255);
        }
    } else if (!queue.empty()) {
        startNext();
    } else {
        SetOpacity(-left);
    }
}

bool NoticePopup::ShowsAtPresent()
{
    if (visible && Since(platform::GetMilliseconds(), end) >= 0) visible = 0;
    return enabled && visible && EffectsOn();
}

NoticePopup& GetNoticePopup() { return ProcessWide<NoticePopup>::Get(); }
