#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "base/Effect.h"
#include "support/EffectReference.h"

namespace {

using Pixels = std::vector<uint32_t>;
using reference::Channel;

uint32_t Bgra(int b, int g, int r, int a) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24; }

// Three pictures and an output that starts as a fourth, so that pixels an
// operation must not write show up.
struct Pictures {
    int w, h;
    Pixels first, second, third, dst;
    Pictures(int width, int height)
        : w(width), h(height), first(reference::Noise(size_t(w) * size_t(h), 1)),
          second(reference::Noise(size_t(w) * size_t(h), 2)), third(reference::Noise(size_t(w) * size_t(h), 3)),
          dst(reference::Noise(size_t(w) * size_t(h), 4))
    {
    }
    size_t At(int row, int column) const { return size_t(row) * size_t(w) + size_t(column); }
};

struct Size2 {
    int w, h;
};
const Size2 kSizes[] = {{128, 128}, {200, 150}};

// Both forms of the engine at one size.
struct Engines {
    CEffect plain;
    CEffectMMX mmx;
    Engines(int w, int h) : plain(h, w), mmx(h, w) {}
};

// Runs operation `op` on a fresh set of pictures with both forms and checks
// every output pixel with `want(p, index)` (p holds the inputs and the
// output's former content).
void ExpectEveryPixel(int op, int level, const std::function<uint32_t(const Pictures&, size_t)>& want,
                      bool mmxToo = true)
{
    for (const auto& size : kSizes) {
        Engines engines(size.w, size.h);
        for (CEffect* e : {&engines.plain, static_cast<CEffect*>(&engines.mmx)}) {
            if (e == &engines.mmx && !mmxToo) continue;
            Pictures p(size.w, size.h);
            const Pictures before = p;
            ASSERT_TRUE(e->Run(op, p.dst.data(), p.first.data(), p.second.data(), p.third.data(), level));
            for (size_t i = 0; i < p.dst.size(); ++i)
                ASSERT_EQ(p.dst[i], want(before, i)) << "operation " << op << " level " << level << " at "
                                                     << size.w << "x" << size.h << " pixel " << i
                                                     << (e == &engines.mmx ? " (MMX)" : "");
        }
    }
}

// Every byte of the output from the bytes of the inputs.
std::function<uint32_t(const Pictures&, size_t)> PerByte(std::function<int(int f, int s, int t, int d)> f)
{
    return [f](const Pictures& p, size_t i) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= uint32_t(uint8_t(f(Channel(p.first[i], c), Channel(p.second[i], c), Channel(p.third[i], c),
                                      Channel(p.dst[i], c))))
                   << (8 * c);
        return out;
    };
}

auto First = [](const Pictures& p, size_t i) { return p.first[i]; };
auto Second = [](const Pictures& p, size_t i) { return p.second[i]; };

} // namespace

TEST(Effect, TablesFromTheSize)
{
    CEffect e(600, 800);
    EXPECT_EQ(e.Width(), 800);
    EXPECT_EQ(e.Height(), 600);
    EXPECT_EQ(e.BlockCount(), 12 + 9);
    // 13 x 10 tiles with the partial ones: one diagonal beyond the block count.
    EXPECT_EQ(e.TileDiagonals(), 22);
    EXPECT_EQ(CEffect(720, 1280).TileDiagonals(), 31);
    // trunc(255 sin(i pi / 128)) in single precision.
    const std::pair<int, int> sines[] = {{0, 0}, {1, 6}, {4, 24}, {32, 180}, {64, 255}, {68, 253}, {128, 0},
                                         {192, -255}, {255, -6}, {319, 254}};
    for (auto [i, v] : sines) EXPECT_EQ(e.Sine(i), v) << i;
}

TEST(Effect, CreateFollowsTheFeatureRecord)
{
    EXPECT_NE(dynamic_cast<CEffectMMX*>(CEffect::Create(4, 4, CpuFeaturesWithMmx()).get()), nullptr);
    EXPECT_EQ(dynamic_cast<CEffectMMX*>(CEffect::Create(4, 4, CpuFeaturesWithoutMmx()).get()), nullptr);
    CEffect e(4, 4);
    Pixels p(16);
    EXPECT_FALSE(e.Run(0, p.data(), p.data(), p.data(), p.data(), 0));
    EXPECT_FALSE(e.Run(26, p.data(), p.data(), p.data(), p.data(), 0));
}

