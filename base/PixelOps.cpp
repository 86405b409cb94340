// UDIB::ApplyOperation: inversion, grey, box blur, alpha scale and the colour
// operators, in place over an area of a 32-bit image.
#include <algorithm>
#include <cstring>

#include "base/DIB.h"
#include "base/DIBInternal.h"

namespace {

constexpr int32_t kMaxBlurRadius = 127;

// Exact integer division of a sum of at most 255 bytes (<= 65025) by a count
// of 1..255: the single-precision reciprocal is off by far less than the
// 1/255 gap to the next integer, so the small bias makes the truncation exact
// (checked for every sum and count by the tests).
struct Divider {
    float reciprocal;
    explicit Divider(int32_t count) : reciprocal(1.0f / float(count)) {}
    uint32_t operator()(int32_t sum) const { return uint32_t(float(sum) * reciprocal + 0.001f); }
};

// Box average of one pass over the area, into out (area-sized, row-major in
// picture order). Horizontal: each row alone.
void BlurRows(const UDIB& image, const Rect& area, int32_t radius, uint32_t* out)
{
    const int32_t w = area.Width();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const uint32_t* row = image.PixelAt(area.left, y);
        uint32_t* dst = out + size_t(y - area.top) * size_t(w);
        int32_t sb = 0, sg = 0, sr = 0, sa = 0;
        auto add = [&](uint32_t p, int32_t sign) {
            sb += sign * int32_t(p & 0xFF);
            sg += sign * int32_t((p >> 8) & 0xFF);
            sr += sign * int32_t((p >> 16) & 0xFF);
            sa += sign * int32_t(p >> 24);
        };
        // Window [x - r, x + r] within [0, w): start with [0, r].
        const int32_t first = std::min(radius, w - 1);
        for (int32_t i = 0; i <= first; ++i) add(row[i], 1);
        int32_t lo = 0, hi = first; // window bounds, inclusive
        int32_t count = hi - lo + 1;
        Divider div(count);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t wantLo = std::max(0, x - radius), wantHi = std::min(w - 1, x + radius);
            while (hi < wantHi) add(row[++hi], 1);
            while (lo < wantLo) add(row[lo++], -1);
            if (hi - lo + 1 != count) {
                count = hi - lo + 1;
                div = Divider(count);
            }
            dst[x] = dib::Pack(div(sb), div(sg), div(sr), div(sa));
        }
    }
}

// Vertical: running sums per column and channel, walking the rows so that
// memory is read in order.
bool BlurColumns(const UDIB& image, const Rect& area, int32_t radius, uint32_t* out)
{
    const int32_t w = area.Width(), h = area.Height();
    const size_t lanes = size_t(w) * 4;
    int32_t* sums = reinterpret_cast<int32_t*>(dib::GetScratch(dib::Scratch::Rows, lanes * 4));
    if (!sums) return false;
    std::fill_n(sums, lanes, 0);
    auto addRow = [&](int32_t y, int32_t sign) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(image.PixelAt(area.left, area.top + y));
        for (size_t i = 0; i < lanes; ++i) sums[i] += sign * int32_t(p[i]);
    };
    const int32_t first = std::min(radius, h - 1);
    for (int32_t i = 0; i <= first; ++i) addRow(i, 1);
    int32_t lo = 0, hi = first;
    for (int32_t y = 0; y < h; ++y) {
        const int32_t wantLo = std::max(0, y - radius), wantHi = std::min(h - 1, y + radius);
        while (hi < wantHi) addRow(++hi, 1);
        while (lo < wantLo) addRow(lo++, -1);
        const float rc = 1.0f / float(hi - lo + 1);
        uint8_t* dst = reinterpret_cast<uint8_t*>(out + size_t(y) * size_t(w));
        for (size_t i = 0; i < lanes; ++i) dst[i] = uint8_t(uint32_t(float(sums[i]) * rc + 0.001f));
    }
    return true;
}

bool BlurPass(UDIB& image, const Rect& area, int32_t radius, bool vertical)
{
    if (radius <= 0) return false;
    radius = std::min(radius, kMaxBlurRadius);
    const size_t w = size_t(area.Width()), h = size_t(area.Height());
    uint32_t* out = reinterpret_cast<uint32_t*>(dib::GetScratch(dib::Scratch::Blur, w * h * 4));
    if (!out) return false;
    if (vertical) {
        if (!BlurColumns(image, area, radius, out)) return false;
    } else {
        BlurRows(image, area, radius, out);
    }
    for (int32_t y = area.top; y < area.bottom; ++y)
        std::memcpy(image.PixelAt(area.left, y), out + size_t(y - area.top) * w, w * 4);
    return true;
}

