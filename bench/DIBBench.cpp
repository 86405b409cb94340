// Compositing benchmark: UDIB::Draw in every blend mode at opacities 255 and
// 128, scaled and rotated draws, FillBlend and the box blur on 1280 x 720
// frames, beside pixman's OVER of the same pixels. Every benchmark first
// checks its output against a plain per-pixel form of the formula, so speed
// never changes a result. At the end the ratios to pixman (also those of the
// present and the scalers, ScalerBench and PresentBench, to pixman's
// bilinear scaling) and of the two blur radii are printed, from the best of
// the repetitions (--benchmark_repetitions=N).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/DIB.h"
#include "base/DIBBlend.h"

#if defined(VKXX_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

constexpr int32_t kWidth = 1280, kHeight = 720;

uint32_t Hash(uint32_t v)
{
    v = v * 2654435761u + 0x9E3779B9u;
    v ^= v >> 15;
    v *= 0x85EBCA6Bu;
    v ^= v >> 13;
    return v;
}

// A sprite-like source: blocks of 32 x 16 pixels that are transparent (40%),
// opaque (40%) or of varying partial alpha (20%), in random colours.
const UDIB& SourceFrame()
{
    static const UDIB frame = [] {
        UDIB image;
        image.Create(kWidth, kHeight, 4);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t kind = Hash(uint32_t(x / 32) * 977u + uint32_t(y / 16) * 131u) % 10;
                const uint32_t colour = Hash(uint32_t(y * kWidth + x)) & 0xFFFFFF;
                const uint32_t alpha = kind < 4 ? 0 : kind < 8 ? 255 : 1 + (Hash(uint32_t(x * 7 + y)) % 254);
                *image.PixelAt(x, y) = (alpha << 24) | colour;
            }
        return image;
    }();
    return frame;
}

const UDIB& TargetFrame()
{
    static const UDIB frame = [] {
        UDIB image;
        image.Create(kWidth, kHeight, 4);
        uint32_t* p = reinterpret_cast<uint32_t*>(image.pixels);
        for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) p[i] = 0xFF000000u | (Hash(uint32_t(i) ^ 0xABCDEFu) & 0xFFFFFF);
        return image;
    }();
    return frame;
}

const uint32_t* Bits(const UDIB& image) { return reinterpret_cast<const uint32_t*>(image.pixels); }
size_t Count(const UDIB& image) { return size_t(image.Width()) * size_t(image.Height()); }

bool SamePixels(const UDIB& a, const std::vector<uint32_t>& b)
{
    return Count(a) == b.size() && std::memcmp(a.pixels, b.data(), b.size() * 4) == 0;
}

// The plain form of a whole-frame draw: BlendPixel at every position of an
// already prepared source of the same size.
std::vector<uint32_t> PlainBlend(uint32_t mode, const UDIB& target, const uint32_t* source, uint32_t opacity,
                                 uint32_t tint = 0)
{
    std::vector<uint32_t> out(Bits(target), Bits(target) + Count(target));
    if (mode == 0 && opacity < 255) mode = 2;
    for (size_t i = 0; i < out.size(); ++i) out[i] = dib::BlendPixel(mode, out[i], source[i], opacity, tint);
    return out;
}

// The tint colour of the mode 12 draws.
constexpr uint32_t kTint = 0xE0C08040;

void SetPixels(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight); }

// Runs op on the image once and compares with the plain result; then times
// it. A difference fails the benchmark instead of timing it.
template <class Op>
void CheckedRun(benchmark::State& state, UDIB& image, const std::vector<uint32_t>& plain, Op op)
{
    op();
    if (!SamePixels(image, plain)) {
        state.SkipWithError("result differs from the per-pixel formula");
        return;
    }
    for (auto _ : state) {
        op();
        benchmark::ClobberMemory();
    }
    SetPixels(state);
}

