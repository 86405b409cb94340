// UDIB::ApplyOperation: inversion, grey, box blur, alpha scale and the colour
// operators, in place over an area of a 32-bit image.
#include <algorithm>
#include <cstring>

#include "base/DIB.h"
#include "base/DIBInternal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kMaxBlurRadius = 127;

// Running box sums: the window [x - r, x + r] clipped to [0, length) moves by
// one place per output, taking in at most one new sample and letting go of at
// most one old one, so the time per output does not depend on the radius.
struct BlurWindow {
    int32_t radius, length, lo = 0, hi = -1;
    // Moves the window to centre at; tells which samples enter and leave (-1: none).
    void MoveTo(int32_t at, int32_t& enter, int32_t& leave)
    {
        enter = leave = -1;
        const int32_t wantHi = std::min(length - 1, at + radius), wantLo = std::max(0, at - radius);
        if (hi < wantHi) enter = ++hi;
        if (lo < wantLo) leave = lo++;
    }
    int32_t Count() const { return hi - lo + 1; }
};

#if defined(__SSE2__)
// Four sums of 32 bits to bytes: trunc(float(sum) x reciprocal + 0.001), the
// same single-precision steps as dib::SumDivider.
inline __m128i DivideSums(__m128i sums, __m128 reciprocal)
{
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sums), reciprocal), _mm_set1_ps(0.001f)));
}
#endif

// Horizontal pass: each row of the area alone, the four bytes of a pixel
// summed side by side.
void BlurRows(const UDIB& image, const Rect& area, int32_t radius, uint32_t* out)
{
    const int32_t w = area.Width();
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const uint32_t* row = image.PixelAt(area.left, y);
        uint32_t* dst = out + size_t(y - area.top) * size_t(w);
        BlurWindow window{radius, w};
        int32_t enter, leave;
        for (int32_t i = 0; i < radius && i < w; ++i) window.MoveTo(i - radius, enter, leave);
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        auto widen = [&](uint32_t p) {
            return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(p)), zero), zero);
        };
        __m128i sum = zero;
        for (int32_t i = 0; i <= window.hi; ++i) sum = _mm_add_epi32(sum, widen(row[i]));
        int32_t count = 0;
        __m128 reciprocal = _mm_setzero_ps();
        for (int32_t x = 0; x < w; ++x) {
            window.MoveTo(x, enter, leave);
            if (enter >= 0) sum = _mm_add_epi32(sum, widen(row[enter]));
            if (leave >= 0) sum = _mm_sub_epi32(sum, widen(row[leave]));
            if (window.Count() != count) {
                count = window.Count();
                reciprocal = _mm_set1_ps(dib::SumDivider(count).reciprocal);
            }
            const __m128i q = DivideSums(sum, reciprocal);
            dst[x] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), zero)));
        }
#else
        int32_t sums[4] = {};
        auto add = [&](uint32_t p, int32_t sign) {
            for (int c = 0; c < 4; ++c) sums[c] += sign * int32_t((p >> (8 * c)) & 0xFF);
        };
        for (int32_t i = 0; i <= window.hi; ++i) add(row[i], 1);
        for (int32_t x = 0; x < w; ++x) {
            window.MoveTo(x, enter, leave);
            if (enter >= 0) add(row[enter], 1);
            if (leave >= 0) add(row[leave], -1);
            const dib::SumDivider div(window.Count());
            dst[x] = dib::Pack(div(sums[0]), div(sums[1]), div(sums[2]), div(sums[3]));
        }
#endif
    }
}

// One row of the vertical pass: the sums of every column and channel take in
// the entering row and let go of the leaving one (either may be null), and
// the averages are written out.
void ColumnStep(int32_t* sums, size_t lanes, const uint8_t* enter, const uint8_t* leave, int32_t count, uint8_t* out)
{
    const dib::SumDivider div(count);
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128 reciprocal = _mm_set1_ps(div.reciprocal);
    for (; i + 16 <= lanes; i += 16) {
        const __m128i e = enter ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(enter + i)) : zero;
        const __m128i l = leave ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(leave + i)) : zero;
        // Differences of 16 bits, sign-extended to 32.
        const __m128i dLo = _mm_sub_epi16(_mm_unpacklo_epi8(e, zero), _mm_unpacklo_epi8(l, zero));
        const __m128i dHi = _mm_sub_epi16(_mm_unpackhi_epi8(e, zero), _mm_unpackhi_epi8(l, zero));
        const __m128i sLo = _mm_srai_epi16(dLo, 15), sHi = _mm_srai_epi16(dHi, 15);
        const __m128i d[4] = {_mm_unpacklo_epi16(dLo, sLo), _mm_unpackhi_epi16(dLo, sLo), _mm_unpacklo_epi16(dHi, sHi),
                              _mm_unpackhi_epi16(dHi, sHi)};
        __m128i q[4];
        for (int k = 0; k < 4; ++k) {
            __m128i* at = reinterpret_cast<__m128i*>(sums + i) + k;
            const __m128i v = _mm_add_epi32(_mm_loadu_si128(at), d[k]);
            _mm_storeu_si128(at, v);
            q[k] = DivideSums(v, reciprocal);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3])));
    }
#endif
    for (; i < lanes; ++i) {
        sums[i] += (enter ? int32_t(enter[i]) : 0) - (leave ? int32_t(leave[i]) : 0);
        out[i] = uint8_t(div(sums[i]));
    }
}

// Vertical pass: running sums per column and channel, walking the rows so
// that memory is read in order.
bool BlurColumns(const UDIB& image, const Rect& area, int32_t radius, uint32_t* out)
{
    const int32_t w = area.Width(), h = area.Height();
    const size_t lanes = size_t(w) * 4;
    int32_t* sums = reinterpret_cast<int32_t*>(dib::GetScratch(dib::Scratch::Rows, lanes * 4));
    if (!sums) return false;
    std::fill_n(sums, lanes, 0);
    auto row = [&](int32_t i) {
        return i < 0 ? nullptr : reinterpret_cast<const uint8_t*>(image.PixelAt(area.left, area.top + i));
    };
    BlurWindow window{radius, h};
    int32_t enter, leave;
    // The rows above the first window's end, summed with a throw-away output.
    uint8_t* first = reinterpret_cast<uint8_t*>(out);
    for (int32_t i = 0; i < radius && i < h; ++i) {
        window.MoveTo(i - radius, enter, leave);
        ColumnStep(sums, lanes, row(enter), nullptr, 1, first);
    }
    for (int32_t y = 0; y < h; ++y) {
        window.MoveTo(y, enter, leave);
        ColumnStep(sums, lanes, row(enter), row(leave), window.Count(),
                   reinterpret_cast<uint8_t*>(out + size_t(y) * size_t(w)));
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
