#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "base/Config.h"
#include "base/Singleton.h"
#include "base/TextEntry.h"
#include "modes/EditorMessageLayout.h"

using namespace editor_message;

namespace {

using Lines = std::deque<std::u16string>;

TEST(EditorMessageLayout, MessageTextFromLines)
{
    struct Case {
        const char* name;
        int32_t sizeCode;
        int32_t lineLength, lineCount;
        Lines lines;
        std::u16string wantText;
        Lines wantLines;
    };
    const std::u16string prohibited = u"、。」";
    const Case cases[] = {
        {"short lines joined", 0, 4, 3, {u"あい", u"う"}, u"あい\\nう", {u"あい", u"う"}},
        {"long line cut at the length", 0, 4, 3, {u"あいうえおか"}, u"あいうえ\\nおか", {u"あいうえ", u"おか"}},
        {"prohibited character at the cut stays", 0, 4, 3, {u"あいうえ、か"}, u"あいうえ、\\nか", {u"あいうえ、", u"か"}},
        {"prohibited last character: no empty line", 0, 4, 3, {u"あいうえ。"}, u"あいうえ。", {u"あいうえ。"}},
        {"one cut line becomes two", 0, 3, 3, {u"あいうえおかきくけこ"}, u"あいう\\nえおか\\nきくけ\\n", {u"あいう", u"えおか", u"きくけ", u"こ"}},
        {"only the window's lines are used", 0, 4, 2, {u"あ", u"い", u"う"}, u"あ\\nい\\n", {u"あ", u"い", u"う"}},
        // Small text: floor(3 / 0.75) = 4 characters, floor(2 / 0.75) = 2 lines.
        {"small size", -1, 3, 2, {u"あいうえお", u"か"}, u"\\sあいうえ\\nお\\n", {u"あいうえ", u"お", u"か"}},
        // Large text: floor(4 / 1.5) = 2 characters, floor(3 / 1.5) = 2 lines.
        {"large size", 1, 4, 3, {u"あいう", u"え"}, u"\\bあい\\nう\\n", {u"あい", u"う", u"え"}},
        {"no lines", 0, 4, 3, {}, u"", {}},
        {"empty line kept", 0, 4, 3, {u"", u"あ"}, u"\\nあ", {u"", u"あ"}},
        {"no line length cuts nothing", 0, 0, 3, {u"あいう"}, u"あいう", {u"あいう"}},
        // A configuration without the number of lines shows the text, not nothing.
        {"no line count uses every line", 0, 4, 0, {u"あ", u"いうえおか"}, u"あ\\nいうえお\\nか", {u"あ", u"いうえお", u"か"}},
    };
    for (const Case& c : cases) {
        Lines lines = c.lines;
        const MessageTextLimits limits{c.lineLength, c.lineCount, prohibited};
        EXPECT_EQ(LayoutMessageLines(lines, c.sizeCode, limits), c.wantText) << c.name;
        EXPECT_EQ(lines, c.wantLines) << c.name;
    }
}

TEST(EditorMessageLayout, NameFromLines)
{
    struct Case {
        const char* name;
        int32_t lineLength;
        Lines lines;
        std::u16string want;
    };
    const Case cases[] = {
        {"no lines", 3, {}, u""},
        {"short name", 3, {u"太郎"}, u"太郎"},
        {"cut to the line length", 3, {u"あいうえお"}, u"あいう"},
        {"only the first line", 3, {u"花子", u"二行目"}, u"花子"},
        // As for the text: no line length cuts nothing, rather than every name to nothing.
        {"no line length cuts nothing", 0, {u"あいうえお"}, u"あいうえお"},
        {"negative line length cuts nothing", -2, {u"花子", u"二行目"}, u"花子"},
    };
    for (const Case& c : cases) {
        Lines lines = c.lines;
        EXPECT_EQ(BuildNameFromEntryLines(lines, c.lineLength), c.want) << c.name;
        EXPECT_LE(lines.size(), 1u) << c.name;
        if (!lines.empty()) {
            EXPECT_EQ(lines[0], c.want) << c.name;
        }
    }
}

TEST(EditorMessageLayout, LimitsFromConfiguration)
{
    ASSERT_TRUE(ParseConfigText(GetConfigStore(), "[default font]\nline length = 20\nnumber of lines = 3\nprohibited = !?\n"));
    const MessageTextLimits limits = ReadMessageTextLimits();
    EXPECT_EQ(limits.lineLength, 20);
    EXPECT_EQ(limits.lineCount, 3);
    EXPECT_EQ(limits.prohibited, u"!?");
    ProcessWide<ConfigStore>::Reset();
    const MessageTextLimits none = ReadMessageTextLimits();
    EXPECT_EQ(none.lineLength, 0);
    EXPECT_TRUE(none.prohibited.empty());
}

TEST(EditorMessageLayout, SizeCodes)
{
    int32_t w = 0, h = 0;
    ScaledCellSize(-1, 25, 30, w, h);
    EXPECT_EQ(w, 18);   // floor(18.75)
    EXPECT_EQ(h, 22);   // floor(22.5)
    ScaledCellSize(0, 25, 30, w, h);
    EXPECT_EQ(w, 25);
    EXPECT_EQ(h, 30);
    ScaledCellSize(5, 25, 31, w, h);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 46);
    EXPECT_EQ(NextSizeCode(0), 1);
    EXPECT_EQ(NextSizeCode(1), -1);
    EXPECT_EQ(NextSizeCode(-1), 0);
}