TEST(Effect, EveryPixelFollowsItsFormula)
{
    for (int op = 1; op <= 25; ++op) {
        uint32_t probe = 0;
        const uint32_t one = 0;
        if (!reference::Pixel(op, 0, reference::Inputs{&one, &one, &one, &one, 1, 1}, 0, 0, probe)) continue;
        for (int level : {0, 1, 15, 16, 50, 64, 100, 111, 112, 128, 200, 223, 224, 254, 255}) {
            ExpectEveryPixel(
                op, level,
                [op, level](const Pictures& p, size_t i) {
                    uint32_t out = 0;
                    const reference::Inputs in{p.first.data(), p.second.data(), p.third.data(), p.dst.data(), p.w, p.h};
                    reference::Pixel(op, level, in, int(i / size_t(p.w)), int(i % size_t(p.w)), out);
                    return out;
                },
                op != 2);  // the two-pixel crossfade has its own formula
        }
    }
}

TEST(Effect, MissingBufferDoesNothing)
{
    // An 8-bit screen image hands the operations a null pointer.
    Engines e(8, 8);
    for (CEffect* fx : {&e.plain, static_cast<CEffect*>(&e.mmx)})
        for (int op = 1; op <= 25; ++op) {
            Pictures p(8, 8);
            const Pixels before = p.dst;
            EXPECT_FALSE(fx->Run(op, p.dst.data(), nullptr, nullptr, nullptr, 128)) << op;
            EXPECT_FALSE(fx->Run(op, nullptr, p.first.data(), p.second.data(), p.third.data(), 128)) << op;
            EXPECT_EQ(p.dst, before) << op;
        }
}

TEST(Effect, Darken)
{
    ExpectEveryPixel(1, 0, [](const Pictures&, size_t) { return 0u; });
    ExpectEveryPixel(1, 255, PerByte([](int f, int, int, int) { return (255 * f) >> 8; }));
    ExpectEveryPixel(1, 100, PerByte([](int f, int, int, int) { return (100 * f) >> 8; }));
}

TEST(Effect, CrossfadeEndsExactlyOnEitherPicture)
{
    ExpectEveryPixel(2, 0, First);
    ExpectEveryPixel(2, 255, Second, false);
    ExpectEveryPixel(2, 300, Second, false);
    // 10 -> 0 at 128: 10 + ((128 x -10) >> 8) = 10 - 5.
    ExpectEveryPixel(2, 128, PerByte([](int f, int s, int, int) { return f + ((128 * (s - f)) >> 8); }), false);
}

TEST(Effect, CrossfadeMmxHasNoSpecialLevels)
{
    for (const auto& size : kSizes) {
        CEffectMMX e(size.h, size.w);
        for (int level : {0, 1, 77, 128, 254, 255}) {
            Pictures p(size.w, size.h);
            e.Crossfade(p.dst.data(), p.first.data(), p.second.data(), level);
            for (size_t i = 0; i < p.dst.size(); ++i)
                for (int c = 0; c < 4; ++c) {
                    const int f = Channel(p.first[i], c), s = Channel(p.second[i], c);
                    ASSERT_EQ(Channel(p.dst[i], c), (f * (256 - level) + s * level) >> 8) << level << " " << i;
                }
        }
    }
    // At 255 one step off the second picture where the first is brighter.
    CEffectMMX e(1, 2);
    Pixels first{0xFFFFFFFFu, 0u}, second{0u, 0xFFFFFFFFu}, dst(2);
    e.Crossfade(dst.data(), first.data(), second.data(), 255);
    EXPECT_EQ(dst[0], 0x00000000u);
    EXPECT_EQ(dst[1], 0xFEFEFEFEu);
}

