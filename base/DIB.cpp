#include "base/DIB.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/DIBInternal.h"
#include "base/Log.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Spare bytes after the pixels so that vector loops may read whole rows.
constexpr size_t kSpareBytes = 19;

std::atomic<int32_t> g_mmxFlag{0};

// Intersection of an x, y, width, height rectangle with the clip rectangle
// and the image; false when nothing remains. Computed in 64 bits.
bool ClipToImage(const UDIB& image, const DIBRect& rect, Rect& out)
{
    int64_t l = rect.x, t = rect.y;
    int64_t r = l + rect.width, b = t + rect.height;
    l = std::max<int64_t>({l, image.clip.left, 0});
    t = std::max<int64_t>({t, image.clip.top, 0});
    r = std::min<int64_t>({r, image.clip.right, image.Width()});
    b = std::min<int64_t>({b, image.clip.bottom, image.Height()});
    if (r <= l || b <= t) return false;
    out = Rect{int32_t(l), int32_t(t), int32_t(r), int32_t(b)};
    return true;
}

struct ScratchBuffer {
    uint8_t* data = nullptr;
    size_t capacity = 0;
};

struct ThreadScratch {
    ScratchBuffer buffers[4];
    ~ThreadScratch()
    {
        for (auto& b : buffers) std::free(b.data);
    }
};

thread_local ThreadScratch t_scratch;

} // namespace

ImageLimits& GetImageLimits()
{
    static ImageLimits limits;
    return limits;
}

bool PictureSizeAllowed(int64_t width, int64_t height, uint64_t bytes, std::u16string_view what)
{
    const ImageLimits& limits = GetImageLimits();
    if (width >= 0 && height >= 0 && uint64_t(width) * uint64_t(height) <= limits.maxPixels && bytes <= kMaxPictureBytes)
        return true;
    LogWrite(1, u"%s : 画像が大きすぎます : %d x %d\n", std::u16string(what), int32_t(width), int32_t(height));
    return false;
}

int32_t GetMMXFlag() { return g_mmxFlag.load(std::memory_order_relaxed); }
void SetMMXFlag(int32_t flag) { g_mmxFlag.store(flag, std::memory_order_relaxed); }

namespace dib {

uint8_t* GetScratch(Scratch which, size_t bytes)
{
    ScratchBuffer& b = t_scratch.buffers[static_cast<int>(which)];
    if (b.data && b.capacity >= bytes) return b.data;
    std::free(b.data);
    b.data = nullptr;
    b.capacity = 0;
    if (bytes == 0) return nullptr;
    b.data = static_cast<uint8_t*>(std::malloc(bytes));
    if (b.data) b.capacity = bytes;
    return b.data;
}

int32_t TruncToInt(float v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483520.0f) return INT32_MIN;
    return int32_t(v);
}

void FillBlendSpan(uint32_t* dst, size_t n, uint32_t argb)
{
    const uint32_t a = argb >> 24;
    const uint32_t kb = argb & 0xFF, kg = (argb >> 8) & 0xFF, kr = (argb >> 16) & 0xFF;
    size_t i = 0;
#if defined(__SSE2__)
    // (c x (256 - a) + k x a) >> 8 equals c + ((a x (k - c)) >> 8) and fits 16 bits.
    const __m128i zero = _mm_setzero_si128();
    const __m128i inv = _mm_set_epi16(0, short(256 - a), short(256 - a), short(256 - a), 0, short(256 - a),
                                      short(256 - a), short(256 - a));
    const __m128i keep = _mm_set_epi16(256, 0, 0, 0, 256, 0, 0, 0); // alpha: a x 256 >> 8 = a
    const __m128i mul = _mm_add_epi16(inv, keep);
    const __m128i add = _mm_set_epi16(0, short(kr * a), short(kg * a), short(kb * a), 0, short(kr * a),
                                      short(kg * a), short(kb * a));
    for (; i + 4 <= n; i += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i lo = _mm_unpacklo_epi8(c, zero), hi = _mm_unpackhi_epi8(c, zero);
        lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, mul), add), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, mul), add), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t p = dst[i];
        const int32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        dst[i] = Pack(uint32_t(b + ((int32_t(a) * (int32_t(kb) - b)) >> 8)),
                      uint32_t(g + ((int32_t(a) * (int32_t(kg) - g)) >> 8)),
                      uint32_t(r + ((int32_t(a) * (int32_t(kr) - r)) >> 8)), p >> 24);
    }
}

} // namespace dib

