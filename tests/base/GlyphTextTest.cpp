#include <gtest/gtest.h>

#include "base/GlyphText.h"
#include "platform/Text.h"
#include "base/ValueTree.h"
#include "TextFontFixture.h"

namespace {

class GlyphTextTest : public TextFontFixture {
protected:
    GlyphTextLayout Layout(const char16_t* text, int32_t x = 0, int32_t y = 0)
    {
        GlyphTextLayout l;
        l.text = text;
        l.font = &holder;
        l.x = x;
        l.y = y;
        return l;
    }
};

} // namespace

TEST(GlyphTextBlend, WeightScaledByAlphaMovesTowardTheColour)
{
    struct Case {
        uint32_t pixel, argb;
        int32_t weight;
        uint32_t expected;
    } cases[] = {
        {0x00000000, 0xFFFFFFFF, 255, 0xFFFFFFFF},   // full weight copies
        {0x00000000, 0xFFFFFFFF, 191, 0xBFBEBEBE},   // 191 x 255 / 256 = 190
        {0x80FF0000, 0xFF0000FF, 127, 0xFF81007E},   // red falls (truncated toward zero), blue rises, alpha capped
        {0x10204060, 0x80000000, 255, 0x90102030},   // half alpha: weight 128 halves each channel
        {0x10204060, 0x00FFFFFF, 255, 0x10204060},   // no alpha: nothing
    };
    for (const Case& c : cases) {
        uint32_t p = c.pixel;
        BlendGlyphPixel(reinterpret_cast<uint8_t*>(&p), c.argb, c.weight);
        EXPECT_EQ(p, c.expected) << std::hex << c.pixel << " " << c.argb << " " << std::dec << c.weight;
    }
}

TEST(GlyphTextLayoutNode, ReadsAlignPositionBlockAndColours)
{
    ValueDocument doc;
    ASSERT_TRUE(doc.LoadText("{ a: { align: 'Center' pos: [10, '20'] block: [12.7, 18] color: 0xFF00FF00 edge: 0x80000000 }"
                             " b: { align: 'RIGHT' color: 0 } c: { align: 'middle' } }"));
    SetDefaultFontHolder(nullptr);
    GlyphTextLayout l;
    ASSERT_TRUE(LoadGlyphTextLayout(FindValueChild(doc.Root(), "a"), l));
    EXPECT_EQ(l.alignment, kGlyphAlignCenter);
    EXPECT_EQ(l.x, 10);
    EXPECT_EQ(l.y, 20);
    EXPECT_EQ(l.columnPitch, 12);
    EXPECT_EQ(l.linePitch, 18);
    EXPECT_EQ(l.fillColor, 0xFF00FF00u);
    EXPECT_EQ(l.edgeColor, 0x80000000u);
    EXPECT_EQ(l.text, nullptr);
    EXPECT_EQ(l.scale, 1.0);
    EXPECT_EQ(l.vertical, 0);
    ASSERT_TRUE(LoadGlyphTextLayout(FindValueChild(doc.Root(), "b"), l));
    EXPECT_EQ(l.alignment, kGlyphAlignRight);
    EXPECT_EQ(l.fillColor, 0xFFFFFFFFu);   // 0 becomes opaque white
    EXPECT_EQ(l.edgeColor, 0u);
    ASSERT_TRUE(LoadGlyphTextLayout(FindValueChild(doc.Root(), "c"), l));
    EXPECT_EQ(l.alignment, kGlyphAlignLeft);
    EXPECT_TRUE(LoadGlyphTextLayout(nullptr, l));
}

