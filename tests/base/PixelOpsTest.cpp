/*
 * Checks the in-place pixel operations of an image: a table of hand-computed single pixels, the
 * area and failure rules, and the box blur. ApplyOperation selects the operation by a small number
 * or an operator character and works from a start point to the end of the clip rectangle. The blur
 * is compared with NaiveBlurPass, a slow reference that runs once per direction, and its fast
 * division is tried against plain integer division.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/DIB.h"
#include "base/DIBInternal.h"
#include "DIBTestSupport.h"

using namespace dibtest;

namespace {

// The meaning of value depends on code: a strength for 3, and a colour for the operator characters
// whose top byte sets how strongly it acts.
struct OpCase {
    int32_t code;
    uint32_t value;
    uint32_t pixel;
    uint32_t expected;
};

// Worked out by hand from each operation's formula.
const OpCase kOpCases[] = {
    {0, 0, 0x80102030, 0x80EFDFCF},
    {1, 0, 0x80102030, 0x801D1D1D},         // (48 + 4 x 32 + 2 x 16) / 7 = 29
    {3, 128, 0x80FF4020, 0x40802010},       // each byte x 128 / 255
    {3, 0, 0x80FF4020, 0x80000000},
    {3, 255, 0x80FF4020, 0x80FF4020},
    {'+', 0xFF202020, 0x80102030, 0x802F3F4F}, // + (32 x 255) >> 8 = 31
    {'+', 0xFF202020, 0xFFF0F0F0, 0xFFFFFFFF},
    {'+', 0xFF202020, 0x00102030, 0x00102030}, // alpha 0 pixels stay
    {'+', 0xFF000000, 0x80102030, 0x80102030},
    {'*', 0x00808080, 0x80102030, 0x80102030},
    {'*', 0xFF808080, 0x80102030, 0x80081018},
    {'*', 0x80808080, 0x80102030, 0x800C1824},
    {'-', 0xFF202020, 0x80102030, 0x80000111}, // - (32 x 255) / 256 = 31
    {'&', 0x80FF8000, 0x80102030, 0x80100000}, // s' = (s x 128) / 255 + 127
    {'&', 0x80FF8000, 0xFFC0C0C0, 0xFFC08040},
    {'/', 0xFF80FF40, 0xFFC0C0C0, 0xFF82C004},
    {'/', 0xFF80FF40, 0xFF101010, 0xFF001000},
    {'/', 0xFF000000, 0xFFFF0000, 0xFFFF0000}, // s' = 0: 255
    {'^', 0xFFFF8000, 0x80406080, 0x8040C080}, // a channel of 255 stays
    {'^', 0x80FF8000, 0x80406080, 0x80409080},
};

// Box average straight from the definition: the mean of each byte over the
// pixels within the radius that lie inside the area.
void NaiveBlurPass(std::vector<uint32_t>& px, int32_t w, const Rect& a, int32_t r, bool vertical)
{
    // The blur treats larger radii as 127, so the radius 200 case below is only equal with the
    // same limit here.
    r = std::min(r, 127);
    // Sums must come from the pixels before this pass. Reading px directly would mix in averages
    // already written.
    const auto src = px;
    for (int32_t y = a.top; y < a.bottom; ++y)
        for (int32_t x = a.left; x < a.right; ++x) {
            uint32_t sum[4] = {}, n = 0;
            for (int32_t d = -r; d <= r; ++d) {
                const int32_t xx = vertical ? x : x + d, yy = vertical ? y + d : y;
                // Neighbours outside the area are left out of the count too, so an edge pixel is
                // divided by fewer. n is never 0, as the pixel itself (d = 0) is inside.
                if (xx < a.left || xx >= a.right || yy < a.top || yy >= a.bottom) continue;
                const uint32_t p = src[size_t(yy) * size_t(w) + size_t(xx)];
                for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                ++n;
            }
            uint32_t out = 0;
            // Each byte, alpha included, is averaged by itself and rounded down.
            for (int c = 0; c < 4; ++c) out |= (sum[c] / n) << (8 * c);
            px[size_t(y) * size_t(w) + size_t(x)] = out;
        }
}

} // namespace

TEST(PixelOps, TableOfOperations)
{
    for (const auto& c : kOpCases) {
        UDIB image = Make(1, 1, {c.pixel});
        EXPECT_TRUE(image.ApplyOperation(c.code, 0, 0, c.value, 0));
        EXPECT_EQ(Px(image, 0, 0), c.expected) << "code " << c.code << std::hex << " value " << c.value;
    }
}

TEST(PixelOps, AreaAndFailures)
{
    UDIB image = Make(3, 2, std::vector<uint32_t>(6, 0xFF000000));
    EXPECT_TRUE(image.ApplyOperation(0, 1, 1, 0, 0)); // from (1, 1) on
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF,
                                                    0xFFFFFFFF}));
    // The clip ends at x = 1 and the operation starts at x = 1, so no pixel is left to work on,
    // which is reported as failure.
    image.SetClipRect(0, 0, 1, 2);
    EXPECT_FALSE(image.ApplyOperation(0, 1, 0, 0, 0)); // wholly outside the clip
    EXPECT_FALSE(image.ApplyOperation(7, 0, 0, 0, 0));
    EXPECT_FALSE(image.ApplyOperation(2, 0, 0, 0, 1)); // a radius of 0 fails its pass
    UDIB mask;
    mask.CreateMask(2, 2);
    EXPECT_FALSE(mask.ApplyOperation(0, 0, 0, 0, 0));
    UDIB empty;
    EXPECT_FALSE(empty.ApplyOperation(1, 0, 0, 0, 0));
}

TEST(PixelOps, BlurByHand)
{
    UDIB image = Make(5, 1, {0xFF000000, 0xFF00000A, 0xFF000014, 0xFF00001E, 0xFF0000FA});
    // Blue holds 0, 10, 20, 30, 250. The ends average two pixels, (0 + 10) / 2 = 5 and (30 + 250)
    // / 2 = 140 = 0x8C; the fourth is (20 + 30 + 250) / 3 = 100 = 0x64. The vertical pass has one
    // row and changes nothing.
    ASSERT_TRUE(image.ApplyOperation(2, 0, 0, 1, 1));
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0xFF000005, 0xFF00000A, 0xFF000014, 0xFF000064, 0xFF00008C}));
}

TEST(PixelOps, BlurMatchesTheDefinitionAtEveryRadius)
{
    const int32_t w = 300, h = 260;
    for (int32_t radius : {1, 5, 127, 200}) {
        UDIB image = MakePattern(w, h, uint32_t(radius));
        image.SetClipRect(3, 0, 297, 255);
        auto want = Pixels(image);
        // The start point (1, 2) cut by the clip rectangle: the left edge comes from the clip, the
        // top from the start.
        const Rect area{3, 2, 297, 255};
        // Horizontal first, then vertical: each pass rounds down, so the other order could give
        // different bytes. The two radii differ for most sizes, such as 5 and 3, which would
        // expose swapped directions.
        NaiveBlurPass(want, w, area, radius, false);
        NaiveBlurPass(want, w, area, radius / 2 + 1, true);
        ASSERT_TRUE(image.ApplyOperation(2, 1, 2, uint32_t(radius), radius / 2 + 1));
        EXPECT_EQ(Pixels(image), want) << "radius " << radius;
    }
}

TEST(PixelOps, BlurDivisionIsExactForEverySumAndCount)
{
    // 255 is the largest count a pass can have, 2 x 127 + 1, and 255 x n the largest sum of n
    // bytes.
    for (int32_t n = 1; n <= 255; ++n) {
        const dib::SumDivider div(n);
        for (int32_t sum = 0; sum <= 255 * n; ++sum) ASSERT_EQ(div(sum), uint32_t(sum / n)) << sum << " / " << n;
    }
}

TEST(PixelOps, OperatorsLeaveTransparentPixelsAndSkipColoursOfAlphaZero)
{
    UDIB image = MakePattern(64, 4, 3);
    const auto before = Pixels(image);
    // A colour of alpha 0 has no effect, yet the operation still reports success.
    for (int32_t code : {'&', '*', '+', '-', '/', '^'}) EXPECT_TRUE(image.ApplyOperation(code, 0x00FFFFFF));
    EXPECT_EQ(Pixels(image), before);
    ASSERT_TRUE(image.ApplyOperation('/', 0xC0405060));
    const auto after = Pixels(image);
    for (size_t i = 0; i < after.size(); ++i) {
        // Fully transparent pixels keep their colour bytes as well; for the others just the alpha
        // is sure to stay.
        if ((before[i] >> 24) == 0) {
            EXPECT_EQ(after[i], before[i]);
        }
        EXPECT_EQ(after[i] >> 24, before[i] >> 24);
    }
}
