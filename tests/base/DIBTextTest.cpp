/*
 * Drives a UDIBText over a known test font and checks its results as exact pen positions,
 * character boxes, heights and single pixels. The fixture builds the font holder first and then
 * the text image that uses it. Text is set with SetTextAndValue and revealed by DrawNextChar or
 * DrawAll, or handed straight to DrawString, DrawLine and DrawMonoText, while MeasureHeight and
 * MeasureString are checked against the same layout rules. The set of prohibited characters and
 * the effect hooks live outside the object, so they are reset around the fixture's tests and must
 * not carry over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/DIBText.h"
#include "base/GlyphText.h"
#include "platform/Text.h"
#include "TextFontFixture.h"
#include "support/TestSupport.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// Text colours have red in the low byte, but pixels read back as ARGB, so fully covered text in
// kRed reads 0xFFFF0000.
constexpr uint32_t kRed = 0x0000FF;     // 0x00BBGGRR
constexpr uint32_t kGreen = 0x00FF00;

// A 320 x 120 text image: pitch 16, ten characters a line, 20 pixels a line.
class DIBTextTest : public TextFontFixture {
protected:
    void SetUp() override
    {
        // The base comes first because Init takes the address of holder. A failed ASSERT here
        // makes gtest skip the test body, so the tests can rely on an initialised text.
        TextFontFixture::SetUp();
        ResetProhibitedCharactersForTest();
        ASSERT_TRUE(text.Init(&holder, 16, 320, 120, 10, 20));
    }
    void TearDown() override
    {
        ResetProhibitedCharactersForTest();
        // Tests install lambdas that capture their own locals by reference. Those locals are gone
        // by now, so the hooks must be emptied before other text can call them.
        GetTextEffectHooks() = TextEffectHooks{};
        TextFontFixture::TearDown();
    }
    // Reveals the whole text, noting each step's character box and result.
    std::vector<std::pair<DIBRect, bool>> Reveal(const std::u16string& s)
    {
        text.SetTextAndValue(0, s);
        std::vector<std::pair<DIBRect, bool>> steps;
        // The bound ends the loop even if DrawNextChar keeps returning true; it is far above the
        // length of the texts used.
        for (int guard = 0; guard < 200; ++guard) {
            const bool more = text.DrawNextChar();
            // The step is recorded before the result is tested, because the call that draws the
            // last character already returns false. "AB" thus gives two steps, true and then
            // false.
            steps.emplace_back(text.characterBox, more);
            if (!more) break;
        }
        return steps;
    }

    UDIBText text;
};

} // namespace

TEST(DIBTextColor, SixHexDigitsGiveRedInTheLowByte)
{
    // Digits pair up as red, green, blue and a character that is no hex digit counts as 0:
    // "zz1234" reads as 00, 12, 34 and gives 0x341200. Digits after the sixth are ignored, so
    // "ABCDEF99" equals "ABCDEF".
    struct Case {
        const char16_t* arg;
        uint32_t value;
    } cases[] = {
        {u"FF0000", 0x0000FF}, {u"00ff00", 0x00FF00}, {u"0000FF", 0xFF0000}, {u"123456", 0x563412},
        {u"12345", 0x503412},   // a missing digit counts as 0
        {u"", 0},               {u"zz1234", 0x341200}, {u"ABCDEF99", 0xEFCDAB},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseMarkupColor(c.arg), c.value) << Utf8FromWide(c.arg);
}

TEST_F(DIBTextTest, MarkupIsInterpretedAndRemovedAtTheIndex)
{
    // ApplyMarkup consumes the run of markup that starts at index and stops at the first ordinary
    // character. A new line moves the pen by 20 times the scale in force at that point, so "\b\n"
    // gives 30. Unknown escapes and tags are removed without effect, and a closing tag goes back
    // to the colour before its opening one.
    struct Case {
        const char16_t* in;
        size_t index;
        const char16_t* out;
        double scale;
        uint32_t color;
        double penY;
    } cases[] = {
        {u"\\bA", 0, u"A", 1.5, kWhite, 0},
        {u"\\sA", 0, u"A", 0.75, kWhite, 0},
        {u"\\b\\mA", 0, u"A", 1.0, kWhite, 0},
        {u"\\nA", 0, u"A", 1.0, kWhite, 20},
        {u"\\b\\nA", 0, u"A", 1.5, kWhite, 30},
        {u"\\qA", 0, u"A", 1.0, kWhite, 0},
        {u"<color FF0000>A", 0, u"A", 1.0, kRed, 0},
        {u"< color\t00FF00 >A", 0, u"A", 1.0, kGreen, 0},
        {u"<color,FF0000><color 00FF00></color>A", 0, u"A", 1.0, kRed, 0},
        {u"<color FF0000></color></color>A", 0, u"A", 1.0, kWhite, 0},
        {u"<color 12345>", 0, u"", 1.0, 0x503412, 0},
        {u"<unknown 1 2>A", 0, u"A", 1.0, kWhite, 0},
        {u"<color FF0000", 0, u"", 1.0, kRed, 0},   // no ">": to the end
        {u"A\\bB", 0, u"A\\bB", 1.0, kWhite, 0},     // "A" ends the markup
        {u"A\\bB", 1, u"AB", 1.5, kWhite, 0},
        {u"A\\", 1, u"A", 1.0, kWhite, 0},
    };
    for (const Case& c : cases) {
        // Every case starts at the default scale and pen, in white and with an empty stack, so a
        // value left by the case before cannot pass for this one's result.
        text.ResetLayout();
        text.currentColor = text.defaultColor = kWhite;
        text.colorStack.clear();
        std::u16string s = c.in;
        text.ApplyMarkup(c.index, s);
        EXPECT_EQ(s, c.out) << Utf8FromWide(c.in);
        EXPECT_EQ(text.scale, c.scale) << Utf8FromWide(c.in);
        EXPECT_EQ(text.currentColor, c.color) << Utf8FromWide(c.in);
        EXPECT_EQ(text.penY, c.penY) << Utf8FromWide(c.in);
    }
    // "\r" and a closing tag on an empty stack give the default colour.
    text.defaultColor = kGreen;
    // The current colour is set apart from the default first, otherwise the return to the default
    // could not be seen.
    text.currentColor = kRed;
    std::u16string s = u"\\rA";
    text.ApplyMarkup(0, s);
    EXPECT_EQ(text.currentColor, kGreen);
    text.currentColor = kRed;
    s = u"</color>";
    text.ApplyMarkup(0, s);
    EXPECT_EQ(text.currentColor, kGreen);
}

TEST_F(DIBTextTest, FlashAndImageTagsActOnlyWhenEffectsAreAllowed)
{
    std::vector<std::pair<uint32_t, int32_t>> flashes;
    std::vector<std::pair<int32_t, std::u16string>> changes;
    std::vector<std::vector<int32_t>> actions;
    // Captured by reference, so changing it below alters what the installed changeImage hook
    // returns.
    bool changeWorks = true;
    GetTextEffectHooks().flash = [&](uint32_t c, int32_t n) { flashes.emplace_back(c, n); };
    GetTextEffectHooks().changeImage = [&](int32_t id, const std::u16string& name) {
        changes.emplace_back(id, name);
        return changeWorks;
    };
    GetTextEffectHooks().imageAction = [&](int32_t id, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
        actions.push_back({id, a, b, c, d, e});
    };
    // The flash colour goes through the same red-in-the-low-byte order: "0000FF" arrives as
    // 0xFF0000. A flash without arguments falls back to white, once. Comma and space both separate
    // arguments.
    std::u16string s = u"<flash 0000FF 3><flash><img 5,bg01>A";
    text.ApplyMarkup(0, s);
    EXPECT_EQ(s, u"A");
    EXPECT_EQ(flashes, (std::vector<std::pair<uint32_t, int32_t>>{{0xFF0000, 3}, {0xFFFFFF, 1}}));
    EXPECT_EQ(changes, (std::vector<std::pair<int32_t, std::u16string>>{{5, u"bg01"}}));
    EXPECT_EQ(actions, (std::vector<std::vector<int32_t>>{{5, 1999, 0, 0, 0, 0}}));
    changeWorks = false;
    s = u"<img 6 bg02>";
    text.ApplyMarkup(0, s);
    EXPECT_EQ(actions.size(), 1u);   // no action when the image did not change
    // With effects off the tags are still taken out of the text, but no hook is called. Both
    // counts stay at 2, since the refused "bg02" was recorded as well.
    text.effectsAllowed = 0;
    s = u"<flash><img 7 bg03>";
    text.ApplyMarkup(0, s);
    EXPECT_EQ(s, u"");
    EXPECT_EQ(flashes.size(), 2u);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(DIBTextTest, ProhibitedSetTakesDollarDigits)
{
    // "$1" stands for one private-use character, 0xE001, so the digit itself does not enter the
    // set.
    AddProhibitedCharacters(u"、。$1$");
    EXPECT_TRUE(IsLineStartProhibited(u'、'));
    EXPECT_TRUE(IsLineStartProhibited(u'。'));
    EXPECT_TRUE(IsLineStartProhibited(0xE001));
    EXPECT_TRUE(IsLineStartProhibited(u'$'));   // a final "$" is kept
    EXPECT_FALSE(IsLineStartProhibited(u'1'));
    EXPECT_FALSE(IsLineStartProhibited(u'A'));
}

TEST_F(DIBTextTest, HeightFollowsMarkupAndWrapping)
{
    // "B" becomes the one character that may hang past a full line; "A" is the ordinary one that
    // wraps.
    AddProhibitedCharacters(u"B");
    const std::u16string ten(10, u'A');
    // Characters fill a line by their scale: at 1.5, six take 9 of the 10 places and the seventh
    // reaches 10.5, so the eighth starts a second line and the height is 2 x 30. A trailing new
    // line counts the empty line it opens, which is why "A\nA\n" gives 60.
    struct Case {
        std::u16string text;
        int32_t height;
    } cases[] = {
        {u"", 0},
        {u"A", 20},
        {ten, 20},                         // full, and nothing follows
        {ten + u"A", 40},
        {ten + u"B", 20},                  // the prohibited eleventh hangs
        {ten + u"BA", 40},                 // the twelfth breaks
        {ten + u"BB", 40},                 // a second prohibited one breaks too
        {u"\\nA", 40},                     // a leading new line starts one line lower
        {u"A\\nA\\n", 60},
        {u"\\bA", 30},
        {u"\\b" + std::u16string(8, u'A'), 60},    // 7 x 1.5 fills the line
        {u"\\s" + std::u16string(14, u'A'), 15},   // 14 x 0.75 = 10.5: full, nothing follows
        {u"<color FF0000>A</color>" + ten, 40},
        {u"<color FF0000>" + ten + u"</color>", 20},   // markup after a full last line adds none
        {ten + u"\\n", 60},                           // the full line breaks, then the new line
        {ten + u"</color>A", 40},
    };
    for (const Case& c : cases) EXPECT_EQ(text.MeasureHeight(&c.text), c.height) << Utf8FromWide(c.text);
    // A null argument measures the text set on the object instead: eleven characters, so two
    // lines.
    text.SetTextAndValue(0, ten + u"A");
    EXPECT_EQ(text.MeasureHeight(nullptr), 40);
}

// The measured height is where the reveal leaves the pen plus one line at the
// final scale; only a full last line with nothing but markup after it (no new
// line) measures one line less than the break the reveal makes after it.
TEST_F(DIBTextTest, HeightMatchesWhereTheRevealEnds)
{
    AddProhibitedCharacters(u"B");
    const std::u16string ten(10, u'A');
    // For ten characters and a colour tag, the reveal sees text left after the tenth and breaks,
    // leaving the pen at 20 and the end at 40, while the height is 20; the difference is the 20
    // given here. With two a line at 0.75, the third "A" reaches 2.25 and fills the line, so that
    // break is 15.
    struct Case {
        uint32_t perLine;
        std::u16string text;
        int32_t undrawnBreak;   // the full last line's break the height leaves out
    } cases[] = {
        {10, ten, 0},
        {10, ten + u"\\n", 0},
        {10, ten + u"\\n\\n", 0},
        {10, ten + u"\\nA", 0},
        {10, ten + ten + u"\\n", 0},
        {10, ten + u"</color>\\n", 0},
        {10, ten + u"\\n<color FF0000>", 0},
        {10, ten + u"\\b\\n", 0},
        {10, ten + u"B", 0},
        {10, ten + u"B\\n", 0},
        {10, ten + u"A\\n", 0},
        {10, u"\\b" + std::u16string(7, u'A') + u"\\n", 0},
        {10, u"\\s" + std::u16string(14, u'A') + u"\\n", 0},
        {10, u"\\n", 0},
        {10, u"A\\n", 0},
        {10, u"<color FF0000>", 0},
        {10, ten + u"<color FF0000>", 20},
        {10, ten + u"\\b", 20},
        {10, ten + u"B</color>", 20},
        {10, u"\\b" + std::u16string(7, u'A') + u"\\m", 30},
        {1, u"A\\n", 0},
        {1, u"AB", 0},
        {1, u"AAA\\n\\n", 0},
        {1, u"\\bA\\n", 0},
        {1, u"AA<color FF0000>", 20},
        {2, u"\\sAAA\\n", 0},
        {2, u"\\sAAA", 0},
        {2, u"\\sAAA</color>", 15},
    };
    for (const Case& c : cases) {
        // The number of characters a line is fixed by Init, so each case initialises the text
        // again.
        ASSERT_TRUE(text.Init(&holder, 16, 320, 120, c.perLine, 20));
        text.SetTextAndValue(0, c.text);
        text.DrawAll();
        // Read after DrawAll, since the pen and the scale are those left by the last markup.
        const int32_t revealed = int32_t(std::floor(text.penY + 20 * text.scale));
        EXPECT_EQ(text.MeasureHeight(&c.text), revealed - c.undrawnBreak)
            << c.perLine << " a line: " << Utf8FromWide(c.text);
    }
}

TEST_F(DIBTextTest, TypewriterWrapsWithTheProhibitedCharacterHanging)
{
    AddProhibitedCharacters(u"B");
    // Each step's cell from its character box: "A" boxes start at (x + 2,
    // y + 2), "B" boxes at (x + 2, y + 3); columns are 16 and lines 20 apart.
    auto cells = [](const std::vector<std::pair<DIBRect, bool>>& steps) {
        std::vector<std::pair<int32_t, int32_t>> out;
        // Integer division drops the 2 or 3 pixels between cell and box. A hanging "B" has its box
        // at (162, 3) and gives cell (10, 0), one past the columns 0 to 9.
        for (const auto& s : steps) out.emplace_back(s.first.x / 16, s.first.y / 20);
        return out;
    };
    const std::u16string ten(10, u'A');
    // Just one prohibited character may hang: in "BB" the second one wraps to the next line
    // although it is prohibited too.
    struct Case {
        std::u16string text;
        std::pair<int32_t, int32_t> eleventh, twelfth;
    } cases[] = {
        {ten + u"BA", {10, 0}, {0, 1}},
        {ten + u"AA", {0, 1}, {1, 1}},
        {ten + u"BB", {10, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        const auto steps = Reveal(c.text);
        ASSERT_EQ(steps.size(), 12u);
        const auto at = cells(steps);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(at[i], std::make_pair(i, 0));
        EXPECT_EQ(at[10], c.eleventh) << Utf8FromWide(c.text);
        EXPECT_EQ(at[11], c.twelfth) << Utf8FromWide(c.text);
        EXPECT_TRUE(steps[10].second);
        EXPECT_FALSE(steps[11].second);
    }
}

TEST_F(DIBTextTest, TypewriterStepAppliesMarkupDrawsThenAdvances)
{
    // Each call first applies the markup at the reveal index, then draws one character and
    // advances. Markup further on stays in displayText until its turn, so "\n" is still there
    // after the second call.
    text.SetTextAndValue(0, u"A<color 00FF00>B\\nA");
    ASSERT_TRUE(text.DrawNextChar());
    EXPECT_EQ(text.revealIndex, 1u);
    EXPECT_EQ(text.penX, 16);
    EXPECT_EQ(text.column, 1);
    EXPECT_EQ(text.characterBox, (DIBRect{2, 2, 16, 16}));
    ASSERT_TRUE(text.DrawNextChar());   // the tag goes, "B" in green
    EXPECT_EQ(text.currentColor, kGreen);
    EXPECT_EQ(text.displayText, u"AB\\nA");
    EXPECT_EQ(Px(text, 25, 10) & 0xFFFFFF, 0x00FF00u);
    EXPECT_FALSE(text.DrawNextChar());  // new line, last "A", then the default colour
    EXPECT_EQ(text.displayText, u"ABA");
    // The new line also returns the pen to the left edge, so the last box is the first one moved
    // down by 20.
    EXPECT_EQ(text.penY, 20);
    EXPECT_EQ(text.characterBox, (DIBRect{2, 22, 16, 16}));
    EXPECT_EQ(text.currentColor, kWhite);
    EXPECT_EQ(Px(text, 4, 23), 0xFF00FF00u);   // green: the colour in force when it was drawn
    EXPECT_FALSE(text.DrawNextChar());
    EXPECT_EQ(text.characterBox, DIBRect{});

    // Markup at the very end: nothing more is drawn and the reveal ends.
    text.SetTextAndValue(0, u"A<color FF0000>");
    // The first call returns true because the tag is still unread. The second applies it, finds no
    // character to draw, and returns false with an empty box and the default colour.
    EXPECT_TRUE(text.DrawNextChar());
    EXPECT_FALSE(text.DrawNextChar());
    EXPECT_EQ(text.characterBox, DIBRect{});
    EXPECT_EQ(text.currentColor, kWhite);
}

TEST_F(DIBTextTest, DrawAllReturnsTheWidthOfAllBoxes)
{
    text.SetTextAndValue(0, u"AA");
    // The boxes are joined: 2 to 18 and 18 to 34 give a width of 32.
    EXPECT_EQ(text.DrawAll(), 32);
    EXPECT_EQ(text.characterBox, (DIBRect{2, 2, 32, 16}));
    text.SetTextAndValue(0, u"");
    EXPECT_EQ(text.DrawAll(), 0);
}

TEST_F(DIBTextTest, FourTimesGlyphGivesSeventeenCoverageLevels)
{
    // Each pixel gathers 4 x 4 bits of the enlarged glyph, so coverage runs from 0 to 16 and alpha
    // is coverage x 255 / 16 rounded down: 8 bits give 127 (0x7F) and 4 give 63 (0x3F).
    text.currentColor = kRed;
    ASSERT_TRUE(text.DrawChar(0, 0, u'A'));
    EXPECT_EQ(text.characterBox, (DIBRect{2, 2, 16, 16}));
    EXPECT_EQ(Inked(text), (DIBRect{4, 3, 12, 12}));
    EXPECT_EQ(Px(text, 4, 3), 0xFFFF0000u);
    EXPECT_EQ(Px(text, 15, 14), 0xFFFF0000u);
    // "B" covers 9..55 by 1..47 at 4x: the last column and row half.
    text.Clear();
    ASSERT_TRUE(text.DrawChar(100, 0, u'B'));
    const DIBRect ink = Inked(text);
    // "B" is 46 units wide and high at 4x, or 11.5 pixels, hence twelve columns and rows with the
    // last one half covered.
    EXPECT_EQ(ink, (DIBRect{104, 4, 12, 12}));
    EXPECT_EQ(Px(text, 104, 4), 0xFFFF0000u);
    EXPECT_EQ(Px(text, 115, 8), 0x7FFF0000u);    // 8 of 16 bits
    EXPECT_EQ(Px(text, 115, 15), 0x3FFF0000u);   // 4 of 16
    // A blank after a glyph draws nothing from the glyph left in the buffer.
    text.Clear();
    // An edge is switched on so that leftover glyph bits would show as a ring too. Both the plain
    // and the full-width space are tried.
    text.edge = 1;
    ASSERT_TRUE(text.DrawChar(0, 0, u' '));
    ASSERT_TRUE(text.DrawChar(20, 0, u'　'));
    EXPECT_EQ(Inked(text), DIBRect{});
}

TEST_F(DIBTextTest, EdgeMakesGlyphOpaqueAndRingsItShadowAddsAlpha)
{
    text.currentColor = kRed;
    text.edge = 1;
    ASSERT_TRUE(text.DrawChar(100, 0, u'B'));
    EXPECT_EQ(Px(text, 104, 4), 0xFFFF0000u);
    // With an edge, partial coverage darkens the colour instead of lowering alpha. The ring adds
    // one pixel on every side, so 12 x 12 ink at (104, 4) becomes 14 x 14 at (103, 3).
    EXPECT_EQ(Px(text, 115, 8), 0xFF7F0000u);    // opaque, channel x 127 / 255
    EXPECT_EQ(Px(text, 103, 3), 0xFF000000u);    // ring: alpha only
    EXPECT_EQ(Inked(text), (DIBRect{103, 3, 14, 14}));
    text.Clear();
    // The edge is turned off to see the shadow alone. It is the glyph moved by 2 both ways, so the
    // ink grows to 14 x 14 from the same corner, and (4, 15), below the glyph but left of the
    // shadow, stays empty.
    text.edge = 0;
    text.shadowOffset = 2;
    ASSERT_TRUE(text.DrawChar(0, 0, u'A'));
    EXPECT_EQ(Inked(text), (DIBRect{4, 3, 14, 14}));
    EXPECT_EQ(Px(text, 17, 16), 0xFF000000u);
    EXPECT_EQ(Px(text, 4, 15), 0u);
}

TEST_F(DIBTextTest, PrivateUseCharactersMapOrAreRejected)
{
    // U+E041: "ぁ" then the voiced mark one pitch on, left by its own width.
    ASSERT_TRUE(text.DrawChar(0, 0, 0xE041));
    EXPECT_EQ(text.characterBox, (DIBRect{2, 0, 28, 18}));
    EXPECT_EQ(Px(text, 4, 7) >> 24, 255u);
    EXPECT_EQ(Px(text, 24, 1) >> 24, 255u);
    EXPECT_EQ(Px(text, 23, 1), 0u);
    EXPECT_FALSE(text.DrawChar(0, 0, 0xE100));
    EXPECT_FALSE(text.DrawChar(0, 0, 0xE000));   // no private font
    EXPECT_FALSE(text.DrawChar(0, 0, 0));

    TempDir dir;
    TestFontSpec spec = DefaultTestFontSpec();
    spec.family = "VkxxSpecial";
    for (TestGlyph& g : spec.glyphs) {
        if (g.code == 0x3042) g.rects = {{32, 0, 64, 32}};
        if (g.code == u'A') g.advance = 40;   // 10 pixels: tells the private font from the face
    }
    ASSERT_TRUE(WriteTestFont(dir.native() + "/VkxxSpecial.ttf", spec));
    // The private font is given by a bare file name, so the current directory must be the one it
    // was written to. Declared after dir, cwd is destroyed before it.
    ScopedCurrentDir cwd(dir.path());
    FontHolder special;
    ASSERT_TRUE(special.Create(12, 400, u"VkxxTestFont", u"VkxxSpecial.ttf"));
    UDIBText t;
    ASSERT_TRUE(t.Init(&special, 16, 64, 32, 10, 20));
    ASSERT_TRUE(t.DrawChar(0, 0, 0xE000));   // the private "あ": x 32..64, y 0..32 at 4x
    EXPECT_TRUE(special.PrivateSelected());
    // The 32 units left of the shape are 8 pixels, which puts the ink at 2 + 8 = 10. The face's
    // own glyph starts at 2 instead, so the box tells which font drew it.
    EXPECT_EQ(Inked(t), (DIBRect{10, 7, 8, 8}));
    // Glyph text on the same holder goes back to the face font.
    GlyphTextLayout label;
    label.font = &special;
    label.text = u"A";
    int32_t w = 0, h = 0;
    ASSERT_TRUE(MeasureGlyphText(label, w, h));
    // The face's "A" is 16 wide and the private one 10, so 16 shows that measuring went back to
    // the face font.
    EXPECT_EQ(w, 16);
    // Drawn just to leave the private font selected again, so the next character has to switch
    // back by itself.
    ASSERT_TRUE(t.DrawChar(0, 0, 0xE000));
    t.Clear();
    ASSERT_TRUE(t.DrawChar(0, 0, u'あ'));     // the face's own: x 0..32, y 0..64
    EXPECT_FALSE(special.PrivateSelected());
    EXPECT_EQ(Inked(t), (DIBRect{2, 0, 8, 15}));
}

TEST_F(DIBTextTest, LargerScaleDrawsLargerGlyphs)
{
    text.SetTextAndValue(0, u"\\bA");
    EXPECT_FALSE(text.DrawNextChar());
    // At 1.5 the 12-pixel ink becomes 18 and the 16-pixel advance becomes 24.
    EXPECT_EQ(Inked(text), (DIBRect{5, 4, 18, 18}));
    EXPECT_EQ(text.penX, 24);
}

TEST_F(DIBTextTest, DrawStringAlignsOnTheCharacterCount)
{
    // The alignments 0, 1 and 2 put x at the left, centre and right of the text. Two characters of
    // pitch 16 are 32 wide, so the start moves left by 0, 16 or 32, and the ink begins 4 further
    // right. The tag does not count towards the width.
    struct Case {
        int32_t alignment, edge, shadow, firstGlyphColumn;
    } cases[] = {
        {0, 0, 0, 104}, {1, 0, 0, 88}, {2, 0, 0, 72},
        {2, 1, 0, 70},   // two further left with the edge
        {2, 1, 3, 67},   // and the shadow offset
        {1, 0, 3, 85},
    };
    for (const Case& c : cases) {
        text.edge = c.edge;
        text.shadowOffset = c.shadow;
        // The image is not cleared between cases: the last one expects 85 after ink at 67, which
        // holds only if DrawString starts on an empty image.
        ASSERT_TRUE(text.DrawString(100, 0, u"<color FF0000>AA", c.alignment, 0));
        int32_t x = 0;
        while (x < text.Width() && (Px(text, x, 8) & 0xFF0000) != 0xFF0000) ++x;
        // The scan looks for full red, so the black pixels of edge and shadow, which may lie
        // further left, are passed over.
        EXPECT_EQ(x, c.firstGlyphColumn) << c.alignment << " " << c.edge << " " << c.shadow;
    }
    EXPECT_EQ(text.currentColor, kRed);   // the markup's colour stays
    EXPECT_EQ(text.displayText, u"<color FF0000>AA");
    // DrawString leaves the markup in displayText, unlike the reveal, so the index counts the 14
    // characters of the tag and the two letters.
    EXPECT_EQ(text.revealIndex, 16u);
}

TEST_F(DIBTextTest, DrawStringColourArgumentHoldsForTheCallAndEffectsStayOff)
{
    int flashes = 0;
    GetTextEffectHooks().flash = [&](uint32_t, int32_t) { ++flashes; };
    // A nonzero colour argument replaces the current colour for this call and is undone
    // afterwards. Effects are off during the call, and the flag is back at 1 when it ends.
    ASSERT_TRUE(text.DrawString(0, 0, u"<flash>A", 0, kGreen));
    EXPECT_EQ(Px(text, 4, 3), 0xFF00FF00u);
    EXPECT_EQ(text.currentColor, kWhite);
    EXPECT_EQ(flashes, 0);
    EXPECT_EQ(text.effectsAllowed, 1);
}

TEST_F(DIBTextTest, DrawLineRestoresTheColourInForceBefore)
{
    text.currentColor = kGreen;
    ASSERT_TRUE(text.DrawLine(u"A<color FF0000>A", kWhite));
    EXPECT_EQ(Px(text, 4, 15), 0xFFFFFFFFu);   // row 12, the argument's colour
    EXPECT_EQ(Px(text, 20, 15), 0xFFFF0000u);  // then the tag's
    EXPECT_EQ(text.currentColor, kGreen);
    // The tag is left open on purpose: neither its colour nor its stack entry may outlive the
    // call.
    EXPECT_TRUE(text.colorStack.empty());
    ASSERT_TRUE(text.DrawLine(u"<color FF0000>A", 0));
    EXPECT_EQ(text.currentColor, kGreen);
}

TEST_F(DIBTextTest, MeasureStringSumsAdvancesAtTheScale)
{
    // The advances are 16, 4 and 16. A composed character such as U+E041 counts as its base alone,
    // and one rejected character makes the whole result 0, not the sum up to it.
    EXPECT_EQ(text.MeasureString(u"AiA", 1.0), 36u);
    EXPECT_EQ(text.MeasureString(u"AiA", 1.5), 54u);
    EXPECT_EQ(text.MeasureString(u"\uE041", 1.0), 16u);
    EXPECT_EQ(text.MeasureString(u"A\uE100", 1.0), 0u);
    UDIBText none;
    EXPECT_EQ(none.MeasureString(u"A", 1.0), 0u);
}

TEST_F(DIBTextTest, MonoTextWritesTheColourValueWhereBitsAreSet)
{
    UDIB target = Canvas(64, 32);
    // The value is stored as it is, including its top byte, with no colour reordering or blending.
    ASSERT_TRUE(text.DrawMonoText(0x12345678, target, 0, 0, u"AA", 1.0));
    // Each "A" has 12 columns of ink, at 2 and at 16 + 2 = 18, so the ink spans 2 to 30 and
    // columns 14 to 17 stay empty.
    EXPECT_EQ(Inked(target), (DIBRect{2, 1, 28, 12}));
    EXPECT_EQ(Px(target, 2, 1), 0x12345678u);
    EXPECT_EQ(Px(target, 14, 1), 0u);
    EXPECT_EQ(Px(target, 18, 12), 0x12345678u);
    target.Clear();
    ASSERT_TRUE(text.DrawMonoText(0xFF000000, target, 0, 0, u"\uE041", 1.0));
    EXPECT_EQ(Inked(target), (DIBRect{2, 0, 14, 13}));   // the mark ends at the advanced pen (16)
    EXPECT_FALSE(text.DrawMonoText(0xFF000000, target, 0, 0, u"A\uE100", 1.0));
    UDIB mask;
    mask.CreateMask(8, 8);
    EXPECT_FALSE(text.DrawMonoText(0xFF000000, mask, 0, 0, u"A", 1.0));
}

TEST_F(DIBTextTest, InitResetAndCopy)
{
    UDIBText t;
    EXPECT_FALSE(t.Init(nullptr, 16, 32, 32, 10, 20));
    // A zero size is accepted as long as there is a font: the glyph buffer exists, but the calls
    // that draw into the image return false.
    ASSERT_TRUE(t.Init(&holder, 16, 0, 0, 10, 20));
    EXPECT_FALSE(t.HasPixels());
    EXPECT_GE(t.glyphBuffer.size(), 1280u);
    EXPECT_FALSE(t.DrawChar(0, 0, u'A'));       // no pixels
    EXPECT_FALSE(t.DrawString(0, 0, u"A", 0, 0));
    EXPECT_FALSE(t.DrawLine(u"A", 0));

    text.edge = 1;
    // The first argument is the height at which the pen starts, so the ink of "A" begins at row 5
    // + 3 = 8, the row the pixel checks below read.
    text.SetTextAndValue(5, u"AB");
    text.DrawNextChar();
    UDIBText copy(text);
    // The copy points to the same font holder, which must therefore outlive both objects.
    EXPECT_EQ(copy.font, &holder);
    EXPECT_EQ(copy.displayText, u"AB");
    EXPECT_EQ(copy.revealIndex, 1u);
    EXPECT_EQ(copy.penY, 5);
    EXPECT_EQ(copy.edge, 1);
    EXPECT_EQ(Px(copy, 4, 8), Px(text, 4, 8));
    // ResetLayout also wipes the pixels, so the copy has to be compared with the text before this
    // call.
    text.ResetLayout();
    EXPECT_TRUE(text.displayText.empty());
    EXPECT_EQ(text.revealIndex, 0u);
    EXPECT_EQ(Inked(text), DIBRect{});
    UDIBText assigned;
    assigned = copy;
    EXPECT_EQ(assigned.displayText, u"AB");
    EXPECT_EQ(Px(assigned, 4, 8), Px(copy, 4, 8));
}

TEST(DIBTextJapanese, JapaneseTextWithMarkupWrappingAndEdgeDraws)
{
    // This test does not use the fixture, so it creates its own font and resets the prohibited set
    // itself, before and after.
    FontHolder gothic;
    ASSERT_TRUE(gothic.Create(18, 400, u"ＭＳ ゴシック", nullptr));
    ResetProhibitedCharactersForTest();
    AddProhibitedCharacters(u"、。」");
    UDIBText t;
    ASSERT_TRUE(t.Init(&gothic, 24, 400, 120, 8, 30));
    t.edge = 1;
    t.SetTextAndValue(0, u"吾輩は猫であるよ。名前は<color FF0000>まだ</color>無い\\n\\bどこで");
    // Eight characters fill the first line and "。" hangs; seven more stand on the second. The new
    // line comes before "\b", so it moves by 30, not 45, and the last line starts at 60 and adds
    // 45.
    EXPECT_EQ(t.MeasureHeight(nullptr), 105);   // "。" hangs, a wrap, the new line, one line at 1.5
    int steps = 0;
    while (t.DrawNextChar()) ++steps;
    // There are 19 characters, and the call that draws the last one returns false, so the loop
    // counts 18.
    EXPECT_EQ(steps, 18);
    EXPECT_EQ(t.displayText, u"吾輩は猫であるよ。名前はまだ無いどこで");
    int opaque = 0, edgeOnly = 0, red = 0;
    for (int32_t y = 0; y < t.Height(); ++y)
        for (int32_t x = 0; x < t.Width(); ++x) {
            const uint32_t p = *t.PixelAt(x, y);
            // With an edge, opaque black is the ring and other opaque pixels are glyph ink. Red is
            // counted separately and overlaps the ink; red values of 0x80 or less are left out, so
            // dark rims do not count.
            if (p >> 24 == 255 && (p & 0xFFFFFF) == 0) ++edgeOnly;
            else if (p >> 24 == 255) ++opaque;
            if ((p & 0xFF0000) > 0x800000 && (p & 0xFFFF) == 0) ++red;
        }
    EXPECT_GT(opaque, 500);
    EXPECT_GT(edgeOnly, 300);
    EXPECT_GT(red, 50);
    // The same text as a glyph text label with an edge.
    UDIB label;
    label.CreateFilled(200, 40, 0);
    GlyphTextLayout l;
    l.font = &gothic;
    l.text = u"二〇二六年\uE04B月";   // U+E04B: "か" with the voiced mark
    l.edgeColor = 0xFF000000;
    ASSERT_TRUE(DrawGlyphText(l, label));
    int32_t w = 0, h = 0;
    ASSERT_TRUE(MeasureGlyphText(l, w, h));
    // The composed U+E04B takes one cell like the others, so seven characters give 7 x 24 = 168.
    EXPECT_EQ(w, 7 * 24);
    EXPECT_EQ(h, gothic.Metrics().height);
    ResetProhibitedCharactersForTest();
}
