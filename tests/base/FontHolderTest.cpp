/*
 * Checks how a FontHolder creates its fonts and how glyphs are measured and rasterised through it.
 * The fixture registers a shared test font file before each test and removes it afterwards, so the
 * expected pixel counts rest on known outlines. Most tests build a holder with Create and then
 * pass its address to the scaled glyph functions, which fill a GlyphMetrics and a byte buffer.
 */
#include <gtest/gtest.h>

#include "base/FontHolder.h"
#include "platform/Text.h"
#include "platform/Font.h"
#include "support/TestFont.h"
#include "support/TestSupport.h"

namespace {

const char16_t* TestFace() { return u"VkxxTestFont"; }

// The shared test font registered for one test.
class FontHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no figures are compared
        // without the test font; TearDown still runs.
        ASSERT_FALSE(SharedTestFontFile().empty());
        ASSERT_TRUE(platform::AddPrivateFontFile(SharedTestFontFile()));
    }
    void TearDown() override { platform::RemovePrivateFontFile(SharedTestFontFile()); }
};

} // namespace

TEST_F(FontHolderTest, HeightIsThePointSizeAtNinetySixDots)
{
    FontHolder h;
    ASSERT_TRUE(h.Create(12, 400, TestFace(), nullptr));   // -MulDiv(12, 96, 72) = -16
    EXPECT_EQ(h.Metrics().height, 16);
    EXPECT_EQ(h.Metrics().ascent, 14);
    EXPECT_EQ(h.FaceFont()->FamilyUsed(), u"VkxxTestFont");
    EXPECT_EQ(h.PrivateFont(), nullptr);
    EXPECT_TRUE(h.FontFile().empty());
}

TEST_F(FontHolderTest, SecondCreateAnswersOnlyForTheSameFont)
{
    FontHolder h;
    ASSERT_TRUE(h.Create(12, 400, TestFace(), nullptr));
    EXPECT_TRUE(h.Create(12, 400, TestFace(), nullptr));
    // These three calls each change one argument of the first Create, so size, weight and face are
    // shown to be compared separately.
    EXPECT_FALSE(h.Create(24, 400, TestFace(), nullptr));
    EXPECT_FALSE(h.Create(12, 700, TestFace(), nullptr));
    EXPECT_FALSE(h.Create(12, 400, u"Other", nullptr));
    EXPECT_EQ(h.Metrics().height, 16);   // the first font stays
    EXPECT_EQ(h.Size(), 12);
}

TEST_F(FontHolderTest, SizeWeightAndFaceAreRequired)
{
    FontHolder h;
    EXPECT_FALSE(h.Create(0, 400, TestFace(), nullptr));
    EXPECT_FALSE(h.Create(12, 0, TestFace(), nullptr));
    EXPECT_FALSE(h.Create(12, 400, nullptr, nullptr));
    EXPECT_FALSE(h.Create(12, 400, u"", nullptr));
    // A refused Create leaves no context, and the glyph functions then fail. Their -1 stays
    // distinct from the 0 that a blank returns.
    EXPECT_EQ(h.Context(), nullptr);
    GlyphMetrics gm;
    std::vector<uint8_t> buffer;
    EXPECT_EQ(GetGlyphOutlineScaled(&h, u'A', gm, GlyphFormat::Gray8, 1.0, buffer), -1);
    EXPECT_FALSE(GetGlyphMetricsScaled(&h, u'A', gm, 1.0));
}

TEST_F(FontHolderTest, PrivateFontIsNamedByItsFileWithoutExtension)
{
    TempDir dir;
    TestFontSpec spec = DefaultTestFontSpec();
    // The family has to equal the file name without its extension, because the holder looks the
    // face up under that name.
    spec.family = "VkxxSpecial";
    ASSERT_TRUE(WriteTestFont(dir.native() + "/VkxxSpecial.ttf", spec));
    ScopedCurrentDir cwd(dir.path());   // the game names the file relative to its folder
    const std::u16string file = u"VkxxSpecial.ttf";
    // Just the last extension is cut; the earlier dot and the folder stay.
    EXPECT_EQ(FontHolder::PrivateFaceName(u"data\\special.font.ttf"), u"data\\special.font");
    {
        FontHolder h;
        ASSERT_TRUE(h.Create(12, 400, TestFace(), file.c_str()));
        ASSERT_NE(h.PrivateFont(), nullptr);
        EXPECT_EQ(h.PrivateFont()->FamilyUsed(), u"VkxxSpecial");
        EXPECT_EQ(h.FontFile(), file);
        EXPECT_FALSE(h.PrivateSelected());
        EXPECT_TRUE(h.SelectPrivateFont());
        EXPECT_TRUE(h.PrivateSelected());
        h.SelectFaceFont();
        EXPECT_FALSE(h.PrivateSelected());
    }
    // Released with its holder.
    platform::FaceLocation where;
    // The lookup succeeds even after the font is gone, so isPrivate is what shows the release.
    ASSERT_TRUE(platform::LocateFace(u"VkxxSpecial", where));
    EXPECT_FALSE(where.isPrivate);
}

TEST_F(FontHolderTest, ScaledGlyphsUseTheSixtyFiveFiveThirtyFiveDiagonal)
{
    FontHolder h;
    ASSERT_TRUE(h.Create(12, 400, TestFace(), nullptr));
    GlyphMetrics gm;
    std::vector<uint8_t> buffer;
    EXPECT_EQ(GetGlyphOutlineScaled(&h, u'A', gm, GlyphFormat::Gray8, 1.0, buffer), 12 * 12);
    EXPECT_GE(buffer.size(), 144u);
    EXPECT_EQ(gm.blackBoxX, 12u);
    EXPECT_EQ(gm.cellIncX, 16);
    // One bit per pixel: 48 pixels take 6 bytes, padded to 8 per row, over 48 rows.
    EXPECT_EQ(GetGlyphOutlineScaled(&h, u'A', gm, GlyphFormat::Bitmap, 4.0, buffer), 8 * 48);
    EXPECT_EQ(gm.blackBoxX, 48u);
    // A blank needs nothing and leaves the buffer as it was.
    buffer.assign(4, 0xAB);
    EXPECT_EQ(GetGlyphOutlineScaled(&h, u' ', gm, GlyphFormat::Gray8, 1.0, buffer), 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(4, 0xAB));
    ASSERT_TRUE(GetGlyphMetricsScaled(&h, u'i', gm, 1.5));
    // The advance of "i" is 4 at this size, and 4 x 1.5 = 6.
    EXPECT_EQ(gm.cellIncX, 6);
}

TEST_F(FontHolderTest, AtFaceTurnsTheLine)
{
    FontHolder h;
    ASSERT_TRUE(h.Create(12, 400, u"@VkxxTestFont", nullptr));
    GlyphMetrics gm;
    ASSERT_TRUE(GetGlyphMetricsScaled(&h, u'A', gm, 1.0));
    // The upright advance of 16 along x moves wholly to y, negative for downwards.
    EXPECT_EQ(gm.cellIncX, 0);
    EXPECT_EQ(gm.cellIncY, -16);
}