TEST(EditorMessageLayout, FreeMessageBox)
{
    EXPECT_EQ(FreeMessageTextBox({}, 20, 24, 100, 50, false), DIBRect{});
    EXPECT_EQ(FreeMessageTextBox({u"", u""}, 20, 24, 100, 50, false), DIBRect{});
    EXPECT_EQ(FreeMessageTextBox({u"あいう", u"え"}, 20, 24, 100, 50, false), (DIBRect{100, 50, 60, 48}));
    // Vertical: each line is a column further left of the origin's.
    EXPECT_EQ(FreeMessageTextBox({u"あいう"}, 20, 24, 100, 50, true), (DIBRect{96, 50, 24, 60}));
    EXPECT_EQ(FreeMessageTextBox({u"あいう", u"え"}, 20, 24, 100, 50, true), (DIBRect{72, 50, 48, 60}));
}

TEST(EditorMessageLayout, BalloonEllipseThroughCorners)
{
    struct Case {
        const char* name;
        DIBRect grown;
        DIBRect want;
    };
    const Case cases[] = {
        // Wide: A 100, B 25, s = sqrt(200² + 25²) + 25; half sizes 113 and 53.
        {"wide", {0, 0, 200, 50}, {-13, -28, 226, 106}},
        // Tall: the same turned.
        {"tall", {10, 20, 50, 200}, {-18, 7, 106, 226}},
        // Square: both half sizes floor(sqrt(2) x 30) = 42.
        {"square", {0, 0, 60, 60}, {-12, -12, 84, 84}},
        // Odd width: A = 50 by integer division, the centre at x + 50.
        {"odd width", {0, 0, 101, 40}, {-10, -15, 120, 70}},
    };
    for (const Case& c : cases) EXPECT_EQ(BalloonEllipse(c.grown), c.want) << c.name;
    EXPECT_EQ(BalloonBox({20, 30, 100, 40}), (DIBRect{12, 22, 116, 56}));
}

TEST(EditorMessageLayout, BalloonsFillOpaqueWhite)
{
    UDIB image;
    ASSERT_TRUE(image.CreateFilled(200, 120, 0));
    FillBalloon(image, kBalloonNone, {50, 40, 60, 20});
    EXPECT_EQ(*image.PixelAt(80, 50), 0u);
    FillBalloon(image, kBalloonRoundBox, {50, 40, 60, 20});
    EXPECT_EQ(*image.PixelAt(42, 50), 0xFFFFFFFFu);   // the margin's left edge at mid height
    EXPECT_EQ(*image.PixelAt(42, 32), 0u);            // a rounded corner
    ASSERT_TRUE(image.CreateFilled(200, 120, 0));
    FillBalloon(image, kBalloonEllipse, {50, 40, 60, 20});
    EXPECT_EQ(*image.PixelAt(80, 50), 0xFFFFFFFFu);
    EXPECT_EQ(*image.PixelAt(44, 34), 0xFFFFFFFFu);   // near the grown box's corner: inside
    EXPECT_EQ(*image.PixelAt(33, 50), 0xFFFFFFFFu);   // wider than the box
    EXPECT_EQ(*image.PixelAt(31, 50), 0u);
    EXPECT_EQ(*image.PixelAt(0, 0), 0u);
}

