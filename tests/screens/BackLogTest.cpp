#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SystemParameter.h"
#include "platform/Font.h"
#include "platform/Messages.h"
#include "screens/BackLog.h"
#include "support/ScreenHarness.h"
#include "support/TestFont.h"

namespace {

constexpr int32_t kWidth = 200, kHeight = 400;
constexpr int32_t kLineHeight = 40;   // 10 lines
constexpr uint32_t kBase = 0xFF000040;
constexpr uint32_t kThumb = 0xFFC0C0C0;
constexpr uint32_t kTrack = 0xFF404040;
constexpr uint32_t kArrow = 0xFF808080;
constexpr uint32_t kArrowHover = 0xFFFFFFFF;
constexpr uint32_t kIcon = 0xFF00C0C0;
constexpr uint32_t kHighlight = 0xFF008000;

// The bar: 10 wide (thumb left, track right), 300 high at (190, 40).
constexpr int32_t kBarX = 190, kBarY = 40, kBarHeight = 300;

struct BackLogTest : ::testing::Test {
    ScreenHarness h{kWidth, kHeight};
    UBackLog* log = nullptr;
    struct Replay {
        std::vector<std::u16string> names;   // "(none)" for a null name
    };
    std::vector<Replay> replays;

    void SetUp() override
    {
        h.Config("[log screen]\n"
                 "base = lbase\n"
                 "back color = 0\n"
                 "bar = lbar, 1, 190, 40\n"
                 "up button = arrow, 2, 190, 0\n"
                 "down button = arrow, 2, 190, 380\n"
                 "voice icon = icon\n"
                 "lines = 10\n"
                 "voice color = 0xFF008000\n"
                 "left pos = 20\n"
                 "width = 160\n"
                 "[message window]\n"
                 "name color = 0xFFFF0000\n");
        h.WriteSolid(u"lbase", kWidth, kHeight, kBase);
        UDIB bar;
        ASSERT_TRUE(bar.CreateFilled(10, kBarHeight, kTrack));
        const DIBRect left{0, 0, 5, kBarHeight};
        bar.Fill(&left, kThumb);
        h.WriteImage(u"lbar", bar);
        h.WriteCells(u"arrow", 10, 10, {kArrow, kArrowHover});
        h.WriteSolid(u"icon", 4, 4, kIcon);
        h.snapshot.CreateFilled(kWidth, kHeight, 0xFF101010);

        ASSERT_FALSE(SharedTestFontFile().empty());
        ASSERT_TRUE(platform::AddPrivateFontFile(SharedTestFontFile()));
        CSystemParameter& sp = GetSystemParameter();
        ASSERT_TRUE(sp.defaultFont.Create(12, 400, u"VkxxTestFont", nullptr));
        sp.fontWidth = sp.fontHeight = 16;
        sp.lineLength = 10;

        auto owned = std::make_unique<UBackLog>();
        log = owned.get();
        log->SetVoiceReplay([this](int32_t count, const char16_t* const* names) {
            Replay r;
            for (int32_t i = 0; i < count; ++i) r.names.push_back(names[i] ? names[i] : u"(none)");
            replays.push_back(r);
        });
        ASSERT_TRUE(h.registry.Register(kScreenBacklog, std::move(owned)));
    }
    void TearDown() override
    {
        platform::ResetKeyState();
        GetSystemParameter().defaultFont.Release();
        platform::RemovePrivateFontFile(SharedTestFontFile());
    }
    // Runs the script's messages into the history.
    void Play(const std::string& body)
    {
        h.LoadScript("boot:\n" + body + " yield\n");
        const uint8_t* operands = nullptr;
        while (GetSystemParameter().script.Fetch(&operands) == 29) {
        }
    }
    void PlayNumbered(int count)
    {
        std::string body;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            body += " msg \"m" + n + "\" \"A\" { \"v" + n + "\" }\n";
        }
        Play(body);
    }
    bool Open()
    {
        const bool opened = h.Open(kScreenBacklog);
        h.Frame();
        return opened;
    }
    void PointAt(int32_t x, int32_t y)
    {
        h.PointAt(x, y);
        h.Frame();
    }
    void Click(int32_t x, int32_t y)
    {
        PointAt(x, y);
        h.Decide();
    }
    // The first voice name of screen line i (empty: none).
    std::u16string FirstVoice(size_t i) const
    {
        const std::vector<int32_t>& voices = log->LineVoices(i);
        const char16_t* name = voices.empty() ? nullptr : GetSystemParameter().script.GetString(voices[0]);
        return name ? name : u"";
    }
    // Whether a line's image holds pixels of the name colour.
    bool HasNameInk(size_t i) const
    {
        const UDIB& line = log->LineTexts()[i];
        for (int32_t y = 0; y < line.Height(); ++y)
            for (int32_t x = 0; x < line.Width(); ++x)
                if ((*line.PixelAt(x, y) & 0xFFFFFF) == 0xFF0000 && *line.PixelAt(x, y) >> 24) return true;
        return false;
    }
    static bool HasInk(const UDIB& image)
    {
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                if (*image.PixelAt(x, y) >> 24) return true;
        return false;
    }
};

} // namespace

