/*
 * Turns a target pixel, a source pixel and a mode into the new target pixel, and runs that over
 * whole rows. BlendPixel settles the two copy modes first, then folds source alpha, opacity and,
 * for tints, the tint's alpha into one weight w that the mode's formula uses. BlendRow moves bytes
 * for the plain copy and hands the other modes to a vector loop chosen on first use. Those loops
 * have to match BlendPixel byte for byte, so a change to its rounding must be made on both sides.
 */
#include "base/DIBBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/CpuFeatures.h"
#include "base/DIB.h"
#include "base/DIBBlendKernel.h"
#include "base/DIBInternal.h"

namespace dib {

// Power light: x = trunc(255 x (c / 255)^e), e = (255 - s) / 128 below 128,
// else 128 / s; exponent and base single, the power in double. Built once
// (thread-safe static initialisation), indexed [s][c], with 4 spare bytes
// after the end for the vector loops' 32-bit reads.
const uint8_t* kernel::PowerLightTable()
{
    static const std::unique_ptr<uint8_t[]> table = [] {
        auto t = std::make_unique<uint8_t[]>(256 * 256 + 4);
        for (int32_t s = 0; s < 256; ++s) {
            // The exponent is 1 for s 127 and 128 alike. Lower s raises it and darkens, higher s
            // lowers it and brightens: s 255 gives about 0.502, which takes c 64 to 127.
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

namespace {

const uint8_t* PowerTable() { return kernel::PowerLightTable(); }

// Colour result before the weighting of modes 4..8 and 11, per channel.
inline int32_t ModeTarget(uint32_t mode, int32_t c, int32_t s)
{
    // The shifts divide by 256, not 255, so white times white gives 254 and screen of black on
    // black gives 1. Linear light with c 100 and s 200 gives 100 + 400 - 255 = 245.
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
        // Such a product would shift down to weight 0, so the target stays as it is, alpha
        // included. Two full alphas give 65025 >> 8 = 254.
        if (product <= 255) return c;
        w = int32_t(product >> 8);
        if (opacity < 255) w = (w * int32_t(opacity)) >> 8;
    } else if (opacity == 255) {
        // Alpha is taken unscaled here: the shift below would make 254 of a full 255, and the
        // burn's w == 255 case would not be met.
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
            // The source is first faded towards white by the weight, so w 0 gives sp 255 and
            // leaves cc unchanged. The sum test keeps the quotient within 255, and sp 0 gets past
            // it only with cc 255, where the next test avoids a division by zero. With cc 200, ss
            // 100, w 255: 55 * 255 / 100 = 140, result 115.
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

void BlendRow(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    if (mode == kBlendCopy) {
        // memmove, so source and target rows may overlap.
        std::memmove(dst, src, n * 4);
        return;
    }
    // Chosen once: the processor does not change under a running program. A
    // record forced by a test never selects instructions the processor lacks.
    static const auto rows = [] {
        CpuFeatures features;
        DetectCpuFeatures(features);
        if (features.avx512 && IsAvx512Usable()) return &BlendRowAvx512;
        return features.avx2 && IsAvx2Usable() ? &BlendRowAvx2 : &BlendRowSse2;
    }();
    rows(mode, dst, src, n, opacity, tint);
}

} // namespace dib
