#pragma once
// Image files in and out of UDIB: the loaders (UDIB::LoadFile,
// UDIB::LoadFromMemory, UDIB::LoadGraphicsData are defined here), the
// "VKS-Graphics" writer and the 24-bit BMP writer.
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/DIB.h"
#include "platform/FileSystem.h"

// Deepest nesting of compositions inside compositions, and the most layers one
// load may read in all, so a hostile file cannot make the walk explode.
constexpr int32_t kMaxCompositionDepth = 8;
constexpr int32_t kMaxCompositionLayers = 4096;

// Writes one "VKS-Graphics" image at the file's position (the position
// afterwards is the end of the image): 0 success, 1 no pixels or no usable
// file, 3 compression above 2, 4 bit count other than 8, 24, 32, 5 a write
// error. pixels are packed rows of bitCount / 8 bytes per pixel; they are not
// changed. The file is not closed.
int32_t WriteGraphicsStream(platform::File& file, int32_t width, int32_t height, int32_t offsetX, int32_t offsetY,
                            int32_t bitCount, int32_t cellCount, int32_t compression, uint8_t inverseOpacity,
                            uint8_t blendMode, const uint8_t* pixels, const uint32_t* palette);
// One image (offset 0, 0, one cell, opaque, blend mode 0) as a whole file:
// written beside the path and renamed over it, so a failed write leaves no
// partial file. 1 when the file cannot be written, else as above.
int32_t WriteGraphicsFile(std::u16string_view path, int32_t width, int32_t height, int32_t bitCount,
                          int32_t compression, const uint8_t* pixels, const uint32_t* palette);

// The 24-bit BMP of a 32-bit image (headers and rows); empty when the image
// has no 32-bit pixels.
std::vector<uint8_t> MakeBMP24(const UDIB& image);
// Writes MakeBMP24 to name + ".bmp"; false when there is nothing to write or
// the file cannot be written.
bool SaveImageBMP(std::u16string_view name, const UDIB& image);