TEST(Effect, BlurMatchesTheWindowAverage)
{
    ExpectEveryPixel(3, 63, First);
    for (const auto& size : {Size2{128, 128}, Size2{200, 150}, Size2{3, 5}, Size2{1, 1}, Size2{20, 1}}) {
        CEffect e(size.h, size.w);
        for (int level : {64, 96, 128, 200, 255}) {
            Pictures p(size.w, size.h);
            e.Blur(p.dst.data(), p.first.data(), level);
            const Pixels want = reference::Blur(p.first, size.w, size.h, level);
            ASSERT_EQ(p.dst, want) << size.w << "x" << size.h << " level " << level;
        }
    }
    // Worked by hand: at 255 (window 14 x 14) a picture with B = 14 in
    // column 0 only. Row 10 sees rows 3..16, all 14 of them lit there: at
    // column 0 (columns 0..6) 14 x 14 / (14 x 7) = 2, at column 6 (columns
    // 0..12) 196 / 182 = 1, at column 8 (columns 1..14) 0.
    CEffect e(20, 20);
    Pixels src(400, 0xFF000000u), dst(400);
    for (int i = 0; i < 20; ++i) src[size_t(i) * 20] |= 14;
    e.Blur(dst.data(), src.data(), 255);
    EXPECT_EQ(dst[10 * 20 + 0], 2u);
    EXPECT_EQ(dst[10 * 20 + 6], 1u);
    EXPECT_EQ(dst[10 * 20 + 8], 0u);  // alpha 0 too
}

TEST(Effect, Invert)
{
    ExpectEveryPixel(4, 0, [](const Pictures& p, size_t i) { return ~p.first[i]; });
}

TEST(Effect, TowardsGreyKeepsAlpha)
{
    ExpectEveryPixel(5, 0, [](const Pictures& p, size_t i) { return (p.first[i] & 0xFFFFFFu) | (p.dst[i] & 0xFF000000u); });
    // B 0, G 70, R 35: grey (280 + 70) / 7 = 50; at 128: 0 + (50 x 128 >> 8) = 25, 70 - 10, 35 + 7.
    CEffect e(1, 1);
    Pixels src{Bgra(0, 70, 35, 9)}, dst{0xAB000000u};
    e.TowardsGrey(dst.data(), src.data(), 128);
    EXPECT_EQ(dst[0], Bgra(25, 60, 42, 0xAB));
}

TEST(Effect, AddAndSubtract)
{
    ExpectEveryPixel(6, 0, First);
    ExpectEveryPixel(7, 0, First);
    // 200 + 100 saturates at 255: 200 + floor(128 x 55 / 256) = 227; 50 - 80: 50 - ceil(128 x 50 / 256) = 25.
    Engines e(1, 1);
    for (CEffect* fx : {&e.plain, static_cast<CEffect*>(&e.mmx)}) {
        Pixels f{Bgra(200, 50, 1, 0)}, s{Bgra(100, 80, 1, 0)}, d(1);
        fx->Add(d.data(), f.data(), s.data(), 128);
        EXPECT_EQ(d[0], Bgra(227, 50 + (128 * 80 >> 8), 1, 0));
        fx->Subtract(d.data(), f.data(), s.data(), 128);
        EXPECT_EQ(d[0], Bgra(200 - 50, 25, 0, 0));
    }
}

TEST(Effect, GridDissolve)
{
    ExpectEveryPixel(8, 224, Second);
    // Level 0: every 8th pixel of every 8th row takes the second's colour.
    ExpectEveryPixel(8, 0, [](const Pictures& p, size_t i) {
        const bool dot = (i / size_t(p.w)) % 8 == 0 && (i % size_t(p.w)) % 8 == 0;
        return dot ? (p.first[i] & 0xFF000000u) | (p.second[i] & 0xFFFFFFu) : p.first[i];
    });
}

TEST(Effect, RuleCut)
{
    ExpectEveryPixel(9, 255, Second);
    ExpectEveryPixel(9, 0, PerByte([](int f, int s, int r, int) { return r > 0 ? f : s; }));
    ExpectEveryPixel(9, 100, PerByte([](int f, int s, int r, int) { return 100 < r ? f : s; }));
    ExpectEveryPixel(9, -1, First);
}

TEST(Effect, SoftRule)
{
    // Rule 100 at level 60: k = 20, 0 -> 200 gives 15.
    CEffect e(1, 1);
    Pixels f{0u}, s{200u}, r{100u}, d(1);
    e.SoftRule(d.data(), f.data(), s.data(), r.data(), 60);
    EXPECT_EQ(d[0] & 0xFF, 15u);
}

TEST(Effect, StarsAtTheEnds)
{
    // Level 0 shrinks both triangles to the centre pixel; 255 covers the picture.
    for (int op : {11, 12}) {
        ExpectEveryPixel(op, 0, [](const Pictures& p, size_t i) {
            return i == p.At(p.h / 2, p.w / 2) ? p.second[i] : p.first[i];
        });
        ExpectEveryPixel(op, 255, Second);
    }
}

