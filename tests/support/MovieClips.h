#pragma once
// Movie clips for the tests: every frame one solid colour from a table, and a
// colour comparison loose enough for lossy video.
#include <cstdint>
#include <cstdlib>

// Paints frame n in the colour colours(n) (0x00RRGGBB); context is the
// colour function.
using ClipColour = uint32_t (*)(int32_t frame);
inline void PaintSolidClipFrame(int32_t frame, int32_t width, int32_t height, uint8_t* bgra, void* context)
{
    const uint32_t c = reinterpret_cast<ClipColour>(context)(frame);
    for (int32_t i = 0; i < width * height; ++i) {
        bgra[4 * i] = uint8_t(c);
        bgra[4 * i + 1] = uint8_t(c >> 8);
        bgra[4 * i + 2] = uint8_t(c >> 16);
        bgra[4 * i + 3] = 255;
    }
}

// Blue, green and red each within 12 of each other (alpha ignored).
inline bool NearColour(uint32_t a, uint32_t b)
{
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > 12) return false;
    return true;
}
