#pragma once
// How the rest of the engine gets images: by resource name or special name,
// from an image specification in the configuration or in a value-tree node,
// reduced copies for thumbnails, the screen tile below tall pictures, and
// picture export as BMP or JPEG.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/DIB.h"
#include "platform/Geometry.h"

class ConfigSection;
struct ValueNode;

// The screen size of special images, reductions and the tile. The system
// parameters set it at start-up from the configured game size; 800 x 600
// until then. Read-only once set, so thumbnail workers may read it.
void SetGraphicsScreenSize(int32_t width, int32_t height);
Size GetGraphicsScreenSize();

// One graphics resource's bytes, held while they are decoded.
class UManagedImage {
public:
    UManagedImage() = default;
    UManagedImage(const UManagedImage&) = delete;
    UManagedImage& operator=(const UManagedImage&) = delete;
    virtual ~UManagedImage() = default;
    virtual const uint8_t* Data() const { return data_.get(); }
    virtual size_t Size() const { return size_; }
    // True when the resource manager returned the bytes of the name (graphics).
    virtual bool Load(const char16_t* name);

private:
    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
};

// "black", "white", "transparent" (screen size), "reserved" (an empty image),
// "*RRGGBBAA" (screen size, that colour); any other name is a graphics
// resource decoded with UDIB::LoadFromMemory. False for a null name, a missing
// resource or one that does not decode.
bool LoadImageByName(const char16_t* name, UDIB& image);
// The key's text "name[, states[, x[, y]]]" (each number an expression): the
// image by name, states cells, draw offset (x, y). False when the key is
// missing or empty or the image does not load.
bool LoadImageSpecText(const ConfigSection* section, std::u16string_view key, UDIB& image);
// A string node (the image name) or an object node with "name", "max_state"
// (the cell count) and "pos" ([x, y]).
bool LoadImageSpecNode(const ValueNode* node, UDIB& image);

// A thumbnail of the top screen-height rows of a 32-bit image at this ratio of
// the screen size: floor(ratio x width) x floor(ratio x height) pixels of
// B, G, R, 255, rows bottom-up, into pixels. False for a ratio of 0.01 or
// less or an image without 32-bit pixels.
bool MakeReducedImage(const UDIB& image, float ratio, std::vector<uint8_t>& pixels);

// The image drawn (its own blend mode, at 0, 0) onto a cleared canvas of its
// size and written as "VKS-Graphics" with LZ planes. Thumbnail cache files.
bool SaveGraphicsFile(const UDIB& image, std::u16string_view path);
// The image as JPEG at name + ".jpg"; as BMP at name + ".bmp" when JPEG
// output is not available. False when nothing was written.
bool SaveImageJPEG(std::u16string_view name, const UDIB& image);

// Covers the part of a target taller than the screen with copies of the tile
// image named by ["main window"]["screen tile"] (loaded on the first call).
// False only when that first load fails.
bool DrawScreenTile(UDIB& target);
void ClearAndDrawScreenTile(UDIB& target);
// Tests: forget the tile so the next call loads it again.
void ResetScreenTileForTest();
