// The demo's extra modes played headless through replays: the town map (from
// its map information file, and from the configuration alone), the custom
// map, and the museum reached from the title's special button.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/DIB.h"
#include "core/Environment.h"
#include "platform/Text.h"
#include "support/FakeWindowSystem.h"
#include "support/TestSupport.h"
#include "tools/lib/StartupSettingsWriter.h"
#include "DemoGame.h"

namespace {

class DemoModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        CopyDemoGame(game);
        // A class name of its own (the test's name and process), so that runs
        // in parallel are never one instance.
        CEnvironment s;
        s.instanceName = UniqueInstanceName();
        s.title = u"ひだまりの約束";
        s.givenName = u"春香";
        s.familyName = u"桜井";
        game.Write(u"vkxx.ini", EncodeStartupSettings(s));
    }
    void Run(const std::string& replay)
    {
        game.Write(u"replay.txt", replay);
        std::string out;
        ASSERT_EQ(RunCommand("cd '" + game.native() + "' && '" VKXX_PROGRAM_PATH "' --replay replay.txt 2>&1", &out), 0)
            << out;
    }
    UDIB Capture(const char16_t* name)
    {
        UDIB image;
        EXPECT_TRUE(image.LoadFile(game / name)) << Utf8FromWide(name);
        return image;
    }
    std::string Dump(const char16_t* name)
    {
        const std::vector<uint8_t> bytes = ReadBytes(game / name);
        return std::string(bytes.begin(), bytes.end());
    }
    TempDir game;
};

// A pointer move a frame before each click, so that the mode has seen it.
std::string Click(int frame, int x, int y)
{
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame - 10) + " move" + at + std::to_string(frame) + " click" + at;
}

// From the title through the demo's first branch (the walk home) to its
// ending, which opens the town map by frame 2300.
std::string ToTheMap()
{
    std::string r = Click(70, 400, 380);
    for (int f = 420; f <= 1540; f += 160) r += std::to_string(f) + " click 300 300\n";
    r += Click(1570, 400, 197);
    for (int f = 1700; f <= 2180; f += 160) r += std::to_string(f) + " click 300 300\n";
    return r;
}

// The map: the pointer on `place` (a point), a click that leads to its
// scene, then the custom map and a click on the button at x.
std::string MapAndCustomMap(int placeX, int placeY, int buttonX)
{
    return ToTheMap() + "2500 capture map.bmp\n" + std::to_string(2510) + " move " + std::to_string(placeX) + " " +
           std::to_string(placeY) + "\n2530 capture place.bmp\n2540 click " + std::to_string(placeX) + " " +
           std::to_string(placeY) +
           "\n2700 dump scene1.txt\n2710 click 300 500\n2900 capture custom.bmp\n" + Click(2930, buttonX, 330) +
           "3100 dump scene2.txt\n3101 quit\n";
}

} // namespace

TEST_F(DemoModes, TheMapFileAndTheCustomMapLeadToTheirScenes)
{
    // 春香 stands at the school: the click there chooses her (one icon, chosen
    // at once); the custom map's left button goes to the park.
    Run(MapAndCustomMap(220, 210, 270));
    const UDIB map = Capture(u"map.bmp"), place = Capture(u"place.bmp");
    // The map's frame across the top, the school lit under the pointer.
    EXPECT_LT(At(map, 400, 5).g + 100, At(map, 400, 100).g);
    const Colour plain = At(map, 130, 160), lit = At(place, 130, 160);
    EXPECT_LT(lit.b + 30, plain.b) << "the school lit";
    // 春香's icon over the school: her colour at the icon's centre.
    const Colour icon = At(place, 120 + 68 + 32, 110 + 80 + 46);
    EXPECT_GT(icon.r, icon.b + 40);
    EXPECT_NE(Dump(u"scene1.txt").find("name bg01"), std::string::npos) << "the classroom scene";
    // The custom map's two buttons over the evening road.
    const UDIB custom = Capture(u"custom.bmp");
    const Colour button = At(custom, 160, 330);
    EXPECT_GT(button.b, button.r + 20) << "the button's plate over the evening road";
    EXPECT_NE(Dump(u"scene2.txt").find("name bg03"), std::string::npos) << "the park scene";
}

TEST_F(DemoModes, TheMapFromTheConfigurationAloneLeadsToTheChosenPlace)
{
    // The configuration joined again without the fragment that names the file.
    std::string fragments;
    for (const char* f : {"00-main", "10-windows", "20-select", "30-title", "40-bustup", "50-sound", "60-map", "70-museum"})
        fragments += " '" VKXX_SOURCE_DIR "/demo/config/" + std::string(f) + ".cfg'";
    std::string out;
    ASSERT_EQ(RunCommand("'" VKXX_TOOL_PATH "' cfg-join '" + game.native() + "/vkxx.cfg'" + fragments + " 2>&1", &out), 0)
        << out;
    // 湊 in the park is place 1; the custom map's right button goes to the station.
    Run(MapAndCustomMap(580, 170, 530));
    EXPECT_LT(At(Capture(u"place.bmp"), 480, 130).b + 30, At(Capture(u"map.bmp"), 480, 130).b) << "the park lit";
    const std::string scene1 = Dump(u"scene1.txt"), scene2 = Dump(u"scene2.txt");
    EXPECT_NE(scene1.find("name bg03"), std::string::npos) << scene1;
    EXPECT_NE(scene2.find("name bg02"), std::string::npos) << scene2;
}

TEST_F(DemoModes, TheMuseumPlaysATrackAndReplaysTheChosenRoute)
{
    Run(Click(70, 700, 560) + "200 capture museum.bmp\n" + Click(230, 300, 255) + Click(300, 180, 344) +
        "330 capture music.bmp\n" + Click(370, 481, 92) + "450 capture scenes.bmp\n" + Click(480, 401, 230) +
        Click(580, 401, 320) + "700 capture replay.bmp\n700 dump replay.txt\n710 click 300 500\n900 capture back.bmp\n"
        "901 quit\n");
    // The title's special button opens the museum on its music page.
    const UDIB museum = Capture(u"museum.bmp");
    const Colour tab = At(museum, 60, 90);
    EXPECT_GT(tab.r, 180) << "the music tab is the current page";
    // Track 2 chosen, then played: its plate in the playing look.
    const Colour track = At(Capture(u"music.bmp"), 130, 255);
    EXPECT_GT(track.r, 180);
    EXPECT_LT(track.b, 110);
    // The scene page shows both thumbnails; the second scene's second route
    // replays on the evening road, and its end returns to the museum.
    const Colour thumb = At(Capture(u"scenes.bmp"), 130, 180);
    EXPECT_GT(thumb.r + thumb.g + thumb.b, 250) << "the classroom scene's thumbnail (darkened while not under the pointer)";
    const std::string replay = Dump(u"replay.txt");
    EXPECT_NE(replay.find("name bg02"), std::string::npos) << replay;
    const UDIB back = Capture(u"back.bmp");
    EXPECT_GT(At(back, 420, 90).r, 180) << "the scene tab is the current page again";
}