// ---------------------------------------------------------------- lifetime

UDIB::UDIB() { Release(); }

UDIB::UDIB(const UDIB& other)
{
    Release();
    Copy(other);
}

UDIB::UDIB(UDIB&& other) noexcept
{
    Release();
    *this = std::move(other);
}

UDIB& UDIB::operator=(const UDIB& other)
{
    if (this != &other) Copy(other);
    return *this;
}

UDIB& UDIB::operator=(UDIB&& other) noexcept
{
    if (this == &other) return *this;
    Release();
    header = other.header;
    pixels = other.pixels;
    capacity = other.capacity;
    rawBlock_ = other.rawBlock_;
    palette = other.palette;
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    cell = other.cell;
    clip = other.clip;
    currentCell = other.currentCell;
    cellCount = other.cellCount;
    opacity = other.opacity;
    blendMode = other.blendMode;
    scale = other.scale;
    rotationX = other.rotationX;
    rotationY = other.rotationY;
    rotationZ = other.rotationZ;
    frontCell = other.frontCell;
    backCell = other.backCell;
    subImageCount = other.subImageCount;
    subImages = other.subImages;
    std::copy(std::begin(other.quad), std::end(other.quad), std::begin(quad));
    facing = other.facing;
    minX = other.minX;
    minY = other.minY;
    maxX = other.maxX;
    maxY = other.maxY;
    transformed = other.transformed;
    box = other.box;
    other.pixels = nullptr;
    other.rawBlock_ = nullptr;
    other.capacity = 0;
    other.palette = nullptr;
    other.subImages = nullptr;
    other.subImageCount = 0;
    other.Release();
    return *this;
}

UDIB::~UDIB() { Release(); }

void UDIB::FreeStore()
{
    std::free(rawBlock_);
    rawBlock_ = nullptr;
    pixels = nullptr;
    capacity = 0;
}

void UDIB::Release()
{
    FreeStore();
    std::free(palette);
    palette = nullptr;
    ReleaseSubImages();
    scale = 1.0f;
    offsetX = offsetY = 0;
    rotationX = rotationY = rotationZ = 0;
    currentCell = 0;
    cellCount = 0;
    blendMode = 0;
    frontCell = backCell = 0;
    transformed = 0;
    opacity = 255;
    header = DIBHeader{};
    cell = DIBRect{};
    clip = Rect{};
}

bool UDIB::GrowStore(size_t bytes, bool zeroed)
{
    if (capacity >= bytes && (pixels || bytes == 0)) return true;
    FreeStore();
    const size_t total = bytes + kSpareBytes + 15;
    void* raw = bytes > kMaxPictureBytes ? nullptr : zeroed ? std::calloc(total, 1) : std::malloc(total);
    if (!raw) {
        Release();
        return false;
    }
    rawBlock_ = raw;
    pixels = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + 15) & ~uintptr_t(15));
    capacity = bytes;
    return true;
}

bool UDIB::ReservePixels(size_t bytes) { return GrowStore(bytes, false); }

bool UDIB::ReserveClearedPixels(size_t bytes)
{
    if (capacity < bytes || (!pixels && bytes != 0)) return GrowStore(bytes, true);
    if (bytes) std::memset(pixels, 0, bytes);
    return true;
}

