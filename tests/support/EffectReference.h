#pragma once
// The effect and scaler formulas written the slow, literal way, for the tests
// and for the benchmarks' check of the fast loops. Header only, so that the
// benchmark program can use it without the test libraries.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace reference {

inline uint8_t Channel(uint32_t p, int c) { return uint8_t(p >> (8 * c)); }

// Blur: B, G, R averaged over rows i - r .. i + r - 1 and columns
// j - r .. j + r - 1 inside the picture, alpha 0; a copy below level 64.
inline std::vector<uint32_t> Blur(const std::vector<uint32_t>& src, int w, int h, int a)
{
    if (a < 64) return src;
    const int r = a >> 5;
    std::vector<uint32_t> out(src.size());
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            uint32_t sum[3] = {0, 0, 0}, count = 0;
            for (int y = std::max(0, i - r); y <= std::min(h - 1, i + r - 1); ++y)
                for (int x = std::max(0, j - r); x <= std::min(w - 1, j + r - 1); ++x, ++count)
                    for (int c = 0; c < 3; ++c) sum[c] += Channel(src[size_t(y) * size_t(w) + size_t(x)], c);
            out[size_t(i) * size_t(w) + size_t(j)] = (sum[0] / count) | ((sum[1] / count) << 8) | ((sum[2] / count) << 16);
        }
    return out;
}

// Mosaic: every sample's square of rows y - n/2 .. y + n - 1 drawn in turn
// with the sample's B, G, R over what dst held (alpha kept).
inline void Mosaic(std::vector<uint32_t>& dst, const std::vector<uint32_t>& src, int w, int h, int a)
{
    if (a <= 15) {
        dst = src;
        return;
    }
    const int n = (a >> 3) * 2;
    for (int y = 0; y < h; y += n)
        for (int x = 0; x < w; x += n) {
            const uint32_t colour = src[size_t(y) * size_t(w) + size_t(x)] & 0x00FFFFFFu;
            for (int i = std::max(0, y - n / 2); i <= std::min(h - 1, y + n - 1); ++i)
                for (int j = std::max(0, x - n / 2); j <= std::min(w - 1, x + n - 1); ++j) {
                    uint32_t& p = dst[size_t(i) * size_t(w) + size_t(j)];
                    p = (p & 0xFF000000u) | colour;
                }
        }
}

// The effect engine's sine table entry: trunc(255 sin(i pi / 128)) in single precision.
inline int Sine(int i) { return int(255.0f * float(std::sin(double(float(i) * 3.1415927f / 128.0f)))); }

// The pictures an operation reads, and what the output held before.
struct Inputs {
    const uint32_t* first;
    const uint32_t* second;
    const uint32_t* third;  // the rule
    const uint32_t* before;
    int w, h;
};