TEST(Effect, StarsAtLevel40)
{
    // Rotating star at 40: R = 120 about (100, 75); the triangles are
    // equilateral (corners 85 or 86 of 256 apart), so everything within the
    // inscribed radius 60 is second and nothing beyond the corners' 120 is.
    // The spiral star at 40: R = 160, centre moved by
    // ((sine[160] x 160) >> 10, (sine[224] x 160) >> 10) = (-29, -29).
    Pictures p(200, 150);
    CEffect e(150, 200);
    const struct {
        int op, cx, cy, inner, outer;
    } stars[] = {{11, 100, 75, 55, 122}, {12, 100 - 29, 75 - 29, 75, 162}};
    EXPECT_EQ((e.Sine(160) * 160) >> 10, -29);
    EXPECT_EQ((e.Sine(224) * 160) >> 10, -29);
    for (const auto& star : stars) {
        e.Run(star.op, p.dst.data(), p.first.data(), p.second.data(), nullptr, 40);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const double d = std::hypot(x - star.cx, y - star.cy);
                if (d <= star.inner) {
                    ASSERT_EQ(p.dst[p.At(y, x)], p.second[p.At(y, x)]) << star.op << " " << x << "," << y;
                } else if (d >= star.outer) {
                    ASSERT_EQ(p.dst[p.At(y, x)], p.first[p.At(y, x)]) << star.op << " " << x << "," << y;
                }
            }
    }
}

TEST(Effect, SwingsMoveTheWholePicture)
{
    // Moved by (dx, dy); pixels that receive nothing keep what they held.
    auto moved = [](int dx, int dy) {
        return [dx, dy](const Pictures& p, size_t i) {
            const int row = int(i / size_t(p.w)) - dy, column = int(i % size_t(p.w)) - dx;
            return row >= 0 && row < p.h && column >= 0 && column < p.w ? p.first[p.At(row, column)] : p.dst[i];
        };
    };
    // Level 0: S = 0, C = 255: dy = -(255 >> 5) = -7 and -(255 >> 4) = -15.
    ExpectEveryPixel(13, 0, moved(0, -7));
    ExpectEveryPixel(14, 0, First);
    ExpectEveryPixel(15, 0, moved(0, -15));
    // Level 255: index 4, S = 24, C = 253: dx = -((252 x 24) >> 12) = -1.
    ExpectEveryPixel(13, 255, moved(-1, -7));
    ExpectEveryPixel(14, 255, moved(-1, 0));
    ExpectEveryPixel(15, 255, moved(0, -15));
    // Level 32: index 128, S = 0, C = -255: dy = 8.
    ExpectEveryPixel(13, 32, moved(0, 8));
}

TEST(Effect, RotateWorkedByHand)
{
    // Level 64: s = 255, c = 0 (a quarter turn). At 128 x 128 (centre 64, 64)
    // target (column 70, row 60) reads column 0 + 64 - ((255 x -4) >> 8) = 68,
    // row 0 + ((255 x 6) >> 8) + 64 = 69.
    Pictures p(128, 128);
    CEffect e(128, 128);
    e.Rotate(p.dst.data(), p.first.data(), 64);
    EXPECT_EQ(p.dst[p.At(60, 70)], p.first[p.At(69, 68)]);
    // Level 0 reads ((255 d) >> 8) + centre: d - 1 for d > 0, d for d <= 0.
    auto level0 = [](const Pictures& p, size_t i) {
        const int w2 = p.w / 2, h2 = p.h / 2;
        const int i0 = int(i / size_t(p.w)), j0 = int(i % size_t(p.w));
        const int x = ((255 * (j0 - w2)) >> 8) + w2, y = ((255 * (i0 - h2)) >> 8) + h2;
        return p.first[p.At(y, x)];
    };
    ExpectEveryPixel(16, 0, level0);
    // Level 128 (half a turn, s = 0, c = -255) sends corners outside: 0 there.
    Pictures q(200, 150);
    CEffect f(150, 200);
    f.Rotate(q.dst.data(), q.first.data(), 128);
    EXPECT_EQ(q.dst[q.At(0, 0)], q.first[q.At(149, 199)]);
    EXPECT_EQ(q.dst[q.At(75, 100)], q.first[q.At(75, 100)]);
}

