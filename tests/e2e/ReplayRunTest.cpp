// The demo game played from its title to either branch, twice alike, with a
// quick save and load on the way.
#include "DemoReplay.h"

TEST_F(ReplayRun, TheDemoPlaysFromItsTitleToEitherBranch)
{
    // The first option walks home at sunset, the second waits in the park at night.
    const struct Branch {
        int y;
        bool evening;
    } branches[] = {{197, true}, {263, false}};
    for (const Branch& b : branches) {
        SCOPED_TRACE(b.y);
        std::string out;
        ASSERT_EQ(Run(Prelude() + "1560 move 400 " + std::to_string(b.y) + "\n1570 click 400 " + std::to_string(b.y) +
                          "\n1700 capture branch.bmp\n1700 dump branch.txt\n1701 quit\n",
                      &out),
                  0)
            << out;
        const UDIB title = Capture(u"title.bmp"), hover = Capture(u"hover.bmp");
        ASSERT_EQ(title.Width(), 800);
        ASSERT_EQ(title.Height(), 600);
        // The title's sky at the top, and the start button lit under the pointer.
        const Colour sky = At(title, 5, 5);
        EXPECT_LT(sky.r, 60);
        EXPECT_GT(sky.b, 60);
        const Colour normal = At(title, 300, 400), lit = At(hover, 300, 400);
        EXPECT_GT(lit.r + lit.g + lit.b, normal.r + normal.g + normal.b + 200);

        // The classroom's window shows the sky; then 春香 stands in front of the wall.
        const UDIB bg = Capture(u"bg.bmp"), bustup = Capture(u"bustup.bmp");
        const Colour window = At(bg, 60, 150);
        EXPECT_GT(window.b, window.r + 40);
        const Colour wall = At(bg, 400, 130), hair = At(bustup, 400, 130);
        EXPECT_GT(wall.r, 200);
        EXPECT_LT(hair.r, 160);
        EXPECT_GT(hair.r, hair.b);

        // The text area fills as the characters are revealed.
        const int t1 = TextPixels(Capture(u"type1.bmp")), t2 = TextPixels(Capture(u"type2.bmp")),
                  t3 = TextPixels(bustup);
        EXPECT_LT(t1, t2);
        EXPECT_LT(t2, t3);

        const Colour after = At(Capture(u"branch.bmp"), 400, 50);
        if (b.evening) {
            EXPECT_GT(after.r, after.b) << "the evening road";
        } else {
            EXPECT_GT(after.b, after.r + 20) << "the night park";
        }
        const std::vector<uint8_t> dump = Bytes(u"branch.txt");
        const std::string text(dump.begin(), dump.end());
        EXPECT_NE(text.find(b.evening ? "name bg02" : "name bg03"), std::string::npos) << text;
    }
}

TEST_F(ReplayRun, TwoRunsOfOneReplayPresentTheSameFrames)
{
    const std::string replay = Prelude() + "1560 move 400 263\n1570 click 400 263\n1700 capture branch.bmp\n1701 quit\n";
    const char16_t* names[] = {u"title.bmp", u"hover.bmp", u"bg.bmp", u"type1.bmp", u"type2.bmp", u"bustup.bmp", u"branch.bmp"};
    std::vector<std::vector<uint8_t>> first;
    ASSERT_EQ(Run(replay), 0);
    for (const char16_t* n : names) first.push_back(Bytes(n));
    ASSERT_EQ(Run(replay), 0);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_FALSE(first[i].empty()) << Utf8FromWide(names[i]);
        EXPECT_TRUE(first[i] == Bytes(names[i])) << Utf8FromWide(names[i]);
    }
}

TEST_F(ReplayRun, QuickLoadRestoresTheQuickSavedFrame)
{
    // In the wait of 春香's first line a capture and a quick save (the
    // pointer on the button first, then away); in the wait of the next line
    // a quick load and a capture.
    const std::string replay = Prelude(580) +
                               "545 move 657 448\n550 click 657 448\n560 move 300 300\n"
                               "680 move 729 448\n690 click 729 448\n700 move 300 300\n"
                               "730 capture loaded.bmp\n731 quit\n";
    std::string out;
    ASSERT_EQ(Run(replay, &out), 0) << out;
    const UDIB saved = Capture(u"bustup.bmp"), loaded = Capture(u"loaded.bmp");
    ASSERT_TRUE(saved.HasPixels() && loaded.HasPixels());
    // The same picture, but for the eyes, whose blinks follow their own
    // timers, the click-wait prompt's animation and the lit quick-load button.
    int differing = 0;
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x)
            if (*saved.PixelAt(x, y) != *loaded.PixelAt(x, y)) ++differing;
    EXPECT_LT(differing, 180 * 40 * 2 + 24 * 24 * 4 + 66 * 24) << "pixels that differ";
    EXPECT_EQ(TextPixels(saved), TextPixels(loaded));
}

TEST_F(ReplayRun, AMalformedLineEndsWithStatusTwoAndItsNumber)
{
    std::string out;
    EXPECT_EQ(Run("0 move 1 2\n# fine\n5 jump 3\n", &out), 2);
    EXPECT_NE(out.find("replay.txt:3:"), std::string::npos) << out;
    EXPECT_NE(out.find("unknown command 'jump'"), std::string::npos) << out;
}