bool UDIB::Create(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    if ((bytesPerPixel != 1 && bytesPerPixel != 4) || width < 0 || height < 0) {
        Release();
        return false;
    }
    const uint64_t rowBytes = (uint64_t(width) * uint64_t(bytesPerPixel) + 3) & ~uint64_t(3);
    const uint64_t size = uint64_t(height) * rowBytes;
    if (!PictureSizeAllowed(width, height, size, u"UDIB::Create") ||
        (capacity < size && !ReservePixels(size_t(size)))) {
        Release();
        return false;
    }
    header = DIBHeader{};
    header.size = 40;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitCount = uint16_t(bytesPerPixel * 8);
    header.sizeImage = uint32_t(size);
    rotationX = rotationY = rotationZ = 0;
    scale = 1.0f;
    cell = DIBRect{0, 0, width, height};
    clip = Rect{0, 0, width, height};
    offsetX = offsetY = 0;
    currentCell = 0;
    cellCount = 1;
    opacity = 255;
    blendMode = kBlendAlpha;
    frontCell = backCell = 0;
    transformed = 0;
    ReleaseSubImages();
    return true;
}

bool UDIB::CreateFilled(int32_t width, int32_t height, uint32_t argb)
{
    if (!Create(width, height, 4)) return false;
    if (argb == 0) {
        if (pixels) std::memset(pixels, 0, ImageSize());
    } else {
        Fill(nullptr, argb);
    }
    return true;
}

bool UDIB::CreateMask(int32_t width, int32_t height)
{
    if (!Create(width, height, 1)) return false;
    if (pixels) std::memset(pixels, 255, ImageSize());
    return true;
}

bool UDIB::SetPalette(uint32_t count, const uint32_t* entries)
{
    if (!palette) {
        palette = static_cast<uint32_t*>(std::malloc(256 * sizeof(uint32_t)));
        if (!palette) {
            Release();
            return false;
        }
    }
    std::memset(palette, 0, 256 * sizeof(uint32_t));
    if (entries) std::memcpy(palette, entries, std::min<uint32_t>(count, 256) * sizeof(uint32_t));
    return true;
}

bool UDIB::SetSubImageCount(uint32_t n)
{
    ReleaseSubImages();
    subImages = new (std::nothrow) UDIB[n];
    if (!subImages) {
        Release();
        return false;
    }
    subImageCount = n;
    return true;
}

void UDIB::ReleaseSubImages()
{
    delete[] subImages;
    subImages = nullptr;
    subImageCount = 0;
}

UDIB& UDIB::Copy(const UDIB& source)
{
    if (this == &source || (!source.pixels && !source.subImages)) return *this;
    if (source.pixels) {
        if (!ReservePixels(source.capacity)) {
            Release();
            return *this;
        }
    } else {
        // A container without pixels of its own: drop ours so the copied
        // header never describes a store we do not have.
        FreeStore();
    }
    if (source.palette && !SetPalette(256, source.palette)) return *this;
    header = source.header;
    offsetX = source.offsetX;
    offsetY = source.offsetY;
    cell = source.cell;
    clip = source.clip;
    currentCell = source.currentCell;
    cellCount = source.cellCount;
    opacity = source.opacity;
    blendMode = source.blendMode;
    scale = source.scale;
    rotationX = source.rotationX;
    rotationY = source.rotationY;
    rotationZ = source.rotationZ;
    frontCell = source.frontCell;
    backCell = source.backCell;
    transformed = source.transformed;
    if (source.subImages) {
        if (!SetSubImageCount(source.subImageCount)) return *this;
        for (uint32_t i = 0; i < source.subImageCount; ++i) subImages[i].Copy(source.subImages[i]);
    } else {
        ReleaseSubImages();
    }
    if (source.pixels) std::memcpy(pixels, source.pixels, source.capacity);
    return *this;
}

// ---------------------------------------------------------------- cells, clip