TEST(Effect, Zooms)
{
    ExpectEveryPixel(17, 0, First);   // factor 1
    ExpectEveryPixel(18, 255, First); // factor 1
    // Zoom out at 0: factor 256, only the centre pixel stays inside.
    ExpectEveryPixel(18, 0, [](const Pictures& p, size_t i) {
        return i == p.At(p.h / 2, p.w / 2) ? p.first[i] : 0u;
    });
    // Zoom in at 255: k = 64 / 319. Column 0 of 200: trunc(100 - 100 x 64 / 319) = 79.
    Pictures p(200, 150);
    CEffect e(150, 200);
    e.ZoomIn(p.dst.data(), p.first.data(), 255);
    EXPECT_EQ(p.dst[p.At(0, 0)], p.first[p.At(int(75 - 75 * 64.0 / 319), 79)]);
    EXPECT_EQ(p.dst[p.At(149, 199)], p.first[p.At(int(75 + 74 * 64.0 / 319), int(100 + 99 * 64.0 / 319))]);
    // Zoom out at 1: k = 128; a level of -1 divides by zero: every source counts as outside.
    e.ZoomOut(p.dst.data(), p.first.data(), -1);
    for (uint32_t v : p.dst) ASSERT_EQ(v, 0u);
}

TEST(Effect, MosaicMatchesTheSquaresDrawnInTurn)
{
    ExpectEveryPixel(19, 15, First);
    for (const auto& size : {Size2{128, 128}, Size2{200, 150}, Size2{5, 3}, Size2{70, 1}}) {
        CEffect e(size.h, size.w);
        for (int level : {16, 17, 40, 128, 255}) {
            Pictures p(size.w, size.h);
            Pixels want = p.dst;
            reference::Mosaic(want, p.first, size.w, size.h, level);
            e.Mosaic(p.dst.data(), p.first.data(), level);
            ASSERT_EQ(p.dst, want) << size.w << "x" << size.h << " level " << level;
        }
    }
    // Level 16: 4-pixel squares; column 5 takes the sample at 4, column 6 the one at 8.
    Pictures p(16, 1);
    CEffect e(1, 16);
    e.Mosaic(p.dst.data(), p.first.data(), 16);
    EXPECT_EQ(p.dst[5] & 0xFFFFFF, p.first[4] & 0xFFFFFF);
    EXPECT_EQ(p.dst[6] & 0xFFFFFF, p.first[8] & 0xFFFFFF);
    EXPECT_EQ(p.dst[15] & 0xFFFFFF, p.first[12] & 0xFFFFFF);
}

TEST(Effect, Blinds)
{
    for (int op : {20, 21, 22}) {
        ExpectEveryPixel(op, 0, First);
        ExpectEveryPixel(op, 255, Second);
    }
    // Top to bottom at 64: the top row has k = 154, the bottom memory row k = 154 - 8 x (9 + 5).
    Pictures p(1, 150);
    CEffect e(150, 1);
    p.first.assign(150, 0);
    p.second.assign(150, 200);
    e.BlindsTopToBottom(p.dst.data(), p.first.data(), p.second.data(), 64);
    EXPECT_EQ(p.dst[149] & 0xFF, uint32_t((154 * 200) >> 8));
    // The bottom row is y = 149 from the top: k = 154 - 8 x (9 + 5) = 42; alpha kept.
    const uint32_t alpha = Pictures(1, 150).dst[0] & 0xFF000000u;
    EXPECT_EQ(p.dst[0], alpha | 0x20u);  // only B is 200 in the second picture
}

TEST(Effect, OrderedDither)
{
    ExpectEveryPixel(23, 15, First);
    ExpectEveryPixel(23, 255, Second);
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    ExpectEveryPixel(23, 16, [](const Pictures& p, size_t i) {
        const int row = int(i / size_t(p.w)), column = int(i % size_t(p.w));
        return 1 < m[row & 3][column & 3] ? p.first[i] : p.second[i];
    });
    // Two of every sixteen pixels show the second picture at 16.
    Pictures p(128, 128);
    CEffect e(128, 128);
    e.OrderedDither(p.dst.data(), p.first.data(), p.second.data(), 16);
    size_t seconds = 0;
    for (size_t i = 0; i < p.dst.size(); ++i) seconds += p.dst[i] == p.second[i];
    EXPECT_EQ(seconds, p.dst.size() / 8);
}

