// The demo's status, dress-up and free-sight screens played headless from
// the title: opened from the game menu's buttons, used, with the captures
// checked; and the quick save and load of the town map's system buttons.
#include "DemoReplay.h"

namespace {

// The shared replay fixture under a name of its own.
class DemoScreens : public ReplayRun {};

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

// The dress-up screen opened from the game menu at frame f (captured as
// menu.bmp), 春香's dress page (page.bmp), its second level (page2.bmp),
// back to the menu (dressed.bmp) and closed by frame f + 170.
std::string DressUp(int f)
{
    const auto at = [f](int offset) { return f + offset; };
    return Input(at(0), "click", 640, 19) + std::to_string(at(30)) + " capture menu.bmp\n" +
           Input(at(40), "click", 140, 152) + std::to_string(at(80)) + " capture page.bmp\n" +
           Input(at(100), "click", 140, 332) + std::to_string(at(120)) + " capture page2.bmp\n" +
           Input(at(130), "click", 140, 492) + std::to_string(at(160)) + " capture dressed.bmp\n" +
           Input(at(170), "click", 141, 492);
}

// From the title through the walk home to the town map, there from frame 2300.
std::string ToTheMap() { return Prelude(1540) + Input(1570, "click", 400, 197) + Clicks(1700, 2180); }

} // namespace

TEST_F(DemoScreens, StatusDressUpAndFreeSightFromTheGameMenu)
{
    // From the title to the wait of 湊's look (the diary and the first
    // achievement are given just before): it waits from about frame 940, and
    // the dump at 1000 shows that the game menu's click lands in that wait.
    std::string replay = Prelude(900);
    replay +=
        "1000 capture play.bmp\n1000 dump play.txt\n"
        // The status screen: achievements, the chart, the inventory, closed.
        "1005 move 544 19\n1010 click 544 19\n1030 capture status.bmp\n"
        "1035 move 215 76\n1040 click 215 76\n1070 capture chart.bmp\n"
        "1075 move 335 76\n1080 click 335 76\n1110 capture inventory.bmp\n"
        "1115 move 705 76\n1120 click 705 76\n1140 capture closed.bmp\n" +
        // The dress-up screen: 春香's page, its second level, back twice.
        DressUp(1150) +
        // Free sight: the meter near its bottom, then ok.
        "1345 move 736 19\n1350 click 736 19\n1380 capture view.bmp\n"
        "1385 move 630 420\n1390 click 630 420\n1420 capture viewed.bmp\n"
        "1425 move 640 466\n1430 click 640 466\n1460 capture after.bmp\n1461 quit\n";
    ASSERT_NO_FATAL_FAILURE(Play(replay));
    const std::string state = Dump(u"play.txt");
    ASSERT_NE(state.find("game state 1\n"), std::string::npos) << "not in the message wait:\n" << state;

    const UDIB play = Capture(u"play.bmp"), status = Capture(u"status.bmp"), chart = Capture(u"chart.bmp"),
               inventory = Capture(u"inventory.bmp"), closed = Capture(u"closed.bmp");
    // Each page draws something of its own inside the frame.
    EXPECT_GT(Differing(play, status, 40, 100, 760, 560), 10000);
    EXPECT_GT(Differing(status, chart, 40, 100, 760, 520), 1000);
    EXPECT_GT(Differing(chart, inventory, 40, 100, 760, 520), 1000);
    // Closed: the scene again (but for the blinks and the prompt).
    EXPECT_LT(Differing(play, closed, 0, 0, 800, 420), 180 * 40 * 2);

    // The dress-up screen opens over the scene.
    const UDIB dress = Capture(u"menu.bmp"), dressed = Capture(u"dressed.bmp");
    EXPECT_GT(Differing(closed, dress, 20, 60, 260, 540), 10000);

    // Free sight: the bust-ups move down with the meter, and stay after ok.
    const UDIB view = Capture(u"view.bmp"), viewed = Capture(u"viewed.bmp"), after = Capture(u"after.bmp");
    EXPECT_GT(Differing(dressed, view, 580, 60, 780, 540), 1000);
    EXPECT_GT(Differing(view, viewed, 300, 60, 560, 400), 5000);
    EXPECT_GT(Differing(dressed, after, 300, 60, 560, 400), 5000);
}

TEST_F(DemoScreens, TheDressPageDressesTheBustUpBehindTheMenuAndTheSceneKeepsIt)
{
    // The night park: 春香 and 湊 in their other dresses (dress 01; the
    // classroom's dress 00 is the base item, which the dress-up screen does
    // not change). 春香's dress page, its second level, back to the menu,
    // closed.
    const std::string replay = Prelude(1540) + Input(1570, "click", 400, 262) + Clicks(1700, 2020) +
                               "2100 capture park.bmp\n" + DressUp(2150) +
                               "2340 capture closed.bmp\n2340 dump closed.txt\n2341 quit\n";
    ASSERT_NO_FATAL_FAILURE(Play(replay));
    const std::string state = Dump(u"closed.txt");
    ASSERT_NE(state.find("name bg03"), std::string::npos) << "not in the park:\n" << state;

    // 春香's dress beside the menu's frame (her bust-up) and on the right of
    // her dress page (her whole-body picture; the page hides the bust-ups):
    // pink in the park, behind the menu and on the page; her navy uniform on
    // the page after the second level, behind the menu, and after closing.
    // 湊 keeps his.
    const UDIB park = Capture(u"park.bmp"), menu = Capture(u"menu.bmp"), page = Capture(u"page.bmp"),
               page2 = Capture(u"page2.bmp"), dressed = Capture(u"dressed.bmp"), closed = Capture(u"closed.bmp");
    const auto navy = [](Colour c) { return c.r < 80 && c.b > c.r + 30; };
    for (const UDIB* pink : {&park, &menu}) EXPECT_GT(At(*pink, 300, 420).r, 200);
    EXPECT_LT(At(page, 300, 420).r, 100) << "the dress page shows no bust-ups";
    EXPECT_GT(At(page, 610, 420).r, 200) << "the whole-body picture in her dress";
    EXPECT_TRUE(navy(At(page2, 610, 420))) << "the whole-body picture in the other dress";
    EXPECT_TRUE(navy(At(dressed, 300, 420)));
    EXPECT_TRUE(navy(At(closed, 300, 420)));
    EXPECT_EQ(Rgb(menu, 600, 450), Rgb(dressed, 600, 450)) << "湊 keeps his dress";
}