void BM_Draw(benchmark::State& state)
{
    const int32_t mode = int32_t(state.range(0));
    UDIB source = SourceFrame();
    source.opacity = uint8_t(state.range(1));
    UDIB target = TargetFrame();
    CheckedRun(state, target, PlainBlend(uint32_t(mode), TargetFrame(), Bits(source), source.opacity, kTint),
               [&] { target.Draw(mode, 0, 0, source, nullptr, kTint); });
}

void BM_DrawScaled(benchmark::State& state)
{
    UDIB source = SourceFrame();
    source.scale = 1.5f;
    // Nearest scaling about the centre, written out per pixel.
    std::vector<uint32_t> scaled(Count(source), 0);
    const float inv = 1.0f / 1.5f;
    const int32_t h2 = kHeight / 2, w2 = kWidth / 2;
    for (int32_t i = 0; i < kHeight; ++i)
        for (int32_t j = 0; j < kWidth; ++j) {
            const int32_t r = int32_t(std::floor(float(i - h2) * inv + float(h2)));
            const int32_t c = int32_t(std::floor(float(j - w2) * inv + float(w2)));
            scaled[size_t(i) * kWidth + size_t(j)] = Bits(source)[size_t(r) * kWidth + size_t(c)];
        }
    UDIB target = TargetFrame();
    CheckedRun(state, target, PlainBlend(2, TargetFrame(), scaled.data(), 255), [&] { target.Draw(2, 0, 0, source); });
}

void BM_DrawRotated(benchmark::State& state)
{
    UDIB source = SourceFrame();
    source.rotationZ = 30.0f;
    source.UpdateTransform();
    // The rotated picture as it is rasterised, placed on a cleared frame by
    // copying; the alpha draw must blend exactly that picture.
    UDIB raster;
    raster.CreateFilled(kWidth, kHeight, 0);
    raster.Draw(0, 0, 0, source);
    UDIB target = TargetFrame();
    CheckedRun(state, target, PlainBlend(2, TargetFrame(), Bits(raster), 255), [&] { target.Draw(2, 0, 0, source); });
}

void BM_FillBlend(benchmark::State& state)
{
    const uint32_t colour = 0x80336699;
    UDIB target = TargetFrame();
    std::vector<uint32_t> want(Bits(TargetFrame()), Bits(TargetFrame()) + Count(target));
    for (auto& p : want) {
        uint32_t out = p & 0xFF000000u;
        for (int s = 0; s < 24; s += 8) {
            const int32_t c = int32_t((p >> s) & 0xFF), k = int32_t((colour >> s) & 0xFF);
            out |= uint32_t(c + ((128 * (k - c)) >> 8)) << s;
        }
        p = out;
    }
    CheckedRun(state, target, want, [&] { target.FillBlend(nullptr, colour); });
}

// One pass of the box average straight from its definition.
std::vector<uint32_t> PlainBlurPass(const std::vector<uint32_t>& in, int32_t r, bool vertical)
{
    std::vector<uint32_t> out(in.size());
    const int32_t len = vertical ? kHeight : kWidth;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const int32_t at = vertical ? y : x;
            const int32_t lo = std::max(0, at - r), hi = std::min(len - 1, at + r);
            uint32_t sum[4] = {};
            for (int32_t k = lo; k <= hi; ++k) {
                const uint32_t p = in[vertical ? size_t(k) * kWidth + size_t(x) : size_t(y) * kWidth + size_t(k)];
                for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
            }
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c) v |= (sum[c] / uint32_t(hi - lo + 1)) << (8 * c);
            out[size_t(y) * kWidth + size_t(x)] = v;
        }
    return out;
}

void BM_Blur(benchmark::State& state)
{
    const int32_t radius = int32_t(state.range(0));
    UDIB image = SourceFrame();
    std::vector<uint32_t> plain(Bits(SourceFrame()), Bits(SourceFrame()) + Count(image));
    plain = PlainBlurPass(PlainBlurPass(plain, radius, false), radius, true);
    CheckedRun(state, image, plain, [&] { image.ApplyOperation(2, 0, 0, uint32_t(radius), radius); });
}