TEST_F(BackLogTest, ThreeEntriesFillTheTopLinesAndReplayTheirVoices)
{
    // The third message's name and first voice lie outside their tables.
    Play(" msg \"AAA\" \"A\" { \"va1\" \"va2\" }\n"
         " msg \"B\"\n"
         " msg \"AB\" 99 { 99 \"vc\" }\n");
    ASSERT_TRUE(Open());
    EXPECT_EQ(log->Entries(), 3);
    EXPECT_EQ(log->Top(), 0);
    EXPECT_EQ(log->MaximumTop(), 0);
    EXPECT_EQ(log->ThumbRatio(), 1.0);
    EXPECT_EQ(log->ThumbTop(), 0);
    EXPECT_EQ(log->ThumbBottom(), kBarHeight);
    EXPECT_EQ(FirstVoice(0), u"va1");   // the oldest entry on the first line
    EXPECT_TRUE(log->LineVoices(1).empty());
    EXPECT_EQ(log->LineVoices(2).size(), 2u);
    EXPECT_TRUE(log->LineVoices(3).empty());
    EXPECT_TRUE(HasNameInk(0));
    EXPECT_FALSE(HasNameInk(1));
    EXPECT_FALSE(HasNameInk(2));
    EXPECT_TRUE(HasInk(log->LineTexts()[2]));    // the text is there
    EXPECT_FALSE(HasInk(log->LineTexts()[3]));

    // The wheel and the arrows do nothing at the only page.
    h.Wheel(1);
    h.Wheel(-1);
    Click(195, 5);
    EXPECT_EQ(log->Top(), 0);

    // A voiced line lights up under the pointer with its icon beside it.
    PointAt(100, 5);
    EXPECT_EQ(log->GetHitCode(), UBackLog::kLineFirst);
    EXPECT_EQ(PixelAt(h.main, 5, 5), kHighlight);
    EXPECT_EQ(PixelAt(h.main, 17, 1), kIcon);
    EXPECT_EQ(PixelAt(h.main, 17, kLineHeight + 1), kBase);   // no voices, no icon
    h.Decide();
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_EQ(replays[0].names, (std::vector<std::u16string>{u"va1", u"va2"}));
    EXPECT_TRUE(log->Replaying());

    // A line without voices gives no code; the one with a bad index leaves
    // that place empty.
    Click(100, kLineHeight + 5);
    EXPECT_EQ(replays.size(), 1u);
    Click(100, 2 * kLineHeight + 5);
    ASSERT_EQ(replays.size(), 2u);
    EXPECT_EQ(replays[1].names, (std::vector<std::u16string>{u"(none)", u"vc"}));
    EXPECT_EQ(h.SoundCount(u"check"), 0u);

    // Cancel closes the screen.
    h.Cancel();
    EXPECT_EQ(h.OpenScreenId(), 0);
}

