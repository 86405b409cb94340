#include <gtest/gtest.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Text.h"
#include "platform/Font.h"
#include "platform/VerticalGlyphs.h"
#include "support/TestFont.h"
#include "support/TestSupport.h"

using namespace platform;

namespace {

// A private test font registered for the test's life (16 pixels to the em:
// one font unit is a quarter pixel).
class FontFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = SharedTestFontFile();
        ASSERT_FALSE(path_.empty());
        ASSERT_TRUE(AddPrivateFontFile(path_));
        font_ = Make();
        ASSERT_TRUE(font_);
    }
    void TearDown() override { RemovePrivateFontFile(path_); }

    std::unique_ptr<Font> Make(int32_t height = -16, std::u16string face = u"VkxxTestFont", int32_t escapement = 0)
    {
        FontRequest r;
        r.height = height;
        r.face = std::move(face);
        r.escapement = escapement;
        return CreateFont(r);
    }

    static GlyphMatrix Scale(int32_t s) { return GlyphMatrix{s, 0, 0, s}; }

    // Queries size, then bits, the way the engine does.
    static int32_t Query(Font& f, char16_t c, GlyphFormat fmt, GlyphMetrics& gm, std::vector<uint8_t>& bits,
                         GlyphMatrix m = GlyphMatrix{})
    {
        const int32_t size = f.GetGlyphOutline(c, fmt, gm, 0, nullptr, m);
        if (size <= 0) return size;
        bits.assign(size_t(size), 0xEE);
        return f.GetGlyphOutline(c, fmt, gm, uint32_t(bits.size()), bits.data(), m);
    }

    std::u16string path_;
    std::unique_ptr<Font> font_;   // 16 pixels to the em
    GlyphMetrics gm;
    std::vector<uint8_t> bits;
};

// Black box, origin and advance of a glyph in one comparison.
void ExpectGlyph(const GlyphMetrics& gm, uint32_t w, uint32_t h, int32_t ox, int32_t oy, int16_t incX, int16_t incY)
{
    EXPECT_EQ(std::vector<int64_t>({gm.blackBoxX, gm.blackBoxY, gm.originX, gm.originY, gm.cellIncX, gm.cellIncY}),
              std::vector<int64_t>({w, h, ox, oy, incX, incY}));
}

} // namespace

TEST_F(FontFixture, MetricsComeFromTheFontsOwnTables)
{
    Font* f = font_.get();
    EXPECT_EQ(f->FamilyUsed(), u"VkxxTestFont");
    EXPECT_EQ(f->Metrics().ascent, 14);
    EXPECT_EQ(f->Metrics().descent, 2);
    EXPECT_EQ(f->Metrics().height, 16);
    EXPECT_EQ(f->Metrics().internalLeading, 0);
    // A positive height asks for the cell height instead of the em.
    auto g = Make(32);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Metrics().ascent, 28);
    EXPECT_EQ(g->Metrics().height, 32);
}

TEST_F(FontFixture, GreyGlyphHasBoxOriginAdvanceAndPaddedRows)
{
    Font* f = font_.get();
    // "i": x 1..3, y 0..10 pixels; two columns padded to four bytes a row.
    ASSERT_EQ(Query(*f, u'i', GlyphFormat::Gray8, gm, bits), 4 * 10);
    ExpectGlyph(gm, 2, 10, 1, 10, 4, 0);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(bits[y * 4 + 0], 64);
        EXPECT_EQ(bits[y * 4 + 1], 64);
        EXPECT_EQ(bits[y * 4 + 2], 0);
        EXPECT_EQ(bits[y * 4 + 3], 0);
    }
}

