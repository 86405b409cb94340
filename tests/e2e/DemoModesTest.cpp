// The demo's extra modes played headless through replays: the town map (from
// its map information file, and from the configuration alone), the custom
// map, and the museum reached from the title's special button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DemoReplay.h"

namespace {

// The shared replay fixture under a name of its own.
class DemoModes : public ReplayRun {};

// From the title through the demo's first branch (the walk home) to its
// ending, which opens the town map by frame 2300.
std::string ToTheMap() { return Click(70, 400, 380) + Clicks(420, 1540) + Click(1570, 400, 197) + Clicks(1700, 2180); }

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
    Play(MapAndCustomMap(220, 210, 270));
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
    Play(MapAndCustomMap(580, 170, 530));
    EXPECT_LT(At(Capture(u"place.bmp"), 480, 130).b + 30, At(Capture(u"map.bmp"), 480, 130).b) << "the park lit";
    const std::string scene1 = Dump(u"scene1.txt"), scene2 = Dump(u"scene2.txt");
    EXPECT_NE(scene1.find("name bg03"), std::string::npos) << scene1;
    EXPECT_NE(scene2.find("name bg02"), std::string::npos) << scene2;
}

// Pixels of an area whose colour passes a test.
template <typename Test>
int CountPixels(const UDIB& image, int32_t left, int32_t top, int32_t right, int32_t bottom, Test test)
{
    int n = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) n += test(At(image, x, y)) ? 1 : 0;
    return n;
}

