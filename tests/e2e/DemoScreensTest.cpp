// The demo's status, dress-up and free-sight screens played headless from
// the title: opened from the game menu's buttons, used, with the captures
// checked.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "base/DIB.h"
#include "core/Environment.h"
#include "platform/Text.h"
#include "support/TestSupport.h"
#include "tools/lib/StartupSettingsWriter.h"
#include "DemoGame.h"

namespace {

class DemoScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        CopyDemoGame(game);
        // A class name of its own, so that runs in parallel are not one instance.
        static std::atomic<int> runs{0};
        CEnvironment s;
        s.instanceName = u"vkxx-demo-screens-" + WideFromUtf8(std::to_string(runs++)) + u"-" +
                         WideFromUtf8(std::to_string(reinterpret_cast<uintptr_t>(this)));
        s.title = u"ひだまりの約束";
        s.givenName = u"春香";
        s.familyName = u"桜井";
        game.Write(u"vkxx.ini", EncodeStartupSettings(s));
    }
    int Run(const std::string& replay, std::string* output)
    {
        game.Write(u"replay.txt", replay);
        return RunCommand("cd '" + game.native() + "' && '" VKXX_PROGRAM_PATH "' --replay replay.txt 2>&1", output);
    }
    UDIB Capture(const char16_t* name)
    {
        UDIB image;
        EXPECT_TRUE(image.LoadFile(game / name)) << Utf8FromWide(name);
        return image;
    }
    TempDir game;
};

uint32_t Rgb(const UDIB& image, int32_t x, int32_t y) { return image.HasPixels() ? *image.PixelAt(x, y) & 0xFFFFFF : 0; }

// Pixels of the rectangle that differ between two captures.
int Differing(const UDIB& a, const UDIB& b, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!a.HasPixels() || !b.HasPixels()) return -1;
    int n = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            if (Rgb(a, x, y) != Rgb(b, x, y)) ++n;
    return n;
}

} // namespace

TEST_F(DemoScreens, StatusDressUpAndFreeSightFromTheGameMenu)
{
    // From the title to the wait of 湊's look (the diary and the first
    // achievement are given just before), one click every 160 frames.
    std::string replay = "70 click 400 380\n";
    for (int f = 420; f <= 900; f += 160) replay += std::to_string(f) + " click 300 300\n";
    replay +=
        "1000 capture play.bmp\n"
        // The status screen: achievements, the chart, the inventory, closed.
        "1005 move 544 19\n1010 click 544 19\n1030 capture status.bmp\n"
        "1035 move 215 76\n1040 click 215 76\n1070 capture chart.bmp\n"
        "1075 move 335 76\n1080 click 335 76\n1110 capture inventory.bmp\n"
        "1115 move 705 76\n1120 click 705 76\n1140 capture closed.bmp\n"
        // The dress-up screen: 春香, her dress, its second level, back twice.
        "1145 move 640 19\n1150 click 640 19\n1180 capture dress.bmp\n"
        "1185 move 140 152\n1190 click 140 152\n"
        "1215 move 141 152\n1220 click 141 152\n"
        "1245 move 140 332\n1250 click 140 332\n"
        "1275 move 140 492\n1280 click 140 492\n1310 capture dressed.bmp\n"
        "1315 move 141 492\n1320 click 141 492\n"
        // Free sight: the meter near its bottom, then ok.
        "1345 move 736 19\n1350 click 736 19\n1380 capture view.bmp\n"
        "1385 move 630 420\n1390 click 630 420\n1420 capture viewed.bmp\n"
        "1425 move 640 466\n1430 click 640 466\n1460 capture after.bmp\n1461 quit\n";
    std::string out;
    ASSERT_EQ(Run(replay, &out), 0) << out;

    const UDIB play = Capture(u"play.bmp"), status = Capture(u"status.bmp"), chart = Capture(u"chart.bmp"),
               inventory = Capture(u"inventory.bmp"), closed = Capture(u"closed.bmp");
    // Each page draws something of its own inside the frame.
    EXPECT_GT(Differing(play, status, 40, 100, 760, 560), 10000);
    EXPECT_GT(Differing(status, chart, 40, 100, 760, 520), 1000);
    EXPECT_GT(Differing(chart, inventory, 40, 100, 760, 520), 1000);
    // Closed: the scene again (but for the blinks and the prompt).
    EXPECT_LT(Differing(play, closed, 0, 0, 800, 420), 180 * 40 * 2);

    // The dress page's second level puts 春香 in her other dress behind the menu.
    const UDIB dress = Capture(u"dress.bmp"), dressed = Capture(u"dressed.bmp");
    EXPECT_GT(Differing(dress, dressed, 280, 380, 400, 600), 2000);

    // Free sight opens over the scene and closes with ok.
    const UDIB view = Capture(u"view.bmp");
    EXPECT_TRUE(Capture(u"after.bmp").HasPixels());
    EXPECT_GT(Differing(dressed, view, 580, 60, 780, 540), 1000);
}