TEST_F(FontFixture, GreyLevelsFollowPartialCoverage)
{
    Font* f = font_.get();
    // "B": x 2.25..13.75, y 0.25..11.75 pixels.
    ASSERT_EQ(Query(*f, u'B', GlyphFormat::Gray8, gm, bits), 12 * 12);
    ExpectGlyph(gm, 12, 12, 2, 12, 16, 0);
    EXPECT_EQ(bits[0], 36);             // corner: 3/4 x 3/4
    EXPECT_EQ(bits[1], 48);             // top edge: 3/4
    EXPECT_EQ(bits[12 * 5 + 0], 48);    // left edge
    EXPECT_EQ(bits[12 * 5 + 5], 64);    // inside
    EXPECT_EQ(bits[12 * 11 + 11], 36);
}

TEST_F(FontFixture, OneBitGlyphSetsHighBitFirst)
{
    Font* f = font_.get();
    ASSERT_EQ(Query(*f, u'i', GlyphFormat::Bitmap, gm, bits), 4 * 10);
    EXPECT_EQ(gm.blackBoxX, 2u);
    EXPECT_EQ(gm.originX, 1);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(bits[y * 4], 0xC0);
        EXPECT_EQ(bits[y * 4 + 1], 0);
    }
    // A 48-pixel row needs six bytes, padded to eight.
    ASSERT_EQ(Query(*f, u'A', GlyphFormat::Bitmap, gm, bits, Scale(4 * 65535)), 8 * 48);
    ExpectGlyph(gm, 48, 48, 8, 48, 64, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bits[8 * 20 + i], 0xFF);
    EXPECT_EQ(bits[8 * 20 + 6], 0);
}

TEST_F(FontFixture, ScalingMatrixScalesBoxAndAdvance)
{
    Font* f = font_.get();
    // Metrics only: no bits, the same box as the bitmap would have.
    EXPECT_EQ(f->GetGlyphOutline(u'A', GlyphFormat::Metrics, gm, 0, nullptr, Scale(int32_t(1.5 * 65535))), 0);
    ExpectGlyph(gm, 18, 18, 3, 18, 24, 0);
}

TEST_F(FontFixture, BoldOnARegularFaceIsEmboldened)
{
    FontRequest r;
    r.height = -16;
    r.face = u"VkxxTestFont";
    r.weight = 700;
    auto bold = CreateFont(r);
    ASSERT_TRUE(bold);
    ASSERT_GT(Query(*bold, u'A', GlyphFormat::Gray8, gm, bits), 0);
    EXPECT_GT(gm.blackBoxX, 12u);
    EXPECT_GT(gm.blackBoxY, 12u);
    EXPECT_EQ(gm.cellIncX, 17);
}

TEST_F(FontFixture, BlankGlyphNeedsNoBytes)
{
    Font* f = font_.get();
    EXPECT_EQ(Query(*f, u' ', GlyphFormat::Gray8, gm, bits), 0);
    EXPECT_EQ(gm.blackBoxX, 1u);
    EXPECT_EQ(gm.blackBoxY, 1u);
    EXPECT_EQ(gm.cellIncX, 8);
    uint8_t small[4];
    EXPECT_EQ(f->GetGlyphOutline(u'A', GlyphFormat::Gray8, gm, sizeof small, small, GlyphMatrix{}), -1);
}

TEST_F(FontFixture, EscapementTurnsTheLineAndAtFacesKeepWideCharactersUpright)
{
    // A quarter turn clockwise: "A" (x 2..14, y 0..12) lies at x 0..12, y -14..-2.
    auto f = Make(-16, u"@VkxxTestFont", 2700);
    ASSERT_TRUE(f);
    ASSERT_GT(Query(*f, u'A', GlyphFormat::Gray8, gm, bits), 0);
    ExpectGlyph(gm, 12, 12, 0, -2, 0, -16);
    // "ぁ" (x 2..10, y 0..8) stays upright, moved by (-descent, -ascent).
    ASSERT_GT(Query(*f, u'ぁ', GlyphFormat::Gray8, gm, bits), 0);
    ExpectGlyph(gm, 8, 8, 0, -6, 0, -16);
}

