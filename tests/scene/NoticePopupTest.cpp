/*
 * Takes the notice banner through its whole life on a clock that moves only when a test sets it.
 * Settings come from config text, Show starts a notice or queues it behind the running one, and
 * Update then moves opacity, queue and end. LoadSettings has to succeed before Show accepts a
 * notice. The popup, parameters, resources and config are process-wide, so they are reset around
 * each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Config.h"
#include "base/ImageFixtures.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/NoticePopup.h"
#include "support/TestSupport.h"

namespace {

// A game folder with a 120 x 48 banner picture and a "notice" section.
class NoticeTest : public ::testing::Test {
protected:
    // The picture must be in the game folder before Load runs, because LoadSettings takes the
    // banner's size from it. The 640 pixel width gives the default x position that the tests
    // expect.
    void SetUp() override
    {
        Reset();
        std::vector<uint8_t> pixels;
        // Four bytes a pixel, so 120 * 48 pixels make 23040 bytes.
        for (int i = 0; i < 120 * 48; ++i) pixels.insert(pixels.end(), {10, 20, 30, 255});
        game.Write(u"graphics/notice_base.vks", GraphicsFixture(120, 48, 0, 0, 0, pixels).Build());
        GetSystemParameter().screenWidth = 640;
        GetSystemParameter().screenHeight = 480;
    }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        ProcessWide<NoticePopup>::Reset();
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<ConfigStore>::Reset();
    }
    // The extra text follows the display time line and so still belongs to the [notice] section.
    // The checks are EXPECT, since ASSERT needs a function that returns void. A test that loads
    // twice resets the popup and the config store in between.
    NoticePopup& Load(int32_t displayTime, const std::string& extra = "")
    {
        EXPECT_TRUE(ParseConfigText(GetConfigStore(), "[notice]\nbase = notice_base\ndisplay time = " +
                                                          std::to_string(displayTime) + "\n" + extra));
        NoticePopup& n = GetNoticePopup();
        // The callback captures the fixture; TearDown resets the popup while the fixture still
        // exists.
        n.playSound = [this](const char16_t* name) { sounds.push_back(name); };
        EXPECT_TRUE(n.LoadSettings());
        return n;
    }
    // Steps the clock to t and updates; the banner's opacity then.
    int Step(NoticePopup& n, uint32_t t)
    {
        clock.SetMilliseconds(t);
        n.Update();
        // Hidden is reported as -1 because 0 is a valid opacity of a visible banner.
        return n.visible ? n.banner.opacity : -1;
    }

    TempDir game;
    // Members are built in this order and destroyed in reverse, so the folder exists for as long
    // as it is the current directory.
    ScopedCurrentDir cwd{game.path()};
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    std::vector<std::u16string> sounds;
};

TEST_F(NoticeTest, WithoutSectionNothingAppears)
{
    NoticePopup& n = GetNoticePopup();
    EXPECT_FALSE(n.LoadSettings());
    EXPECT_FALSE(n.Show(u"first"));
    EXPECT_EQ(n.visible, 0);
}

TEST_F(NoticeTest, SettingsPlaceTheBanner)
{
    NoticePopup& n = Load(1000);
    // Without a base pos the banner sits in the top right corner, here at x 520.
    EXPECT_EQ(n.x, 640 - 120);
    EXPECT_EQ(n.y, 0);
    EXPECT_EQ(n.saveUnder.Width(), 120);
    EXPECT_EQ(n.saveUnder.Height(), 48);
    ProcessWide<NoticePopup>::Reset();
    ProcessWide<ConfigStore>::Reset();
    NoticePopup& placed = Load(1000, "base pos = 12, 34\n");
    EXPECT_EQ(placed.x, 12);
    EXPECT_EQ(placed.y, 34);
}

TEST_F(NoticeTest, FadesInStaysAndFadesOut)
{
    NoticePopup& n = Load(1000);
    ASSERT_TRUE(n.Show(u"achievement name"));
    EXPECT_EQ(n.visible, 1);
    EXPECT_EQ(n.banner.opacity, 0);
    // Opacity equals the elapsed time up to 255, then the remaining time capped at 255. At 745
    // there are still 255 ms left, at 800 there are 200, and at 1000 the banner is gone.
    const struct {
        uint32_t t;
        int opacity;
    } steps[] = {{0, 0}, {100, 100}, {254, 254}, {255, 255}, {600, 255}, {745, 255}, {800, 200}, {999, 1}, {1000, -1}};
    for (const auto& s : steps) EXPECT_EQ(Step(n, s.t), s.opacity) << s.t;
    EXPECT_EQ(sounds, std::vector<std::u16string>{u"achievement"});
}

TEST_F(NoticeTest, ShortDisplayNeverReachesFullOpacity)
{
    NoticePopup& n = Load(300);
    ASSERT_TRUE(n.Show(u"short"));
    // The fade-in wins for the first 255 ms, although only 100 ms remain here. At 260 the
    // remaining time counts, 300 - 260 = 40, so opacity drops without having reached 255.
    EXPECT_EQ(Step(n, 200), 200);
    EXPECT_EQ(Step(n, 260), 40);
    EXPECT_EQ(Step(n, 299), 1);
    EXPECT_EQ(Step(n, 300), -1);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(NoticeTest, SecondNoticeFollowsInTheLastFade)
{
    NoticePopup& n = Load(1000);
    ASSERT_TRUE(n.Show(u"one"));
    ASSERT_TRUE(n.Show(u"two"));
    // The running notice is not part of the queue; only the second one waits.
    EXPECT_EQ(n.QueueSize(), 1u);
    EXPECT_EQ(Step(n, 700), 255);
    EXPECT_EQ(n.QueueSize(), 1u);
    // The first enters its last 255 ms: the second starts at full opacity.
    EXPECT_EQ(Step(n, 746), 255);
    EXPECT_EQ(n.QueueSize(), 0u);
    // The second notice is timed from the update that took it, not from the first one's end at
    // 1000: 746 + 1000 = 1746, and at 1600 there are 146 ms left.
    EXPECT_EQ(n.start, 746u);
    EXPECT_EQ(n.end, 1746u);
    EXPECT_EQ(Step(n, 1600), 146);
    EXPECT_EQ(Step(n, 1746), -1);
}

// A queued notice is not lost when the banner ends without the queue having
// been taken: a display time within the fade-in, a frame that came too late,
// or a presentation that saw the end first.
TEST_F(NoticeTest, QueuedNoticesFollowWhenTheBannerEndsFirst)
{
    NoticePopup& n = Load(200);
    ASSERT_TRUE(n.Show(u"one"));
    ASSERT_TRUE(n.Show(u"two"));
    EXPECT_EQ(Step(n, 100), 100);
    EXPECT_EQ(Step(n, 200), 0);   // the second starts, fading in
    EXPECT_EQ(n.QueueSize(), 0u);
    EXPECT_EQ(n.start, 200u);
    EXPECT_EQ(Step(n, 300), 100);
    EXPECT_EQ(Step(n, 400), -1);

    ProcessWide<NoticePopup>::Reset();
    ProcessWide<ConfigStore>::Reset();
    NoticePopup& m = Load(1000);
    // The first half left the clock at 400; from 0 the first notice ends at 1000.
    clock.SetMilliseconds(0);
    ASSERT_TRUE(m.Show(u"one"));
    ASSERT_TRUE(m.Show(u"two"));
    clock.SetMilliseconds(1100);
    EXPECT_FALSE(m.ShowsAtPresent());   // the first has ended
    EXPECT_EQ(Step(m, 1100), 0);
    EXPECT_EQ(m.QueueSize(), 0u);
    EXPECT_EQ(m.end, 2100u);
}

TEST_F(NoticeTest, EffectsOffRefuseAndFreeze)
{
    NoticePopup& n = Load(1000);
    GetSystemParameter().allEffects = 0;
    EXPECT_FALSE(n.Show(u"x"));
    GetSystemParameter().allEffects = 1;
    ASSERT_TRUE(n.Show(u"x"));
    GetSystemParameter().allEffects = 0;
    // The update leaves opacity at 0 instead of 100, yet the banner still counts as visible, or
    // Step would give -1.
    EXPECT_EQ(Step(n, 100), 0);
    EXPECT_FALSE(n.ShowsAtPresent());
}

TEST_F(NoticeTest, SecondLinePosition)
{
    NoticePopup& n = Load(1000);
    ASSERT_TRUE(n.Show(u""));
    // An empty text starts at x 8; any other is centred on 60, half the banner's width.
    EXPECT_EQ(n.SecondLineX(), 8);
    ProcessWide<NoticePopup>::Reset();
    ProcessWide<ConfigStore>::Reset();
    NoticePopup& m = Load(1000);
    ASSERT_TRUE(m.Show(u"ab"));
    const int32_t w = int32_t(m.text.MeasureString(u"ab", 1.0));
    ASSERT_GT(w, 0);
    EXPECT_EQ(m.SecondLineX(), 60 - w / 2);
    // The text went into the banner, not into the base.
    EXPECT_NE(m.banner.pixels[0], 0);
    bool changed = false;
    for (int32_t y = 0; y < 48 && !changed; ++y)
        for (int32_t x = 0; x < 120 && !changed; ++x) changed = *m.banner.PixelAt(x, y) != *m.base.PixelAt(x, y);
    EXPECT_TRUE(changed);
}

TEST_F(NoticeTest, AchievementsReachTheBanner)
{
    NoticePopup& n = Load(1000);
    IAchievementNotice& notice = n;
    notice.ShowAchievement(u"name");
    EXPECT_EQ(n.visible, 1);
}

} // namespace
