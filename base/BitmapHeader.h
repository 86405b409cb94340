#pragma once
// The 40-byte bitmap information header that travels with a frame's pixels:
// positive height means rows are stored bottom-up.
#include <cstdint>

struct BitmapInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 32;
    uint32_t compression = 0;      // 0: uncompressed
    uint32_t imageSize = 0;        // bytes of pixel data
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
};

// A 32-bit header for width x height pixels, rows bottom-up.
inline BitmapInfoHeader MakeBitmapInfoHeader32(int32_t width, int32_t height)
{
    BitmapInfoHeader h;
    h.width = width;
    h.height = height;
    h.imageSize = uint32_t(width) * uint32_t(height) * 4u;
    return h;
}
