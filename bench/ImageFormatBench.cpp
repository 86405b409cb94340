// Encoding and decoding a screen-size picture in each compression: the
// thumbnail cache writes LZ planes, game pictures are decoded at every load.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/ImageFormat.h"

namespace {

std::vector<uint8_t> Picture(int32_t w, int32_t h)
{
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
    uint32_t seed = 12345;
    for (size_t i = 0; i < p.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        // Smooth gradients with a little noise, like a drawn picture.
        p[i] = uint8_t((i / 4 % size_t(w)) / 3 + (i / 4 / size_t(w)) / 5 + ((seed >> 16) & 3));
    }
    return p;
}

const std::vector<uint8_t>& ScreenPicture()
{
    static const std::vector<uint8_t> pixels = Picture(800, 600);
    return pixels;
}

GraphicsImageParams ScreenParams(int32_t compression)
{
    GraphicsImageParams p;
    p.width = 800;
    p.height = 600;
    p.compression = compression;
    p.pixels = ScreenPicture().data();
    return p;
}

void BM_EncodeGraphics(benchmark::State& state)
{
    const GraphicsImageParams p = ScreenParams(int32_t(state.range(0)));
    for (auto _ : state) {
        std::vector<uint8_t> out;
        BuildGraphicsImage(p, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EncodeGraphics)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A flat picture (a black screen, a plain window) in LZ planes: every distance
// matches at every search, the encoder's slowest case.
void BM_EncodeFlatGraphicsLZ(benchmark::State& state)
{
    static const std::vector<uint8_t> flat(size_t(800) * 600 * 4, 0);
    GraphicsImageParams p = ScreenParams(2);
    p.pixels = flat.data();
    for (auto _ : state) {
        std::vector<uint8_t> out;
        BuildGraphicsImage(p, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EncodeFlatGraphicsLZ)->Unit(benchmark::kMillisecond);

void BM_DecodeGraphics(benchmark::State& state)
{
    std::vector<uint8_t> file;
    BuildGraphicsImage(ScreenParams(int32_t(state.range(0))), file);
    std::vector<uint8_t> out(ScreenPicture().size());
    for (auto _ : state) {
        ReadGraphicsData(file.data(), file.size(), nullptr, out.data(), out.size(), nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DecodeGraphics)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
