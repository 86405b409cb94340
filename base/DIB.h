#pragma once
// UDIB: the engine's one image type. 32-bit B, G, R, A pixels (or 8-bit mask
// or palette values) plus everything needed to place the image on a screen:
// draw offset, animation cells, clip rectangle, opacity, blend mode, scale,
// three-axis rotation with its projected quad, and optional sub-images (the
// layers of a composition picture).
//
// Storage is bottom-up: the first row in memory is the bottom row of the
// picture. Every position, rectangle and hit test counts y from the top; use
// PixelRow(y) to reach a picture row.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Geometry.h"

// The 40-byte bitmap header kept with the pixels (fields as stored in a BMP).
struct DIBHeader {
    uint32_t size = 0;       // 40 once created
    int32_t width = 0;
    int32_t height = 0;      // positive: rows bottom-up
    uint16_t planes = 0;     // 1 once created
    uint16_t bitCount = 0;   // 32 or 8
    uint32_t compression = 0;
    uint32_t sizeImage = 0;  // height x (width x bytes rounded up to 4)
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};

// A rectangle given as position and size (cells, source rectangles and the
// rectangles of the primitives), in picture coordinates: y from the top.
struct DIBRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const DIBRect&, const DIBRect&) = default;
};

// One vertex of the projected quad of a rotated image.
struct DIBVertex {
    float x = 0, y = 0, z = 0, u = 0, v = 0;
};

// Pixel operation codes of UDIB::ApplyOperation beside the colour operator
// characters '&', '*', '+', '-', '/', '^'.
enum DIBOperation : int32_t {
    kDIBInvert = 0,
    kDIBGrey = 1,
    kDIBBlur = 2,
    kDIBAlphaScale = 3,
};

// Blend modes of UDIB::Draw (12 and above tint with a colour; -1 the source's own).
enum DIBBlendMode : int32_t {
    kBlendOwn = -1,
    kBlendCopy = 0,
    kBlendKeyedCopy = 1,
    kBlendAlpha = 2,
    kBlendAdd = 3,
    kBlendGrey = 4,
    kBlendScreen = 5,
    kBlendPowerLight = 6,
    kBlendLinearLight = 7,
    kBlendMultiply = 8,
    kBlendDarken = 9,
    kBlendColourBurn = 10,
    kBlendSaturatingAdd = 11,
    kBlendTint = 12,
};

// The process-wide MMX flag that the screen compositor sets when the
// processor has MMX. This build's vector loops give exactly the plain
// formulas' results, so the flag selects nothing; it is kept for its readers.
int32_t GetMMXFlag();
void SetMMXFlag(int32_t flag);

// How large a picture may be, whatever a file, the configuration or a script
// declares: sizes are checked against these before anything is allocated, so
// a hostile or damaged file cannot exhaust memory. Process-wide; set before
// any thread loads images (tests change it and put the defaults back).
struct ImageLimits {
    uint64_t maxPixels = uint64_t(16384) * 16384;       // one picture's width x height
    uint64_t maxCompositionBytes = uint64_t(1) << 30;   // the decoded layers of one composition
};
ImageLimits& GetImageLimits();
// No pixel store is larger than this, whatever the limits are set to.
constexpr uint64_t kMaxPictureBytes = uint64_t(1) << 30;
// Whether a width x height picture of that many bytes of pixels is within the
// limits. A refusal is logged, naming what asked for the picture.
bool PictureSizeAllowed(int64_t width, int64_t height, uint64_t bytes, std::u16string_view what);

class UDIB {
public:
    UDIB();
    UDIB(const UDIB& other);             // empty image, then Copy
    UDIB(UDIB&& other) noexcept;         // takes the other's pixels; leaves it empty
    UDIB& operator=(const UDIB& other);  // Copy
    UDIB& operator=(UDIB&& other) noexcept;
    virtual ~UDIB();

    // ---- Lifetime ----
    // Frees pixels, palette and sub-images; every field back to its empty value
    // (opacity 255, scale 1.0, cell count 0, blend mode 0).
    void Release();
    // Width x height at 1 or 4 bytes per pixel. The store grows only when too
    // small; pixels are not cleared. Cell and clip are the whole image, cell 0
    // of 1, opacity 255, blend mode 2, no rotation; sub-images released.
    // False (image released) when the size cannot be held or allocation fails.
    bool Create(int32_t width, int32_t height, int32_t bytesPerPixel = 4);
    // 32-bit image filled with an ARGB colour (zeroed when the colour is 0).
    bool CreateFilled(int32_t width, int32_t height, uint32_t argb);
    // 8-bit image, every byte 255.
    bool CreateMask(int32_t width, int32_t height);
    // Grows the store to at least this many bytes (old content not kept).
    bool ReservePixels(size_t bytes);
    // The same, with the first bytes zero afterwards: a new store comes zeroed
    // from the system (its pages untouched until written), a kept one is cleared.
    bool ReserveClearedPixels(size_t bytes);
    // 256-entry palette (allocated when missing), cleared, then min(count, 256)
    // entries copied (none when entries is null).
    bool SetPalette(uint32_t count, const uint32_t* entries);
    // Releases the sub-images, then makes n empty ones. The image then holds a
    // sub-image array (also for n = 0: an empty composition).
    bool SetSubImageCount(uint32_t n);
    void ReleaseSubImages();
    // Deep copy; nothing happens when the source has neither pixels nor
    // sub-images. The quad is not copied: call UpdateTransform before a
    // rotated copy is drawn.
    UDIB& Copy(const UDIB& source);