TEST_F(DemoScreens, TheMapsQuickLoadAndQuickSaveLeaveAndRestoreTheMap)
{
    // A quick save in the classroom (the message window's button), the walk
    // home, the map: its quick load goes back to the classroom. Through the
    // choice again to the map: its quick save, the school's scene, the
    // message window's quick load brings the map back, and the park is
    // picked there.
    std::string replay = Prelude(900) + Input(1000, "click", 657, 448) + "1030 move 300 300\n" + Clicks(1060, 1540) +
                         Input(1570, "click", 400, 197) + Clicks(1700, 2180);
    replay += "2300 dump map.txt\n2300 capture plain.bmp\n2302 move 700 555\n2308 capture next.bmp\n" +
              Input(2320, "click", 121, 578) + "2360 dump back.txt\n2370 move 300 300\n" + Clicks(2400, 2880) +
              Input(3000, "click", 400, 197) + Clicks(3130, 3610) + "3690 capture map.bmp\n3690 dump map2.txt\n" +
              Input(3710, "click", 49, 578) + Input(3750, "click", 220, 210) + "3900 dump school.txt\n" +
              Input(3910, "click", 729, 448) + "3990 capture loaded.bmp\n3990 dump loaded.txt\n" +
              Input(4010, "click", 580, 170) + "4200 dump park.txt\n4201 quit\n";
    ASSERT_NO_FATAL_FAILURE(Play(replay));
    const std::string map = Dump(u"map.txt"), back = Dump(u"back.txt"), map2 = Dump(u"map2.txt"),
                      school = Dump(u"school.txt"), loaded = Dump(u"loaded.txt"), park = Dump(u"park.txt");
    ASSERT_NE(map.find("game state 7\n"), std::string::npos) << map;
    // "next time" lights under the pointer (its mask is hit).
    EXPECT_GT(At(Capture(u"next.bmp"), 640, 545).r, At(Capture(u"plain.bmp"), 640, 545).r + 100);
    // The map's quick load: the classroom with both of them, waiting.
    EXPECT_NE(back.find("game state 1\n"), std::string::npos) << back;
    EXPECT_NE(back.find("name bg01"), std::string::npos) << back;
    EXPECT_NE(back.find("name bu02"), std::string::npos) << back;
    ASSERT_NE(map2.find("game state 7\n"), std::string::npos) << map2;
    // Saved in the map, left for the school's scene...
    EXPECT_NE(school.find("game state 1\n"), std::string::npos) << school;
    EXPECT_NE(school.find("name bg01"), std::string::npos) << school;
    // ...and loaded back into the map, which looks as it did and takes a new pick.
    EXPECT_NE(loaded.find("game state 7\n"), std::string::npos) << loaded;
    EXPECT_LT(Differing(Capture(u"map.bmp"), Capture(u"loaded.bmp"), 0, 0, 800, 600), 100);
    EXPECT_NE(park.find("name bg03"), std::string::npos) << "湊 in the park:\n" << park;
}

TEST_F(DemoScreens, TheMapsSystemButtonsOpenTheirScreensOverTheMap)
{
    // Each screen button of the map: its screen opens (its id in the screen
    // flags), a right click closes it, and the map is back.
    const struct {
        int x;
        const char* flags;
    } buttons[] = {{199, "00000010"}, {273, "00000020"}, {347, "00000030"},
                   {495, "00000040"}, {421, "00000050"}, {569, "00000060"}};
    std::string replay = ToTheMap();
    int frame = 2300;
    for (const auto& b : buttons) {
        const std::string n = std::to_string(frame);
        replay += Input(frame, "click", b.x, 578) + std::to_string(frame + 40) + " dump open" + n + ".txt\n" +
                  std::to_string(frame + 50) + " rclick 300 300\n" + std::to_string(frame + 90) + " dump closed" + n +
                  ".txt\n";
        frame += 120;
    }
    replay += std::to_string(frame) + " quit\n";
    ASSERT_NO_FATAL_FAILURE(Play(replay));
    frame = 2300;
    for (const auto& b : buttons) {
        const std::string n = std::to_string(frame);
        const std::string opened = Dump(WideFromUtf8("open" + n + ".txt")),
                          back = Dump(WideFromUtf8("closed" + n + ".txt"));
        EXPECT_NE(opened.find(std::string("game state 7\nscreen flags ") + b.flags), std::string::npos)
            << b.x << ":\n" << opened;
        EXPECT_NE(back.find("game state 7\nscreen flags 00000000"), std::string::npos) << b.x << ":\n" << back;
        frame += 120;
    }
}