void UDIB::SetCellCount(uint32_t n)
{
    if (n == 0) n = 1;
    cellCount = n;
    cell = DIBRect{0, 0, Width(), int32_t(uint32_t(Height()) / n)};
    currentCell = 0;
}

bool UDIB::SetCell(uint32_t index)
{
    if (index >= cellCount || index == currentCell) return false;
    currentCell = index;
    cell.y = int32_t(index * (uint32_t(Height()) / cellCount));
    return true;
}

void UDIB::SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Unsigned comparisons: a negative value counts as larger than any positive one.
    if (uint32_t(right) > uint32_t(Width())) right = Width();
    if (uint32_t(bottom) > uint32_t(Height())) bottom = Height();
    if (uint32_t(right) < uint32_t(left)) left = 0;
    if (uint32_t(bottom) < uint32_t(top)) top = 0;
    clip = Rect{left, top, right, bottom};
}

void UDIB::ShowOnlySubImage(uint32_t index)
{
    if (index >= subImageCount) return;
    for (uint32_t i = 0; i < subImageCount; ++i) subImages[i].opacity = 0;
    subImages[index].opacity = 255;
}

void UDIB::GetBounds(Rect& rect) const
{
    // Sums in 64 bits, held within the int range: offsets come from scripts.
    auto held = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    auto place = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
        rect = Rect{held(l + offsetX), held(t + offsetY), held(r + offsetX), held(b + offsetY)};
    };
    if (subImages) {
        int64_t l = cell.width, t = cell.height, r = 0, b = 0;
        for (uint32_t i = 0; i < subImageCount; ++i) {
            const UDIB& s = subImages[i];
            l = std::min<int64_t>(l, s.offsetX);
            t = std::min<int64_t>(t, s.offsetY);
            r = std::max<int64_t>(r, int64_t(s.offsetX) + s.cell.width);
            b = std::max<int64_t>(b, int64_t(s.offsetY) + s.cell.height);
        }
        place(l, t, r, b);
    } else if (!transformed) {
        place(0, 0, cell.width, cell.height);
    } else {
        place(box.left, box.top, box.right, box.bottom);
    }
}

// ---------------------------------------------------------------- pixel access

uint8_t* UDIB::GetColorBits() const { return header.bitCount == 32 ? pixels : nullptr; }

int32_t UDIB::GetPixel(int32_t x, int32_t y) const
{
    const int64_t px = int64_t(x) - offsetX, py = int64_t(y) - offsetY;
    if (!HasPixels() || px < 0 || py < 0 || px >= Width() || py >= Height()) return -1;
    if (header.bitCount == 32) return int32_t(*PixelAt(int32_t(px), int32_t(py)));
    if (header.bitCount == 8) return int8_t(PixelRow(int32_t(py))[px]);
    return -1;
}

bool UDIB::GetMaskValue(int32_t x, int32_t y) const
{
    const int64_t px = int64_t(x) - offsetX, py = int64_t(y) - offsetY;
    if (!HasPixels() || header.bitCount != 8 || px < 0 || py < 0 || px >= Width() || py >= Height()) return false;
    return PixelRow(int32_t(py))[px] != 0;
}

bool UDIB::HitTest(int32_t x, int32_t y) const
{
    if (!Is32Bit() || cellCount == 0) return false;
    const int64_t px = int64_t(x) - offsetX, py = int64_t(y) - offsetY;
    if (px < 0 || py < 0 || px >= cell.width || py >= cell.height || px >= Width() || py >= Height()) return false;
    return (*PixelAt(int32_t(px), int32_t(py)) >> 24) >= 128;
}

// ---------------------------------------------------------------- primitives

void UDIB::Clear()
{
    if (Is32Bit()) std::memset(pixels, 0, std::min<size_t>(ImageSize(), capacity));
    for (uint32_t i = 0; i < subImageCount; ++i) subImages[i].Clear();
}

