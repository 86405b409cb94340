#pragma once
// Byte builders for image fixtures, written from the file layouts and
// independent of the engine's writers.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/ByteBuilder.h"

// One "VKS-Graphics" image: header fields (-1 means "as the pixels imply")
// followed by the pixel data and an optional palette.
struct GraphicsFixture {
    GraphicsFixture(int32_t w, int32_t h, int32_t fmt, int32_t comp, int32_t rev, std::vector<uint8_t> bytes)
        : width(w), height(h), format(fmt), compression(comp), revision(rev), data(std::move(bytes)) {}
    int32_t width = 1;
    int32_t height = 1;
    int32_t format = 0;
    int32_t compression = 0;
    int32_t revision = 0;
    std::vector<uint8_t> data;
    std::string magic = "VKS-Graphics";
    int32_t offsetX = 0, offsetY = 0;
    int32_t cellX = 0, cellY = 0;
    int32_t cellWidth = -1, cellAreaHeight = -1;
    int32_t currentCell = 0, cellCount = 1;
    int64_t decodedBytes = -1, dataOffset = -1, dataSize = -1;
    uint32_t paletteOffset = 0;
    int32_t inverseOpacity = 0, blendMode = 0;
    std::vector<uint32_t> palette;   // appended after the data when not empty

    std::vector<uint8_t> Build() const
    {
        const int64_t pixels = int64_t(width) * height;
        uint32_t palOffset = paletteOffset;
        if (!palette.empty() && !palOffset) palOffset = uint32_t(64 + data.size());
        ByteBuilder b;
        b.fixed(magic, 16).u8(revision).u8(1);
        b.u32(uint32_t(decodedBytes >= 0 ? decodedBytes : pixels * (format == 2 ? 1 : 4)));
        b.u16(uint32_t(width)).u16(uint32_t(height)).u32(16).u16(0);
        b.u16(uint32_t(offsetX)).u16(uint32_t(offsetY)).u16(uint32_t(cellX)).u16(uint32_t(cellY));
        b.u16(uint32_t(cellWidth >= 0 ? cellWidth : width)).u16(uint32_t(cellAreaHeight >= 0 ? cellAreaHeight : height));
        b.u8(currentCell).u8(cellCount).u16(0).u8(format).u8(compression);
        b.u32(uint32_t(dataOffset >= 0 ? dataOffset : 64)).u32(uint32_t(dataSize >= 0 ? dataSize : int64_t(data.size())));
        b.u32(palOffset).u8(inverseOpacity).u8(blendMode);
        b.bytes(data);
        for (uint32_t e : palette) b.u32(e);
        return b.take();
    }
};

// The 32-byte "VKS-Composition" header; the layers follow.
inline std::vector<uint8_t> CompositionHeader(uint32_t layers, int32_t width, int32_t height, uint32_t revision = 0)
{
    return ByteBuilder().fixed("VKS-Composition", 16).u8(revision).u8(layers).u32(0).u16(uint32_t(width))
        .u16(uint32_t(height)).fill(6).take();
}

// A BMP: headers, palette, then the rows exactly as given (already padded).
struct BmpFixture {
    BmpFixture(int32_t w, int32_t h, int32_t bits, std::vector<uint8_t> bytes)
        : width(w), height(h), bitCount(bits), rows(std::move(bytes)) {}
    int32_t width = 1;
    int32_t height = 1;
    int32_t bitCount = 24;
    std::vector<uint8_t> rows;
    std::vector<uint32_t> palette;
    int64_t pixelOffset = -1;

    std::vector<uint8_t> Build() const
    {
        const uint32_t offset = uint32_t(pixelOffset >= 0 ? pixelOffset : 54 + 4 * int64_t(palette.size()));
        ByteBuilder b;
        b.str("BM").u32(uint32_t(54 + 4 * palette.size() + rows.size())).u32(0).u32(offset);
        b.u32(40).i32(width).i32(height).u16(1).u16(uint32_t(bitCount)).u32(0).u32(uint32_t(rows.size()));
        b.fill(16);
        for (uint32_t e : palette) b.u32(e);
        b.bytes(rows);
        return b.take();
    }
};

// Packed pixels of a small picture with runs, repeats and noise.
inline std::vector<uint8_t> TestPixels(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < bytesPerPixel; ++c)
                out.push_back(uint8_t(c == 3 ? (x < width / 2 ? 255 : x * 40) : (x / 3) * 50 + y * 7 + c * 30 + ((x * 7 + y * 3) % 5 == 0)));
    return out;
}

// B, G, R triples expanded to B, G, R, 255.
inline std::vector<uint8_t> WithOpaqueAlpha(const std::vector<uint8_t>& bgr)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) out.insert(out.end(), {bgr[i], bgr[i + 1], bgr[i + 2], 255});
    return out;
}