TEST(EditorMessageLayout, InvertKeepsAlphaAndStaysInside)
{
    UDIB image;
    ASSERT_TRUE(image.CreateFilled(8, 8, 0x80102030));
    InvertPixels(image, {-4, 6, 6, 10});
    EXPECT_EQ(*image.PixelAt(0, 6), 0x80EFDFCFu);
    EXPECT_EQ(*image.PixelAt(1, 7), 0x80EFDFCFu);
    EXPECT_EQ(*image.PixelAt(2, 7), 0x80102030u);
    EXPECT_EQ(*image.PixelAt(0, 5), 0x80102030u);

    // A redraw clipped to a dirty area restores only that area: an inversion
    // outside it would turn the caret left there off again.
    ASSERT_TRUE(image.CreateFilled(8, 8, 0x80102030));
    image.SetClipRect(0, 0, 4, 8);
    InvertPixels(image, {2, 2, 4, 1});
    EXPECT_EQ(*image.PixelAt(3, 2), 0x80EFDFCFu);
    EXPECT_EQ(*image.PixelAt(4, 2), 0x80102030u);
}

TEST(EditorMessageLayout, CaretBlinksEveryHalfSecond)
{
    uint8_t on = 1;
    uint32_t last = 1000;
    EXPECT_FALSE(AdvanceCaretBlink(on, last, 1499));
    EXPECT_TRUE(AdvanceCaretBlink(on, last, 1500));
    EXPECT_EQ(on, 0);
    EXPECT_FALSE(AdvanceCaretBlink(on, last, 1999));
    EXPECT_TRUE(AdvanceCaretBlink(on, last, 2000));
    EXPECT_EQ(on, 1);
    // Across the wrap of the millisecond counter.
    last = 0xFFFFFF00u;
    EXPECT_FALSE(AdvanceCaretBlink(on, last, 0x00000010u));
    EXPECT_TRUE(AdvanceCaretBlink(on, last, 0x00000100u));
    EXPECT_EQ(on, 0);
}

TEST(EditorMessageLayout, CompositionCells)
{
    UDIB image;
    ASSERT_TRUE(image.CreateFilled(100, 40, 0));
    ImeComposition ime;
    ime.text = u"かんじ";
    ime.attributes = {0, 1};   // shorter than the text: the last character counts as 0
    ime.cursor = 2;
    MessageGlyphs glyphs;      // no font: cells and caret only
    glyphs.characterWidth = 10;
    glyphs.pitch = 12;
    DrawCompositionCells(image, glyphs, 20, 5, ime);
    EXPECT_EQ(*image.PixelAt(25, 10), 0xFFFFFFFFu);
    EXPECT_EQ(*image.PixelAt(35, 10), 0xFF7F7FFFu);
    // The third cell is white, inverted as the caret box at the cursor.
    EXPECT_EQ(*image.PixelAt(45, 10), 0xFF000000u);
    EXPECT_EQ(*image.PixelAt(55, 10), 0u);

    // A cursor on a conversion target: no caret box.
    ASSERT_TRUE(image.CreateFilled(100, 40, 0));
    ime.attributes = {0, 3, 1};
    glyphs.vertical = true;
    DrawCompositionCells(image, glyphs, 20, 0, ime);
    EXPECT_EQ(*image.PixelAt(25, 5), 0xFFFFFFFFu);
    EXPECT_EQ(*image.PixelAt(25, 17), 0xFF7F7FFFu);
    EXPECT_EQ(*image.PixelAt(25, 29), 0xFF7F7FFFu);
    // A cursor past the text inverts the cell after the last one.
    ime.cursor = 3;
    DrawCompositionCells(image, glyphs, 20, 0, ime);
    EXPECT_EQ(*image.PixelAt(25, 39), 0x00FFFFFFu);
}

} // namespace