void UDIB::Fill(const DIBRect* rect, uint32_t argb)
{
    if (!Is32Bit()) return;
    const bool bytes = (argb & 0xFF) == ((argb >> 8) & 0xFF) && (argb & 0xFF) == ((argb >> 16) & 0xFF) &&
                       (argb & 0xFF) == (argb >> 24);
    if (!rect) {
        if (bytes) {
            std::memset(pixels, int(argb & 0xFF), ImageSize());
        } else {
            std::fill_n(reinterpret_cast<uint32_t*>(pixels), size_t(Width()) * size_t(Height()), argb);
        }
        return;
    }
    Rect r;
    if (!ClipToImage(*this, *rect, r)) return;
    if (bytes) {
        // Rows of the whole width lie one after another in memory.
        if (r.left == 0 && r.right == Width()) {
            std::memset(PixelRow(r.bottom - 1), int(argb & 0xFF), size_t(r.Height()) * RowBytes());
            return;
        }
        for (int32_t y = r.top; y < r.bottom; ++y) std::memset(PixelAt(r.left, y), int(argb & 0xFF), size_t(r.Width()) * 4);
        return;
    }
    for (int32_t y = r.top; y < r.bottom; ++y) std::fill_n(PixelAt(r.left, y), size_t(r.Width()), argb);
}

void UDIB::FillBlend(const DIBRect* rect, uint32_t argb)
{
    if (!Is32Bit()) return;
    const uint32_t a = argb >> 24;
    if (a == 0) return;
    if (a == 255) {
        Fill(rect, argb);
        return;
    }
    if (!rect) {
        dib::FillBlendSpan(reinterpret_cast<uint32_t*>(pixels), size_t(Width()) * size_t(Height()), argb);
        return;
    }
    Rect r;
    if (!ClipToImage(*this, *rect, r)) return;
    for (int32_t y = r.top; y < r.bottom; ++y) dib::FillBlendSpan(PixelAt(r.left, y), size_t(r.Width()), argb);
}

void UDIB::DrawFrame(uint32_t argb, const DIBRect& rect)
{
    if (!Is32Bit()) return;
    // Both ends inclusive; the limits are the last column and row inside the
    // clip rectangle and the image.
    const int64_t left = rect.x, top = rect.y;
    const int64_t right = left + rect.width, bottom = top + rect.height;
    const int64_t limL = std::max<int64_t>(clip.left, 0), limT = std::max<int64_t>(clip.top, 0);
    const int64_t limR = std::min<int64_t>(clip.right, Width()) - 1;
    const int64_t limB = std::min<int64_t>(clip.bottom, Height()) - 1;
    const int64_t l = std::max(left, limL), t = std::max(top, limT);
    const int64_t r = std::min(right, limR), b = std::min(bottom, limB);
    if (r - l < 1 || b - t < 1) return;
    if (t == top) std::fill_n(PixelAt(int32_t(l), int32_t(t)), size_t(r - l + 1), argb);
    if (b == bottom) std::fill_n(PixelAt(int32_t(l), int32_t(b)), size_t(r - l + 1), argb);
    for (int64_t y = t; y <= b; ++y) {
        if (l == left) *PixelAt(int32_t(l), int32_t(y)) = argb;
        if (r == right) *PixelAt(int32_t(r), int32_t(y)) = argb;
    }
}