TEST_F(BackLogTest, FiftyEntriesAfterTheRingWrapped)
{
    PlayNumbered(55);   // the ring keeps m5 to m54
    ASSERT_TRUE(Open());
    EXPECT_EQ(log->Entries(), 50);
    EXPECT_EQ(log->Top(), 40);
    EXPECT_EQ(FirstVoice(0), u"v45");
    EXPECT_EQ(FirstVoice(9), u"v54");   // the newest on the last line
    EXPECT_DOUBLE_EQ(log->ThumbRatio(), 0.2);
    EXPECT_EQ(log->ThumbTop(), 240);
    EXPECT_EQ(log->ThumbBottom(), 300);
    EXPECT_EQ(PixelAt(h.main, kBarX + 1, kBarY + 250), kThumb);
    EXPECT_EQ(PixelAt(h.main, kBarX + 1, kBarY + 100), kTrack);

    // The bar above the thumb: one page back; below it: one page forward.
    Click(kBarX + 2, kBarY + 100);
    EXPECT_EQ(log->Top(), 30);
    EXPECT_EQ(FirstVoice(0), u"v35");
    EXPECT_EQ(log->ThumbTop(), 180);
    EXPECT_EQ(log->ThumbBottom(), 240);
    h.Frame();
    EXPECT_EQ(PixelAt(h.main, kBarX + 1, kBarY + 200), kThumb);
    Click(kBarX + 2, kBarY + 290);
    EXPECT_EQ(log->Top(), 40);
    // On the thumb: nothing.
    Click(kBarX + 2, kBarY + 250);
    EXPECT_EQ(log->Top(), 40);

    // Arrows and the wheel in whole lines, limited to the history.
    Click(195, 5);
    EXPECT_EQ(log->Top(), 39);
    Click(195, 385);
    EXPECT_EQ(log->Top(), 40);
    h.Wheel(1);
    EXPECT_EQ(log->Top(), 40);
    h.Wheel(-2.5f);
    EXPECT_EQ(log->Top(), 37);
    h.Wheel(0.5f);   // rounds down to 0: only refills
    EXPECT_EQ(log->Top(), 37);
    EXPECT_EQ(log->GetHitCode(), kHitRedraw);
    h.Wheel(-100);
    EXPECT_EQ(log->Top(), 0);
    EXPECT_EQ(FirstVoice(0), u"v5");

    // Held on the down arrow, it scrolls every frame.
    platform::SetKeyDown(platform::VK_LBUTTON, true);
    h.PointAt(195, 385);
    for (int i = 0; i < 3; ++i) h.Frame();
    EXPECT_EQ(log->Top(), 3);
    platform::SetKeyDown(platform::VK_LBUTTON, false);
    h.Frame();
    h.Frame();
    EXPECT_EQ(log->Top(), 3);

    // Every opening starts again at the newest page.
    h.Cancel();
    ASSERT_TRUE(Open());
    EXPECT_EQ(log->Top(), 40);
}

TEST_F(BackLogTest, EmptyHistory)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(log->Entries(), 0);
    EXPECT_EQ(log->Top(), 0);
    const UDIBText& first = log->LineTexts()[0];
    EXPECT_EQ(first.offsetX, 0);
    EXPECT_EQ(first.offsetY, kHeight / 2 - kLineHeight / 2);
    EXPECT_EQ(first.displayText, UBackLog::kEmptyText);
    for (size_t i = 1; i < 10; ++i) EXPECT_FALSE(HasInk(log->LineTexts()[i]));

    // Lines give nothing; the whole bar is the thumb; the arrows light up
    // but scroll nothing.
    Click(100, kHeight / 2);
    EXPECT_EQ(log->GetHitCode(), kHitNone);
    EXPECT_TRUE(replays.empty());
    Click(kBarX + 2, kBarY + 10);
    EXPECT_EQ(log->GetHitCode(), kHitNone);
    PointAt(195, 5);
    EXPECT_EQ(PixelAt(h.main, 195, 5), kArrowHover);
    h.Decide();
    EXPECT_EQ(log->Top(), 0);
}