TEST(Effect, ZoomGlow)
{
    ExpectEveryPixel(24, 255, First);  // c = 0: a copy
    // Level 0: c = 255, factor 1 / 1.05. At 128 x 128, target (0, 0) reads
    // row and column floor(64 - 64 / 1.05) = 3. Source byte 0 lifts to
    // 0 + 255 x 102 / 255 = 102; mask 255 gives w = 255; over a target byte
    // of 0: 0 + ((102 x 255) >> 8) = 101.
    CEffect e(128, 128);
    Pixels src(128 * 128, 0u), mask(128 * 128, 0xFFFFFFFFu), dst(128 * 128, 0x11111111u);
    src[3 * 128 + 3] = Bgra(0, 255, 0, 0);
    mask[3 * 128 + 3] = Bgra(255, 255, 128, 0);
    e.ZoomGlow(dst.data(), src.data(), mask.data(), 0);
    // B: 101; G: L = 255, w = 255 -> (255 x 255) >> 8 = 254; R: w = 128 -> (102 x 128) >> 8 = 51; A: w = 0.
    EXPECT_EQ(dst[0], Bgra(101, 254, 51, 0));
    // Level 153: c = floor((1 - 102 / 204) x 255) = 127, factor 1 / 1.65:
    // target (0, 0) reads (25, 25), a 0 lifted to 102, mask 255 gives
    // w = 127: 0 + ((102 x 127) >> 8) = 50.
    e.ZoomGlow(dst.data(), src.data(), mask.data(), 153);
    EXPECT_EQ(dst[0] & 0xFF, 50u);
}

TEST(Effect, TileFlip)
{
    ExpectEveryPixel(25, 0, First);
    ExpectEveryPixel(25, 255, Second);
    // 200 x 150 at 128: block count 5, angles 100 - 5j for diagonals 0..5.
    // Tile (0, 0) at 100 degrees shows the back: pixels (u, v) = (-29, -29)
    // of the second picture, mirrored to (63 - 3, 63 - 3), land last on
    // (32 + 5, 32 + 5); the tile's corner stays clear.
    Pictures p(200, 150);
    CEffect e(150, 200);
    e.TileFlip(p.dst.data(), p.first.data(), p.second.data(), 128);
    EXPECT_EQ(p.dst[p.At(37, 37)], p.second[p.At(60, 60)]);
    EXPECT_EQ(p.dst[p.At(0, 0)], 0u);
    // Level 20: angles 15, 10, 5, 0...: tile (0, 1) (diagonal 1) is copied from the first.
    e.TileFlip(p.dst.data(), p.first.data(), p.second.data(), 20);
    for (int y = 0; y < 64; ++y)
        for (int x = 64; x < 128; ++x) ASSERT_EQ(p.dst[p.At(y, x)], p.first[p.At(y, x)]);
}

TEST(Effect, TileFlipDrawsEveryDiagonalAtPartialTiles)
{
    // 800 x 600: 13 x 10 tiles, the bottom-right one on diagonal 21.
    Pictures p(800, 600);
    CEffect e(600, 800);
    for (int level = 1; level < 255; level += 7)
        ASSERT_TRUE(e.TileFlip(p.dst.data(), p.first.data(), p.second.data(), level));
    // Level 254: every angle but the last diagonals' is past 170: those are copied from the second.
    e.TileFlip(p.dst.data(), p.first.data(), p.second.data(), 254);
    EXPECT_EQ(p.dst[p.At(0, 0)], p.second[p.At(0, 0)]);
}

TEST(Effect, MmxFormsGiveThePlainResults)
{
    // Every level on a picture whose byte count leaves a tail after the
    // 8-byte steps, a few levels at the full sizes.
    std::vector<int> everyLevel;
    for (int level = -2; level <= 258; ++level) everyLevel.push_back(level);
    const std::vector<int> someLevels{0, 1, 64, 128, 255};
    const struct {
        Size2 size;
        const std::vector<int>& levels;
    } cases[] = {{{37, 9}, everyLevel}, {{3, 1}, everyLevel}, {{128, 128}, someLevels}, {{200, 150}, someLevels}};
    for (const auto& [size, levels] : cases) {
        Engines e(size.w, size.h);
        for (int op : {1, 6, 7, 9, 10, 24})
            for (int level : levels) {
                Pictures p(size.w, size.h), q(size.w, size.h);
                e.plain.Run(op, p.dst.data(), p.first.data(), p.second.data(), p.third.data(), level);
                e.mmx.Run(op, q.dst.data(), q.first.data(), q.second.data(), q.third.data(), level);
                ASSERT_EQ(p.dst, q.dst) << "operation " << op << " level " << level;
            }
    }
}