TEST_F(FontFixture, PrivateFacesAreFoundByFamilyOrByPathStem)
{
    FaceLocation where;
    ASSERT_TRUE(LocateFace(u"vkxxtestfont", where));
    EXPECT_TRUE(where.isPrivate);
    const std::u16string stem = path_.substr(0, path_.size() - 4);
    ASSERT_TRUE(LocateFace(stem, where));
    EXPECT_TRUE(where.isPrivate);
    EXPECT_TRUE(RemovePrivateFontFile(path_));
    EXPECT_FALSE(RemovePrivateFontFile(path_));
    ASSERT_TRUE(LocateFace(u"VkxxTestFont", where));
    EXPECT_FALSE(where.isPrivate);
    EXPECT_TRUE(where.substituted);
    ASSERT_TRUE(AddPrivateFontFile(path_));
}

TEST(Font, FilesThatAreNotFontsAreRefused)
{
    TempDir dir;
    EXPECT_FALSE(AddPrivateFontFile(dir.Write(u"junk.ttf", "not a font at all")));
    EXPECT_FALSE(AddPrivateFontFile(dir / u"missing.ttf"));
}

TEST(Font, WindowsFacesFallBackToAnInstalledJapaneseFace)
{
    FaceLocation where;
    ASSERT_TRUE(LocateFace(u"ＭＳ ゴシック", where));
    EXPECT_TRUE(where.substituted);
    FontRequest r;
    r.height = -24;
    r.face = u"ＭＳ ゴシック";
    auto f = CreateFont(r);
    ASSERT_TRUE(f);
    GlyphMetrics gm;
    const int32_t size = f->GetGlyphOutline(u'漢', GlyphFormat::Gray8, gm, 0, nullptr, GlyphMatrix{});
    EXPECT_GT(size, 0);
    EXPECT_GT(gm.blackBoxX, 10u);
    EXPECT_GT(gm.blackBoxY, 10u);
    EXPECT_GT(f->Metrics().ascent, 0);
    EXPECT_GT(f->Metrics().descent, 0);
}

TEST(Font, AtFacesUseTheVerticalAlternates)
{
    TempDir dir;
    TestFontSpec spec = DefaultTestFontSpec();
    spec.family = "VkxxVertical";
    spec.features = "languagesystem DFLT dflt;\nfeature vert { sub u3041 by u3042; sub u0069 by u3041; } vert;\n";
    const std::u16string path = dir / u"VkxxVertical.ttf";
    ASSERT_TRUE(WriteTestFont(Utf8FromWide(path), spec));
    ASSERT_TRUE(AddPrivateFontFile(path));
    FontRequest r;
    r.height = -16;
    r.face = u"@VkxxVertical";
    r.escapement = 2700;
    auto vertical = CreateFont(r);
    r.face = u"VkxxVertical";
    r.escapement = 0;
    auto horizontal = CreateFont(r);
    ASSERT_TRUE(vertical && horizontal);
    GlyphMetrics gm;
    // "ぁ" becomes "あ" (x 0..8, y 0..16), upright, moved by (-2, -14).
    vertical->GetGlyphOutline(u'ぁ', GlyphFormat::Gray8, gm, 0, nullptr, GlyphMatrix{});
    ExpectGlyph(gm, 8, 16, -2, 2, 0, -16);
    // "i" has an alternate too, so it stands upright as "ぁ" instead of lying down.
    vertical->GetGlyphOutline(u'i', GlyphFormat::Gray8, gm, 0, nullptr, GlyphMatrix{});
    ExpectGlyph(gm, 8, 8, 0, -6, 0, -16);
    // Without "@" nothing is substituted.
    horizontal->GetGlyphOutline(u'ぁ', GlyphFormat::Gray8, gm, 0, nullptr, GlyphMatrix{});
    ExpectGlyph(gm, 8, 8, 2, 8, 16, 0);
    RemovePrivateFontFile(path);
}