namespace {

// Fills [x0, x1) of picture row y with opaque white within the clip rectangle.
void WhiteSpan(UDIB& image, int64_t y, int64_t x0, int64_t x1)
{
    const int64_t top = std::max<int64_t>(image.clip.top, 0), bottom = std::min<int64_t>(image.clip.bottom, image.Height());
    if (y < top || y >= bottom) return;
    x0 = std::max<int64_t>({x0, image.clip.left, 0});
    x1 = std::min<int64_t>({x1, image.clip.right, image.Width()});
    if (x1 <= x0) return;
    std::fill_n(image.PixelAt(int32_t(x0), int32_t(y)), size_t(x1 - x0), 0xFFFFFFFFu);
}

// Half-width of each row of a circle of radius 8 (row offsets 0..8 from the
// centre), traced by the midpoint circle walk from x = -8 with error -14.
struct CornerProfile {
    int32_t halfWidth[9] = {};
    CornerProfile()
    {
        int32_t x = -8, y = 0, err = 2 - 2 * 8;
        do {
            halfWidth[y] = std::max(halfWidth[y], -x);
            const int32_t r = err;
            if (r <= y) err += ++y * 2 + 1;
            if (r > x || err > y) err += ++x * 2 + 1;
        } while (x < 0 && y <= 8);
    }
};

// Rows of a rectangle that can be seen through the clip rectangle, as
// offsets from its top.
bool VisibleRows(const UDIB& image, const DIBRect& rect, int64_t& first, int64_t& end)
{
    const int64_t top = std::max<int64_t>(image.clip.top, 0), bottom = std::min<int64_t>(image.clip.bottom, image.Height());
    first = std::max<int64_t>(0, top - rect.y);
    end = std::min<int64_t>(rect.height, bottom - rect.y);
    return rect.width > 0 && first < end;
}

} // namespace

void UDIB::FillEllipse(const DIBRect& rect)
{
    int64_t first, end;
    if (!Is32Bit() || !VisibleRows(*this, rect, first, end)) return;
    // A pixel belongs to the ellipse when its centre lies inside it: in
    // doubled coordinates about the centre, dx^2 h^2 + dy^2 w^2 <= w^2 h^2.
    using Wide = __int128;
    const Wide w = rect.width, h = rect.height;
    for (int64_t row = first; row < end; ++row) {
        const Wide dy = 2 * Wide(row) + 1 - h;
        const Wide lim = w * w * (h * h - dy * dy);
        auto inside = [&](int64_t col) {
            const Wide dx = 2 * Wide(col) + 1 - w;
            return dx * dx * h * h <= lim;
        };
        // The first column inside: the columns up to the middle go from
        // outside to inside, so a binary search finds it.
        int64_t lo = 0, hi = int64_t(w / 2);
        if (!inside(hi)) continue;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (inside(mid)) hi = mid;
            else lo = mid + 1;
        }
        WhiteSpan(*this, rect.y + row, rect.x + lo, int64_t(rect.x) + rect.width - lo);
    }
}

void UDIB::FillRoundRect(const DIBRect& rect)
{
    int64_t first, end;
    if (!Is32Bit() || !VisibleRows(*this, rect, first, end)) return;
    static const CornerProfile profile;
    const int64_t h = rect.height;
    for (int64_t row = first; row < end; ++row) {
        // Rows within 8 of the top or bottom edge are inset by the corner arc.
        const int64_t fromEdge = std::min(row, h - 1 - row);
        int64_t inset = 0;
        if (fromEdge < 8) inset = 8 - profile.halfWidth[8 - fromEdge];
        WhiteSpan(*this, rect.y + row, rect.x + inset, int64_t(rect.x) + rect.width - inset);
    }
}

