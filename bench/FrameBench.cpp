// A typical frame composed through the screen compositor at 1280 x 720 and
// 1920 x 1080: an opaque background, three 600 x 1000 bust-ups with alpha
// edges, a half-transparent message window and a text layer. Timed: the full
// recomposite, a frame where only the text changes (one more character
// revealed), the memory-read floor (every visible layer pixel read once),
// that floor with the two frame buffers (main and backup) written once, which
// every full recomposite must also do, and pixman compositing the same layers. The full recomposite is first
// checked against the layers drawn straight onto a cleared image. The ratios
// are printed when the program ends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/DIB.h"
#include "base/GraphicsUtil.h"
#include "core/SystemParameter.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"

#if defined(VKXX_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

// Pseudo-random pixel colours, the same on every run.
uint32_t Noise(std::minstd_rand& random) { return uint32_t(random()) & 0xFFFFFF; }

// A bust-up: an opaque figure (an ellipse) with a two-pixel anti-aliased
// edge, transparent around it.
UDIB MakeBustup(uint32_t seed)
{
    constexpr int32_t w = 600, h = 1000;
    UDIB image;
    image.Create(w, h, 4);
    std::minstd_rand random(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double dx = (x - w / 2.0) / (w * 0.42), dy = (y - h * 0.55) / (h * 0.5);
            const double d = std::sqrt(dx * dx + dy * dy) * (w * 0.42);
            const double edge = w * 0.42 - d;
            const uint32_t a = edge >= 1.0 ? 255 : edge <= -1.0 ? 0 : uint32_t((edge + 1.0) * 127.5);
            *image.PixelAt(x, y) = (a << 24) | Noise(random);
        }
    image.blendMode = kBlendAlpha;
    return image;
}

struct Layer {
    UDIB image;
    int32_t x = 0, y = 0;
};

// The frame's layers for a screen size, in drawing order.
std::vector<Layer> MakeLayers(int32_t W, int32_t H)
{
    std::vector<Layer> layers(6);
    layers[0].image.Create(W, H, 4);
    std::minstd_rand random(7);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) *layers[0].image.PixelAt(x, y) = 0xFF000000u | Noise(random);
    layers[0].image.blendMode = kBlendCopy;
    for (int i = 0; i < 3; ++i) {
        layers[size_t(1 + i)].image = MakeBustup(uint32_t(i + 1));
        layers[size_t(1 + i)].x = W / 2 - 900 + 600 * i;
        layers[size_t(1 + i)].y = H > 720 ? 80 : 0;
    }
    Layer& window = layers[4];
    window.image.CreateFilled(W - 80, H / 4, 0x80102030u);
    window.image.blendMode = kBlendAlpha;
    window.x = 40;
    window.y = H - H / 4 - 20;
    Layer& text = layers[5];
    text.image.CreateFilled(W - 120, H / 4 - 40, 0);
    text.image.blendMode = kBlendAlpha;
    text.x = 60;
    text.y = H - H / 4;
    return layers;
}

constexpr int32_t kGlyph = 24;

// A revealed character: a glyph-like pattern of opaque and edge pixels.
void DrawGlyph(UDIB& text, int32_t index)
{
    std::minstd_rand random(uint32_t(index + 1));
    const int32_t perLine = text.Width() / kGlyph, lines = text.Height() / kGlyph;
    const int32_t cx = (index % perLine) * kGlyph, cy = ((index / perLine) % lines) * kGlyph;
    for (int32_t y = 2; y < kGlyph - 2; ++y)
        for (int32_t x = 2; x < kGlyph - 2; ++x) {
            const uint32_t k = uint32_t(random()) % 4;
            *text.PixelAt(cx + x, cy + y) = k == 0 ? 0 : k == 1 ? 0x80FFFFFFu : 0xFFFFFFFFu;
        }
}
DIBRect GlyphBox(const UDIB& text, int32_t index)
{
    const int32_t perLine = text.Width() / kGlyph, lines = text.Height() / kGlyph;
    return DIBRect{(index % perLine) * kGlyph, ((index / perLine) % lines) * kGlyph, kGlyph, kGlyph};
}

