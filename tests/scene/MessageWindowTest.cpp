/*
 * Drives a message window through its configuration, type-out, prompt animation and placement, and
 * checks both its state and the pixels it draws. A typical test writes a config, creates the
 * window, sets a text, puts the game state to typing and composes the scene; then it moves the
 * manual clock and calls DrawIncremental, which must bring main to the same picture as a full
 * redraw over backup. The game state, the speed factors and the screen flags are shared with the
 * window, so they are set before the draw that should see them. The tests end by resetting the
 * prohibited characters, which the config changes outside the fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "WindowFixture.h"
#include "base/MainWindow.h"
#include "scene/MessageWindow.h"

namespace {

// Ends inside the message window section, so keys appended by a test belong to that section. A key
// given again replaces the earlier value, which several tests use to change a single setting.
const char* kMessageConfig =
    "[default font]\nprohibited = $1\n"
    "[message window]\nbase window = mwbase\ntext = 8, 14, 144, 40\nname = 8, 0, 80, 14\nname color = 0\n"
    "speed = 40\nunagashi icon = prompt\nunagashi pos = 150, 40\nunagashi info = 0, 0, 0, 3\n"
    "unagashi speed = 100\ncut-in icon = cutin\ncut-in pos = 2, 2\nbase pos = 0, 60\n";

class MessageWindowTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Reads the member at the time of the call, so a test switches auto or skip mode just by
        // assigning flags.
        GetWindowEnvironment().screenFlags = [this] { return flags; };
        Picture(u"mwbase", 160, 60, 0xFF202020);
        Picture(u"prompt", 6, 18, 0xFFFFFF00);
        Picture(u"cutin", 4, 8, 0xFF00FF00);
        Picture(u"cnt", 4, 12, 0xFF0000FF);
        CSystemParameter& sp = GetSystemParameter();
        // Full alpha, so the window base is not faded unless a test picks another colour.
        sp.messageBgColor = 0xFFFFFFFF;
    }
    // Called before Make and before any text is set, so that the texts are laid out with these
    // glyph and line sizes.
    void JapaneseFont()
    {
        CSystemParameter& sp = GetSystemParameter();
        ASSERT_TRUE(sp.defaultFont.Create(12, 400, u"IPAGothic", nullptr));
        sp.fontWidth = 12;
        sp.fontHeight = 14;
        sp.lineLength = 11;
    }
    // The manager keeps the window and the fixture only points to it. A new window is hidden,
    // hence the call to Show.
    CMessageWindow& Make(const std::string& extra = "")
    {
        Config(std::string(kMessageConfig) + extra);
        window = GetWindowManager().CreateMessageWindow();
        EXPECT_NE(window, nullptr);
        window->Show(true);
        return *window;
    }
    // The scene with the window, as a full composition leaves it, then the
    // texts, face and prompt over it in main.
    void Compose()
    {
        backup = Screen(0xFF405060);
        // Backup takes the window base but none of the texts. DrawIncremental needs this clean
        // copy to restore an area before it draws there again.
        GetWindowManager().Draw(backup, 0, 0, 0);
        main = backup;
        GetWindowManager().DrawButtons(main, 0, 0, 0);
    }
    // A full redraw from backup in the current state, the reference for what incremental drawing
    // has left in main. As the prompt is drawn only while waiting, the result depends on gameState
    // at the time of the call.
    UDIB Expected()
    {
        UDIB e = backup;
        GetWindowManager().DrawButtons(e, 0, 0, 0);
        return e;
    }
    // Counts the pixels with a non-zero alpha, which tells an empty text image from a drawn one
    // without fixing glyph shapes.
    int32_t Inked(const UDIB& text) const
    {
        int32_t n = 0;
        for (int32_t y = 0; y < text.Height(); ++y)
            for (int32_t x = 0; x < text.Width(); ++x) n += (Px(text, x, y) >> 24) != 0;
        return n;
    }
    uint32_t flags = 0;
    CMessageWindow* window = nullptr;
    UDIB main, backup;
};

} // namespace

TEST_F(MessageWindowTest, LoadsItsLayoutAndStartsHidden)
{
    Config(kMessageConfig);
    CMessageWindow* w = GetWindowManager().CreateMessageWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetWindowManager().FindByName("mesg"), w);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(w->X(), 0);
    EXPECT_EQ(w->Y(), 60);
    EXPECT_EQ(w->Image().blendMode, 13);
    // The configured name colour 0 comes out as opaque white.
    EXPECT_EQ(w->NameColor(), 0xFFFFFFFFu);
    EXPECT_EQ(w->Prompt().cellCount, 3u);
    // Positions in the config are relative to the window, which sits at (0, 60): the prompt at 40
    // lands on 100, and the text at 14 on 74.
    EXPECT_EQ((Point{w->Prompt().offsetX, w->Prompt().offsetY}), (Point{150, 100}));
    EXPECT_EQ((Point{w->MessageText().offsetX, w->MessageText().offsetY}), (Point{8, 74}));
    EXPECT_EQ(w->CutInIndicator().cellCount, 2u);
    // This character is what the config's prohibited = $1 stands for.
    EXPECT_TRUE(IsLineStartProhibited(u'\uE001'));
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, AMissingPromptIconFailsTheLoadButTheWindowIsRegistered)
{
    // Repeats the section to point the icon at a picture that does not exist.
    Config(std::string(kMessageConfig) + "[message window]\nunagashi icon = nothing\n");
    CMessageWindow w;
    EXPECT_FALSE(w.Load(u"mesg"));
    EXPECT_NE(GetWindowManager().CreateMessageWindow(), nullptr);
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, TypeOutTime)
{
    CMessageWindow& w = Make();
    CSystemParameter& sp = GetSystemParameter();
    // The result is characters x (trunc(40 x factor) + 1). Three characters at factor 1.0 take 3 x
    // 41 = 123 ms, ten at 0.5 take 10 x 21 = 210 ms, and a factor of 0 still costs 1 ms a
    // character.
    const struct {
        float f2;
        size_t characters;
        uint32_t ms;
    } cases[] = {{0.5f, 10, 210}, {0.0f, 10, 10}, {1.0f, 3, 123}, {0.5f, 0, 0},
                 // The factor is a float: 0.7f x 40 is 28 in float arithmetic, not 27.99.
                 {0.7f, 10, 290}, {0.9f, 10, 370}};
    for (const auto& c : cases) {
        sp.textSpeed = c.f2;
        EXPECT_EQ(w.SetMessageText(std::u16string(c.characters, u'a'), u"", nullptr, -1), c.ms) << c.f2;
    }
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, TypesOutOnTheClockIntoMainOverTheBackup)
{
    JapaneseFont();
    CMessageWindow& w = Make();
    CSystemParameter& sp = GetSystemParameter();
    sp.autoSpeed = 0.5f;   // one character every trunc(40 x 0.5) = 20 ms
    const std::u16string text = u"吾輩は猫である。名前はまだ無い。";
    w.SetMessageText(text, u"語り手", nullptr, -1);
    // Set before Compose, since the waiting state would draw the prompt into main.
    sp.gameState = kGameStateTyping;
    Compose();
    EXPECT_GT(Inked(w.NameText()), 30);
    // The name appears at once, while the message image stays blank until characters are revealed.
    EXPECT_EQ(Inked(w.MessageText()), 0);

    // Not yet 20 ms: only a presentation is asked for.
    clock.Advance(19);
    sp.redrawAll = 0;
    GetWindowManager().DrawIncremental(main, backup);
    EXPECT_EQ(w.MessageText().revealIndex, 0u);
    EXPECT_EQ(sp.redrawAll, 1);

    for (uint32_t step = 1; step <= text.size(); ++step) {
        // The first step adds the 1 ms missing from the 19 above, which shows that the frame drawn
        // too early did not restart the interval.
        clock.Advance(step == 1 ? 1 : 20);
        GetWindowManager().DrawIncremental(main, backup);
        ASSERT_EQ(w.MessageText().revealIndex, step);
        ASSERT_EQ(sp.gameState, kGameStateTyping);
        // Comparing whole pictures at steps 5, 10 and 15 is enough to catch leftovers; the
        // finished text is compared after the loop.
        if (step % 5 == 0) {
            EXPECT_TRUE(SamePixels(main, Expected())) << step;
        }
    }
    EXPECT_GT(Inked(w.MessageText()), 400);
    EXPECT_TRUE(SamePixels(main, Expected()));
    // The frame after the last character ends the type-out.
    clock.Advance(20);
    GetWindowManager().DrawIncremental(main, backup);
    EXPECT_EQ(sp.gameState, kGameStateWaiting);

    // Waiting: the prompt icon steps through its cells and shows in main.
    EXPECT_FALSE(SamePixels(main, Expected()));   // the prompt belongs to the waiting picture
    // The change to waiting does not draw the prompt by itself, so main is composed anew before
    // the animation is followed.
    main = Expected();
    // One step of the configured prompt speed of 100 ms.
    clock.Advance(100);
    GetWindowManager().DrawIncremental(main, backup);
    EXPECT_EQ(w.Prompt().currentCell, 1u);
    EXPECT_TRUE(SamePixels(main, Expected()));
    flags = kScreenAuto;   // no prompt animation in auto mode
    clock.Advance(100);
    GetWindowManager().DrawIncremental(main, backup);
    EXPECT_EQ(w.Prompt().currentCell, 1u);
    // Back in normal mode, two more steps go from cell 1 to 2 and around to 0, as the prompt has
    // three cells.
    flags = 0;
    clock.Advance(100);
    GetWindowManager().DrawIncremental(main, backup);
    clock.Advance(100);
    GetWindowManager().DrawIncremental(main, backup);
    EXPECT_EQ(w.Prompt().currentCell, 0u);
    EXPECT_TRUE(SamePixels(main, Expected()));
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, TheRevealIntervalIsTheFloatProductOfSpeedAndFactor)
{
    JapaneseFont();
    CMessageWindow& w = Make();
    CSystemParameter& sp = GetSystemParameter();
    // As a double the product would be just under 36 and truncate to 35, so the checks at 35 and
    // 36 ms tell the two kinds of arithmetic apart.
    sp.autoSpeed = 0.9f;   // trunc(40 x 0.9f) = 36 ms a character
    w.SetMessageText(u"あいう", u"", nullptr, -1);
    sp.gameState = kGameStateTyping;
    Compose();
    clock.Advance(35);
    GetWindowManager().DrawIncremental(main, backup);
    EXPECT_EQ(w.MessageText().revealIndex, 0u);
    clock.Advance(1);
    GetWindowManager().DrawIncremental(main, backup);
    EXPECT_EQ(w.MessageText().revealIndex, 1u);
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, AFactorOfZeroOrSkipShowsTheWholeMessageAtOnce)
{
    JapaneseFont();
    CMessageWindow& w = Make();
    CSystemParameter& sp = GetSystemParameter();
    for (int round = 0; round < 2; ++round) {
        // Round 0 tests the zero factor without skip; round 1 tests skip with a factor that would
        // otherwise type out at 20 ms a character.
        sp.autoSpeed = round == 0 ? 0.0f : 0.5f;
        flags = round == 0 ? 0 : kScreenSkip;
        w.SetMessageText(u"今日は晴れ。", u"", nullptr, -1);
        sp.gameState = kGameStateTyping;
        Compose();
        // The clock has not moved since the text was set, so the whole message must appear in this
        // single frame.
        GetWindowManager().DrawIncremental(main, backup);
        EXPECT_EQ(sp.gameState, kGameStateWaiting) << round;
        EXPECT_EQ(w.MessageText().revealIndex, 6u) << round;
        sp.gameState = kGameStateTyping;   // the waiting picture would add the prompt
        EXPECT_TRUE(SamePixels(main, Expected())) << round;
    }
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, HidingEmptiesTheTextsAndTheFace)
{
    JapaneseFont();
    Picture(u"face01", 10, 10, 0xFFFF00FF);
    CMessageWindow& w = Make("face pos = 100, 4\n");
    w.SetMessageText(u"こんにちは", u"名前", u"face01", -1);
    EXPECT_TRUE(w.Face().HasPixels());
    // The face position is relative to the window as well: 4 + 60 = 64.
    EXPECT_EQ((Point{w.Face().offsetX, w.Face().offsetY}), (Point{100, 64}));
    // Reveals the whole text first; otherwise the message image would be blank anyway and the
    // check after hiding would prove nothing.
    w.FinishMessageText();
    EXPECT_GT(Inked(w.MessageText()), 50);
    w.Show(false);
    EXPECT_EQ(Inked(w.MessageText()), 0);
    EXPECT_EQ(Inked(w.NameText()), 0);
    EXPECT_FALSE(w.Face().HasPixels());
    // Showing the window again must not bring the old message back.
    w.Show(true);
    EXPECT_TRUE(w.MessageText().displayText.empty());
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, DrawMessageTextCompletesTheReveal)
{
    JapaneseFont();
    CMessageWindow& w = Make();
    w.SetMessageText(u"あいう", u"", nullptr, -1);
    UDIB target = Screen(0);
    w.DrawMessageText(target, true);
    EXPECT_EQ(w.MessageText().revealIndex, 3u);
    UDIB whole = Screen(0);
    // Draws the completed text image alone onto an equal blank screen, so the comparison shows
    // that DrawMessageText added nothing else.
    whole.Draw(kBlendOwn, 0, 0, w.MessageText());
    EXPECT_TRUE(SamePixels(target, whole));
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, PromptWithOneCellNeverChanges)
{
    // The last number is the cell count. A count of 0 still leaves one cell, so stepping has
    // nowhere to go.
    CMessageWindow& w = Make("unagashi info = 1, 2, 3, 0\n");
    EXPECT_EQ(w.Prompt().cellCount, 1u);
    GetSystemParameter().gameState = kGameStateWaiting;
    Compose();
    for (int i = 0; i < 3; ++i) {
        clock.Advance(100);
        GetWindowManager().DrawIncremental(main, backup);
        EXPECT_EQ(w.Prompt().currentCell, 0u);
    }
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, RowsLayOutTopToBottom)
{
    JapaneseFont();
    CMessageWindow& w = Make("multi messages = 3\nmm interval = 2\nmm text = 40, 1, 100, 14\n"
                             "mm name = 0, 1, 36, 14\nmm name align = 5\nmm name color = 0xFF00FF00\n");
    ASSERT_EQ(w.Rows().size(), 3u);
    // The configured alignment of 5 is not accepted and falls back to 0.
    EXPECT_EQ(w.Rows()[0].nameAlign, 0);
    EXPECT_EQ(w.Rows()[0].nameColor, 0xFF00FF00u);
    w.SetMessageText(u"一行目", u"甲", nullptr, 0);
    w.SetMessageText(u"二行目", u"乙", nullptr, 1);
    EXPECT_TRUE(w.MultiRowMode());
    // Each row is one line of 14 pixels, plus the interval of 2.
    EXPECT_EQ(w.Rows()[0].text.offsetY, 61);
    EXPECT_EQ(w.Rows()[1].text.offsetY, 77);
    EXPECT_EQ(w.Rows()[1].text.offsetX, 40);
    EXPECT_GT(Inked(w.Rows()[1].name), 10);
    // Placing the window again must not add the offsets a second time.
    w.Place(false);
    EXPECT_EQ(w.Rows()[1].text.offsetY, 77);
    // A new first row clears the others.
    w.SetMessageText(u"新", u"", nullptr, 0);
    EXPECT_TRUE(w.Rows()[1].text.displayText.empty());
    // Past the rows: the single area.
    w.SetMessageText(u"普通", u"", nullptr, 3);
    EXPECT_FALSE(w.MultiRowMode());
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, CounterFollowsItsVariable)
{
    // The variable is declared before the window is made, because the window's config refers to it
    // by name.
    ScriptWithVariables({u"@x"});
    CMessageWindow& w = Make("x point variable = @x\nx point counter = cnt, 3, 5, 6\n");
    EXPECT_EQ(w.Counter().cellCount, 3u);
    // A reference into the script's variables, so each assignment below is what the window reads
    // on its next draw.
    int32_t& x = GetSystemParameter().script.GlobalVars()[0];
    const struct {
        int32_t value;
        bool drawn;
    } cases[] = {{-1, false}, {0, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        x = c.value;
        UDIB target = Screen(0xFF000000);
        w.DrawButtons(target, 0, 0, 0);
        // The counter is set at (5, 6) in a window at y = 60, so (5, 66) is its first pixel.
        EXPECT_EQ(Px(target, 5, 66) == 0xFF0000FFu, c.drawn) << c.value;
    }
    // With this setting at 0 the counter stays undrawn even for 1, a value that has a cell.
    GetSystemParameter().effectSetting4 = 0;
    x = 1;
    UDIB target = Screen(0xFF000000);
    w.DrawButtons(target, 0, 0, 0);
    EXPECT_EQ(Px(target, 5, 66), 0xFF000000u);

    // The state record is the hide word; loading it re-selects the counter cell.
    x = 2;
    // A hide word of zero means shown, so the window must be visible after the load.
    const std::vector<uint8_t> record{0, 0, 0, 0};
    ByteReader in(record);
    ASSERT_TRUE(w.LoadState(in));
    EXPECT_EQ(w.Counter().currentCell, 2u);
    EXPECT_TRUE(w.IsVisible());
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, PlaceUsesTheFourByThreeKeysAndFallsBackToTheBottom)
{
    CMessageWindow& w = Make("base pos sp = 5, 7\nshow area sp = 1, 2, 3, 4\n");
    w.Place(true);
    EXPECT_EQ((Point{w.X(), w.Y()}), (Point{5, 7}));
    // The config gives position and size, the rectangle gives edges: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(w.ShowArea(), (Rect{1, 2, 4, 6}));
    EXPECT_EQ((Point{w.Prompt().offsetX, w.Prompt().offsetY}), (Point{155, 47}));
    w.Place(false);
    EXPECT_EQ((Point{w.X(), w.Y()}), (Point{0, 60}));

    // Without "base pos": centred at the bottom of the configured screen, or
    // of the main window's game size for 4:3.
    std::string noPos = kMessageConfig;
    // The key is the last line of the config, so erasing from there to the end removes nothing
    // else.
    noPos.erase(noPos.find("base pos = 0, 60\n"));
    GetWindowManager().ClearAll();
    // Clears the stored keys too; otherwise the old positions would still be found and the
    // fallback not reached.
    ProcessWide<ConfigStore>::Reset();
    Config(noPos);
    GetSystemParameter().screenWidth = 200;
    CMessageWindow fallback;
    ASSERT_TRUE(fallback.Load(u"mesg"));
    // The window is 160 x 60, so a game size of zero gives (0 - 160) / 2 = -80 and 0 - 60 = -60.
    EXPECT_EQ((Point{fallback.X(), fallback.Y()}), (Point{-80, -60}));   // no game size yet
    fallback.Place(false);
    // Centred on the configured width: (200 - 160) / 2 = 20.
    EXPECT_EQ((Point{fallback.X(), fallback.Y()}), (Point{20, 60}));
    GetMainWindow()->SetFullScreenFlag(true);
    GetMainWindow()->SetGameSize(240, 180);
    fallback.Place(true);
    // From the game size: (240 - 160) / 2 = 40 across and 180 - 60 = 120 down.
    EXPECT_EQ((Point{fallback.X(), fallback.Y()}), (Point{40, 120}));
    // The main window is shared by the process, so its size and full-screen flag are dropped here.
    ProcessWide<MainWindow>::Reset();
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, RowsTypeOutTogether)
{
    JapaneseFont();
    CMessageWindow& w = Make("multi messages = 2\nmm interval = 2\nmm text = 40, 1, 100, 14\nmm name = 0, 1, 36, 14\n");
    CSystemParameter& sp = GetSystemParameter();
    sp.autoSpeed = 0.5f;
    w.SetMessageText(u"一二三", u"甲", nullptr, 0);
    w.SetMessageText(u"四五", u"乙", nullptr, 1);
    sp.gameState = kGameStateTyping;
    Compose();
    // Both rows gain a character on the same 20 ms step. The shorter one stops at 2, and typing
    // goes on until the longer one has shown its third.
    const uint32_t expected[][2] = {{1, 1}, {2, 2}, {3, 2}};
    for (const auto& e : expected) {
        clock.Advance(20);
        GetWindowManager().DrawIncremental(main, backup);
        EXPECT_EQ(w.Rows()[0].text.revealIndex, e[0]);
        EXPECT_EQ(w.Rows()[1].text.revealIndex, e[1]);
        EXPECT_EQ(sp.gameState, kGameStateTyping);
    }
    EXPECT_TRUE(SamePixels(main, Expected()));
    // As with a single text, the state changes one interval after the last character.
    clock.Advance(20);
    GetWindowManager().DrawIncremental(main, backup);
    EXPECT_EQ(sp.gameState, kGameStateWaiting);
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, InAChoiceThePromptAreaIsRestoredButTheIconNotDrawn)
{
    CMessageWindow& w = Make();
    CSystemParameter& sp = GetSystemParameter();
    sp.gameState = kGameStateChoice;
    Compose();
    main.Fill(nullptr, 0xFFABCDEF);   // what lies over the prompt's area now
    clock.Advance(100);
    GetWindowManager().DrawIncremental(main, backup);
    // The animation still steps in this state, although no icon is drawn.
    EXPECT_EQ(w.Prompt().currentCell, 1u);
    // The prompt starts at (150, 100). A pixel inside it comes back from backup, while the one at
    // x = 149, just left of it, keeps the fill colour.
    EXPECT_EQ(Px(main, 152, 102), Px(backup, 152, 102));
    EXPECT_EQ(Px(main, 149, 102), 0xFFABCDEFu);
    ResetProhibitedCharactersForTest();
}

TEST_F(MessageWindowTest, ACompositionBaseTakesTheBackgroundAlphaInItsUpperLayers)
{
    const auto layer = [](uint32_t argb) {
        std::vector<uint8_t> px;
        for (int i = 0; i < 160 * 60; ++i)
            px.insert(px.end(), {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)});
        return GraphicsFixture(160, 60, 0, 0, 0, px).Build();
    };
    game.Write(u"graphics/mwcomp.vks", ByteBuilder()
                                           .bytes(CompositionHeader(2, 160, 60))
                                           .bytes(layer(0xFF202020))
                                           .bytes(layer(0xFF808080))
                                           .take());
    CMessageWindow& w = Make("base window = mwcomp\n");
    ASSERT_EQ(w.Image().subImageCount, 2u);
    EXPECT_EQ(w.Image().SubImage(0).blendMode, 13);
    // Set after the window was made, so the alpha can only take effect in the Draw below. The
    // bottom layer stays at 255 and the one above takes 0x40.
    GetSystemParameter().messageBgColor = 0x40FFFFFF;
    UDIB target = Screen(0xFF000000);
    w.Draw(target, 0, 0, 0);
    EXPECT_EQ(w.Image().SubImage(0).opacity, 255);
    EXPECT_EQ(w.Image().SubImage(1).opacity, 0x40);
    ResetProhibitedCharactersForTest();
}
