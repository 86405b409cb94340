/*
 * Runs CTitleMode against a harness that supplies its config text, images, hit table and script
 * variable, and judges the result by pixels, recorded music and sounds. The fixture lays out a 64
 * x 48 screen whose places carry known codes, so each test needs only to enter the mode, point
 * somewhere and read the selection, the decision or a pixel. Enter has to succeed before a pointer
 * position is tried, since it loads the layout that Update and Decision work from. Config text and
 * script variables are changed between calls to show when the mode reads them again.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "modes/TitleMode.h"
#include "support/ScreenHarness.h"

namespace {

constexpr uint32_t kBase = 0xFF0000FF;
constexpr uint32_t kNormal = 0xFF808000;   // the left half of every cell 0
constexpr uint32_t kHover = 0xFFFFFF00;

// Where each button stands (10 x 10) and the hit table's codes.
struct Place {
    // Top-left corner in screen pixels; the same numbers stand in the button lines of TitleConfig,
    // so a place that moves has to move in both.
    int32_t x, y;
    uint8_t code;
};
// The first five places have a button. The last four are areas of the hit table without one, which
// separates what a code does from what a picture shows.
constexpr Place kStart{0, 0, 1}, kLoad{20, 0, 2}, kConfig{40, 0, 4}, kQuit{0, 20, 5}, kSpecial{20, 20, 6},
    kThree{40, 20, 3}, kZero{0, 40, 0}, kSeven{20, 40, 7}, kHigh{40, 40, 200};

// Builds the config section. A button line gives image, number of cells, x and y; the cell counts
// must agree with those WriteLayout passes to WriteButton. The special button's line and condition
// are present either way, so the argument switches only the mode flag.
std::string TitleConfig(bool special)
{
    std::string text = "[title phase]\n"
                       "base = title_base\n"
                       "hit table = title_hit\n"
                       "start = b_start, 2, 0, 0\n"
                       "load = b_load, 2, 20, 0\n"
                       "config = b_config, 1, 40, 0\n"
                       "quit = b_quit, 2, 0, 20\n"
                       "special = b_special, 2, 20, 20\n"
                       "bgm name = title_theme\n"
                       "use conditions = @special\n";
    if (special) text += "use special mode = 1\n";
    return text;
}

// Owns one harness and one mode, built anew for each test by the test framework, so no selection
// or loaded layout of the fixture's own mode carries over.
struct TitleTest : ::testing::Test {
    ScreenHarness h;
    CTitleMode title;

    void SetUp() override
    {
        h.LoadScript(".global @special\nboot:\n yield\n");
        h.Config(TitleConfig(true));
        WriteLayout();
        // Black differs from kBase, so a pixel that was never drawn can be told from the
        // background.
        h.main.CreateFilled(64, 48, 0xFF000000);
    }
    // Leaving out the base or the hit table gives a layout with just that resource unwritten; the
    // buttons are written in both cases.
    void WriteLayout(bool withBase = true, bool withHitTable = true)
    {
        if (withBase) h.WriteSolid(u"title_base", 64, 48, kBase);
        HitTableBuilder table(64, 48, 0);
        for (const Place& p : {kStart, kLoad, kConfig, kQuit, kSpecial, kThree, kZero, kSeven, kHigh})
            table.Fill(p.x, p.y, 10, 10, p.code);
        if (withHitTable) h.WriteHitTable(u"title_hit", table);
        for (const char16_t* name : {u"b_start", u"b_load", u"b_quit", u"b_special"}) WriteButton(name, 2);
        WriteButton(u"b_config", 1);
    }
    // Cell 0: left half kNormal, right half transparent; cell 1 kHover.
    void WriteButton(const char16_t* name, int32_t cells)
    {
        UDIB image;
        // Cells are stacked downwards, 10 pixels each: two cells make a 10 x 20 image. The zero
        // fill is what leaves the right half of cell 0 transparent. A failed ASSERT leaves only
        // this helper, not the test that called it.
        ASSERT_TRUE(image.CreateFilled(10, 10 * cells, 0));
        const DIBRect left{0, 0, 5, 10};
        image.Fill(&left, kNormal);
        if (cells > 1) {
            // The rectangle is x, y, width, height, so this covers the whole of cell 1. Hover
            // therefore also paints the half that is transparent in cell 0.
            const DIBRect hover{0, 10, 10, 10};
            image.Fill(&hover, kHover);
        }
        h.WriteImage(name, image);
    }
    // Runs one frame with the pointer at x, y. Selection is refreshed by Update, so moving the
    // pointer alone would leave the previous result; -1 means nothing is selected.
    int32_t SelectAt(int32_t x, int32_t y)
    {
        h.PointAt(x, y);
        title.Update(h.main);
        return title.Selection();
    }
    // The left and the right half of a button's place.
    uint32_t Left(const Place& p) const { return PixelAt(h.main, p.x + 2, p.y + 5); }
    // Offset 7 lies in the transparent half (5 to 9) and offset 2 in the painted half (0 to 4).
    // For kStart the two samples are (2, 5) and (7, 5).
    uint32_t Right(const Place& p) const { return PixelAt(h.main, p.x + 7, p.y + 5); }
};

} // namespace

TEST_F(TitleTest, EnterDrawsTheMenuAndStartsTheMusic)
{
    h.Variable(u"@special") = 1;
    ASSERT_TRUE(title.Enter(h.main));
    EXPECT_EQ(title.Selection(), -1);
    // This point is outside all the places, the last of which ends at 49, 49.
    EXPECT_EQ(PixelAt(h.main, 60, 45), kBase);
    for (const Place& p : {kStart, kLoad, kConfig, kQuit, kSpecial}) {
        EXPECT_EQ(Left(p), kNormal) << int(p.code);
        EXPECT_EQ(Right(p), kBase) << int(p.code);
    }
    // Fatal on failure, because the lines below index the first entry.
    ASSERT_EQ(h.music.size(), 1u);
    EXPECT_EQ(h.music[0].name, u"title_theme");
    EXPECT_FLOAT_EQ(h.music[0].crossfade, 0.5f);
    EXPECT_TRUE(h.music[0].loop);
    EXPECT_TRUE(h.sounds.empty());

    // Every entry starts the music again (the player keeps the same track going).
    ASSERT_TRUE(title.Enter(h.main));
    EXPECT_EQ(h.music.size(), 2u);
}

TEST_F(TitleTest, PointerSelectsCodes)
{
    h.Variable(u"@special") = 1;
    ASSERT_TRUE(title.Enter(h.main));
    // Besides the codes, the last two cases lie just past the right edge and just above the top.
    // Code 7 is selected although no button belongs to it, while 200 is not.
    const struct {
        int32_t x, y, selection;
    } cases[] = {
        {kStart.x + 5, 5, 1}, {kLoad.x + 5, 5, 2}, {kConfig.x + 5, 5, 4}, {5, kQuit.y + 5, 5},
        {25, 25, 6},          {45, 25, -1},        {5, 45, -1},           // 3 and 0 select nothing
        {25, 45, 7},          {45, 45, -1},        {64, 0, -1},           {0, -1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(SelectAt(c.x, c.y), c.selection) << c.x << "," << c.y;
}

TEST_F(TitleTest, ButtonsChangeUnderThePointerAndRestoreTheBackground)
{
    ASSERT_TRUE(title.Enter(h.main));
    // Cleared after Enter so that the 1 expected below can only come from the change of selection.
    GetSystemParameter().redrawAll = 0;
    EXPECT_EQ(SelectAt(5, 5), 1);
    EXPECT_EQ(Left(kStart), kHover);
    EXPECT_EQ(Right(kStart), kHover);
    EXPECT_EQ(h.SoundCount(u"check"), 1u);
    EXPECT_EQ(GetSystemParameter().redrawAll, 1);

    // Straight onto the next button in one frame: the first goes back to
    // cell 0 over its restored background, the second lights up.
    EXPECT_EQ(SelectAt(25, 5), 2);
    EXPECT_EQ(Left(kStart), kNormal);
    // The right half shows whether the background was restored: cell 0 is transparent there, so
    // drawing it alone would leave kHover standing.
    EXPECT_EQ(Right(kStart), kBase);
    EXPECT_EQ(Left(kLoad), kHover);
    EXPECT_EQ(h.SoundCount(u"check"), 2u);

    // The same button again: nothing redrawn, no sound.
    GetSystemParameter().redrawAll = 0;
    // Still inside the load button, which covers x 20 to 29 and y 0 to 9.
    EXPECT_EQ(SelectAt(26, 6), 2);
    EXPECT_EQ(GetSystemParameter().redrawAll, 0);
    EXPECT_EQ(h.SoundCount(u"check"), 2u);

    // A single-cell button keeps its look and stays silent.
    EXPECT_EQ(SelectAt(45, 5), 4);
    EXPECT_EQ(Left(kConfig), kNormal);
    EXPECT_EQ(Right(kConfig), kBase);
    EXPECT_EQ(Right(kLoad), kBase);
    EXPECT_EQ(h.SoundCount(u"check"), 2u);
}

TEST_F(TitleTest, SpecialButtonFollowsItsCondition)
{
    h.Variable(u"@special") = 0;
    ASSERT_TRUE(title.Enter(h.main));
    // Opacity 0 hides the button while its slot stays in the list; the same condition also keeps
    // code 6 from being selected.
    EXPECT_EQ(title.Buttons()[CTitleMode::kSpecial].opacity, 0);
    EXPECT_EQ(Left(kSpecial), kBase);
    EXPECT_EQ(SelectAt(25, 25), -1);
    EXPECT_EQ(title.Decision(), TitleChoice::None);
    EXPECT_EQ(h.SoundCount(u"check"), 0u);

    // The condition is evaluated again on every entry and every frame over a 6.
    h.Variable(u"@special") = 1;
    EXPECT_EQ(SelectAt(25, 26), 6);
    EXPECT_EQ(title.Decision(), TitleChoice::Special);
    // The button's opacity is checked after a new entry, where the condition is now true.
    ASSERT_TRUE(title.Enter(h.main));
    EXPECT_EQ(title.Buttons()[CTitleMode::kSpecial].opacity, 255);
    EXPECT_EQ(Left(kSpecial), kNormal);

    // A condition that no longer holds when the player decides decides nothing.
    EXPECT_EQ(SelectAt(25, 25), 6);
    // No Update runs between this change and the next line, so the refusal has to come from
    // Decision itself.
    h.Variable(u"@special") = 0;
    EXPECT_EQ(title.Decision(), TitleChoice::None);
}

TEST_F(TitleTest, DecisionsOfTheCodes)
{
    h.Variable(u"@special") = 1;
    ASSERT_TRUE(title.Enter(h.main));
    // Selection and decision are separate: code 7 can be selected but decides nothing, and the
    // last two places give no selection at all.
    const struct {
        int32_t x, y;
        TitleChoice choice;
    } cases[] = {
        {5, 5, TitleChoice::Start},   {25, 5, TitleChoice::Load},     {45, 5, TitleChoice::Config},
        {5, 25, TitleChoice::Quit},   {25, 25, TitleChoice::Special}, {25, 45, TitleChoice::None},   // 7
        {45, 45, TitleChoice::None},  {45, 25, TitleChoice::None},
    };
    for (const auto& c : cases) {
        SelectAt(c.x, c.y);
        EXPECT_EQ(title.Decision(), c.choice) << c.x << "," << c.y;
    }
}

TEST_F(TitleTest, WithoutSpecialModeSixSelectsNothing)
{
    h.Config(TitleConfig(false));
    ASSERT_TRUE(title.Enter(h.main));
    EXPECT_FALSE(title.UsesSpecialMode());
    // The image and its config line still exist, so it is the missing flag that leaves the slot
    // without pixels.
    EXPECT_FALSE(title.Buttons()[CTitleMode::kSpecial].HasPixels());
    EXPECT_EQ(Left(kSpecial), kBase);
    EXPECT_EQ(SelectAt(25, 25), -1);
    EXPECT_EQ(SelectAt(25, 45), 7);
    EXPECT_EQ(title.Decision(), TitleChoice::None);
}

TEST_F(TitleTest, AConditionThatDoesNotCompileShowsTheButton)
{
    // Adds a second condition line that names an undeclared variable and ends in a dangling
    // operator.
    h.Config(TitleConfig(true) + "use conditions = @nosuch +\n");
    // With 0 the first condition would hide the button, so opacity 255 shows that the later line
    // is in force and that its failure counts as true.
    h.Variable(u"@special") = 0;
    ASSERT_TRUE(title.Enter(h.main));
    EXPECT_EQ(title.Buttons()[CTitleMode::kSpecial].opacity, 255);
    EXPECT_EQ(SelectAt(25, 25), 6);
}

TEST_F(TitleTest, AMissingBackgroundOrHitTableFailsUntilTheLayoutIsThere)
{
    const struct {
        const char* from;
        const char* to;
    } cases[] = {{"base = title_base", "base = no_base"}, {"hit table = title_hit", "hit table = no_hit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string broken = TitleConfig(false);
        // The text searched for must match TitleConfig exactly: if it is not found, replace throws
        // out_of_range.
        broken.replace(broken.find(c.from), std::string(c.from).size(), c.to);
        h.Config(broken);
        // The second case follows a successful entry that started the music, so the record is
        // emptied first.
        h.music.clear();
        // A fresh mode per case has no layout from an earlier entry to fall back on.
        CTitleMode mode;
        EXPECT_FALSE(mode.Enter(h.main));
        // Still black, so a failed entry has drawn nothing, not even a background that was found.
        EXPECT_EQ(PixelAt(h.main, 30, 30), 0xFF000000u);
        EXPECT_TRUE(h.music.empty());
        EXPECT_TRUE(mode.Buttons().empty());

        // The next entry reads the whole layout again.
        h.Config(TitleConfig(false));
        EXPECT_TRUE(mode.Enter(h.main));
        EXPECT_EQ(PixelAt(h.main, 30, 30), kBase);
        EXPECT_EQ(Left(kStart), kNormal);
        // All slots exist even with special mode off, which keeps the slot constants valid as
        // indices.
        EXPECT_EQ(mode.Buttons().size(), size_t(CTitleMode::kButtonSlots));
        // Back to black, or the next case would find the background drawn here.
        h.main.CreateFilled(64, 48, 0xFF000000);
    }
}

TEST_F(TitleTest, NothingIsDrawnWhileASystemScreenIsOpen)
{
    ASSERT_TRUE(title.Enter(h.main));
    EXPECT_EQ(SelectAt(5, 5), 1);
    GetScreenStateFlags().SetScreenId(48);
    // Wiping the screen makes any later drawing visible, including the start button going back to
    // cell 0.
    h.main.CreateFilled(64, 48, 0xFF000000);
    // The pointer is over the load button, yet the earlier selection is dropped rather than kept
    // or replaced.
    EXPECT_EQ(SelectAt(25, 5), -1);
    EXPECT_EQ(PixelAt(h.main, 2, 5), 0xFF000000u);
    EXPECT_EQ(h.SoundCount(u"check"), 1u);
}

TEST_F(TitleTest, RedrawPutsTheButtonsBackOnlyWhenFull)
{
    ASSERT_TRUE(title.Enter(h.main));
    SelectAt(5, 5);
    title.Redraw(h.main, false);
    // Without the full flag only the background is painted, which covers the buttons.
    EXPECT_EQ(Left(kStart), kBase);
    title.Redraw(h.main, true);
    // The pointer has not moved off the start button, but a full redraw returns it to cell 0
    // instead of its hover look.
    EXPECT_EQ(Left(kStart), kNormal);
    EXPECT_EQ(Right(kStart), kBase);
    EXPECT_EQ(title.Buttons()[CTitleMode::kStart].currentCell, 0u);
}

TEST_F(TitleTest, TheModeStaysAtTheOrigin)
{
    ASSERT_TRUE(title.Enter(h.main));
    title.SetPosition(10, 20);
    EXPECT_EQ(title.X(), 0);
    EXPECT_EQ(title.DrawY(), 0);
    EXPECT_FALSE(title.Load(u"title_base"));
    EXPECT_EQ(title.Clone(), nullptr);
    EXPECT_FALSE(title.IsBusy());
    EXPECT_EQ(title.CameraKey(), nullptr);
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(80, 60, 0xFF000000));
    title.Draw(target, 10, 5, 0);
    EXPECT_EQ(PixelAt(target, 9, 5), 0xFF000000u);
    // The offset puts the layout's corner at (10, 5). The start button occupies that corner on the
    // entered screen, so kBase here shows that Draw paints the background without it.
    EXPECT_EQ(PixelAt(target, 10, 5), kBase);
}
