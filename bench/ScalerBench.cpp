// Both scalers, plain and vector form (SSE2 and, where it runs, AVX2), from
// 800 x 600 to 1920 x 1080, beside pixman's bilinear scaling of the same
// frame. Before timing, every output pixel is checked against the table and
// pixel formulas written out literally.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/ImageScaler.h"
#include "tests/support/EffectReference.h"

#if defined(VKXX_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

constexpr int kFromW = 800, kFromH = 600, kToW = 1920, kToH = 1080;

void BM_Scale(benchmark::State& state)
{
    const int type = int(state.range(0));
    const int flavour = int(state.range(1)); // 0 plain, 1 SSE2, 2 AVX2
    const bool mmx = flavour != 0;
    if (flavour == 2 && !IsAvx2Usable()) {
        state.SkipWithError("no AVX2 here");
        return;
    }
    const std::vector<uint32_t> frame = reference::Noise(size_t(kFromW) * kFromH, 21);
    const DIBHeader info = MakeHeader32(kFromW, kFromH);
    ImageScaler scaler;
    scaler.Features() = flavour == 2 ? CpuFeaturesWithAvx2() : mmx ? CpuFeaturesWithMmx() : CpuFeaturesWithoutMmx();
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
    static const char* const kFlavours[] = {"plain", "sse2", "avx2"};
    state.SetLabel(std::string(type == ImageScaler::kFilterNearest ? "nearest " : "bilinear ") + kFlavours[flavour]);
}

} // namespace

BENCHMARK(BM_Scale)->ArgNames({"type", "flavour"})->ArgsProduct({{1, 2}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

#if defined(VKXX_HAVE_PIXMAN)
// pixman's bilinear filter over a 800 x 600 frame (noise, or the present's
// flat colour) scaled to width x height, SRC onto a8r8g8b8, edges padded.
void PixmanBilinear(benchmark::State& state, bool flat)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<uint32_t> frame =
        flat ? std::vector<uint32_t>(size_t(kFromW) * kFromH, 0xFF336699u) : reference::Noise(size_t(kFromW) * kFromH, 21);
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFromW, kFromH, frame.data(), kFromW * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, out.data(), w * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kFromW) / w), pixman_double_to_fixed(double(kFromH) / h));
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_PixmanBilinear(benchmark::State& state) { PixmanBilinear(state, false); }
void BM_PixmanBilinearFlat(benchmark::State& state) { PixmanBilinear(state, true); }
BENCHMARK(BM_PixmanBilinear)->ArgNames({"width", "height"})->Args({kToW, kToH})->Unit(benchmark::kMicrosecond);
// The frame and the view the present at 1920 x 1080 scales: 4:3 in the window.
BENCHMARK(BM_PixmanBilinearFlat)->ArgNames({"width", "height"})->Args({1440, 1080})->Unit(benchmark::kMicrosecond);
#endif
