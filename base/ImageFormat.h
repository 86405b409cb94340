#pragma once
// Byte-level readers and writers of the three image formats: Windows BMP, the
// single image "VKS-Graphics" (one plane per channel, raw, run-length or LZ
// after a delta step) and the layered "VKS-Composition". They work on plain
// buffers with every length checked; base/ImageFile.h puts them into UDIB.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kBmpHeaderSize = 54;          // file header 14 + info header 40
constexpr size_t kGraphicsHeaderSize = 64;
constexpr size_t kCompositionHeaderSize = 32;
constexpr size_t kGraphicsPaletteBytes = 1024; // 256 four-byte entries

// ---------------------------------------------------------------- BMP

struct BmpInfo {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;       // 8, 24 or 32
    uint32_t pixelOffset = 0;
    uint32_t paletteCount = 0;   // 8-bit files: entries between the headers and the pixels
    size_t fileRowBytes = 0;     // a file row, padded to 4 bytes
    size_t DecodedBytes() const; // width x height, x 4 for 24 and 32 bits
};

// Reads and checks the headers: bit count 8, 24 or 32, positive sizes, the
// pixel data at or after the headers and every row inside the data.
bool ParseBmpHeader(const uint8_t* data, size_t size, BmpInfo& info);
// Unpacks the rows into out (DecodedBytes): 8-bit rows of width bytes,
// 24-bit pixels as B, G, R, 255, 32-bit pixels with the fourth byte inverted
// (files keep 255 minus the alpha). palette (256 entries, or null) receives
// the 8-bit file's entries. The rows stay bottom-up.
bool ReadBmpPixels(const uint8_t* data, size_t size, const BmpInfo& info, uint8_t* out, size_t outBytes,
                   uint32_t* palette);

// A BMP of packed rows (kept in memory order). bitCount 24: from B, G, R, A
// pixels, alpha dropped; 32: B, G, R, A with the fourth byte stored as 255
// minus the alpha; 8: one byte per pixel with a 256-entry palette (grey
// levels when palette is null). Empty for other bit counts or no pixels.
std::vector<uint8_t> MakeBmpBytes(int32_t width, int32_t height, int32_t bitCount, const uint8_t* pixels,
                                  const uint32_t* palette = nullptr);
inline std::vector<uint8_t> MakeBmp24Bytes(int32_t width, int32_t height, const uint8_t* bgra)
{
    return MakeBmpBytes(width, height, 24, bgra);
}

// ---------------------------------------------------------------- VKS-Graphics

// Results of ReadGraphicsData.
enum GraphicsResult : int32_t {
    kGraphicsOk = 0,
    kGraphicsNotGraphics = 1,     // magic missing
    kGraphicsBadFormat = 2,       // unknown pixel format
    kGraphicsBadCompression = 3,  // unknown compression, or LZ with revision 0
    kGraphicsBadData = 4,         // sizes, rectangles or streams do not fit
};

struct GraphicsInfo {
    uint8_t revision = 0;
    uint8_t imageCount = 0;
    uint32_t decodedBytes = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int16_t cellX = 0;
    int16_t cellY = 0;
    int16_t cellWidth = 0;
    int16_t cellAreaHeight = 0;   // cell height = this / cell count
    uint8_t currentCell = 0;
    uint8_t cellCount = 0;        // as stored (0 means 1)
    uint8_t format = 0;           // 0 BGRA, 1 BGR, 2 one byte per pixel
    uint8_t compression = 0;      // 0 raw, 1 run-length, 2 LZ with delta
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;
    uint32_t paletteOffset = 0;   // 0 when none
    uint8_t inverseOpacity = 0;   // 255 minus the opacity
    uint8_t blendMode = 0;

    size_t PixelCount() const { return size_t(width) * size_t(height); }
    // Bytes per decoded pixel: 1 for format 2, else 4.
    size_t DecodedPixelBytes() const { return format == 2 ? 1 : 4; }
};

// Reads the 64-byte header and checks it against the data: positive sizes,
// decoded size equal to width x height x bytes per pixel, cell and clip
// rectangles inside the image, data and palette inside the block, raw data of
// exactly the pixels' size.
int32_t ParseGraphicsHeader(const uint8_t* data, size_t size, GraphicsInfo& info);
// Parses the header (info may be null) and, when pixels is not null, decodes
// the image into it (pixelBytes must hold the decoded size) and copies the
// palette into palette (256 entries) when the file has one and palette is not null.
// Compressed planes may decode fewer samples than the picture has: the bytes
// they leave are not written (the caller clears them first), and a 24-bit
// picture gets alpha 255 only as far as its planes reached, so a small file
// declaring a huge picture touches little memory.
int32_t ReadGraphicsData(const uint8_t* data, size_t size, GraphicsInfo* info, uint8_t* pixels, size_t pixelBytes,
                         uint32_t* palette);

// Plane streams. A plane is every stride-th byte of samples, count of them.
// The encoders append one stream; the decoders read one stream from at most
// size bytes, write at most count samples (the first ones; decoded, when not
// null, receives how many) and return the bytes consumed, or 0 when the
// stream is truncated or holds an impossible copy.
void EncodePlaneRLE(const uint8_t* samples, size_t count, size_t stride, std::vector<uint8_t>& out);
void EncodePlaneLZ(const uint8_t* samples, size_t count, size_t stride, std::vector<uint8_t>& out);
size_t DecodePlaneRLE(const uint8_t* stream, size_t size, uint8_t* out, size_t count, size_t stride,
                      size_t* decoded = nullptr);
size_t DecodePlaneLZ(const uint8_t* stream, size_t size, uint8_t* out, size_t count, size_t stride,
                     size_t* decoded = nullptr);

struct GraphicsImageParams {
    int32_t width = 0;
    int32_t height = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t bitCount = 32;          // 32 -> format 0, 24 -> 1, 8 -> 2
    int32_t cellCount = 1;
    int32_t compression = 0;
    uint8_t inverseOpacity = 0;
    uint8_t blendMode = 0;
    const uint8_t* pixels = nullptr; // packed rows of bitCount / 8 bytes per pixel
    const uint32_t* palette = nullptr; // 256 entries, or null
};

// One "VKS-Graphics" image appended to out: 0 success, 1 no pixels, 3
// compression above 2, 4 bit count other than 8, 24, 32.
int32_t BuildGraphicsImage(const GraphicsImageParams& params, std::vector<uint8_t>& out);

// ---------------------------------------------------------------- VKS-Composition

struct CompositionInfo {
    uint8_t revision = 0;
    uint8_t layerCount = 0;
    int16_t width = 0;
    int16_t height = 0;
};

// All 16 bytes of the magic "VKS-Composition" with its terminating zero.
bool IsComposition(const uint8_t* data, size_t size);
bool ParseCompositionHeader(const uint8_t* data, size_t size, CompositionInfo& info);
// The start of the layer after the one at start: start + the layer's data
// offset (+50) + data size (+54). False when those fields or the result lie
// outside the data, or when the walk would not move forward.
bool NextLayerStart(const uint8_t* data, size_t size, size_t start, size_t& next);
