#pragma once
// Picture-coordinate helpers for the image tests: every test reads and writes
// pixels through these, so the bottom-up storage is exercised in one place.
#include <cstdint>
#include <vector>

#include "base/DIB.h"

namespace dibtest {

// Pixel at picture position (x, y), y from the top, ignoring the offset.
inline uint32_t Px(const UDIB& image, int32_t x, int32_t y) { return *image.PixelAt(x, y); }
inline void SetPx(UDIB& image, int32_t x, int32_t y, uint32_t argb) { *image.PixelAt(x, y) = argb; }

// A 32-bit image filled row by row (top row first) from a list of pixels.
inline UDIB Make(int32_t w, int32_t h, const std::vector<uint32_t>& topDown)
{
    UDIB image;
    image.Create(w, h, 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) SetPx(image, x, y, topDown[size_t(y) * size_t(w) + size_t(x)]);
    return image;
}

// All pixels top row first.
inline std::vector<uint32_t> Pixels(const UDIB& image)
{
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) out.push_back(Px(image, x, y));
    return out;
}

// Deterministic test pattern with alpha 0, 255 and partial values mixed.
inline uint32_t PatternPixel(uint32_t i)
{
    uint32_t v = i * 2654435761u + 0x9E3779B9u;
    v ^= v >> 15;
    v *= 0x85EBCA6Bu;
    v ^= v >> 13;
    const uint32_t kind = v % 5;
    const uint32_t alpha = kind < 2 ? 0 : kind < 4 ? 255 : ((v >> 8) & 0xFF);
    return (alpha << 24) | ((v >> 5) & 0xFFFFFF);
}

inline UDIB MakePattern(int32_t w, int32_t h, uint32_t seed)
{
    UDIB image;
    image.Create(w, h, 4);
    uint32_t* p = reinterpret_cast<uint32_t*>(image.pixels);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) p[i] = PatternPixel(uint32_t(i) + seed * 7919u);
    return image;
}

} // namespace dibtest
