/*
 * Tests drawing one image onto another, from single blended pixels up to scaled, rotated and
 * layered pictures. The blend tests compare fixed results with a table and run the SSE2, AVX2 and
 * AVX-512 row loops against the plain loop, which serves as the reference. The placement tests
 * draw pictures whose pixels encode their own coordinates, so a wrong position, row or cell shows
 * in the value. Rotated draws need UpdateTransform after the angles or scale are set and before
 * Draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "base/CpuFeatures.h"
#include "base/DIB.h"
#include "base/DIBBlend.h"
#include "DIBTestSupport.h"

using namespace dibtest;

namespace {

// One draw of a single pixel. In the first row, source alpha 0x80 at opacity 255 gives weight 128:
// red 100 + (((200 - 100) x 128) >> 8) = 150 = 0x96, and alpha 0x40 + 0x80 = 0xC0. At opacity 128
// the weight falls to 64 and red becomes 125 = 0x7D. Modes 12, 13 and -2 share the same expected
// values, and the tint affects those.
struct BlendCase {
    int32_t mode;
    uint32_t target, source;
    uint32_t opacity;
    uint32_t tint;
    uint32_t expected;
};

// Worked out from the per-channel formulas of each mode.
const BlendCase kBlendCases[] = {
    {-1, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0xC0967D8F},
    {0, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0x80C832FF},
    {1, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0x40C832FF},
    {2, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0xC0967D8F},
    {3, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0x40C8E19F},
    {4, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0x406FA14D},
    {5, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0x40A1CD8F},
    {6, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0x4078BA3C},
    {7, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0x40AC7A8F},
    {8, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0x4059771F},
    {9, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0x40326410},
    {10, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0x4051A320},
    {11, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0x40B1E18F},
    {12, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0xBF646A6E},
    {13, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0xBF646A6E},
    {-2, 0x4064C820, 0x80C832FF, 255, 0xFF8040C0, 0xBF646A6E},
    {-1, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x807DA257},
    {0, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x807DA257},
    {1, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x40C832FF},
    {2, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x807DA257},
    {3, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x4096D45F},
    {4, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x4069B436},
    {5, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x4082CA57},
    {6, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x406EC12E},
    {7, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x4088A157},
    {8, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x405E9F1F},
    {9, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x404B9618},
    {10, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x405BBA20},
    {11, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x408AD457},
    {12, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x7F649947},
    {13, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x7F649947},
    {-2, 0x4064C820, 0x80C832FF, 128, 0xFF8040C0, 0x7F649947},
    {-1, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFFF0E0D0},
    {0, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFFF0E0D0},
    {1, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFFF0E0D0},
    {2, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFFF0E0D0},
    {3, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFFFFFFFF},
    {4, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFFE2E2E2},
    {5, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFFF1E4D9},
    {6, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFF3A4D5B},
    {7, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFFF1E1D1},
    {8, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFF0F1C27},
    {9, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFF000000},
    {10, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFF020202},
    {11, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFFFFFFFF},
    {12, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFF7E7E7E},
    {13, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFF7E7E7E},
    {-2, 0xFF102030, 0xFFF0E0D0, 255, 0x80FFFFFF, 0xFF7E7E7E},
    {-1, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {0, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x00FFFFFF},
    {1, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {2, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {3, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {4, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {5, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {6, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {7, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {8, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {9, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {10, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {11, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {12, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {13, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {-2, 0x20FF8000, 0x00FFFFFF, 255, 0xFF808080, 0x20FF8000},
    {-1, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {0, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {1, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20405060},
    {2, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {3, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {4, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {5, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {6, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {7, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {8, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {9, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {10, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {11, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {12, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {13, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
    {-2, 0x20FF8000, 0x01405060, 200, 0x10FFFFFF, 0x20FF8000},
};

// Picture-coded source: pixel (x, y) = opaque, x in the low nibble, y in the next.
UDIB Coded(int32_t w, int32_t h)
{
    // Pixels are listed top row first. Both coordinates must stay below 16, or x would spill into
    // the nibble that holds y.
    std::vector<uint32_t> px;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) px.push_back(0xFF000000u | uint32_t(y << 4) | uint32_t(x));
    return Make(w, h, px);
}

// Gives the value Coded stores at (x, y), so expectations can name source coordinates.
uint32_t C(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y << 4) | uint32_t(x); }

// The default fill has alpha 0x11, so an untouched pixel differs both from a Coded pixel, whose
// alpha is 0xFF, and from a cleared one, which is 0.
UDIB Blank(int32_t w, int32_t h, uint32_t argb = 0x11111111)
{
    UDIB image;
    image.CreateFilled(w, h, argb);
    return image;
}

} // namespace

TEST(DIBBlendModes, TableOfOnePixelDraws)
{
    for (const auto& c : kBlendCases) {
        UDIB target = Make(1, 1, {c.target});
        UDIB source = Make(1, 1, {c.source});
        // Opacity belongs to the source image, not to the Draw call, so it is set before drawing.
        source.opacity = uint8_t(c.opacity);
        // Draw reports success even where the pixel stays as it was, as with the fully transparent
        // source rows.
        EXPECT_TRUE(target.Draw(c.mode, 0, 0, source, nullptr, c.tint));
        EXPECT_EQ(Px(target, 0, 0), c.expected) << std::hex << "mode " << std::dec << c.mode << std::hex << " target "
                                                << c.target << " source " << c.source << " opacity " << c.opacity;
    }
}

// Each vector form of the row loop (and the dispatch over them) against the
// plain loop, with the same input.
struct RowForm {
    const char* name;
    // Arguments in order: mode, target row, source row, pixel count, opacity, tint.
    void (*rows)(uint32_t, uint32_t*, const uint32_t*, size_t, uint32_t, uint32_t);
    bool (*usable)();  // null: runs everywhere
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RowForm.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const RowForm& form, std::ostream* os) { *os << form.name; }

class BlendRowForms : public ::testing::TestWithParam<RowForm> {
protected:
    // A skip here keeps the test body from running, which matters because executing an instruction
    // set the processor lacks would end the whole program.
    void SetUp() override
    {
        // The pointer is tested before it is called, since null stands for a form without a
        // requirement.
        if (GetParam().usable && !GetParam().usable()) GTEST_SKIP() << "no " << GetParam().name << " here";
    }
    // The form and the plain loop over the same row; true when the bytes agree.
    static bool Same(uint32_t mode, const std::vector<uint32_t>& dst, const uint32_t* src, size_t start, size_t n,
                     uint32_t opacity, uint32_t tint)
    {
        // Both loops start from their own copy of the target. Whole vectors are compared, so a
        // write to the pixels before start also counts as a mismatch.
        auto fast = dst, plain = dst;
        GetParam().rows(mode, fast.data() + start, src + start, n, opacity, tint);
        dib::BlendRowPlain(mode, plain.data() + start, src + start, n, opacity, tint);
        return fast == plain;
    }
};

// Runs each TEST_P once per form. The last argument builds the test name, which GoogleTest limits
// to letters, digits and underscores and requires to be unique.
INSTANTIATE_TEST_SUITE_P(, BlendRowForms,
                         ::testing::Values(RowForm{"Dispatch", &dib::BlendRow, nullptr},
                                           RowForm{"Sse2", &dib::BlendRowSse2, nullptr},
                                           RowForm{"Avx2", &dib::BlendRowAvx2, &IsAvx2Usable},
                                           RowForm{"Avx512", &dib::BlendRowAvx512, &IsAvx512Usable}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers a middling, a full, the smallest non-zero and a half tint alpha, and zero, for which a
// tinted draw leaves the target alone.
constexpr uint32_t kTints[] = {0xC08040FF, 0xFFFFFFFF, 0x01FFFFFF, 0x80000000, 0};

TEST_P(BlendRowForms, MatchThePlainLoopForEveryModeOpacityTintAndTail)
{
    // Different third arguments keep target and source from being the same picture. With a height
    // of 1, memory order and picture order agree, so the pixel store can be read as a plain row.
    const UDIB t = MakePattern(1027, 1, 1), s = MakePattern(1027, 1, 2);
    const uint32_t* tp = reinterpret_cast<const uint32_t*>(t.pixels);
    const uint32_t* sp = reinterpret_cast<const uint32_t*>(s.pixels);
    // 200 and 0xFFFFFFFE (-2 as unsigned) lie outside the numbered modes; the vector forms must
    // fall back exactly as the plain loop does.
    for (uint32_t mode : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 200u, 0xFFFFFFFEu})
        for (uint32_t opacity : {255u, 254u, 128u, 1u})
            for (uint32_t tint : kTints)
                for (size_t n : {size_t(1027), size_t(3), size_t(4), size_t(7), size_t(9), size_t(15), size_t(17), size_t(33)}) {
                    // The vectors hold 4, 8 or 16 pixels. Lengths such as 3, 7 and 15 leave tails
                    // or fit no full vector, 9, 17 and 33 leave one pixel over, and 1027 is 64 x
                    // 16 + 3.
                    const std::vector<uint32_t> dst(tp, tp + n);
                    ASSERT_TRUE(Same(mode, dst, sp, 0, n, opacity, tint))
                        << "mode " << mode << " opacity " << opacity << " tint " << std::hex << tint << " n " << n;
                }
}

TEST_P(BlendRowForms, MatchThePlainLoopOnRunsOfEqualAlphaAtEveryAlignment)
{
    // Runs of transparent, opaque and partial pixels of uneven lengths, so
    // that whole groups are settled at once, from every start in a vector.
    std::vector<uint32_t> src, dst;
    // A fixed start value makes the sequence, and with it any failure, repeatable. The
    // multiplication wraps, which is defined for unsigned values.
    uint32_t seed = 7;
    while (src.size() < 6000) {
        seed = seed * 1103515245u + 12345u;
        // Higher bits choose the kind and bits from 8 upward the length, 1 to 100 pixels. The last
        // run may carry the row past 6000, to 6099 at most.
        const uint32_t kind = (seed >> 16) % 3, length = 1 + (seed >> 8) % 100;
        for (uint32_t k = 0; k < length; ++k) {
            const uint32_t p = PatternPixel(uint32_t(src.size()));
            // Setting the lowest bit keeps a partial run from containing alpha 0, which would
            // belong to the transparent kind.
            const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : (p >> 24) | 1;
            src.push_back((alpha << 24) | (p & 0xFFFFFF));
            // The large shift of the index keeps the target pattern from following the source
            // pattern.
            dst.push_back(PatternPixel(uint32_t(src.size()) + 99999));
        }
    }
    // Sixteen starts step through each pixel position within a 64-byte vector. Source and target
    // move together, and the length shrinks by start so that the row still ends at the last pixel.
    for (uint32_t mode = 0; mode <= 12; ++mode)
        for (uint32_t opacity : {255u, 128u})
            for (size_t start = 0; start < 16; ++start)
                ASSERT_TRUE(Same(mode, dst, src.data(), start, src.size() - start, opacity, 0xE0C08040))
                    << "mode " << mode << " opacity " << opacity << " start " << start;
}

TEST(DIBBlendModes, VectorFormsAtEveryWeightWithEveryPairOfChannels)
{
    // Every source alpha with every source and target channel value: the
    // target's B, G and R take the values 3k, 3k + 1 and 3k + 2, so each
    // (source, target) pair of bytes meets every weight in some channel
    // (opacity 254 reaches every weight below 254). Target alphas vary too,
    // for the saturating alpha sums.
    std::vector<uint32_t> src, dst;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t v = 0; v < 256; ++v)
            for (uint32_t k = 0; k < 86; ++k) {
                // A grey source puts the same value v in the three colour channels, so the
                // channels differ through the target alone.
                src.push_back((a << 24) | (v << 16) | (v << 8) | v);
                // The limit matters just for k = 85, where 3k is 255 and the other two would be
                // 256 and 257. With k = 84 giving 252, 253 and 254, the 86 steps cover 0 to 255
                // without a gap.
                const uint32_t b = std::min(3 * k, 255u), g = std::min(3 * k + 1, 255u), r = std::min(3 * k + 2, 255u);
                dst.push_back((((a + v + k) & 0xFF) << 24) | (r << 16) | (g << 8) | b);
            }
    // Unlike the parameterised tests, this one holds about 5.6 million pixels (256 x 256 x 86) in
    // each row, so the forms share one set of data and an unusable form is passed over in the loop
    // instead of skipping the test.
    struct Form {
        const char* name;
        void (*rows)(uint32_t, uint32_t*, const uint32_t*, size_t, uint32_t, uint32_t);
        bool usable;
    };
    const Form forms[] = {{"SSE2", &dib::BlendRowSse2, true},
                          {"AVX2", &dib::BlendRowAvx2, IsAvx2Usable()},
                          {"AVX-512", &dib::BlendRowAvx512, IsAvx512Usable()}};
    for (uint32_t mode = 1; mode <= 12; ++mode)
        for (uint32_t opacity : {255u, 254u}) {
            // Mode 12 needs a tint with non-zero alpha to draw at all; the others run with 0.
            const uint32_t tint = mode == 12 ? 0xFF8040C0 : 0;
            // The reference is computed once for each mode and opacity, then every usable form
            // gets a fresh copy of the target.
            auto plain = dst;
            dib::BlendRowPlain(mode, plain.data(), src.data(), src.size(), opacity, tint);
            for (const Form& form : forms) {
                if (!form.usable) continue;
                auto fast = dst;
                form.rows(mode, fast.data(), src.data(), src.size(), opacity, tint);
                ASSERT_TRUE(fast == plain) << form.name << " mode " << mode << " opacity " << opacity;
            }
        }
}

TEST_P(BlendRowForms, TintAtEveryTintAlphaAndOpacity)
{
    std::vector<uint32_t> src, dst;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t v = 0; v < 256; v += 5) {
            // The three channels take different values, so a vector form that swapped channels
            // would be noticed. Steps of 5 include both 0 and 255.
            src.push_back((a << 24) | (v << 16) | ((255 - v) << 8) | (v ^ 0x5A));
            // The target alpha runs against the source alpha, so low meets high and the two sums
            // at either end are covered.
            dst.push_back(((255 - a) << 24) | ((v * 7 & 255) << 16) | (v << 8) | (255 - v));
        }
    // Steps of 3 also reach both ends, since 255 = 85 x 3.
    for (uint32_t tintAlpha = 0; tintAlpha < 256; tintAlpha += 3)
        for (uint32_t opacity : {255u, 200u, 7u})
            ASSERT_TRUE(Same(kBlendTint, dst, src.data(), 0, src.size(), opacity, (tintAlpha << 24) | 0x4080C0))
                << "tint alpha " << tintAlpha << " opacity " << opacity;
}

TEST(DIBDraw, ModeMinusOneUsesTheSourceModeAndCopyBelowFullOpacityBlends)
{
    UDIB source = Make(1, 1, {0x80FFFFFF});
    UDIB target = Make(1, 1, {0xFF000000});
    source.blendMode = kBlendAdd;
    ASSERT_TRUE(target.Draw(-1, 0, 0, source));
    // Adding white at weight 128 to black gives (255 x 128) >> 8 = 127 = 0x7F in each colour
    // channel, and the target keeps its alpha 0xFF.
    EXPECT_EQ(Px(target, 0, 0), 0xFF7F7F7Fu);

    // Mode 0 at opacity 128 blends as mode 2: weight (0x80 x 128) >> 8 = 64.
    target = Make(1, 1, {0x00000000});
    source.opacity = 128;
    ASSERT_TRUE(target.Draw(0, 0, 0, source));
    // Over a clear target the colour is (255 x 64) >> 8 = 63 = 0x3F, and the alpha is 0 + 64 =
    // 0x40.
    EXPECT_EQ(Px(target, 0, 0), 0x403F3F3Fu);
}

TEST(DIBDraw, KeyedCopyIgnoresOpacityAndTintZeroDrawsNothing)
{
    // Alpha 1 against alpha 0: the keyed copy looks at whether alpha is zero, not at how large it
    // is.
    UDIB source = Make(2, 1, {0x01ABCDEF, 0x00123456});
    source.opacity = 10;
    UDIB target = Make(2, 1, {0x77000000, 0x77000000});
    ASSERT_TRUE(target.Draw(1, 0, 0, source));
    // The first pixel's colour arrives whole and the target alpha 0x77 stays. Had opacity 10
    // counted, the weight (1 x 10) >> 8 would be 0 and nothing would change.
    EXPECT_EQ(Pixels(target), (std::vector<uint32_t>{0x77ABCDEF, 0x77000000}));

    UDIB again = Make(2, 1, {0x77000000, 0x77000000});
    source.opacity = 255;
    // Nothing is drawn because the tint's alpha is zero, yet the call still succeeds.
    EXPECT_TRUE(again.Draw(12, 0, 0, source, nullptr, 0));
    EXPECT_EQ(Pixels(again), (std::vector<uint32_t>{0x77000000, 0x77000000}));
}

TEST(DIBDraw, DarkenWithAnOpaqueSourceMakesBlackAndKeepsAlpha)
{
    UDIB source = Make(1, 1, {0xFF123456});
    UDIB target = Make(1, 1, {0x33FFFFFF});
    // Mode 9 takes the target toward black by the source's alpha and does not use the source's
    // colour. In the table a half-transparent source turns 0x64 into 0x32; here the opaque one
    // takes it to 0.
    ASSERT_TRUE(target.Draw(9, 0, 0, source));
    EXPECT_EQ(Px(target, 0, 0), 0x33000000u);
}

TEST(DIBDraw, RequirementsFail)
{
    UDIB target = Blank(4, 4), source = Coded(2, 2), empty, mask;
    // An 8-bit mask can be neither source nor target of a draw.
    mask.CreateMask(2, 2);
    EXPECT_FALSE(target.Draw(0, 0, 0, empty));
    EXPECT_FALSE(target.Draw(0, 0, 0, mask));
    EXPECT_FALSE(mask.Draw(0, 0, 0, source));
    // Column 4 is the first one past a target 4 wide, so no pixel overlaps.
    EXPECT_FALSE(target.Draw(0, 4, 0, source));
    EXPECT_FALSE(target.Draw(0, 0, 4, source));
    EXPECT_FALSE(target.Draw(0, -2, 0, source)); // wholly left of the clip
    source.opacity = 0;
    EXPECT_FALSE(target.Draw(0, 0, 0, source));
    // Opacity, and below it scale, is restored before the next check, so that each refusal has a
    // single cause.
    source.opacity = 255;
    source.scale = 0.0f;
    EXPECT_FALSE(target.Draw(0, 0, 0, source));
    source.scale = 1.0f;
    // Starts at column 2 of a picture 2 wide, so the rectangle selects no pixel.
    DIBRect outside{2, 0, 1, 1};
    EXPECT_FALSE(target.Draw(0, 0, 0, source, &outside));
    // One overlapping pixel is enough for success; the source's top left corner lands in the
    // target's last pixel.
    EXPECT_TRUE(target.Draw(0, 3, 3, source));
    EXPECT_EQ(Px(target, 3, 3), C(0, 0));
}

TEST(DIBDraw, PositionsBeyondTheIntRangeDrawNothing)
{
    // Position plus offset (and, for a composition, plus the rectangle) lies
    // far outside the target: nothing is drawn, whatever the int range.
    const uint32_t k = 0x11111111;
    UDIB target = Blank(4, 4);
    UDIB source = Coded(10, 1);
    // Added in 32 bits, INT32_MAX + INT32_MAX would wrap to -2, and a source 10 wide would then
    // cover the whole top row. The sum must be formed in a wider type or limited first.
    source.offsetX = INT32_MAX;
    EXPECT_FALSE(target.Draw(0, INT32_MAX, 0, source));
    source.offsetX = INT32_MIN;
    source.offsetY = INT32_MIN;
    EXPECT_FALSE(target.Draw(0, -5, -5, source));
    EXPECT_EQ(Pixels(target), std::vector<uint32_t>(16, k));

    UDIB comp;
    ASSERT_TRUE(comp.SetSubImageCount(1));
    comp.SubImage(0) = Coded(10, 1);
    comp.SubImage(0).offsetX = 100;
    // Moving the rectangle into the layer's frame subtracts the offset: INT32_MIN + 50 - 100 falls
    // below the int range.
    DIBRect rect{INT32_MIN + 50, 0, 10, 1};
    // A composition reports success even if its layer lands outside the target, where a plain
    // image reports failure.
    EXPECT_TRUE(target.Draw(0, 0, 0, comp, &rect));
    // The opposite end: subtracting the offset -100 from INT32_MAX - 5 goes above the range.
    DIBRect far{INT32_MAX - 5, 0, 10, 1};
    comp.SubImage(0).offsetX = -100;
    EXPECT_TRUE(target.Draw(0, INT32_MAX, 0, comp, &far));
    EXPECT_EQ(Pixels(target), std::vector<uint32_t>(16, k));
}

TEST(DIBDraw, ClipCutsTheSourceAndNeverShiftsIt)
{
    UDIB target = Blank(4, 4);
    // Right and bottom are exclusive, so columns and rows 1 and 2 are open.
    target.SetClipRect(1, 1, 3, 3);
    UDIB source = Coded(4, 4);
    source.offsetX = -1; // the offset puts it left of the clip
    ASSERT_TRUE(target.Draw(0, 0, 0, source));
    const uint32_t k = 0x11111111;
    // With offset -1, target column x shows source column x + 1, so the first open pixel (1, 1)
    // holds C(2, 1). Starting the source at the clip's corner would have put C(0, 0) there.
    EXPECT_EQ(Pixels(target), (std::vector<uint32_t>{k, k, k, k, k, C(2, 1), C(3, 1), k, k, C(2, 2), C(3, 2), k, k, k, k, k}));
}

TEST(DIBDraw, NegativeSourceRectangleDrawsTheVisiblePartFurtherOn)
{
    UDIB target = Blank(4, 3);
    UDIB source = Coded(3, 3);
    // Column -1 of the source would fall on target column 0, so source column 0 lands on column 1.
    // The rectangle ends after source column 1, which leaves target column 3 untouched.
    DIBRect rect{-1, -1, 3, 3};
    ASSERT_TRUE(target.Draw(0, 0, 0, source, &rect));
    const uint32_t k = 0x11111111;
    EXPECT_EQ(Pixels(target),
              (std::vector<uint32_t>{k, k, k, k, k, C(0, 0), C(1, 0), k, k, C(0, 1), C(1, 1), k}));
}

TEST(DIBDraw, CellSelectsTheRowsDrawn)
{
    UDIB source = Coded(2, 4);
    // Four rows split into two cells of two rows. The count has to come first, because cell 1 does
    // not exist while there is one cell.
    source.SetCellCount(2);
    ASSERT_TRUE(source.SetCell(1));
    UDIB target = Blank(2, 2);
    ASSERT_TRUE(target.Draw(0, 0, 0, source));
    EXPECT_EQ(Pixels(target), (std::vector<uint32_t>{C(0, 2), C(1, 2), C(0, 3), C(1, 3)}));
}

TEST(DIBDraw, SubImagesDrawAtTheirOffsetsWithTheirOwnOpacity)
{
    UDIB comp;
    comp.Create(4, 2, 4);
    ASSERT_TRUE(comp.SetSubImageCount(2));
    comp.SubImage(0) = Make(1, 1, {0xFF0000AA});
    comp.SubImage(1) = Make(1, 1, {0xFF0000BB});
    comp.SubImage(1).offsetX = 2;
    comp.SubImage(1).offsetY = 1;
    comp.opacity = 0; // the container's own opacity does not hide its layers
    // Container and layer offsets add up: layer 0 lands at (1, 0), layer 1 at (1 + 2, 0 + 1) = (3,
    // 1).
    comp.offsetX = 1;
    UDIB target = Blank(4, 2);
    ASSERT_TRUE(target.Draw(0, 0, 0, comp));
    const uint32_t k = 0x11111111;
    EXPECT_EQ(Pixels(target), (std::vector<uint32_t>{k, 0xFF0000AA, k, k, k, k, k, 0xFF0000BB}));

    // With a source rectangle, the rectangle is moved into each layer's frame
    // and the layer drawn at the rectangle's own place.
    UDIB second = Blank(4, 2);
    // In layer 1's frame the rectangle becomes (2 - 2, 1 - 1) = (0, 0) and meets its one pixel,
    // drawn again at (3, 1). In layer 0's frame it stays at (2, 1), outside that layer.
    DIBRect rect{2, 1, 1, 1};
    ASSERT_TRUE(second.Draw(0, 0, 0, comp, &rect));
    EXPECT_EQ(Pixels(second), (std::vector<uint32_t>{k, k, k, k, k, k, k, 0xFF0000BB}));

    // Visibility is switched through the layers' opacity, so an opacity set on a layer earlier is
    // overwritten.
    comp.ShowOnlySubImage(0);
    EXPECT_EQ(comp.SubImage(0).opacity, 255);
    EXPECT_EQ(comp.SubImage(1).opacity, 0);
}

TEST(DIBDraw, EmptyCompositionDrawsNothingAndSucceeds)
{
    UDIB comp;
    // Asking for zero layers still makes the image a composition, which is why the draw succeeds
    // here while a wholly empty image is refused.
    ASSERT_TRUE(comp.SetSubImageCount(0));
    UDIB target = Blank(2, 2);
    EXPECT_TRUE(target.Draw(0, 0, 0, comp));
    EXPECT_EQ(Pixels(target), std::vector<uint32_t>(4, 0x11111111));
}

TEST(DIBDraw, ScaleTwoMagnifiesAboutTheCentreAndCrops)
{
    UDIB source = Coded(4, 4);
    source.scale = 2.0f;
    UDIB target = Blank(4, 4);
    ASSERT_TRUE(target.Draw(0, 0, 0, source));
    // Source column for each target column: (x - 2) / 2 + 2 rounded down gives 1, 1, 2, 2. The
    // outer source columns 0 and 3 are cropped; rows follow the same map.
    const int32_t map[4] = {1, 1, 2, 2};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Px(target, x, y), C(map[x], map[y])) << x << "," << y;
}

TEST(DIBDraw, ScaleHalfLeavesAClearedBorderThatCopyWrites)
{
    UDIB source = Coded(4, 4);
    source.scale = 0.5f;
    UDIB target = Blank(4, 4);
    ASSERT_TRUE(target.Draw(0, 0, 0, source));
    // Memory rows 1 and 2 take source memory rows 0 and 2 (picture rows 3 and 1).
    std::vector<uint32_t> want(16, 0);
    // Indexed by picture row, so memory row 1 appears as picture row 2. Columns 1 and 2 read
    // source columns 0 and 2.
    want[2 * 4 + 1] = C(0, 3);
    want[2 * 4 + 2] = C(2, 3);
    want[1 * 4 + 1] = C(0, 1);
    want[1 * 4 + 2] = C(2, 1);
    EXPECT_EQ(Pixels(target), want);
}

TEST(DIBDraw, ScaleWorksOnTheClippedRectangle)
{
    UDIB source = Coded(4, 4);
    source.scale = 2.0f;
    UDIB target = Blank(4, 4);
    target.SetClipRect(0, 0, 2, 4);
    ASSERT_TRUE(target.Draw(0, 0, 0, source));
    // Clipped to 2 x 4 first: columns 0 and 1 scale about their own centre.
    EXPECT_EQ(Px(target, 0, 0), C(0, 1));
    // With centre 1, columns 0 and 1 read source columns 0 and 1. Scaling the full width first
    // would have read column 1 for both.
    EXPECT_EQ(Px(target, 1, 0), C(1, 1));
    EXPECT_EQ(Px(target, 2, 0), 0x11111111u);
}

TEST(DIBTransform, UpdateTransformBuildsTheQuad)
{
    UDIB image = Coded(4, 2);
    // Without a rotation there is nothing to transform, and the flag stays 0.
    image.UpdateTransform();
    EXPECT_EQ(image.transformed, 0);
    image.rotationZ = 90.0f;
    // The static form does the same work on the image passed to it.
    UDIB::UpdateTransform(image);
    EXPECT_EQ(image.transformed, 1);
    EXPECT_NE(image.facing, 0.0f);
    EXPECT_NEAR(image.quad[0].x, -1.5f, 1e-5);
    EXPECT_NEAR(image.quad[0].y, 2.5f, 1e-5);
    // A quarter turn swaps the sides: 4 x 2 becomes 2 wide and 4 tall.
    EXPECT_NEAR(image.maxX - image.minX, 2.0f, 1e-5);
    EXPECT_NEAR(image.maxY - image.minY, 4.0f, 1e-5);
    Rect bounds;
    // Set after UpdateTransform on purpose: the box does not contain the offset, GetBounds adds
    // it, so moving an image needs no new transform.
    image.offsetX = 10;
    image.GetBounds(bounds);
    EXPECT_EQ(bounds.Width(), image.box.Width());
    EXPECT_EQ(bounds.left, image.box.left + 10);
}

TEST(DIBTransform, EdgeOnImageIsNotDrawn)
{
    UDIB image = Coded(1, 4);
    image.rotationZ = 30.0f;
    image.UpdateTransform();
    // A picture one pixel wide ends up with facing 0 even at 30 degrees, and Draw refuses an image
    // in that state.
    EXPECT_EQ(image.facing, 0.0f);
    UDIB target = Blank(8, 8);
    EXPECT_FALSE(target.Draw(0, 0, 0, image));
}

TEST(DIBTransform, RotatedBackCellStaysInsideThePicture)
{
    // Two cells of 4 x 2; the full-height source rectangle is reset to the
    // back cell's row and limited again, so only cell 1 is read.
    UDIB image = Coded(4, 4);
    image.SetCellCount(2);
    image.frontCell = 0;
    image.backCell = 1;
    // Half a turn about the vertical axis shows the back, so the draw takes backCell instead of
    // frontCell.
    image.rotationY = 180.0f;
    image.UpdateTransform();
    ASSERT_GT(image.facing, 0.0f);
    // Filled with 0 so that the loop below can tell drawn pixels, which are opaque, from untouched
    // ones.
    UDIB target = Blank(8, 8, 0);
    DIBRect whole{0, 0, 4, 4};
    ASSERT_TRUE(target.Draw(1, 2, 2, image, &whole));
    for (uint32_t p : Pixels(target))
        if (p) {
            // The second nibble is the source row; cell 1 owns rows 2 and 3.
            EXPECT_GE((p >> 4) & 0xF, 2u) << std::hex << p;
        }
}

TEST(DIBDraw, ScratchBuffersArePerThread)
{
    auto job = [](uint32_t seed, std::vector<uint32_t>& out) {
        UDIB source = MakePattern(64, 48, seed);
        // A scale other than 1 sends the draw through the scratch buffer this test is about.
        source.scale = 1.5f;
        UDIB target = Blank(64, 48);
        // Repeating the draw gives the two threads time to overlap.
        for (int i = 0; i < 50; ++i) target.Draw(2, 0, 0, source);
        out = Pixels(target);
    };
    std::vector<uint32_t> a, b, a1, b1;
    // The reference results are made one after the other on this thread, before the others start.
    job(1, a1);
    job(2, b1);
    // std::thread copies its arguments, so std::ref is needed for the job to write into these
    // vectors. Both joins must come before the vectors are read.
    std::thread t1(job, 1, std::ref(a)), t2(job, 2, std::ref(b));
    t1.join();
    t2.join();
    EXPECT_EQ(a, a1);
    EXPECT_EQ(b, b1);
}

TEST(DIBTransform, QuarterTurnOfAFourByTwoImage)
{
    // The quad spans 2 x 4 pixels and is placed at ((4 - 2) / 2, (2 - 4) / 2)
    // from the draw position. Scratch rows y = -1.5 .. 1.5 meet the texture at
    // u = 1, 0.75, 0.5, 0.25: source column ceil(4u - 0.4) is 4 (outside, so
    // that row stays clear), 3, 2 and 1; the two scratch columns read v = 0
    // and 0.5, source rows 0 and 1 from the bottom.
    UDIB source = Coded(4, 2);
    source.rotationZ = 90.0f;
    source.UpdateTransform();
    // Position (1, -1) plus the size 2 x 4 gives right 3 and bottom 3.
    EXPECT_EQ(source.box, (Rect{1, -1, 3, 3}));
    UDIB target = Blank(6, 6);
    // Drawn at (1, 2), the box covers columns 2 and 3 and rows 1 to 4. The clear scratch row is
    // copied as zeros, here at the bottom.
    ASSERT_TRUE(target.Draw(0, 1, 2, source));
    const uint32_t k = 0x11111111;
    const std::vector<uint32_t> want = {
        k, k, k,       k,       k, k, //
        k, k, C(1, 1), C(1, 0), k, k, //
        k, k, C(2, 1), C(2, 0), k, k, //
        k, k, C(3, 1), C(3, 0), k, k, //
        k, k, 0,       0,       k, k, //
        k, k, k,       k,       k, k,
    };
    EXPECT_EQ(Pixels(target), want);
}

TEST(DIBTransform, AQuadTooLargeToRasteriseIsNotDrawn)
{
    UDIB source = Coded(4, 4);
    // The quad's corners then lie far outside the int range, so Draw has to refuse before
    // converting them to pixel positions.
    source.scale = 1e30f;
    source.rotationZ = 10.0f;
    source.UpdateTransform();
    UDIB target = Blank(4, 4);
    EXPECT_FALSE(target.Draw(0, 0, 0, source));
    source.scale = 1.0f;
    source.rotationY = 89.99f; // nearly edge-on: the perspective stays finite
    source.UpdateTransform();
    // The result is left open; the call just has to come back.
    target.Draw(0, 0, 0, source);
}

// A rotated draw rasterises only what lands inside the target's clip: a
// picture scaled far beyond the screen (a hostile save or action file) draws
// its visible part at once instead of building a raster of gigabytes, and a
// clip shows exactly what the unclipped draw puts there.
TEST(DIBTransform, RotatedDrawRastersOnlyTheVisiblePart)
{
    UDIB source;
    ASSERT_TRUE(source.Create(64, 48, 4));
    // Red holds 4x (at most 252) and blue 5y (at most 235), so neither overflows its byte and
    // neighbouring pixels differ.
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) *source.PixelAt(x, y) = 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5);
    source.rotationZ = 33.0f;
    source.scale = 1.7f;
    source.UpdateTransform();
    UDIB whole, clipped;
    ASSERT_TRUE(whole.CreateFilled(160, 120, 0xFF204060));
    ASSERT_TRUE(clipped.CreateFilled(160, 120, 0xFF204060));
    // Must follow CreateFilled, because creating an image sets the clip to its full size.
    clipped.SetClipRect(50, 20, 97, 71);
    EXPECT_TRUE(whole.Draw(kBlendCopy, 30, 20, source));
    EXPECT_TRUE(clipped.Draw(kBlendCopy, 30, 20, source));
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            // The same half-open limits as the clip rectangle: 50 is inside, 97 is not.
            const bool inside = x >= 50 && x < 97 && y >= 20 && y < 71;
            ASSERT_EQ(clipped.GetPixel(x, y), inside ? whole.GetPixel(x, y) : int32_t(0xFF204060)) << x << "," << y;
        }

    source.scale = 30000.0f;   // a raster of about 2.4 million pixels a side
    source.UpdateTransform();
    UDIB screen;
    ASSERT_TRUE(screen.CreateFilled(80, 60, 0));
    EXPECT_TRUE(screen.Draw(kBlendCopy, 0, 0, source));
    // The screen starts at 0, so alpha 0xFF can come just from the picture. GetPixel returns a
    // signed value; the cast keeps the shift from extending its sign.
    EXPECT_EQ(uint32_t(screen.GetPixel(40, 30)) >> 24, 0xFFu);   // the middle of the picture covers the screen
}