namespace {

// A big-endian table builder for the substitution reader.
struct BigEndian {
    std::vector<uint8_t> bytes;
    BigEndian& U16(uint32_t v)
    {
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
        return *this;
    }
    BigEndian& Tag(const char* t)
    {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(t[i]));
        return *this;
    }
};

std::vector<uint8_t> SmallGsub(const char* tag, uint32_t lookupType)
{
    BigEndian b;
    b.U16(1).U16(0).U16(0).U16(10).U16(24);                  // header: features at 10, lookups at 24
    b.U16(1).Tag(tag).U16(8);                                // one feature record
    b.U16(0).U16(1).U16(0);                                  // the feature: lookup 0
    b.U16(1).U16(4);                                         // one lookup at 28
    b.U16(lookupType).U16(0).U16(1).U16(8);                  // one subtable at 36
    b.U16(2).U16(10).U16(2).U16(50).U16(51);                 // format 2: coverage at 46
    b.U16(1).U16(2).U16(5).U16(6);                           // glyphs 5 and 6
    return b.bytes;
}

} // namespace

TEST(Font, VerticalSubstitutionsSurviveDamagedTables)
{
    using Map = std::unordered_map<uint32_t, uint32_t>;
    const std::vector<uint8_t> good = SmallGsub("vert", 1);
    const Map full = ReadVerticalSubstitutions(good.data(), good.size());
    EXPECT_EQ(full, (Map{{5, 50}, {6, 51}}));
    EXPECT_TRUE(ReadVerticalSubstitutions(SmallGsub("liga", 1).data(), good.size()).empty());
    EXPECT_TRUE(ReadVerticalSubstitutions(SmallGsub("vert", 4).data(), good.size()).empty());
    EXPECT_TRUE(ReadVerticalSubstitutions(nullptr, 100).empty());
    // Every truncation gives a part of the map, never a read past the end.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + ptrdiff_t(n));
        for (const auto& [from, to] : ReadVerticalSubstitutions(cut.data(), cut.size())) {
            ASSERT_TRUE(full.count(from)) << n;
            EXPECT_EQ(full.at(from), to) << n;
        }
    }
    // Offsets that point far outside.
    std::vector<uint8_t> bad = good;
    bad[9] = 0xF0;
    EXPECT_TRUE(ReadVerticalSubstitutions(bad.data(), bad.size()).empty());
}

TEST(Font, VerticalSubstitutionsBoundTheWorkOfAHostileTable)
{
    // One "vert" feature naming 32000 lookups that all share one lookup of
    // 32000 subtables, which all share one substitution of glyph 5: a table
    // of about 128 KiB asking for a billion subtable visits.
    constexpr uint32_t kLookups = 32000, kSubtables = 32000;
    BigEndian b;
    const uint32_t lookupList = 22 + 2 * kLookups;
    b.U16(1).U16(0).U16(0).U16(10).U16(lookupList);          // header
    b.U16(1).Tag("vert").U16(8);                             // feature list at 10
    b.U16(0).U16(kLookups);                                  // the feature at 18
    for (uint32_t i = 0; i < kLookups; ++i) b.U16(i);
    b.U16(kLookups);                                         // lookup list
    for (uint32_t i = 0; i < kLookups; ++i) b.U16(2 + 2 * kLookups);
    b.U16(1).U16(0).U16(kSubtables);                         // the shared lookup
    for (uint32_t i = 0; i < kSubtables; ++i) b.U16(6 + 2 * kSubtables);
    b.U16(1).U16(6).U16(1);                                  // format 1, delta 1
    b.U16(1).U16(1).U16(5);                                  // coverage: glyph 5
    ASSERT_EQ(b.bytes.size(), size_t(lookupList) + 2 + 2 * kLookups + 6 + 2 * kSubtables + 12);
    EXPECT_EQ(ReadVerticalSubstitutions(b.bytes.data(), b.bytes.size()),
              (std::unordered_map<uint32_t, uint32_t>{{5, 6}}));
}