bool Near(Colour a, Colour b, int tolerance = 12)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST_F(DemoModes, TheMuseumPlaysATrackAndReplaysTheChosenRoute)
{
    Play(Click(70, 700, 560) + "200 capture museum.bmp\n" + Click(230, 300, 255) + "230 capture picked.bmp\n" +
        Click(300, 180, 344) + "330 capture music.bmp\n" + Click(370, 481, 92) + "450 capture scenes.bmp\n" +
        Click(480, 401, 230) + "480 capture routes.bmp\n570 move 401 320\n570 capture route2.bmp\n" +
        "580 click 401 320\n700 capture replay.bmp\n700 dump replay.txt\n710 click 300 500\n900 capture back.bmp\n"
        "901 quit\n");
    // The title's special button opens the museum on its music page.
    const UDIB museum = Capture(u"museum.bmp");
    const Colour tab = At(museum, 60, 90);
    EXPECT_GT(tab.r, 180) << "the music tab is the current page";
    // Track 2 chosen: its plate in the playing look in the frame of the click.
    for (const char16_t* name : {u"picked.bmp", u"music.bmp"}) {
        const Colour track = At(Capture(name), 130, 255);
        EXPECT_GT(track.r, 180) << Utf8FromWide(name);
        EXPECT_LT(track.b, 110) << Utf8FromWide(name);
    }
    // The scene page shows both thumbnails.
    const UDIB scenes = Capture(u"scenes.bmp");
    const Colour thumb = At(scenes, 130, 180);
    EXPECT_GT(thumb.r + thumb.g + thumb.b, 250) << "the classroom scene's thumbnail (darkened while not under the pointer)";
    // The second scene has two routes: the choice opens over the page in the
    // frame of the click, its two rows named, the one under the pointer red.
    const UDIB routes = Capture(u"routes.bmp"), route2 = Capture(u"route2.bmp");
    const Colour header = At(routes, 300, 222), page = At(scenes, 300, 222);
    EXPECT_LT(header.r, 80) << "the choice's header over the page";
    EXPECT_GT(header.b, header.r);
    EXPECT_GT(page.r, 150) << "the page there before";
    auto white = [](Colour c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    auto red = [](Colour c) { return c.r > 160 && c.g < 90 && c.b < 90; };
    EXPECT_GT(CountPixels(routes, 236, 260, 564, 300, white), 40) << "the first route's name";
    EXPECT_GT(CountPixels(routes, 236, 304, 564, 344, white), 40) << "the second route's name";
    EXPECT_GT(CountPixels(route2, 236, 304, 564, 344, red), 40) << "the second route under the pointer";
    EXPECT_EQ(CountPixels(route2, 236, 260, 564, 300, red), 0);
    // The second route replays on the evening road, and its end returns to
    // the museum.
    const std::string replay = Dump(u"replay.txt");
    EXPECT_NE(replay.find("name bg02"), std::string::npos) << replay;
    const UDIB back = Capture(u"back.bmp");
    EXPECT_GT(At(back, 420, 90).r, 180) << "the scene tab is the current page again";
    EXPECT_TRUE(Near(At(back, 300, 222), page)) << "the choice closed";
}

// The CG page's thumbnail opens the viewer on the page's first picture; a
// click off its panel shows the next one, its exit button closes it, and a
// click past the last picture closes it too.
TEST_F(DemoModes, TheCGViewerShowsAndStepsThroughTheGalleryPage)
{
    Play(Click(70, 700, 560) + Click(230, 300, 92) + "260 capture cgpage.bmp\n" + Click(300, 200, 230) +
        "300 capture cg1.bmp\n" + Click(350, 200, 230) + "350 capture cg2.bmp\n" + Click(400, 710, 560) +
        "400 capture closed.bmp\n400 dump closed.txt\n" + Click(450, 200, 230) + Click(500, 200, 230) +
        Click(550, 200, 230) + "550 capture end.bmp\n550 dump end.txt\n551 quit\n");
    const UDIB page = Capture(u"cgpage.bmp"), cg1 = Capture(u"cg1.bmp"), cg2 = Capture(u"cg2.bmp");
    EXPECT_GT(At(page, 300, 90).r, 180) << "the CG tab is the current page";
    EXPECT_TRUE(Near(At(page, 200, 350), At(page, 600, 350))) << "nothing of the loading picture under the thumbnail";
    // The first picture (ev01: an evening sky, a pink figure) in the frame of
    // the click, the panel over its lower right.
    const Colour figure1 = At(cg1, 400, 300), sky1 = At(cg1, 400, 10);
    EXPECT_FALSE(Near(figure1, At(page, 400, 300)));
    EXPECT_TRUE(Near(figure1, Colour{0xE0, 0x70, 0x8A})) << figure1.r << " " << figure1.g << " " << figure1.b;
    EXPECT_LT(sky1.r + sky1.g, 140) << "the sky's dark top";
    const Colour panel = At(cg1, 600, 560);
    EXPECT_GT(panel.b, panel.r + 15) << "the viewer's panel";
    EXPECT_GT(CountPixels(cg1, 650, 540, 770, 580, [](Colour c) { return c.r > 200 && c.g > 200; }), 1000)
        << "the exit button";
    // The second picture (ev02: a starry night, a blue figure).
    const Colour figure2 = At(cg2, 400, 300);
    EXPECT_TRUE(Near(figure2, Colour{0x5A, 0x7A, 0xC8})) << figure2.r << " " << figure2.g << " " << figure2.b;
    // The exit button brings the page back as it was.
    const UDIB closed = Capture(u"closed.bmp");
    EXPECT_TRUE(Near(At(closed, 400, 300), At(page, 400, 300)));
    EXPECT_TRUE(Near(At(closed, 200, 200), At(page, 200, 200), 40)) << "the thumbnail";
    EXPECT_NE(Dump(u"closed.txt").find("screen flags 00000000"), std::string::npos);
    // Open, next, next: past the last picture the viewer closes.
    const std::string end = Dump(u"end.txt");
    EXPECT_NE(end.find("game state 8"), std::string::npos) << end;
    EXPECT_NE(end.find("screen flags 00000000"), std::string::npos) << end;
    EXPECT_TRUE(Near(At(Capture(u"end.bmp"), 400, 300), At(page, 400, 300)));
}