// Applies f to every pixel of the area.
template <class F>
void ForEachPixel(UDIB& image, const Rect& area, F f)
{
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint32_t* p = image.PixelAt(area.left, y);
        for (int32_t x = 0; x < area.Width(); ++x) p[x] = f(p[x]);
    }
}

// The result of a colour operator for every value of each channel (B, G, R).
bool BuildOperatorTables(int32_t code, uint32_t argb, uint8_t (&table)[3][256])
{
    const int32_t w = int32_t(argb >> 24);
    for (int ch = 0; ch < 3; ++ch) {
        const int32_t s = int32_t((argb >> (8 * ch)) & 0xFF);
        const int32_t sp = w == 255 ? s : (s * w) / 255 + 255 - w; // '&' and '/'
        for (int32_t c = 0; c < 256; ++c) {
            int32_t r;
            switch (code) {
            case '*': r = dib::Lerp(c, (s * c) >> 8, w); break;
            case '+': r = std::min(255, c + ((s * w) >> 8)); break;
            case '-': r = std::max(0, c - (s * w) / 256); break;
            case '&': r = std::max(0, c + sp - 255); break;
            case '/':
                if (sp + c < 255) r = 0;
                else if (sp == 0) r = 255;
                else r = 255 - ((255 - c) * 255) / sp;
                break;
            case '^': {
                const int32_t d = s == 255 ? c : std::min(255, (c * 255) / (255 - s));
                r = dib::Lerp(c, d, w);
                break;
            }
            default: return false;
            }
            table[ch][c] = uint8_t(r);
        }
    }
    return true;
}

} // namespace

bool UDIB::ApplyOperation(int32_t code, int32_t x, int32_t y, uint32_t value, int32_t extra)
{
    if (!Is32Bit()) return false;
    // The area (x, y, width, height) within the clip rectangle and the image.
    const int64_t l = std::max<int64_t>({x, clip.left, 0}), t = std::max<int64_t>({y, clip.top, 0});
    const int64_t r = std::min<int64_t>({int64_t(x) + Width(), clip.right, Width()});
    const int64_t b = std::min<int64_t>({int64_t(y) + Height(), clip.bottom, Height()});
    if (r <= l || b <= t) return false;
    const Rect area{int32_t(l), int32_t(t), int32_t(r), int32_t(b)};

    switch (code) {
    case kDIBInvert:
        ForEachPixel(*this, area, [](uint32_t p) { return p ^ 0x00FFFFFFu; });
        return true;
    case kDIBGrey:
        ForEachPixel(*this, area, [](uint32_t p) {
            const uint32_t g = dib::GreyOf(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
            return dib::Pack(g, g, g, p >> 24);
        });
        return true;
    case kDIBBlur: {
        const bool horizontal = BlurPass(*this, area, int32_t(value), false);
        const bool vertical = BlurPass(*this, area, extra, true);
        return horizontal && vertical;
    }
    case kDIBAlphaScale: {
        const int32_t factor = int32_t(value);
        if (factor < 1) {
            ForEachPixel(*this, area, [](uint32_t p) { return p & 0xFF000000u; });
        } else if (factor < 255) {
            uint8_t table[256];
            for (uint32_t c = 0; c < 256; ++c) table[c] = uint8_t(c * uint32_t(factor) / 255);
            ForEachPixel(*this, area, [&](uint32_t p) {
                return dib::Pack(table[p & 0xFF], table[(p >> 8) & 0xFF], table[(p >> 16) & 0xFF], table[p >> 24]);
            });
        }
        return true;
    }
    case '*':
    case '+':
    case '-':
    case '&':
    case '/':
    case '^': {
        if ((value >> 24) == 0) return true;
        if ((code == '+' || code == '-') && (value & 0x00FFFFFFu) == 0) return true;
        uint8_t table[3][256];
        BuildOperatorTables(code, value, table);
        ForEachPixel(*this, area, [&](uint32_t p) {
            if ((p >> 24) == 0) return p;
            return dib::Pack(table[0][p & 0xFF], table[1][(p >> 8) & 0xFF], table[2][(p >> 16) & 0xFF], p >> 24);
        });
        return true;
    }
    default:
        return false;
    }
}
