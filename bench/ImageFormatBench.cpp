// Encoding and decoding pictures in each compression: the thumbnail cache
// writes LZ planes, game pictures are decoded at every load. Decoding is shown
// beside libpng decoding the same pixels and a plain copy of them.
#include <benchmark/benchmark.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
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

// ---- decoding against the peers on the same pixels

// A photo-like picture: broad shading, a slope and a little noise in each
// colour, opaque.
std::vector<uint8_t> PhotoPicture(int32_t w, int32_t h)
{
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
    uint32_t seed = 777;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const double shade = 110 + 50 * std::sin(x * 0.013 + y * 0.007) + 40 * std::cos(y * 0.021 - x * 0.004);
            uint8_t* px = p.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1103515245u + 12345u;
                const int v = int(shade) + c * 17 + (x + y) / 16 + int((seed >> 16) % 7) - 3;
                px[c] = uint8_t(std::clamp(v, 0, 255));
            }
            px[3] = 255;
        }
    }
    return p;
}

struct DecodeCase {
    std::vector<uint8_t> pixels;   // B, G, R, A
    std::vector<uint8_t> files[3]; // raw, run-length, LZ
    std::vector<uint8_t> png;      // the same pixels as an RGBA PNG (stored as B, G, R, A)
    int32_t width = 0, height = 0;
};

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& bgra, int32_t w, int32_t h)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) rows[size_t(y)] = const_cast<png_bytep>(bgra.data() + size_t(y) * size_t(w) * 4);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct PngSource {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

void PngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->at + length > src->bytes->size()) png_error(png, "short");
    std::memcpy(data, src->bytes->data() + src->at, length);
    src->at += length;
}

// libpng decoding the PNG into B, G, R, A rows, as a loader would.
bool DecodePng(const std::vector<uint8_t>& file, uint8_t* out, int32_t w, int32_t h)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    PngSource src{&file, 0};
    png_set_read_fn(png, &src, PngRead);
    png_read_info(png, info);
    png_set_bgr(png);
    for (int32_t y = 0; y < h; ++y) rows[size_t(y)] = out + size_t(y) * size_t(w) * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

const DecodeCase& Case(int32_t size)
{
    static std::map<int32_t, DecodeCase> cases;
    DecodeCase& c = cases[size];
    if (c.pixels.empty()) {
        c.width = size == 1080 ? 1920 : 800;
        c.height = size == 1080 ? 1080 : 600;
        c.pixels = PhotoPicture(c.width, c.height);
        for (int32_t compression = 0; compression < 3; ++compression) {
            GraphicsImageParams p;
            p.width = c.width;
            p.height = c.height;
            p.compression = compression;
            p.pixels = c.pixels.data();
            BuildGraphicsImage(p, c.files[compression]);
        }
        c.png = EncodePng(c.pixels, c.width, c.height);
    }
    return c;
}

// The median of a few timed runs, in seconds.
template <class F>
double MedianSeconds(F&& f)
{
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Our decoding of the picture (argument: compression, picture height); beside
// it the peers on the same pixels: "png/ours" and "memcpy/ours" are their
// times over ours (above 1: we are faster), "png_ms" and "memcpy_ms" theirs.
void BM_DecodeGraphics(benchmark::State& state)
{
    const DecodeCase& c = Case(int32_t(state.range(1)));
    const std::vector<uint8_t>& file = c.files[state.range(0)];
    std::vector<uint8_t> out(c.pixels.size());
    for (auto _ : state) {
        ReadGraphicsData(file.data(), file.size(), nullptr, out.data(), out.size(), nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != c.pixels) state.SkipWithError("decoded pixels differ");
    const double png = MedianSeconds([&] {
        DecodePng(c.png, out.data(), c.width, c.height);
        benchmark::DoNotOptimize(out.data());
    });
    if (out != c.pixels) state.SkipWithError("PNG pixels differ");
    const double copy = MedianSeconds([&] {
        std::memcpy(out.data(), c.pixels.data(), out.size());
        benchmark::ClobberMemory();
    });
    state.counters["png/ours"] = benchmark::Counter(png, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["memcpy/ours"] = benchmark::Counter(copy, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["png_ms"] = png * 1e3;
    state.counters["memcpy_ms"] = copy * 1e3;
    state.counters["file_KiB"] = double(file.size()) / 1024;
    state.counters["png_KiB"] = double(c.png.size()) / 1024;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_DecodeGraphics)
    ->ArgNames({"compression", "height"})
    ->ArgsProduct({{0, 1, 2}, {600, 1080}})
    ->Unit(benchmark::kMillisecond);

} // namespace
