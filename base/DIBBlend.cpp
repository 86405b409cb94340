#include "base/DIBBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/DIB.h"
#include "base/DIBInternal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dib {
namespace {

// Power light: x = trunc(255 x (c / 255)^e), e = (255 - s) / 128 below 128,
// else 128 / s; exponent and base single, the power in double. Built once
// (thread-safe static initialisation), indexed [s][c].
const uint8_t* PowerTable()
{
    static const std::unique_ptr<uint8_t[]> table = [] {
        auto t = std::make_unique<uint8_t[]>(256 * 256);
        for (int32_t s = 0; s < 256; ++s) {
            const float e = s < 128 ? float(255 - s) / 128.0f : 128.0f / float(s);
            for (int32_t c = 0; c < 256; ++c) {
                const float base = float(c) / 255.0f;
                const float p = float(std::pow(double(base), double(e)));
                t[size_t(s) * 256 + size_t(c)] = uint8_t(std::clamp(int32_t(p * 255.0f), 0, 255));
            }
        }
        return t;
    }();
    return table.get();
}

// Colour result before the weighting of modes 4..8 and 11, per channel.
inline int32_t ModeTarget(uint32_t mode, int32_t c, int32_t s)
{
    switch (mode) {
    case kBlendAlpha: return s;
    case kBlendScreen: return 255 - (((255 - s) * (255 - c)) >> 8);
    case kBlendPowerLight: return PowerTable()[size_t(s) * 256 + size_t(c)];
    case kBlendLinearLight: return std::clamp(c + 2 * s - 255, 0, 255);
    case kBlendMultiply: return (s * c) >> 8;
    case kBlendDarken: return 0;
    case kBlendSaturatingAdd: return std::min(255, c + s);
    default: return c;
    }
}

inline int32_t Channel(uint32_t p, int shift) { return int32_t((p >> shift) & 0xFF); }

} // namespace

uint32_t BlendPixel(uint32_t mode, uint32_t c, uint32_t s, uint32_t opacity, uint32_t tint)
{
    const uint32_t a = s >> 24;
    if (mode == kBlendCopy) return s;
    if (mode == kBlendKeyedCopy) return a ? (s & 0x00FFFFFFu) | (c & 0xFF000000u) : c;
    int32_t w;
    if (mode >= kBlendTint) {
        if (tint == 0) return c;
        const uint32_t product = a * (tint >> 24);
        if (product <= 255) return c;
        w = int32_t(product >> 8);
        if (opacity < 255) w = (w * int32_t(opacity)) >> 8;
    } else if (opacity == 255) {
        w = int32_t(a);
    } else {
        if (a == 0) return c;
        w = int32_t((a * opacity) >> 8);
    }
    const int32_t cb = Channel(c, 0), cg = Channel(c, 8), cr = Channel(c, 16), ca = Channel(c, 24);
    const int32_t sb = Channel(s, 0), sg = Channel(s, 8), sr = Channel(s, 16);
    int32_t rb, rg, rr, ra = ca;
    switch (mode) {
    case kBlendAdd:
        rb = std::min(255, cb + ((sb * w) >> 8));
        rg = std::min(255, cg + ((sg * w) >> 8));
        rr = std::min(255, cr + ((sr * w) >> 8));
        break;
    case kBlendGrey: {
        const int32_t g = int32_t(GreyOf(uint32_t(sb), uint32_t(sg), uint32_t(sr)));
        rb = Lerp(cb, g, w);
        rg = Lerp(cg, g, w);
        rr = Lerp(cr, g, w);
        break;
    }
    case kBlendColourBurn: {
        auto burn = [w](int32_t cc, int32_t ss) {
            const int32_t sp = w == 255 ? ss : 255 - w + (ss * w) / 255;
            if (sp + cc < 255) return 0;
            if (sp == 0) return 255;
            return 255 - ((255 - cc) * 255 / sp);
        };
        rb = burn(cb, sb);
        rg = burn(cg, sg);
        rr = burn(cr, sr);
        break;
    }
    default:
        if (mode >= kBlendTint) {
            const int32_t kb = Channel(tint, 0), kg = Channel(tint, 8), kr = Channel(tint, 16);
            rb = Lerp(cb, (sb * kb) >> 8, w);
            rg = Lerp(cg, (sg * kg) >> 8, w);
            rr = Lerp(cr, (sr * kr) >> 8, w);
            ra = std::min(255, ca + w);
        } else {
            rb = Lerp(cb, ModeTarget(mode, cb, sb), w);
            rg = Lerp(cg, ModeTarget(mode, cg, sg), w);
            rr = Lerp(cr, ModeTarget(mode, cr, sr), w);
            if (mode == kBlendAlpha) ra = std::min(255, ca + w);
        }
        break;
    }
    return Pack(uint32_t(rb), uint32_t(rg), uint32_t(rr), uint32_t(ra));
}

void BlendRowPlain(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    for (size_t i = 0; i < n; ++i) dst[i] = BlendPixel(mode, dst[i], src[i], opacity, tint);
}

