#include <gtest/gtest.h>

#include <vector>

#include "base/Geometry.h"
#include "base/ImageScaler.h"

namespace {

struct Frame {
    int width, height;
    std::vector<uint32_t> pixels;
    BitmapInfoHeader info;
    Frame(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h)), info(MakeBitmapInfoHeader32(w, h))
    {
        // Every byte differs from its neighbours so that a wrong tap shows.
        uint32_t seed = 0x1234567u;
        for (auto& p : pixels) {
            seed = seed * 1103515245u + 12345u;
            p = seed ^ (seed >> 13);
        }
    }
    uint32_t At(int row, int column) const { return pixels[size_t(row) * size_t(width) + size_t(column)]; }
};

// The table written as a closed form: k = floor(i (s - 1) / (n - 1)), the
// weight from the remainder of the same division.
struct Tap {
    int k;
    int weight;
};
Tap TapOf(int i, int n, int s)
{
    if (n == 1) return {0, 0};
    const int64_t t = int64_t(i) * (s - 1);
    return {int(t / (n - 1)), int((t % (n - 1)) * 256 / (n - 1))};
}

uint32_t BilinearByFormula(const Frame& f, int i, int j, int n, int m)
{
    const Tap ty = TapOf(i, m, f.height), tx = TapOf(j, n, f.width);
    const int y1 = ty.k + 1 < f.height ? ty.k + 1 : ty.k, x1 = tx.k + 1 < f.width ? tx.k + 1 : tx.k;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        auto b = [&](int r, int col) { return int((f.At(r, col) >> (8 * c)) & 0xFF); };
        const int wx = tx.weight, wy = ty.weight;
        const int top = (b(ty.k, tx.k) * (256 - wx) + b(ty.k, x1) * wx) >> 8;
        const int bottom = (b(y1, tx.k) * (256 - wx) + b(y1, x1) * wx) >> 8;
        out |= uint32_t((top * (256 - wy) + bottom * wy) >> 8) << (8 * c);
    }
    return out;
}

std::vector<Tap> Walk(int n, int s)
{
    std::vector<Tap> taps;
    WalkScaleTable(n, s, [&](int, int64_t k, uint32_t w) { taps.push_back({int(k), int(w)}); });
    return taps;
}

} // namespace

TEST(ScaleTable, WorkedByHand)
{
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
                ASSERT_LT(taps[size_t(i)].weight, 256);
            }
        }
    }
}

class ScalerFlavours : public ::testing::TestWithParam<bool> {
protected:
    ImageScaler scaler;
    void Select(int type)
    {
        scaler.Features() = GetParam() ? CpuFeaturesWithMmx() : CpuFeaturesWithoutMmx();
        ASSERT_TRUE(scaler.SelectFilter(type));
        EXPECT_EQ(scaler.FilterType(), type);
        EXPECT_EQ(scaler.FilterFlavour(), GetParam() ? ImageScaler::kFlavourMmx : ImageScaler::kFlavourPlain);
    }
};

TEST_P(ScalerFlavours, MatchTheFormula)
{
    const std::vector<std::pair<Size, Size>> cases{
        {{3, 3}, {7, 7}}, {{7, 7}, {3, 3}}, {{7, 3}, {3, 7}}, {{5, 4}, {1, 1}}, {{5, 4}, {1, 9}},
        {{5, 4}, {9, 1}}, {{1, 1}, {4, 3}}, {{13, 11}, {29, 17}}};
    for (int type : {ImageScaler::kFilterNearest, ImageScaler::kFilterBilinear}) {
        Select(type);
        for (const auto& [from, to] : cases) {
            const Frame f(from.cx, from.cy);
            const uint32_t* out = scaler.Scale(to.cx, to.cy, f.pixels.data(), f.info);
            ASSERT_NE(out, nullptr);
            for (int i = 0; i < to.cy; ++i)
                for (int j = 0; j < to.cx; ++j) {
                    const uint32_t want = type == ImageScaler::kFilterNearest
                                              ? f.At(TapOf(i, to.cy, f.height).k, TapOf(j, to.cx, f.width).k)
                                              : BilinearByFormula(f, i, j, to.cx, to.cy);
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
    for (int u : perColumn) ++uses[size_t(u)];
    EXPECT_EQ(uses, (std::vector<int>{0, 1, 798, 1}));
    EXPECT_EQ(perColumn.back(), 1);
}

TEST_P(ScalerFlavours, BilinearBlendsHandWorkedValues)
{
    Select(ImageScaler::kFilterBilinear);
    // One row 0, 90, 255 in blue scaled to 7: weights 0, 85, 170 between taps.
    std::vector<uint32_t> px{0x000000u, 0x00005Au, 0x0000FFu};
    const BitmapInfoHeader info = MakeBitmapInfoHeader32(3, 1);
    const uint32_t* out = scaler.Scale(7, 1, px.data(), info);
    ASSERT_NE(out, nullptr);
    // Across: (0 * 171 + 90 * 85) >> 8 = 29, then in y (29 * 256) >> 8 = 29.
    const uint32_t want[7] = {0, 29, 59, 90, (90 * 171 + 255 * 85) >> 8, (90 * 86 + 255 * 170) >> 8, 255};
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
    EXPECT_NE(scaler.Scale(8, 8, f.pixels.data(), f.info), nullptr);
}

TEST_P(ScalerFlavours, TablesAreRebuiltOnlyWhenSomethingChanged)
{
    Select(ImageScaler::kFilterNearest);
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

INSTANTIATE_TEST_SUITE_P(PlainAndMmx, ScalerFlavours, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Mmx" : "Plain"; });

TEST(ImageScaler, SelectFilterByTypeAndFeatures)
{
    ImageScaler scaler;
    EXPECT_EQ(scaler.FilterType(), ImageScaler::kFilterNone);
    EXPECT_EQ(scaler.FilterFlavour(), ImageScaler::kFlavourNone);
    EXPECT_EQ(scaler.Scale(4, 4, nullptr, BitmapInfoHeader{}), nullptr);

    scaler.Features() = CpuFeaturesWithMmx();
    ASSERT_TRUE(scaler.SelectFilter(2));
    EXPECT_NE(dynamic_cast<const BiLinearMMX*>(scaler.Filter()), nullptr);
    ASSERT_TRUE(scaler.SelectFilter(1));
    EXPECT_NE(dynamic_cast<const NearestMMX*>(scaler.Filter()), nullptr);
    scaler.Features() = CpuFeaturesWithoutMmx();
    ASSERT_TRUE(scaler.SelectFilter(2));
    EXPECT_NE(dynamic_cast<const BiLinearCPP*>(scaler.Filter()), nullptr);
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
#endif
}