#if defined(VKXX_HAVE_PIXMAN)
// pixman's OVER of the same alpha layout (premultiplied, as pixman expects)
// from a8r8g8b8 onto x8r8g8b8.
void BM_PixmanOver(benchmark::State& state)
{
    std::vector<uint32_t> src(Bits(SourceFrame()), Bits(SourceFrame()) + Count(SourceFrame()));
    for (auto& p : src) {
        const uint32_t a = p >> 24;
        uint32_t out = a << 24;
        for (int s = 0; s < 24; s += 8) out |= ((((p >> s) & 0xFF) * a + 127) / 255) << s;
        p = out;
    }
    std::vector<uint32_t> dst(Bits(TargetFrame()), Bits(TargetFrame()) + Count(TargetFrame()));
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src.data(), kWidth * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, dst.data(), kWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    SetPixels(state);
}
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(BM_Draw)
    ->ArgNames({"mode", "opacity"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 12, 1), {255, 128}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawScaled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawRotated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blur)->ArgName("radius")->Arg(8)->Arg(127)->Unit(benchmark::kMicrosecond);

// Console output as usual, and the time of every run kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // With repetitions the best run counts (the machine is shared).
                const auto at = times_.find(run.benchmark_name());
                const double t = run.GetAdjustedRealTime();
                if (at == times_.end() || t < at->second) times_[run.benchmark_name()] = t;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        auto ratio = [&](const char* label, const std::string& a, const std::string& b) {
            const auto ia = times_.find(a), ib = times_.find(b);
            if (ia == times_.end() || ib == times_.end() || ib->second <= 0) return;
            std::printf("%-48s %9.1f %9.1f %7.3f\n", label, ia->second, ib->second, ia->second / ib->second);
        };
        std::printf("\n%-48s %9s %9s %7s\n", "Ratios (time / time, in the runs' units)", "ours", "other", "ratio");
        const std::string pixman = "BM_PixmanOver";
        // Every mode at both opacities against OVER of the same pixels (target <= 1).
        for (int mode = 0; mode <= 12; ++mode)
            for (int opacity : {255, 128}) {
                const std::string label = "Draw mode " + std::to_string(mode) + " at opacity " +
                                          std::to_string(opacity) + " / pixman OVER";
                ratio(label.c_str(),
                      "BM_Draw/mode:" + std::to_string(mode) + "/opacity:" + std::to_string(opacity), pixman);
            }
        ratio("FillBlend / pixman OVER", "BM_FillBlend", pixman);
        // The software present and the scalers against pixman's bilinear
        // scaling of the same frame to the same size (target <= 1).
        const std::string bilinear = "BM_PixmanBilinear/width:1920/height:1080";
        const std::string flat = "BM_PixmanBilinearFlat/width:1440/height:1080";
        ratio("Present bilinear 1920x1080 / pixman bilinear", "PresentFrame/2/1920/1080", flat);
        ratio("Scale bilinear AVX2 / pixman bilinear", "BM_Scale/type:2/flavour:2", bilinear);
        ratio("Scale bilinear SSE2 / pixman bilinear", "BM_Scale/type:2/flavour:1", bilinear);
        ratio("Scale bilinear plain / pixman bilinear", "BM_Scale/type:2/flavour:0", bilinear);
        ratio("Blur radius 127 / radius 8 (target ~1)", "BM_Blur/radius:127", "BM_Blur/radius:8");
        if (times_.find(pixman) == times_.end()) std::printf("(pixman not built in or not run: no ratios to it)\n");
        // Start-up to the first frame: what a 20,000-entry archive adds (target < 100 ms).
        const auto plain = times_.find("BM_StartupToFirstFrame/archive:0/real_time"),
                   big = times_.find("BM_StartupToFirstFrame/archive:1/real_time");
        if (plain != times_.end() && big != times_.end())
            std::printf("%-48s %9.1f %9.1f %7.1f ms added\n", "Start-up with a 20,000-entry archive / without",
                        big->second, plain->second, big->second - plain->second);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
