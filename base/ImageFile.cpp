/*
 * Turns the bytes of a BMP, a VKS-Graphics picture or a VKS-Composition into the fields and pixels
 * of a UDIB, and encodes pixels back into files. Loading runs from the file to the memory loader,
 * which picks the format by its first bytes; compositions then recurse into their layers, sharing
 * one LoadBudget. The loaders check the header and the size limits before they reserve pixels,
 * then reset the fields, then decode. A load that fails releases the image, so the caller's
 * previous picture is gone too. The writers build the complete output in memory before they touch
 * the file.
 */
#include "base/ImageFile.h"

#include <algorithm>
#include <string>

#include "base/ImageFormat.h"
#include "base/Log.h"

namespace {

// Every field of a freshly loaded image, keeping the pixel store so that a
// re-load of the same or a smaller size does not allocate.
void ResetForLoad(UDIB& image, int32_t width, int32_t height, uint16_t bitCount, uint32_t sizeImage)
{
    // Layers of an earlier composition would otherwise stay attached to the new picture.
    image.ReleaseSubImages();
    image.header = DIBHeader{};
    image.header.size = 40;
    image.header.width = width;
    image.header.height = height;
    image.header.planes = 1;
    image.header.bitCount = bitCount;
    image.header.sizeImage = sizeImage;
    image.offsetX = image.offsetY = 0;
    image.cell = DIBRect{0, 0, width, height};
    image.clip = Rect{0, 0, width, height};
    image.currentCell = 0;
    image.cellCount = 1;
    image.opacity = 255;
    image.blendMode = kBlendAlpha;
    image.scale = 1.0f;
    image.rotationX = image.rotationY = image.rotationZ = 0;
    image.frontCell = image.backCell = 0;
    image.transformed = 0;
}

// Returns false so that a loader can drop a half-filled image and report failure in one statement.
bool Fail(UDIB& image)
{
    image.Release();
    return false;
}

// 24-bit files are widened to 32-bit pixels: 3 x 2 pixels take two padded rows of 12 bytes in the
// file but 24 bytes here.
bool LoadBmp(UDIB& image, const uint8_t* data, size_t size)
{
    BmpInfo info;
    if (!ParseBmpHeader(data, size, info)) return Fail(image);
    const size_t bytes = info.DecodedBytes();
    // The limit is tested before memory is requested, so an oversized header costs no allocation.
    if (!PictureSizeAllowed(info.width, info.height, bytes, u"UDIB::LoadFromMemory") || !image.ReservePixels(bytes))
        return Fail(image);
    const bool eightBit = info.bitCount == 8;
    ResetForLoad(image, info.width, info.height, eightBit ? 8 : 32, uint32_t(bytes));
    // Must follow ResetForLoad, which sets kBlendAlpha. A 24-bit source gets alpha 255 everywhere,
    // so a plain copy is enough.
    image.blendMode = info.bitCount == 32 ? kBlendAlpha : kBlendCopy;
    // The reader stores colours through image.palette, so the palette is set up first; a file with
    // fewer than 256 entries overwrites only the first ones.
    if (eightBit && !image.SetPalette(0, nullptr)) return Fail(image);
    if (!ReadBmpPixels(data, size, info, image.pixels, image.capacity, eightBit ? image.palette : nullptr))
        return Fail(image);
    return true;
}

// What one load may still take: layers in all, and the decoded bytes of the
// layers of the outermost composition.
struct LoadBudget {
    int32_t layers = kMaxCompositionLayers;
    // Stays 0 until an outermost composition sets it; a picture loaded on its own is not charged.
    uint64_t layerBytes = 0;
};

// Calls ReadGraphicsData twice: without pixels it only parses the header, which gives the size to
// reserve, and the second call decodes.
bool LoadSingle(UDIB& image, const uint8_t* data, size_t size, bool layer, LoadBudget& budget)
{
    GraphicsInfo info;
    if (ReadGraphicsData(data, size, &info, nullptr, 0, nullptr) != kGraphicsOk) return Fail(image);
    if (!PictureSizeAllowed(info.width, info.height, info.decodedBytes, u"UDIB::LoadGraphicsData")) return Fail(image);
    if (layer) {
        // Compared before the subtraction below, because the unsigned allowance would wrap to a
        // huge value.
        if (info.decodedBytes > budget.layerBytes) {
            LogWrite(1, u"UDIB::LoadGraphicsData : 合成画像のレイヤーが大きすぎます : %d x %d\n", int32_t(info.width),
                     int32_t(info.height));
            return Fail(image);
        }
        budget.layerBytes -= info.decodedBytes;
    }
    // Raw data writes every byte; planes may stop short, and what they leave
    // must not be whatever the store held before.
    const bool cleared = info.compression != 0;
    if (!(cleared ? image.ReserveClearedPixels(info.decodedBytes) : image.ReservePixels(info.decodedBytes)))
        return Fail(image);
    const bool eightBit = info.format == 2;
    ResetForLoad(image, info.width, info.height, eightBit ? 8 : 32, info.decodedBytes);
    // A stored count of 0 means one cell and would otherwise divide by zero below.
    const uint32_t cells = info.cellCount ? info.cellCount : 1;
    image.offsetX = info.offsetX;
    image.offsetY = info.offsetY;
    // Cells are stacked vertically: an area 300 high with 3 cells gives a cell height of 100, and
    // a remainder is dropped. The clip covers the whole area.
    image.cell = DIBRect{info.cellX, info.cellY, info.cellWidth, int32_t(info.cellAreaHeight / int32_t(cells))};
    image.clip = Rect{info.cellX, info.cellY, info.cellWidth, info.cellAreaHeight};
    image.currentCell = info.currentCell;
    image.cellCount = cells;
    // The file stores the opacity inverted: 0 is opaque, 55 gives 200.
    image.opacity = uint8_t(255 - info.inverseOpacity);
    image.blendMode = info.blendMode;
    if (eightBit && !image.SetPalette(0, nullptr)) return Fail(image);
    if (ReadGraphicsData(data, size, nullptr, image.pixels, image.capacity, eightBit ? image.palette : nullptr) !=
        kGraphicsOk)
        return Fail(image);
    return true;
}

// Declared ahead because LoadAny and LoadLayered call each other.
bool LoadLayered(UDIB& image, const uint8_t* data, size_t size, int32_t depth, LoadBudget& budget);

bool LoadAny(UDIB& image, const uint8_t* data, size_t size, int32_t depth, LoadBudget& budget)
{
    if (IsComposition(data, size)) return LoadLayered(image, data, size, depth, budget);
    return LoadSingle(image, data, size, depth > 0, budget);
}

bool LoadLayered(UDIB& image, const uint8_t* data, size_t size, int32_t depth, LoadBudget& budget)
{
    CompositionInfo info;
    // Compositions at depths 0 to 7 pass; one at depth 8 is refused, though a plain picture there
    // still loads.
    if (depth >= kMaxCompositionDepth || !ParseCompositionHeader(data, size, info)) return Fail(image);
    // A composition holds no pixels of its own, but whoever draws it whole
    // makes a picture of its size.
    if (!PictureSizeAllowed(std::max<int32_t>(info.width, 0), std::max<int32_t>(info.height, 0), 0,
                            u"UDIB::LoadGraphicsData"))
        return Fail(image);
    // Set only by the outermost composition, so nested ones draw on the same allowance instead of
    // renewing it.
    if (depth == 0) budget.layerBytes = GetImageLimits().maxCompositionBytes;
    image.Release();
    ResetForLoad(image, info.width, info.height, 32, 0);
    if (!image.SetSubImageCount(info.layerCount)) return Fail(image);
    size_t start = kCompositionHeaderSize;
    for (uint32_t i = 0; i < info.layerCount; ++i) {
        // Nested layers count too: the 4096th brings the counter to 0 and passes, the 4097th
        // fails. The start test keeps the remaining size from wrapping.
        if (--budget.layers < 0 || start >= size) return Fail(image);
        if (!LoadAny(image.SubImage(i), data + start, size - start, depth + 1, budget)) return Fail(image);
        // The next start is this layer's start plus its data offset and data size: 1000 + 64 + 500
        // = 1564. It must move forward and stay inside the data. Nothing needs to follow the last
        // layer, so it is not asked.
        if (i + 1 < info.layerCount && !NextLayerStart(data, size, start, start)) return Fail(image);
    }
    return true;
}

// Overwrites four existing bytes, lowest first; out must already reach at + 4.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

} // namespace