// Pixel (row, column) in memory order of operation op (the plain forms) at
// level a, from its formula. False for the operations drawn as a whole
// (blur, stars, mosaic, tile flip), which have their own checks.
inline bool Pixel(int op, int a, const Inputs& in, int row, int column, uint32_t& out)
{
    const size_t i = size_t(row) * size_t(in.w) + size_t(column);
    const uint32_t f = in.first[i], s = in.second[i], t = in.third[i], d = in.before[i];
    auto bytes = [&](auto&& formula, int count) {
        uint32_t v = d;
        for (int c = 0; c < count; ++c) {
            const uint32_t byte = uint8_t(formula(int(Channel(f, c)), int(Channel(s, c)), int(Channel(t, c)), c));
            v = (v & ~(0xFFu << (8 * c))) | byte << (8 * c);
        }
        return v;
    };
    auto inside = [&](int y, int x) { return y >= 0 && y < in.h && x >= 0 && x < in.w; };
    auto at = [&](const uint32_t* p, int y, int x) { return p[size_t(y) * size_t(in.w) + size_t(x)]; };
    auto moved = [&](int dx, int dy) {
        const int y = row - dy, x = column - dx;
        return inside(y, x) ? at(in.first, y, x) : d;
    };
    auto blend = [&](int k) {
        if (k <= 0) return f;
        if (k >= 255) return s;
        return bytes([k](int fc, int sc, int, int) { return fc + int(std::floor(k * (sc - fc) / 256.0)); }, 3);
    };
    auto zoom = [&](double k) -> uint32_t {
        auto index = [k](int p, int centre) {
            const double v = std::trunc(centre + k * (p - centre));
            return v >= -2147483648.0 && v <= 2147483647.0 ? int64_t(v) : int64_t(-1);
        };
        const int64_t x = index(column, in.w / 2), y = index(row, in.h / 2);
        return x >= 0 && x < in.w && y >= 0 && y < in.h ? at(in.first, int(y), int(x)) : 0u;
    };
    static const int kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const int swing = (-4 * a) & 255;
    switch (op) {
    case 1: out = bytes([a](int fc, int, int, int) { return (a * fc) >> 8; }, 4); return true;
    case 2:
        out = a == 0 ? f : a >= 255 ? s : bytes([a](int fc, int sc, int, int) { return fc + int(std::floor(a * (sc - fc) / 256.0)); }, 4);
        return true;
    case 4: out = ~f; return true;
    case 5: {
        const int grey = (Channel(f, 0) + 4 * Channel(f, 1) + 2 * Channel(f, 2)) / 7;
        out = bytes([a, grey](int fc, int, int, int) { return fc + int(std::floor((grey - fc) * a / 256.0)); }, 3);
        return true;
    }
    case 6:
        out = bytes([a](int fc, int sc, int, int) { return fc + int(std::floor(a * (std::min(255, fc + sc) - fc) / 256.0)); }, 4);
        return true;
    case 7:
        out = bytes([a](int fc, int sc, int, int) { return fc - int(std::ceil(a * (fc - std::max(0, fc - sc)) / 256.0)); }, 4);
        return true;
    case 8: {
        if (a >= 224) {
            out = s;
            return true;
        }
        const bool firstBase = a < 112;
        const int n = firstBase ? 8 - (a >> 4) : (a >> 4) - 4;
        const uint32_t base = firstBase ? f : s, dot = firstBase ? s : f;
        out = row % n == 0 && column % n == 0 ? (base & 0xFF000000u) | (dot & 0x00FFFFFFu) : base;
        return true;
    }
    case 9: out = bytes([a](int fc, int sc, int r, int) { return a < r ? fc : sc; }, 4); return true;
    case 10:
        out = bytes([a](int fc, int sc, int r, int) {
            return 2 * a >= r ? fc + int(std::floor(std::clamp(2 * a - r, 0, 256) * (sc - fc) / 256.0)) : fc;
        }, 4);
        return true;
    case 13: out = moved(-int(std::floor((4 * a - 768) * Sine(swing) / 4096.0)), -int(std::floor(Sine(swing + 64) / 32.0))); return true;
    case 14: out = moved(-int(std::floor((4 * a - 768) * Sine(swing) / 4096.0)), 0); return true;
    case 15: out = moved(0, -int(std::floor(Sine(swing + 64) / 16.0))); return true;
    case 16: {
        const int sn = Sine(a & 255), cs = Sine((a & 255) + 64), w2 = in.w / 2, h2 = in.h / 2;
        auto fl = [](int v) { return int(std::floor(v / 256.0)); };
        const int x = fl(cs * (column - w2)) + w2 - fl(sn * (row - h2));
        const int y = fl(cs * (row - h2)) + fl(sn * (column - w2)) + h2;
        out = inside(y, x) ? at(in.first, y, x) : 0u;
        return true;
    }
    case 17: out = zoom(64.0 / (a + 64)); return true;
    case 18: out = zoom(256.0 / (a + 1)); return true;
    case 20:
    case 21:
    case 22: {
        if (a == 0 || a >= 255) {
            out = a == 0 ? f : s;
            return true;
        }
        const int y = op == 21 ? in.h - 1 - row : row;
        out = blend(op == 20 ? 3 * a - 8 * (column / 16 + column % 16)
                             : int(std::floor(a * 616 / 256.0)) - 8 * (y / 16 + y % 16));
        return true;
    }
    case 23: out = a <= 15 ? f : (a >> 4) < kDither[row % 4][column % 4] ? f : s; return true;
    case 24: {
        const int c = a < 51 ? 255 : int(std::floor((1.0 - (a - 51) / 204.0) * 255.0));
        if (c == 0) {
            out = f;
            return true;
        }
        const double x = 1.0 / (a / 255.0 + 1.05);
        const int y0 = int(std::floor(in.h / 2 + x * (row - in.h / 2)));
        const int x0 = int(std::floor(in.w / 2 + x * (column - in.w / 2)));
        if (!inside(y0, x0)) {
            out = d;
            return true;
        }
        const uint32_t z = at(in.first, y0, x0), m = at(in.second, y0, x0);  // the mask is the second operand
        out = bytes([&](int here, int, int, int ch) {
            const int lifted = Channel(z, ch) + (255 - Channel(z, ch)) * 102 / 255;
            const int w = c * Channel(m, ch) / 255;
            return here + int(std::floor((lifted - here) * w / 256.0));
        }, 4);
        return true;
    }
    default: return false;
    }
}

// Scaler tap i of n outputs over s sources in closed form: source
// floor(i (s - 1) / (n - 1)) and the weight of the next source from the
// remainder; one output takes source 0.
struct Tap {
    int k;
    int weight;
};
inline Tap TapOf(int i, int n, int s)
{
    if (n == 1) return {0, 0};
    const int64_t t = int64_t(i) * (s - 1);
    return {int(t / (n - 1)), int((t % (n - 1)) * 256 / (n - 1))};
}

// Output pixel (row i, column j) of a w x h frame scaled to n x m.
inline uint32_t Nearest(const uint32_t* src, int w, int h, int i, int j, int n, int m)
{
    return src[size_t(TapOf(i, m, h).k) * size_t(w) + size_t(TapOf(j, n, w).k)];
}

inline uint32_t Bilinear(const uint32_t* src, int w, int h, int i, int j, int n, int m)
{
    const Tap ty = TapOf(i, m, h), tx = TapOf(j, n, w);
    const int y1 = std::min(ty.k + 1, h - 1), x1 = std::min(tx.k + 1, w - 1);
    auto at = [&](int y, int x, int c) { return int(Channel(src[size_t(y) * size_t(w) + size_t(x)], c)); };
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const int wx = tx.weight, wy = ty.weight;
        const int top = (at(ty.k, tx.k, c) * (256 - wx) + at(ty.k, x1, c) * wx) >> 8;
        const int bottom = (at(y1, tx.k, c) * (256 - wx) + at(y1, x1, c) * wx) >> 8;
        out |= uint32_t((top * (256 - wy) + bottom * wy) >> 8) << (8 * c);
    }
    return out;
}

// Pseudo-random pixels, every byte different from its neighbours.
inline std::vector<uint32_t> Noise(size_t count, uint32_t seed)
{
    std::vector<uint32_t> v(count);
    for (auto& p : v) {
        seed = seed * 1103515245u + 12345u;
        p = seed ^ (seed >> 13);
    }
    return v;
}

} // namespace reference