#if defined(__SSE2__)
namespace {

// Vector form of modes 2, 3, 5 and 8 for four pixels at a time, channels
// widened to 16 bits. lerp(c, x) is c + (((x - c) x w) >> 8) computed as the
// high half of ((x - c) << 7) x (2 w'), with w' = w + (w == 255): exact for
// bytes (w' = 256 gives x itself) and never outside 16 bits. The alpha bytes
// are done on whole pixels: a saturating add of the weight (mode 2) or kept.
template <uint32_t Mode, bool Full>
void BlendRowSSE2(uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i v255 = _mm_set1_epi16(255);
    const __m128i v255x32 = _mm_set1_epi32(255);
    const __m128i op = _mm_set1_epi32(int32_t(opacity));
    const __m128i alphaBytes = _mm_set1_epi32(int32_t(0xFF000000u));
    const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
    // Four pixels at dst + i, source s.
    auto four = [&](size_t i, __m128i s) {
        const __m128i a32 = _mm_srli_epi32(s, 24);
        const __m128i opaque = _mm_cmpeq_epi32(a32, v255x32);
        if constexpr (Mode == kBlendAlpha && Full) {
            // Four opaque pixels replace the target.
            if (_mm_movemask_ps(_mm_castsi128_ps(opaque)) == 0xF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
                return;
            }
        }
        // Four transparent pixels change nothing.
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a32, zero))) == 0xF) return;
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // Weight per pixel in 32-bit lanes, then spread over each pixel's four channels.
        __m128i w32 = a32, k32;
        if constexpr (!Full) w32 = _mm_srli_epi32(_mm_mullo_epi16(w32, op), 8);
        if constexpr (Mode == kBlendAdd) {
            k32 = w32;
        } else {
            const __m128i wp = Full ? _mm_sub_epi32(w32, opaque) : w32; // below full opacity w < 255
            k32 = _mm_add_epi32(wp, wp);
        }
        k32 = _mm_or_si128(k32, _mm_slli_epi32(k32, 16));
        const __m128i kLo = _mm_unpacklo_epi32(k32, k32), kHi = _mm_unpackhi_epi32(k32, k32);
        auto half = [&](__m128i s16, __m128i c16, __m128i k) {
            if constexpr (Mode == kBlendAdd) {
                return _mm_add_epi16(c16, _mm_srli_epi16(_mm_mullo_epi16(s16, k), 8));
            } else {
                __m128i x;
                if constexpr (Mode == kBlendAlpha) {
                    x = s16;
                } else if constexpr (Mode == kBlendScreen) {
                    x = _mm_sub_epi16(
                        v255, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(v255, s16), _mm_sub_epi16(v255, c16)), 8));
                } else {
                    x = _mm_srli_epi16(_mm_mullo_epi16(s16, c16), 8);
                }
                return _mm_add_epi16(c16, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(x, c16), 7), k));
            }
        };
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(c, zero), kLo);
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(c, zero), kHi);
        __m128i alpha;
        if constexpr (Mode == kBlendAlpha) alpha = _mm_adds_epu8(c, Full ? s : _mm_slli_epi32(w32, 24));
        else alpha = c;
        const __m128i out = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), colourBytes),
                                         _mm_and_si128(alpha, alphaBytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    };
    // Sixteen pixels at a time: a run that is wholly transparent (or, for the
    // alpha blend, wholly opaque) is settled at once.
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i* from = reinterpret_cast<const __m128i*>(src + i);
        const __m128i s0 = _mm_loadu_si128(from), s1 = _mm_loadu_si128(from + 1);
        const __m128i s2 = _mm_loadu_si128(from + 2), s3 = _mm_loadu_si128(from + 3);
        const __m128i any = _mm_or_si128(_mm_or_si128(s0, s1), _mm_or_si128(s2, s3));
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(any, alphaBytes), zero))) == 0xF) continue;
        if constexpr (Mode == kBlendAlpha && Full) {
            const __m128i all = _mm_and_si128(_mm_and_si128(s0, s1), _mm_and_si128(s2, s3));
            if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(all, 24), v255x32))) == 0xF) {
                __m128i* to = reinterpret_cast<__m128i*>(dst + i);
                _mm_storeu_si128(to, s0);
                _mm_storeu_si128(to + 1, s1);
                _mm_storeu_si128(to + 2, s2);
                _mm_storeu_si128(to + 3, s3);
                continue;
            }
        }
        four(i, s0);
        four(i + 4, s1);
        four(i + 8, s2);
        four(i + 12, s3);
    }
    for (; i + 4 <= n; i += 4) four(i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    BlendRowPlain(Mode, dst + i, src + i, n - i, opacity, 0);
}

template <uint32_t Mode>
void BlendRowSSE2(uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity)
{
    if (opacity == 255) BlendRowSSE2<Mode, true>(dst, src, n, opacity);
    else BlendRowSSE2<Mode, false>(dst, src, n, opacity);
}

} // namespace
#endif

void BlendRow(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    if (mode == kBlendCopy) {
        std::memmove(dst, src, n * 4);
        return;
    }
#if defined(__SSE2__)
    switch (mode) {
    case kBlendAlpha: BlendRowSSE2<kBlendAlpha>(dst, src, n, opacity); return;
    case kBlendAdd: BlendRowSSE2<kBlendAdd>(dst, src, n, opacity); return;
    case kBlendScreen: BlendRowSSE2<kBlendScreen>(dst, src, n, opacity); return;
    case kBlendMultiply: BlendRowSSE2<kBlendMultiply>(dst, src, n, opacity); return;
    default: break;
    }
#endif
    BlendRowPlain(mode, dst, src, n, opacity, tint);
}

} // namespace dib