// The compositor's scene built from the layers (the layer images put in place
// of the special pictures the layers were made with).
struct Scene {
    int32_t W = 0, H = 0;
    std::vector<LayerNode*> nodes;

    Scene(int32_t w, int32_t h) : W(w), H(h)
    {
        SetGraphicsScreenSize(W, H);
        CSystemParameter& sp = GetSystemParameter();
        sp.screenWidth = W;
        sp.screenHeight = H;
        ScreenCompositor& c = GetScreenCompositor();
        c.AllocateBuffers(W, H);
        CVKXXObjectManagerBasic& m = c.Layers();
        m.Clear();
        std::vector<Layer> layers = MakeLayers(W, H);
        for (size_t i = 0; i < layers.size(); ++i) {
            LayerNode* node = i == 0 ? m.CreateLayer(kLayerBase, u"black", 0, 0, 0)
                                     : m.CreateLayer(kLayerFixed, u"reserved", layers[i].x, layers[i].y, 0);
            if (!node || !node->object) continue;
            node->object->Image() = std::move(layers[i].image);
            nodes.push_back(node);
        }
    }
    UDIB& Image(size_t i) { return nodes[i]->object->Image(); }
    int32_t X(size_t i) { return nodes[i]->object->DrawX(); }
    int32_t Y(size_t i) { return nodes[i]->object->DrawY(); }
};

// Times kept for the ratios, by benchmark and size; printed when the
// program ends (this object outlives every benchmark).
struct FrameRatios {
    std::map<std::string, double> times;
    ~FrameRatios();
} g_frameRatios;

template <class Body>
void Timed(benchmark::State& state, const char* what, Body body)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    if (state.iterations() > 0)
        g_frameRatios.times[std::string(what) + "/" + std::to_string(state.range(0))] = us / double(state.iterations());
}

void BM_FrameFull(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)), int32_t(state.range(1)));
    if (scene.nodes.size() != 6) {
        state.SkipWithError("layers were not created");
        return;
    }
    ScreenCompositor& c = GetScreenCompositor();
    c.Redraw();
    UDIB direct;
    direct.CreateFilled(scene.W, scene.H, 0);
    c.Layers().DrawNodeTree(nullptr, direct, 0, 0, 0);
    if (std::memcmp(direct.pixels, c.Main().pixels, c.Main().ImageSize()) != 0) {
        state.SkipWithError("the composed frame differs from the layers drawn directly");
        return;
    }
    Timed(state, "full", [&] { c.Redraw(); });
}

void BM_FrameTextOnly(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)), int32_t(state.range(1)));
    ScreenCompositor& c = GetScreenCompositor();
    c.Redraw();
    CSystemParameter& sp = GetSystemParameter();
    UDIB& text = scene.Image(5);
    int32_t index = 0;
    Timed(state, "text", [&] {
        DrawGlyph(text, index);
        const DIBRect box = GlyphBox(text, index++);
        sp.ResetDirtyRect();
        sp.AddDirtyRect(scene.X(5) + box.x, scene.Y(5) + box.y, scene.X(5) + box.x + box.width,
                        scene.Y(5) + box.y + box.height);
        c.RedrawDirty();
    });
}

// Every visible pixel of every layer read once, four 16-byte loads a step,
// rows in memory order as the drawing reads them (the images are stored
// bottom-up: the last row first). The sum of what was read comes back.
uint32_t ReadLayers(Scene& scene)
{
    uint32_t sink = 0;
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        const UDIB& image = scene.Image(i);
        const int32_t x0 = scene.X(i), y0 = scene.Y(i);
        __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
        const int32_t left = std::max(0, -x0), right = std::min(image.Width(), scene.W - x0);
        const int32_t top = std::max(0, -y0), bottom = std::min(image.Height(), scene.H - y0);
        for (int32_t y = bottom - 1; y >= top; --y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(image.PixelRow(y));
            int32_t x = left;
            for (; x + 16 <= right; x += 16) {
                a0 = _mm_xor_si128(a0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
                a1 = _mm_xor_si128(a1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4)));
                a2 = _mm_xor_si128(a2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 8)));
                a3 = _mm_xor_si128(a3, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 12)));
            }
            for (; x < right; ++x) a0 = _mm_xor_si128(a0, _mm_cvtsi32_si128(int32_t(row[x])));
        }
        sink ^= uint32_t(_mm_cvtsi128_si32(_mm_xor_si128(_mm_xor_si128(a0, a1), _mm_xor_si128(a2, a3))));
    }
    return sink;
}

