// Both scalers, plain and two-pixel form, from 800 x 600 to 1920 x 1080.
// Before timing, every output pixel is checked against the table and pixel
// formulas written out literally.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/ImageScaler.h"
#include "tests/support/EffectReference.h"

namespace {

constexpr int kFromW = 800, kFromH = 600, kToW = 1920, kToH = 1080;

void BM_Scale(benchmark::State& state)
{
    const int type = int(state.range(0));
    const bool mmx = state.range(1) != 0;
    const std::vector<uint32_t> frame = reference::Noise(size_t(kFromW) * kFromH, 21);
    const DIBHeader info = MakeHeader32(kFromW, kFromH);
    ImageScaler scaler;
    scaler.Features() = mmx ? CpuFeaturesWithMmx() : CpuFeaturesWithoutMmx();
    scaler.SelectFilter(type);
    const uint32_t* out = scaler.Scale(kToW, kToH, frame.data(), info);
    if (!out) {
        state.SkipWithError("no output");
        return;
    }
    for (int i = 0; i < kToH; ++i)
        for (int j = 0; j < kToW; ++j) {
            const uint32_t want = type == ImageScaler::kFilterNearest
                                      ? reference::Nearest(frame.data(), kFromW, kFromH, i, j, kToW, kToH)
                                      : reference::Bilinear(frame.data(), kFromW, kFromH, i, j, kToW, kToH);
            if (out[size_t(i) * kToW + size_t(j)] != want) {
                state.SkipWithError("output differs from the formula");
                return;
            }
        }
    for (auto _ : state) {
        benchmark::DoNotOptimize(scaler.Scale(kToW, kToH, frame.data(), info));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kToW * kToH);
    state.SetLabel(type == ImageScaler::kFilterNearest ? (mmx ? "nearest mmx" : "nearest")
                                                       : (mmx ? "bilinear mmx" : "bilinear"));
}

} // namespace

BENCHMARK(BM_Scale)->ArgNames({"type", "mmx"})->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
