// The demo's system screens played through a replay: from the message window
// the player saves into a slot, changes a volume in the configuration, reads
// the earlier message in the backlog and loads the slot back; the game goes
// on from there.
#include "DemoReplay.h"

namespace {

// The message window's buttons (window at 10, 424; buttons at y 12, 56 wide).
constexpr const char* kSaveButton = "268 448";
constexpr const char* kLoadButton = "328 448";
constexpr const char* kConfigButton = "388 448";
constexpr const char* kLogButton = "448 448";
// Slot 1 of the first page (slot 0 is the automatic save), its thumbnail
// at (230, 78), and the slot details' copy of it at (56, 414).
constexpr const char* kSlot1 = "310 138";
// The music volume's "小" button; its bar runs from x 536 to 716 at y 164.
constexpr const char* kMusicMin = "514 173";

std::string Step(int frame, const char* command, const char* where = "")
{
    return std::to_string(frame) + " " + command + (*where ? " " : "") + where + "\n";
}

int Brightness(Colour c) { return c.r + c.g + c.b; }

// Bright text pixels in a band of the screen.
int BrightPixels(const UDIB& image, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int n = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const Colour c = At(image, x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200) ++n;
        }
    return n;
}

} // namespace

TEST_F(ReplayRun, SaveConfigureReadTheLogAndLoadFromTheMessageWindow)
{
    // 春香's first line waits from frame 540 (Prelude); the clicks on the
    // window's buttons come after the pointer has been on them.
    std::string r = Prelude(420);
    r += Step(545, "move", kSaveButton) + Step(550, "click", kSaveButton) + Step(575, "capture", "save.bmp");
    r += Step(580, "move", kSlot1) + Step(585, "click", kSlot1) + Step(600, "move", "311 139") +
         Step(615, "capture", "saved.bmp") + Step(620, "rclick", "300 300") + Step(640, "move", "300 300");
    r += Step(650, "move", kConfigButton) + Step(655, "click", kConfigButton) + Step(675, "move", kMusicMin) +
         Step(680, "capture", "config.bmp") + Step(685, "click", kMusicMin) + Step(700, "move", "515 174") +
         Step(705, "capture", "configured.bmp") + Step(710, "rclick", "300 300") + Step(725, "move", "300 300");
    // The next line (湊's), then the backlog over it.
    r += Step(740, "click", "300 300") + Step(850, "move", kLogButton) + Step(855, "click", kLogButton) +
         Step(870, "move", "20 300") + Step(880, "capture", "log.bmp") + Step(890, "rclick", "300 300") +
         Step(905, "move", "300 300") + Step(910, "capture", "next.bmp");
    // The load screen, slot 1, and the game goes on from the loaded line.
    r += Step(920, "move", kLoadButton) + Step(925, "click", kLoadButton) + Step(940, "move", kSlot1) +
         Step(950, "capture", "load.bmp") + Step(955, "click", kSlot1) + Step(960, "move", "300 300") +
         Step(1000, "capture", "loaded.bmp") + Step(1010, "click", "300 300") + Step(1120, "capture", "on.bmp") +
         Step(1120, "dump", "on.txt") + Step(1121, "quit");
    std::string out;
    ASSERT_EQ(Run(r, &out), 0) << out;

    // The save screen darkens the scene (the classroom's light wall at the
    // top); slot 1 is empty, then shows the saved scene (the sky in the
    // classroom's window), also in the details of the slot under the pointer.
    const UDIB bustup = Capture(u"bustup.bmp"), save = Capture(u"save.bmp"), saved = Capture(u"saved.bmp");
    ASSERT_TRUE(save.HasPixels() && saved.HasPixels());
    EXPECT_LT(Brightness(At(save, 400, 40)), Brightness(At(bustup, 400, 40)) - 300) << "the screen's backing";
    EXPECT_LT(Brightness(At(save, 250, 100)), 200) << "slot 1 before saving";
    EXPECT_GT(At(saved, 250, 100).b, 200) << "slot 1's thumbnail";
    EXPECT_LT(Brightness(At(save, 76, 436)), 200) << "no details over nothing";
    EXPECT_GT(At(saved, 76, 436).b, 200) << "the details' thumbnail";

    // The music volume's bar (0.7 of it filled), then empty after its "小"
    // button; the master volume's bar above stays.
    const UDIB config = Capture(u"config.bmp"), configured = Capture(u"configured.bmp");
    EXPECT_GT(At(config, 640, 172).r, 150) << "the bar's warm end";
    EXPECT_LT(At(configured, 640, 172).r, 80) << "the empty track";
    EXPECT_GT(At(configured, 640, 122).r, 150) << "the master volume";

    // The backlog lists the narration, 春香's line and 湊's, a line of 100
    // pixels each; 春香's and 湊's carry the voice icon; the message window
    // is under the darkened backing.
    const UDIB log = Capture(u"log.bmp"), next = Capture(u"next.bmp");
    for (int32_t line = 0; line < 3; ++line)
        EXPECT_GT(BrightPixels(log, 64, line * 100, 754, line * 100 + 100), 200) << "line " << line;
    EXPECT_EQ(BrightPixels(log, 64, 300, 754, 600), 0) << "no more lines";
    EXPECT_GT(At(log, 48, 112).r, 200) << "the voice icon";
    EXPECT_LT(TextPixels(log), TextPixels(next) / 4);

    // The load screen lists slot 1 with its thumbnail; loading it shows
    // 春香's line again, and a click carries the game on to 湊's.
    EXPECT_GT(At(Capture(u"load.bmp"), 250, 100).b, 200);
    const UDIB loaded = Capture(u"loaded.bmp");
    EXPECT_EQ(TextPixels(loaded), TextPixels(bustup));
    EXPECT_NE(TextPixels(loaded), TextPixels(next));
    EXPECT_EQ(TextPixels(Capture(u"on.bmp")), TextPixels(next));
    const std::vector<uint8_t> dump = Bytes(u"on.txt");
    const std::string text(dump.begin(), dump.end());
    EXPECT_NE(text.find("game state 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("name bu02 at 400,60"), std::string::npos) << text;
}