TEST_F(GlyphTextTest, GlyphLandsAtPenPlusOriginBelowTheAscent)
{
    UDIB t = Canvas(64, 32);
    ASSERT_TRUE(DrawGlyphText(Layout(u"A"), t));
    // "A" is x 2..13, y 2..13 (ascent 14 less origin 12), fully covered.
    EXPECT_EQ(Inked(t), (DIBRect{2, 2, 12, 12}));
    EXPECT_EQ(Px(t, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Px(t, 13, 13), 0xFFFFFFFFu);
    // "B" leaves a quarter of its edge pixels uncovered: level 48, corner 36.
    UDIB u = Canvas(64, 32);
    ASSERT_TRUE(DrawGlyphText(Layout(u"B", 20, 4), u));
    EXPECT_EQ(Inked(u), (DIBRect{22, 6, 12, 12}));
    EXPECT_EQ(Px(u, 22, 6), 0x8F8E8E8Eu);    // weight 143
    EXPECT_EQ(Px(u, 23, 6), 0xBFBEBEBEu);    // weight 191
    EXPECT_EQ(Px(u, 25, 10), 0xFFFFFFFFu);
}

TEST_F(GlyphTextTest, EdgePassRingsTheGlyphBeforeTheFill)
{
    UDIB t = Canvas(64, 32);
    GlyphTextLayout l = Layout(u"A");
    l.fillColor = 0xFFFF0000;
    l.edgeColor = 0xFF000000;
    ASSERT_TRUE(DrawGlyphText(l, t));
    EXPECT_EQ(Inked(t), (DIBRect{1, 1, 14, 14}));
    EXPECT_EQ(Px(t, 1, 1), 0xFF000000u);    // edge only
    EXPECT_EQ(Px(t, 14, 8), 0xFF000000u);
    EXPECT_EQ(Px(t, 2, 2), 0xFFFF0000u);    // fill over the edge
    // A half-transparent edge adds its weight once per neighbour, capped.
    UDIB u = Canvas(64, 32);
    l.edgeColor = 0x40000000;   // weight 255 x 64 / 255 = 64
    l.fillColor = 0x00FFFFFF;   // no fill pass
    ASSERT_TRUE(DrawGlyphText(l, u));
    EXPECT_EQ(Px(u, 1, 1), 0x40000000u);    // one neighbour
    EXPECT_EQ(Px(u, 1, 5), 0xC0000000u);    // three neighbours
    EXPECT_EQ(Px(u, 5, 5), 0xFF000000u);    // eight neighbours, capped
}

TEST_F(GlyphTextTest, AlignmentMovesByTheMeasuredWidth)
{
    struct Case {
        int32_t alignment, left;
    } cases[] = {{kGlyphAlignLeft, 120 + 2}, {kGlyphAlignRight, 120 - 101 + 2}, {kGlyphAlignCenter, 120 - 50 + 2}};
    for (const Case& c : cases) {
        UDIB t = Canvas(200, 32);
        GlyphTextLayout l = Layout(u"A", 120);
        l.columnPitch = 101;   // one 101-pixel character
        l.alignment = c.alignment;
        ASSERT_TRUE(DrawGlyphText(l, t));
        EXPECT_EQ(Inked(t).x, c.left) << c.alignment;
    }
}

TEST_F(GlyphTextTest, MeasureCountsAdvancesLinesAndSkipsEscapes)
{
    struct Case {
        const char16_t* text;
        int32_t columnPitch, linePitch, width, height;
    } cases[] = {
        {u"AiA", 0, 0, 36, 16},           // own advances 16 + 4 + 16, the font's height
        {u"AiA", 20, 0, 60, 16},
        {u"A\\nAA\\n", 0, 10, 32, 30},     // three lines, the widest two characters
        {u"\\xA\uE100\uE041", 0, 0, 32, 16},   // escape and U+E100 count nothing
        {u"", 0, 0, 0, 16},
    };
    for (const Case& c : cases) {
        GlyphTextLayout l = Layout(c.text);
        l.columnPitch = c.columnPitch;
        l.linePitch = c.linePitch;
        int32_t w = -1, h = -1;
        ASSERT_TRUE(MeasureGlyphText(l, w, h));
        EXPECT_EQ(w, c.width) << Utf8FromWide(c.text);
        EXPECT_EQ(h, c.height) << Utf8FromWide(c.text);
    }
    GlyphTextLayout v = Layout(u"AA\\nA");
    v.vertical = 1;
    v.columnPitch = 20;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(MeasureGlyphText(v, w, h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 32);
    v.font = nullptr;
    EXPECT_FALSE(MeasureGlyphText(v, w, h));
}

TEST_F(GlyphTextTest, PrivateUseSkipsOrAddsTheVoicedMark)
{
    UDIB t = Canvas(64, 32);
    ASSERT_TRUE(DrawGlyphText(Layout(u"\uE100A"), t));
    EXPECT_EQ(Inked(t).x, 2);   // U+E100 neither drawn nor advanced
    // U+E041: "ぁ" (x 2..9, y 6..13), then the voiced mark at the new pen
    // (16) moved left by its box (4): x 22..25, y 0..3.
    UDIB u = Canvas(64, 32);
    ASSERT_TRUE(DrawGlyphText(Layout(u"\uE041"), u));
    EXPECT_EQ(Inked(u), (DIBRect{2, 0, 24, 14}));
    EXPECT_EQ(Px(u, 2, 6), 0xFFFFFFFFu);
    EXPECT_EQ(Px(u, 22, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(u, 21, 0), 0u);
}

TEST_F(GlyphTextTest, BlanksDrawNothingAndNewLinesReturnToTheStart)
{
    UDIB t = Canvas(64, 40);
    ASSERT_TRUE(DrawGlyphText(Layout(u"A A\\nA"), t));
    for (int32_t x = 14; x < 26; ++x) EXPECT_EQ(Px(t, x, 8), 0u) << x;   // the blank's 8 pixels stay empty
    EXPECT_EQ(Px(t, 26, 8), 0xFFFFFFFFu);                                 // third "A" after 16 + 8
    EXPECT_EQ(Px(t, 2, 18), 0xFFFFFFFFu);                                 // next line 16 lower
    EXPECT_EQ(Px(t, 2, 17), 0u);
}

TEST_F(GlyphTextTest, VerticalTextRunsDownInTurnedGlyphs)
{
    FontHolder vertical;
    ASSERT_TRUE(vertical.Create(12, 400, u"@VkxxTestFont", nullptr));
    UDIB t = Canvas(32, 64);
    GlyphTextLayout l = Layout(u"AA");
    l.font = &vertical;
    l.vertical = 1;
    ASSERT_TRUE(DrawGlyphText(l, t));
    // Turned "A": box 12 x 12, origin (0, -2); offset right 1 and up 14.
    EXPECT_EQ(Inked(t), (DIBRect{1, 2, 12, 28}));
    EXPECT_EQ(Px(t, 1, 13), 0xFFFFFFFFu);
    EXPECT_EQ(Px(t, 1, 14), 0u);            // the gap between the two
    EXPECT_EQ(Px(t, 1, 18), 0xFFFFFFFFu);   // the second one 16 lower
}

TEST_F(GlyphTextTest, NothingWithoutTargetFontOrText)
{
    UDIB empty;
    EXPECT_FALSE(DrawGlyphText(Layout(u"A"), empty));
    UDIB mask;
    mask.CreateMask(8, 8);
    EXPECT_FALSE(DrawGlyphText(Layout(u"A"), mask));
    UDIB t = Canvas(8, 8);
    EXPECT_FALSE(DrawGlyphText(Layout(nullptr), t));
    GlyphTextLayout l = Layout(u"A");
    l.font = nullptr;
    EXPECT_FALSE(DrawGlyphText(l, t));
    EXPECT_TRUE(DrawGlyphText(Layout(u"AAAA", -30, -10), t));   // clipped, not a fault
}
