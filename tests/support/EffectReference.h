#pragma once
// The effect and scaler formulas written the slow, literal way, for the tests
// and for the benchmarks' check of the fast loops. Header only, so that the
// benchmark program can use it without the test libraries.
#include <algorithm>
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
