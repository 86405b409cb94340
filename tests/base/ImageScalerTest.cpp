/*
 * Checks that image scaling gives exactly the pixels of separate reference formulas, whichever
 * processor path runs. The walk that yields source positions and weights is tested by hand-worked
 * numbers and against TapOf. The parameterised fixture then forces a processor record, selects a
 * filter, scales a frame and compares pixels, refusals and table build counts; the record must be
 * in place before the filter is selected. Plain tests at the end cover filter selection, forced
 * records and the vertical blend step, vector against plain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "base/ImageScaler.h"
#include "support/EffectReference.h"

namespace {

using reference::Tap;
using reference::TapOf;

// Source image for the tests: pixels row by row without padding, with a header built for the same
// size. The header stays open to change, so a test can claim another bit depth over the same
// pixels.
struct Frame {
    int width, height;
    std::vector<uint32_t> pixels;
    DIBHeader info;
    Frame(int w, int h)
        : width(w), height(h), pixels(reference::Noise(size_t(w) * size_t(h), 0x1234567u)),
          info(MakeHeader32(w, h))
    {
    }
    uint32_t At(int row, int column) const { return pixels[size_t(row) * size_t(width) + size_t(column)]; }
};

// Collects the taps in call order and drops the output index, so the tests rely on the walk going
// upward from output 0.
std::vector<Tap> Walk(int n, int s)
{
    std::vector<Tap> taps;
    WalkScaleTable(n, s, [&](int, int64_t k, uint32_t w) { taps.push_back({int(k), int(w)}); });
    return taps;
}

} // namespace

TEST(ScaleTable, WorkedByHand)
{
    // Seven outputs over three sources spread 2 source steps over 6 output steps, so output i sits
    // at i * 2 / 6. Output 1 is at 1/3, giving source 0 and weight floor(256 / 3) = 85; output 5
    // is at 5/3, giving source 1 and weight floor(512 / 3) = 170.
    const std::vector<std::pair<int, int>> up{{0, 0}, {0, 85}, {0, 170}, {1, 0}, {1, 85}, {1, 170}, {2, 0}};
    const auto taps = Walk(7, 3);
    ASSERT_EQ(taps.size(), up.size());
    for (size_t i = 0; i < up.size(); ++i) {
        EXPECT_EQ(taps[i].k, up[i].first) << i;
        EXPECT_EQ(taps[i].weight, up[i].second) << i;
    }
    const auto down = Walk(3, 7);
    ASSERT_EQ(down.size(), 3u);
    EXPECT_EQ(down[0].k, 0);
    EXPECT_EQ(down[1].k, 3);
    EXPECT_EQ(down[2].k, 6);
    for (const auto& t : down) EXPECT_EQ(t.weight, 0);
}

TEST(ScaleTable, EndsOnTheLastSourceWithWeightsBelow256)
{
    for (int n : {1, 2, 3, 5, 7, 64, 600, 1080, 1920}) {
        for (int s : {1, 2, 3, 7, 600, 800, 1080}) {
            const auto taps = Walk(n, s);
            ASSERT_EQ(int(taps.size()), n);
            EXPECT_EQ(taps.front().k, 0);
            if (n > 1) {
                EXPECT_EQ(taps.back().k, s - 1) << n << " over " << s;
            }
            for (int i = 0; i < n; ++i) {
                const Tap want = TapOf(i, n, s);
                ASSERT_EQ(taps[size_t(i)].k, want.k) << i;
                ASSERT_EQ(taps[size_t(i)].weight, want.weight) << i;
                // A weight of 256 would be a whole source step, which belongs in k; the fraction
                // kept here ends at 255.
                ASSERT_LT(taps[size_t(i)].weight, 256);
            }
        }
    }
}

// The plain loops, the MMX ones in SSE2 and the MMX ones in AVX2.
struct Flavour {
    const char* name;
    CpuFeatures (*features)();
    bool vector, avx2;
};

void PrintTo(const Flavour& f, std::ostream* os) { *os << f.name; }

class ScalerFlavours : public ::testing::TestWithParam<Flavour> {
protected:
    ImageScaler scaler;
    void SetUp() override
    {
        if (GetParam().avx2 && !IsAvx2Usable()) GTEST_SKIP() << "no AVX2 here";
    }
    // Puts the parameter's processor record into the scaler first, because SelectFilter picks the
    // filter class by the record it finds. Then confirms that the wanted path was really taken, as
    // a silent fall back to the plain loops would still give right pixels.
    void Select(int type)
    {
        scaler.Features() = GetParam().features();
        ASSERT_TRUE(scaler.SelectFilter(type));
        EXPECT_EQ(scaler.FilterType(), type);
        EXPECT_EQ(scaler.FilterFlavour(), GetParam().vector ? ImageScaler::kFlavourMmx : ImageScaler::kFlavourPlain);
        if (const auto* vector = dynamic_cast<const BiLinearMMX*>(scaler.Filter())) {
            EXPECT_EQ(vector->UsesAvx2(), GetParam().avx2);
        }
    }
};

TEST_P(ScalerFlavours, MatchTheFormula)
{
    // The sizes mix growing and shrinking, opposite directions on the two axes, one-pixel sources
    // and targets, and an unchanged size. Odd widths such as 29, 83 and 515 are no multiple of a
    // vector block, so the last few pixels are tested too.
    const std::vector<std::pair<Size, Size>> cases{
        {{3, 3}, {7, 7}}, {{7, 7}, {3, 3}}, {{7, 3}, {3, 7}}, {{5, 4}, {1, 1}}, {{5, 4}, {1, 9}},
        {{5, 4}, {9, 1}}, {{1, 1}, {4, 3}}, {{13, 11}, {29, 17}}, {{1, 3}, {17, 5}}, {{37, 5}, {83, 7}},
        {{50, 4}, {50, 4}}, {{64, 3}, {9, 3}}, {{3, 2}, {515, 3}}, {{2, 515}, {3, 9}}};
    for (int type : {ImageScaler::kFilterNearest, ImageScaler::kFilterBilinear}) {
        Select(type);
        // One scaler serves all the sizes in turn, so tables or buffers left from the case before
        // would show up as wrong pixels.
        for (const auto& [from, to] : cases) {
            const Frame f(from.cx, from.cy);
            const uint32_t* out = scaler.Scale(to.cx, to.cy, f.pixels.data(), f.info);
            ASSERT_NE(out, nullptr);
            for (int i = 0; i < to.cy; ++i)
                for (int j = 0; j < to.cx; ++j) {
                    const uint32_t want =
                        type == ImageScaler::kFilterNearest
                            ? reference::Nearest(f.pixels.data(), f.width, f.height, i, j, to.cx, to.cy)
                            : reference::Bilinear(f.pixels.data(), f.width, f.height, i, j, to.cx, to.cy);
                    ASSERT_EQ(out[size_t(i) * size_t(to.cx) + size_t(j)], want)
                        << "type " << type << " " << from.cx << "x" << from.cy << " -> " << to.cx << "x" << to.cy
                        << " at " << i << "," << j;
                }
        }
    }
}

TEST_P(ScalerFlavours, NearestDoublingRepeatsPixels)
{
    Select(ImageScaler::kFilterNearest);
    const Frame f(800, 600);
    const uint32_t* out = scaler.Scale(1600, 1200, f.pixels.data(), f.info);
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < 1200; ++i)
        for (int j = 0; j < 1600; ++j) {
            // 799 steps spread over 1599: output j takes source floor(j * 799 / 1599).
            const int si = int(int64_t(i) * 599 / 1199), sj = int(int64_t(j) * 799 / 1599);
            ASSERT_EQ(out[size_t(i) * 1600 + size_t(j)], f.At(si, sj)) << i << "," << j;
        }
    // The walk ends exactly on the last column, so 1600 over 800 is not a
    // strict doubling: one column is shown three times and the last once.
    std::vector<int> uses(4);
    std::vector<int> perColumn(800);
    for (int j = 0; j < 1600; ++j) ++perColumn[size_t(int64_t(j) * 799 / 1599)];
    // uses[u] counts the columns shown u times. Source 0 takes outputs 0, 1 and 2, since 2 * 799 /
    // 1599 is still below 1; 798 columns are shown twice and the last once, and 3 + 798 * 2 + 1 =
    // 1600.
    for (int u : perColumn) ++uses[size_t(u)];
    EXPECT_EQ(uses, (std::vector<int>{0, 1, 798, 1}));
    EXPECT_EQ(perColumn.back(), 1);
}

TEST_P(ScalerFlavours, BilinearBlendsHandWorkedValues)
{
    Select(ImageScaler::kFilterBilinear);
    // One row 0, 90, 255 in blue scaled to 7: weights 0, 85, 170 between taps.
    std::vector<uint32_t> px{0x000000u, 0x00005Au, 0x0000FFu};
    const DIBHeader info = MakeHeader32(3, 1);
    const uint32_t* out = scaler.Scale(7, 1, px.data(), info);
    ASSERT_NE(out, nullptr);
    // Across: (0 * 171 + 90 * 85) >> 8 = 29, then in y (29 * 256) >> 8 = 29.
    const uint32_t want[7] = {0, 29, 59, 90, (90 * 171 + 255 * 85) >> 8, (90 * 86 + 255 * 170) >> 8, 255};
    // Output 4 lies a third of the way from 90 to 255: (90 * 171 + 255 * 85) >> 8 = 37065 >> 8 =
    // 144, rounded down from 144.8. Output 6 has weight 0 on the last source, so no pixel beyond
    // the row can add to it.
    for (int j = 0; j < 7; ++j) EXPECT_EQ(out[j], want[j]) << j;
}

TEST_P(ScalerFlavours, OnlyThirtyTwoBitFramesAndNonEmptySizes)
{
    Select(ImageScaler::kFilterBilinear);
    Frame f(4, 4);
    f.info.bitCount = 24;
    EXPECT_EQ(scaler.Scale(8, 8, f.pixels.data(), f.info), nullptr);
    f.info.bitCount = 32;
    EXPECT_EQ(scaler.Scale(0, 8, f.pixels.data(), f.info), nullptr);
    EXPECT_EQ(scaler.Scale(8, -1, f.pixels.data(), f.info), nullptr);
    EXPECT_EQ(scaler.Scale(8, 8, nullptr, f.info), nullptr);
    // The same scaler must still work after the refused calls.
    EXPECT_NE(scaler.Scale(8, 8, f.pixels.data(), f.info), nullptr);
}

TEST_P(ScalerFlavours, TablesAreRebuiltOnlyWhenSomethingChanged)
{
    Select(ImageScaler::kFilterNearest);
    // Both frames are alive together, so they have equal sizes but different pixel addresses,
    // which is enough to make the row table stale.
    Frame a(8, 6), b(8, 6);
    auto builds = [&] {
        return std::pair{scaler.Filter()->ColumnTableBuilds(), scaler.Filter()->RowTableBuilds()};
    };
    ASSERT_NE(scaler.Scale(16, 12, a.pixels.data(), a.info), nullptr);
    EXPECT_EQ(builds(), std::pair(1, 1));
    ASSERT_NE(scaler.Scale(16, 12, a.pixels.data(), a.info), nullptr);
    EXPECT_EQ(builds(), std::pair(1, 1));
    ASSERT_NE(scaler.Scale(16, 12, b.pixels.data(), b.info), nullptr);  // other source: rows only
    EXPECT_EQ(builds(), std::pair(1, 2));
    ASSERT_NE(scaler.Scale(16, 10, b.pixels.data(), b.info), nullptr);  // other height: rows only
    EXPECT_EQ(builds(), std::pair(1, 3));
    ASSERT_NE(scaler.Scale(12, 10, b.pixels.data(), b.info), nullptr);  // other width: columns only
    EXPECT_EQ(builds(), std::pair(2, 3));
    Frame c(4, 6);
    ASSERT_NE(scaler.Scale(12, 10, c.pixels.data(), c.info), nullptr);  // narrower source: both
    EXPECT_EQ(builds(), std::pair(3, 4));
}

TEST_P(ScalerFlavours, NewPixelsBehindTheSamePointerAreScaledAfresh)
{
    Select(ImageScaler::kFilterBilinear);
    Frame f(5, 4);
    ASSERT_NE(scaler.Scale(9, 7, f.pixels.data(), f.info), nullptr);
    f.pixels = reference::Noise(f.pixels.size(), 99);  // same size: the buffer stays where it is
    const uint32_t* out = scaler.Scale(9, 7, f.pixels.data(), f.info);
    ASSERT_NE(out, nullptr);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 9; ++j)
            ASSERT_EQ(out[size_t(i) * 9 + size_t(j)], reference::Bilinear(f.pixels.data(), 5, 4, i, j, 9, 7)) << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(, ScalerFlavours,
                         ::testing::Values(Flavour{"Plain", &CpuFeaturesWithoutMmx, false, false},
                                           Flavour{"Mmx", &CpuFeaturesWithMmx, true, false},
                                           Flavour{"Avx2", &CpuFeaturesWithAvx2, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageScaler, ScalesAnImageByItsOwnHeader)
{
    UDIB frame;
    ASSERT_TRUE(frame.CreateFilled(4, 3, 0xFF102030u));
    ImageScaler scaler;
    ASSERT_TRUE(scaler.SelectFilter(ImageScaler::kFilterBilinear));
    const uint32_t* out = scaler.Scale(8, 6, frame.pixels, frame.header);
    ASSERT_NE(out, nullptr);
    // A single colour must survive blending, because the two weights add up to 256. Output column
    // 1 of 8 over 4 has weight floor(3 * 256 / 7) = 109, and for the byte 0x30 this gives (48 *
    // 147 + 48 * 109) >> 8 = 48.
    for (int i = 0; i < 48; ++i) EXPECT_EQ(out[i], 0xFF102030u) << i;
    UDIB mask;
    ASSERT_TRUE(mask.CreateMask(4, 3));
    EXPECT_EQ(scaler.Scale(8, 6, mask.pixels, mask.header), nullptr);  // 8-bit
}

TEST(ImageScaler, SelectFilterByTypeAndFeatures)
{
    ImageScaler scaler;
    EXPECT_EQ(scaler.FilterType(), ImageScaler::kFilterNone);
    EXPECT_EQ(scaler.FilterFlavour(), ImageScaler::kFlavourNone);
    EXPECT_EQ(scaler.Scale(4, 4, nullptr, DIBHeader{}), nullptr);

    scaler.Features() = CpuFeaturesWithMmx();
    ASSERT_TRUE(scaler.SelectFilter(2));
    EXPECT_NE(dynamic_cast<const BiLinearMMX*>(scaler.Filter()), nullptr);
    ASSERT_TRUE(scaler.SelectFilter(1));
    EXPECT_NE(dynamic_cast<const NearestMMX*>(scaler.Filter()), nullptr);
    scaler.Features() = CpuFeaturesWithoutMmx();
    ASSERT_TRUE(scaler.SelectFilter(2));
    EXPECT_NE(dynamic_cast<const BiLinearCPP*>(scaler.Filter()), nullptr);
    // The first pass starts with a working filter, so a refused type must also drop the old one.
    for (int type : {0, 3, -1}) {
        EXPECT_FALSE(scaler.SelectFilter(type));
        EXPECT_EQ(scaler.Filter(), nullptr);
        EXPECT_EQ(scaler.FilterType(), 0);
        EXPECT_EQ(scaler.FilterFlavour(), -2);
    }
}

TEST(CpuFeatures, ForcedRecordReachesNewScalers)
{
    {
        // The override must exist before the scaler is built. It ends with its block, so it
        // reaches neither the next scaler nor the real detection below.
        ScopedCpuFeatures forced(CpuFeaturesWithMmx());
        ImageScaler scaler;
        EXPECT_EQ(scaler.Features(), CpuFeaturesWithMmx());
    }
    {
        ScopedCpuFeatures forced(CpuFeaturesWithoutMmx());
        ImageScaler scaler;
        EXPECT_EQ(scaler.Features().mmx, 0);
    }
    CpuFeatures real;
    DetectCpuFeatures(real);
#if defined(__x86_64__)
    // Every x86-64 processor has MMX, SSE and SSE2.
    EXPECT_EQ(real.mmx, 1);
    EXPECT_EQ(real.sse2, 1);
    EXPECT_EQ(real.sse2Usable, 1);
    EXPECT_TRUE(IsSseUsable());
    // The 512-bit state the AVX-512 check asks for includes AVX2's.
    if (real.avx512) {
        EXPECT_EQ(real.avx2, 1);
    }
#endif
}

TEST(BilinearSteps, DownMatchesThePlainFormulaAtEveryWeightLengthAndStart)
{
    const std::vector<uint32_t> top = reference::Noise(1100, 5), bottom = reference::Noise(1100, 6);
    std::vector<scaler::BilinearSteps> forms{scaler::StepsSse2()};
    if (IsAvx2Usable()) forms.push_back(scaler::StepsAvx2());
    // wy covers the weights 0 to 255 that a walk can give. Starts 0 to 7 shift the data through
    // the pixel positions of a 32-byte block, and the lengths include nothing, one less and one
    // more than 8, and one more than 16.
    for (const auto& steps : forms)
        for (uint32_t wy = 0; wy < 256; ++wy)
            for (size_t start = 0; start < 8; ++start)
                for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(9), size_t(17), size_t(1000)}) {
                    // start is at most 7, so at least one zero pixel follows the written range.
                    // Comparing whole buffers therefore also catches writes before the start or
                    // past the end.
                    std::vector<uint32_t> fast(n + 8, 0), plain(n + 8, 0);
                    steps.down(fast.data() + start, top.data() + start, bottom.data() + start, n, wy);
                    scaler::DownPlain(plain.data() + start, top.data() + start, bottom.data() + start, n, wy);
                    ASSERT_EQ(fast, plain) << "weight " << wy << " start " << start << " n " << n;
                }
}