    // ---- Cells, clip, offset ----
    void SetCellCount(uint32_t n);
    bool SetCell(uint32_t index);
    void SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ShowOnlySubImage(uint32_t index);
    // Rectangle covered when drawn at (0, 0), offset included.
    void GetBounds(Rect& rect) const;

    // ---- Pixel access (points in drawing coordinates: offset subtracted, y from the top) ----
    uint8_t* GetColorBits() const;        // null for an 8-bit image
    int32_t GetPixel(int32_t x, int32_t y) const;
    bool GetMaskValue(int32_t x, int32_t y) const;
    bool HitTest(int32_t x, int32_t y) const;

    // ---- Primitives (32-bit images only; rectangles in picture coordinates) ----
    void Clear();
    void Fill(const DIBRect* rect, uint32_t argb);
    void FillBlend(const DIBRect* rect, uint32_t argb);
    void DrawFrame(uint32_t argb, const DIBRect& rect);
    void FillEllipse(const DIBRect& rect);
    void FillRoundRect(const DIBRect& rect);
    void DrawLineAA(uint32_t argb, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    int32_t ComposeByMask(int32_t index, const UDIB& mask, const UDIB& first, const UDIB& second, const UDIB& third);

    // ---- Loading (base/ImageFile.cpp) ----
    // The whole file, then LoadFromMemory. False (image released) when the
    // file cannot be read in full or does not decode.
    bool LoadFile(std::u16string_view path);
    // A BMP (data beginning "BM") or LoadGraphicsData. False (image released)
    // for null data or data that does not decode.
    bool LoadFromMemory(const uint8_t* data, size_t size);
    // A "VKS-Composition" (layers into sub-images) or a "VKS-Graphics" image.
    bool LoadGraphicsData(const uint8_t* data, size_t size);

    // ---- Whole-image pixel operations ----
    // code: DIBOperation or a colour operator character; the area is (x, y,
    // width, height) limited to the clip rectangle. For the blur, value is the
    // horizontal radius and extra the vertical one; for the alpha scale value
    // is the factor; for the operators value is the ARGB colour.
    bool ApplyOperation(int32_t code, int32_t x, int32_t y, uint32_t value, int32_t extra);
    bool ApplyOperation(int32_t code, uint32_t value) { return ApplyOperation(code, 0, 0, value, 0); }

    // ---- Drawing into this image ----
    // Draws source at (x, y) (plus the source's offset) in a blend mode (-1:
    // the source's own), optionally from a source rectangle in place of its
    // cell; tint is the ARGB colour of modes 12 and above. False when nothing
    // could be drawn.
    bool Draw(int32_t mode, int32_t x, int32_t y, const UDIB& source, const DIBRect* sourceRect = nullptr,
              uint32_t tint = 0);
    // Rebuilds the projected quad from scale, rotations, cell size and the
    // front and back cells.
    void UpdateTransform();
    static void UpdateTransform(UDIB& image) { image.UpdateTransform(); }

    // ---- Helpers ----
    int32_t Width() const { return header.width; }
    int32_t Height() const { return header.height; }
    int32_t BitCount() const { return header.bitCount; }
    int32_t BytesPerPixel() const { return header.bitCount / 8; }
    size_t ImageSize() const { return header.sizeImage; }
    bool HasPixels() const { return pixels != nullptr && header.width > 0 && header.height > 0; }
    bool Is32Bit() const { return header.bitCount == 32 && HasPixels(); }
    bool HasSubImageArray() const { return subImages != nullptr; }
    // Bytes of one row (width x bytes per pixel, no padding).
    size_t RowBytes() const { return size_t(header.width) * size_t(BytesPerPixel()); }
    // Start of picture row y (0 the top row): memory row height - 1 - y.
    uint8_t* PixelRow(int32_t y) const { return pixels + size_t(header.height - 1 - y) * RowBytes(); }
    // The 32-bit pixel at picture position (x, y), no offset or bounds check.
    uint32_t* PixelAt(int32_t x, int32_t y) const { return reinterpret_cast<uint32_t*>(PixelRow(y)) + x; }
    UDIB& SubImage(uint32_t i) const { return subImages[i]; }

    // ---- Fields ----
    DIBHeader header;
    uint8_t* pixels = nullptr;   // 16-byte aligned, rows bottom-up
    size_t capacity = 0;         // bytes the store holds; only grows
    uint32_t* palette = nullptr; // 256 entries when present
    int32_t offsetX = 0;         // draw offset: added to drawing positions,
    int32_t offsetY = 0;         // subtracted from hit-test points
    DIBRect cell;                // part drawn when no source rectangle is given
    Rect clip;                   // drawing into this image stays inside it
    uint32_t currentCell = 0;
    uint32_t cellCount = 0;
    uint8_t opacity = 255;
    int32_t blendMode = 0;
    float scale = 1.0f;
    float rotationX = 0, rotationY = 0, rotationZ = 0; // degrees
    int32_t frontCell = 0;
    int32_t backCell = 0;
    uint32_t subImageCount = 0;
    UDIB* subImages = nullptr;   // owned
    DIBVertex quad[4];           // A, B, C, D after scale, rotation, perspective
    float facing = 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0; // bounds of the quad
    uint8_t transformed = 0;     // any rotation angle non-zero
    Rect box;                    // transformed box on the cell, relative to the offset

private:
    void FreeStore();
    // Grows the store to at least bytes (zeroed by the system when asked).
    bool GrowStore(size_t bytes, bool zeroed);
    bool DrawAt(int32_t mode, int64_t x, int64_t y, const UDIB& source, const DIBRect* sourceRect, uint32_t tint);
    void* rawBlock_ = nullptr;   // the allocation behind pixels
};