void BM_FrameReadFloor(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)), int32_t(state.range(1)));
    Timed(state, "floor", [&] { benchmark::DoNotOptimize(ReadLayers(scene)); });
}

// The read floor, then every pixel of main and backup written once.
void BM_FrameReadWriteFloor(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)), int32_t(state.range(1)));
    ScreenCompositor& c = GetScreenCompositor();
    Timed(state, "written", [&] {
        const uint32_t sink = ReadLayers(scene);
        for (UDIB* frame : {&c.Main(), &c.Backup()}) {
            uint32_t* p = reinterpret_cast<uint32_t*>(frame->pixels);
            std::fill(p, p + size_t(frame->Width()) * size_t(frame->Height()), sink);
        }
    });
}

#if defined(VKXX_HAVE_PIXMAN)
// The same layers premultiplied, as pixman expects: the background SRC, the
// others OVER, onto an x8r8g8b8 frame.
void BM_FramePixman(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)), int32_t(state.range(1)));
    std::vector<std::vector<uint32_t>> copies;
    std::vector<pixman_image_t*> sources;
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        const UDIB& image = scene.Image(i);
        std::vector<uint32_t> p(size_t(image.Width()) * size_t(image.Height()));
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x) {
                const uint32_t s = *image.PixelAt(x, y), a = s >> 24;
                uint32_t out = a << 24;
                for (int k = 0; k < 24; k += 8) out |= ((((s >> k) & 0xFF) * a + 127) / 255) << k;
                p[size_t(y) * size_t(image.Width()) + size_t(x)] = out;
            }
        copies.push_back(std::move(p));
        sources.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, image.Width(), image.Height(), copies.back().data(),
                                                   image.Width() * 4));
    }
    std::vector<uint32_t> frame(size_t(scene.W) * size_t(scene.H));
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, scene.W, scene.H, frame.data(), scene.W * 4);
    Timed(state, "pixman", [&] {
        for (size_t i = 0; i < sources.size(); ++i)
            pixman_image_composite32(i == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, sources[i], nullptr, dst, 0, 0, 0, 0,
                                     scene.X(i), scene.Y(i), scene.Image(i).Width(), scene.Image(i).Height());
    });
    for (pixman_image_t* s : sources) pixman_image_unref(s);
    pixman_image_unref(dst);
}
BENCHMARK(BM_FramePixman)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(BM_FrameFull)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTextOnly)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameReadFloor)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameReadWriteFloor)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

FrameRatios::~FrameRatios()
{
    bool any = false;
    for (const char* size : {"1280", "1920"}) {
        auto at = [&](const char* what) {
            const auto i = times.find(std::string(what) + "/" + size);
            return i == times.end() ? 0.0 : i->second;
        };
        const double full = at("full"), text = at("text"), floor = at("floor"), pixman = at("pixman"),
                     written = at("written");
        if (full <= 0) continue;
        if (!any) std::printf("\nFrame ratios (time / time):\n");
        any = true;
        if (floor > 0) std::printf("%s: full recomposite / read floor (target <= 1.3)   %6.3f\n", size, full / floor);
        if (written > 0)
            std::printf("%s: full recomposite / read floor + both buffers written %6.3f\n", size, full / written);
        if (pixman > 0) std::printf("%s: full recomposite / pixman (target < 1)        %6.3f\n", size, full / pixman);
        if (text > 0) std::printf("%s: text-only frame / full (target < 0.05)        %6.3f\n", size, text / full);
    }
}

} // namespace