// ---------------------------------------------------------------- loading

bool UDIB::LoadGraphicsData(const uint8_t* data, size_t size)
{
    LoadBudget budget;
    return LoadAny(*this, data, size, 0, budget);
}

bool UDIB::LoadFromMemory(const uint8_t* data, size_t size)
{
    if (!data) return Fail(*this);
    // Anything without the BMP signature goes to the graphics loader, which rejects data lacking
    // its own magic.
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return LoadBmp(*this, data, size);
    return LoadGraphicsData(data, size);
}

bool UDIB::LoadFile(std::u16string_view path)
{
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        LogWrite(1, u"UDIB::LoadFile : ファイルが読み込めません : %s\n", std::u16string(path));
        // Nothing has touched the image yet, so the old picture is released here; after a failed
        // decode below that has already happened.
        return Fail(*this);
    }
    if (!LoadFromMemory(bytes.data(), bytes.size())) {
        LogWrite(1, u"UDIB::LoadFile : 画像を展開できません : %s\n", std::u16string(path));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing

namespace {

int32_t BuildImage(int32_t width, int32_t height, int32_t offsetX, int32_t offsetY, int32_t bitCount,
                   int32_t cellCount, int32_t compression, uint8_t inverseOpacity, uint8_t blendMode,
                   const uint8_t* pixels, const uint32_t* palette, std::vector<uint8_t>& bytes)
{
    GraphicsImageParams p;
    p.width = width;
    p.height = height;
    p.offsetX = offsetX;
    p.offsetY = offsetY;
    p.bitCount = bitCount;
    p.cellCount = cellCount;
    p.compression = compression;
    p.inverseOpacity = inverseOpacity;
    p.blendMode = blendMode;
    p.pixels = pixels;
    p.palette = palette;
    return BuildGraphicsImage(p, bytes);
}

} // namespace

int32_t WriteGraphicsStream(platform::File& file, int32_t width, int32_t height, int32_t offsetX, int32_t offsetY,
                            int32_t bitCount, int32_t cellCount, int32_t compression, uint8_t inverseOpacity,
                            uint8_t blendMode, const uint8_t* pixels, const uint32_t* palette)
{
    // Tested before encoding, so an unusable file costs no work.
    if (!pixels || !file.IsOpen() || file.Tell() < 0) return 1;
    std::vector<uint8_t> bytes;
    const int32_t result = BuildImage(width, height, offsetX, offsetY, bitCount, cellCount, compression,
                                      inverseOpacity, blendMode, pixels, palette, bytes);
    if (result != 0) return result;
    // Refused parameters returned earlier, with the file untouched; only 5 can follow a started
    // write.
    return file.Write(bytes.data(), bytes.size()) ? 0 : 5;
}

int32_t WriteGraphicsFile(std::u16string_view path, int32_t width, int32_t height, int32_t bitCount,
                          int32_t compression, const uint8_t* pixels, const uint32_t* palette)
{
    std::vector<uint8_t> bytes;
    const int32_t result = BuildImage(width, height, 0, 0, bitCount, 1, compression, 0, 0, pixels, palette, bytes);
    // Code 1 can also come from here, for null pixels.
    if (result != 0) return result;
    return platform::WriteFileAtomic(path, bytes) ? 0 : 1;
}

std::vector<uint8_t> MakeBMP24(const UDIB& image)
{
    if (!image.Is32Bit()) return {};
    std::vector<uint8_t> out = MakeBmp24Bytes(image.Width(), image.Height(), image.pixels);
    // The patches below reach byte 53, so an empty result must leave first.
    if (out.empty()) return out;
    // The image's own header fields beside the 24-bit ones.
    PutU32(out, 38, uint32_t(image.header.xPelsPerMeter));
    PutU32(out, 42, uint32_t(image.header.yPelsPerMeter));
    PutU32(out, 46, image.header.clrUsed);
    PutU32(out, 50, image.header.clrImportant);
    return out;
}

bool SaveImageBMP(std::u16string_view name, const UDIB& image)
{
    const std::vector<uint8_t> bytes = MakeBMP24(image);
    // Leaves before writing, so an existing file is not replaced by an empty one.
    if (bytes.empty()) return false;
    return platform::WriteFileAtomic(std::u16string(name) + u".bmp", bytes);
}