void UDIB::DrawLineAA(uint32_t argb, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!Is32Bit() || argb == 0) return;
    const int32_t sb = argb & 0xFF, sg = (argb >> 8) & 0xFF, sr = (argb >> 16) & 0xFF;
    auto plot = [&](int32_t px, int32_t py, float coverage) {
        if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) return;
        if (px < 0 || py < 0 || px >= Width() || py >= Height()) return;
        const int32_t w = std::clamp(int32_t(std::floor(coverage * 255.0f)), 0, 255);
        uint32_t& p = *PixelAt(px, py);
        const uint32_t a = std::min<uint32_t>(255, (p >> 24) + uint32_t(w));
        p = dib::Pack(uint32_t(dib::Lerp(p & 0xFF, sb, w)), uint32_t(dib::Lerp((p >> 8) & 0xFF, sg, w)),
                      uint32_t(dib::Lerp((p >> 16) & 0xFF, sr, w)), a);
    };
    float fx0 = float(int64_t(x0) - offsetX), fy0 = float(int64_t(y0) - offsetY);
    float fx1 = float(int64_t(x1) - offsetX), fy1 = float(int64_t(y1) - offsetY);
    const bool steep = std::fabs(fy1 - fy0) > std::fabs(fx1 - fx0);
    if (steep) {
        std::swap(fx0, fy0);
        std::swap(fx1, fy1);
    }
    if (fx0 > fx1) {
        std::swap(fx0, fx1);
        std::swap(fy0, fy1);
    }
    auto put = [&](int32_t major, int32_t minor, float c) {
        if (steep) plot(minor, major, c);
        else plot(major, minor, c);
    };
    auto fpart = [](float v) { return v - std::floor(v); };
    auto rfpart = [&](float v) { return 1.0f - fpart(v); };
    const float dx = fx1 - fx0, dy = fy1 - fy0;
    const float gradient = dx == 0.0f ? 1.0f : dy / dx;
    // First end point, rounded to the nearest pixel.
    float xend = std::round(fx0);
    float yend = fy0 + gradient * (xend - fx0);
    float xgap = rfpart(fx0 + 0.5f);
    const int32_t xp1 = dib::TruncToInt(xend);
    const int32_t yp1 = dib::TruncToInt(std::floor(yend));
    put(xp1, yp1, rfpart(yend) * xgap);
    put(xp1, yp1 + 1, fpart(yend) * xgap);
    float intery = yend + gradient;
    // Second end point.
    xend = std::round(fx1);
    yend = fy1 + gradient * (xend - fx1);
    xgap = fpart(fx1 + 0.5f);
    const int32_t xp2 = dib::TruncToInt(xend);
    const int32_t yp2 = dib::TruncToInt(std::floor(yend));
    put(xp2, yp2, rfpart(yend) * xgap);
    put(xp2, yp2 + 1, fpart(yend) * xgap);
    for (int64_t x = int64_t(xp1) + 1; x < xp2; ++x) {
        const int32_t iy = dib::TruncToInt(std::floor(intery));
        put(int32_t(x), iy, rfpart(intery));
        put(int32_t(x), iy + 1, fpart(intery));
        intery += gradient;
    }
}

int32_t UDIB::ComposeByMask(int32_t index, const UDIB& mask, const UDIB& first, const UDIB& second, const UDIB& third)
{
    if (!Is32Bit() || !first.Is32Bit() || !second.Is32Bit() || !third.Is32Bit() || !mask.HasPixels() ||
        mask.BitCount() != 8)
        return -1;
    if (first.Width() != Width() || first.Height() != Height()) return -1;
    const size_t count = size_t(Width()) * size_t(Height());
    uint32_t* out = reinterpret_cast<uint32_t*>(pixels);
    const uint32_t* a = reinterpret_cast<const uint32_t*>(first.pixels);
    if (index == -1) {
        std::memcpy(out, a, count * 4);
        return index;
    }
    auto sameSize = [&](const UDIB& i) { return i.Width() == Width() && i.Height() == Height(); };
    if (!sameSize(mask) || !sameSize(second) || !sameSize(third)) return -1;
    const uint32_t* b = reinterpret_cast<const uint32_t*>(second.pixels);
    const uint8_t* m = mask.pixels;
    // Run by run of equal mask values, in memory order.
    for (size_t i = 0; i < count;) {
        const uint8_t v = m[i];
        size_t end = i + 1;
        while (end < count && m[end] == v) ++end;
        const uint32_t* from = (int32_t(v) == index && v < 128) ? b : a;
        std::memcpy(out + i, from + i, (end - i) * 4);
        i = end;
    }
    return index;
}
