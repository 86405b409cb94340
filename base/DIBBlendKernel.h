#pragma once
// The vector row loops of the blend modes, written once over the operations
// of an instruction set `O` (SSE2: four pixels a vector, AVX2: eight). Only
// DIBBlendSSE2.cpp and DIBBlendAVX2.cpp include this header, each with its
// own file-local `O`, so every instantiation stays inside its file and its
// instruction set. Nothing here may call an inline function of a shared
// header: a copy compiled for AVX2 could be the one the linker keeps.
//
// Every loop gives the bytes of BlendPixel. Channels are widened to 16-bit
// lanes; lerp(c, x) is c + (((x - c) x w) >> 8) computed as the high half of
// ((x - c) << 7) x (2 w'), w' = w + (w == 255): exact for bytes (w' = 256
// gives x itself) and never outside 16 bits. The modes whose target colour
// is not a lane formula (grey, power light) build it per pixel first; colour
// burn, which divides, works in 32-bit lanes per channel.
//
// `O` provides, for a vector type V of kPixels pixels: Load, Store, Zero,
// Set32, Set16, And, Or, AndNot (~a & b), Add/Sub 16 and 32, AddSatU8,
// Min16, Max16 (signed), MulLo16, MulHi16 (signed), MulHiU16, Shl/Shr 16 and
// 32 (logical), Eq32, Gt32 (signed), UnpackLo/Hi 8 and 32, PackU16 (unsigned
// saturation), Mask32 (one bit per 32-bit lane, kAll when all set),
// DivTrunc32 (truncated single-precision quotient of 32-bit lanes) and
// Lookup (byte of a table at each 32-bit lane's index; the table has 3 spare
// bytes after the last index).
#include <cstddef>
#include <cstdint>

#include "base/DIB.h"
#include "base/DIBBlend.h"

namespace dib::kernel {

// Power-light results, defined beside BlendPixel.
const uint8_t* PowerLightTable();

// The per-vector step of one mode: Full means opacity 255.
template <class O, uint32_t Mode, bool Full>
class Blender {
public:
    using V = typename O::V;
    static constexpr bool kTint = Mode >= kBlendTint;

    Blender(uint32_t opacity, uint32_t tint)
        : opacity_(O::Set32(opacity)), tintAlpha_(O::Set32(tint >> 24)),
          tint16_(O::UnpackLo8(O::Set32(tint & 0x00FFFFFFu), O::Zero())),
          power_(Mode == kBlendPowerLight ? PowerLightTable() : nullptr)
    {
    }

    // New target pixels for sources s (alphas a32 in 32-bit lanes) over c.
    V Blend(V s, V c, V a32) const
    {
        if constexpr (Mode == kBlendKeyedCopy) {
            const V keep = O::Eq32(a32, O::Zero());
            const V drawn = O::Or(O::And(s, colourBytes_), O::And(c, alphaBytes_));
            return O::Or(O::And(keep, c), O::AndNot(keep, drawn));
        } else if constexpr (Mode == kBlendColourBurn) {
            return Burn(s, c, Weight(a32));
        } else {
            return Mixed(s, c, Weight(a32));
        }
    }

    // Weight per pixel in 32-bit lanes. All products stay below 2^16, so
    // the 16-bit multiply of lanes whose high halves are 0 is exact.
    V Weight(V a32) const
    {
        if constexpr (kTint) {
            const V w = O::Shr32(O::MulLo16(a32, tintAlpha_), 8);
            if constexpr (Full) return w;
            else return O::Shr32(O::MulLo16(w, opacity_), 8);
        } else if constexpr (Full) {
            return a32;
        } else {
            return O::Shr32(O::MulLo16(a32, opacity_), 8);
        }
    }

private:
    V Mixed(V s, V c, V w32) const
    {
        V xs = s;
        if constexpr (Mode == kBlendGrey) xs = Grey(s);
        if constexpr (Mode == kBlendPowerLight) xs = Power(s, c);
        V k32 = w32;
        if constexpr (Mode != kBlendAdd) {
            // Below full opacity (and for the tint) the weight stays under 255.
            const V wp = Full && !kTint ? O::Sub32(w32, O::Eq32(w32, v255x32_)) : w32;
            k32 = O::Add32(wp, wp);
        }
        k32 = O::Or(k32, O::Shl32(k32, 16));
        const V lo = Half(O::UnpackLo8(xs, O::Zero()), O::UnpackLo8(c, O::Zero()), O::UnpackLo32(k32, k32));
        const V hi = Half(O::UnpackHi8(xs, O::Zero()), O::UnpackHi8(c, O::Zero()), O::UnpackHi32(k32, k32));
        V alpha = c;
        if constexpr (Mode == kBlendAlpha) alpha = O::AddSatU8(c, Full ? s : O::Shl32(w32, 24));
        if constexpr (kTint) alpha = O::AddSatU8(c, O::Shl32(w32, 24));
        return O::Or(O::And(O::PackU16(lo, hi), colourBytes_), O::And(alpha, alphaBytes_));
    }

    // Two pixels' channels: x the source (or its prepared colour), c the
    // target, k the lerp weight (the plain weight for add).
    V Half(V x, V c, V k) const
    {
        const V v255 = O::Set16(255);
        if constexpr (Mode == kBlendAdd) {
            return O::Add16(c, O::Shr16(O::MulLo16(x, k), 8)); // the pack saturates at 255
        } else {
            if constexpr (Mode == kBlendScreen)
                x = O::Sub16(v255, O::Shr16(O::MulLo16(O::Sub16(v255, x), O::Sub16(v255, c)), 8));
            else if constexpr (Mode == kBlendLinearLight)
                x = O::Min16(O::Max16(O::Sub16(O::Add16(c, O::Add16(x, x)), v255), O::Zero()), v255);
            else if constexpr (Mode == kBlendMultiply)
                x = O::Shr16(O::MulLo16(x, c), 8);
            else if constexpr (Mode == kBlendDarken)
                x = O::Zero();
            else if constexpr (Mode == kBlendSaturatingAdd)
                x = O::Min16(O::Add16(c, x), v255);
            else if constexpr (kTint)
                x = O::Shr16(O::MulLo16(x, tint16_), 8);
            return O::Add16(c, O::MulHi16(O::Shl16(O::Sub16(x, c), 7), k));
        }
    }

    // Channel at bit `shift` of every pixel, in 32-bit lanes.
    V Channel(V p, int shift) const { return O::And(O::Shr32(p, shift), low8_); }

    // (B + 4G + 2R) / 7 of each source pixel in B, G and R: the sum is at
    // most 1785, where (sum x 9363) >> 16 is the exact quotient.
    V Grey(V s) const
    {
        const V sum = O::Add32(O::Add32(Channel(s, 0), O::Shl32(Channel(s, 8), 2)), O::Shl32(Channel(s, 16), 1));
        const V g = O::MulHiU16(sum, O::Set32(9363));
        return O::Or(O::Or(g, O::Shl32(g, 8)), O::Shl32(g, 16));
    }

    // The table's value at [s][c] for B, G and R.
    V Power(V s, V c) const
    {
        V x = O::Zero();
        for (int shift = 0; shift < 24; shift += 8) {
            const V index = O::Or(O::Shl32(Channel(s, shift), 8), Channel(c, shift));
            x = O::Or(x, O::Shl32(O::Lookup(power_, index), shift));
        }
        return x;
    }

    // Colour burn per channel in 32-bit lanes: s' = 255 - w + (s x w) / 255
    // (which is s at weight 255), with the division by 255 as
    // (t + 1 + (t >> 8)) >> 8, exact for t <= 65025; then 0 when s' + c <
    // 255, else 255 - ((255 - c) x 255 / s'), where s' = 0 only with c =
    // 255 and a numerator of 0. The single-precision quotient of numbers
    // below 2^16 is never rounded across an integer, so it truncates exactly.
    V Burn(V s, V c, V w32) const
    {
        const V one = O::Set32(1);
        V out = O::And(c, alphaBytes_);
        for (int shift = 0; shift < 24; shift += 8) {
            const V sc = Channel(s, shift), cc = Channel(c, shift);
            const V t = O::MulLo16(sc, w32);
            const V q = O::Shr32(O::Add32(O::Add32(t, one), O::Shr32(t, 8)), 8);
            const V sp = O::Add32(O::Sub32(v255x32_, w32), q);
            const V numerator = O::MulLo16(O::Sub32(v255x32_, cc), v255x32_);
            const V r = O::Sub32(v255x32_, O::DivTrunc32(numerator, O::Max16(sp, one)));
            const V black = O::Gt32(v255x32_, O::Add32(sp, cc));
            out = O::Or(out, O::Shl32(O::AndNot(black, r), shift));
        }
        return out;
    }

    const V opacity_, tintAlpha_, tint16_;
    const uint8_t* power_;
    const V alphaBytes_ = O::Set32(0xFF000000u);
    const V colourBytes_ = O::Set32(0x00FFFFFFu);
    const V v255x32_ = O::Set32(255);
    const V low8_ = O::Set32(0xFF);
};

// A row of one mode. Runs of four vectors that are wholly transparent (or,
// for the alpha blend at full opacity, wholly opaque) are settled at once;
// a vector of transparent sources is not touched; the few pixels left over
// run the plain loop.
template <class O, uint32_t Mode, bool Full>
void BlendRows(uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    using V = typename O::V;
    constexpr size_t kStep = O::kPixels;
    const Blender<O, Mode, Full> blender(opacity, tint);
    const V zero = O::Zero();
    const V v255 = O::Set32(255);
    const V alphaBytes = O::Set32(0xFF000000u);
    auto one = [&](size_t i, V s) {
        const V a32 = O::Shr32(s, 24);
        if (O::Mask32(O::Eq32(a32, zero)) == O::kAll) return;
        if constexpr (Mode == kBlendAlpha && Full) {
            if (O::Mask32(O::Eq32(a32, v255)) == O::kAll) {
                O::Store(dst + i, s);
                return;
            }
        }
        O::Store(dst + i, blender.Blend(s, O::Load(dst + i), a32));
    };
    size_t i = 0;
    for (; i + 4 * kStep <= n; i += 4 * kStep) {
        const V s0 = O::Load(src + i), s1 = O::Load(src + i + kStep);
        const V s2 = O::Load(src + i + 2 * kStep), s3 = O::Load(src + i + 3 * kStep);
        const V any = O::Or(O::Or(s0, s1), O::Or(s2, s3));
        if (O::Mask32(O::Eq32(O::And(any, alphaBytes), zero)) == O::kAll) continue;
        if constexpr (Mode == kBlendAlpha && Full) {
            const V all = O::And(O::And(s0, s1), O::And(s2, s3));
            if (O::Mask32(O::Eq32(O::Shr32(all, 24), v255)) == O::kAll) {
                O::Store(dst + i, s0);
                O::Store(dst + i + kStep, s1);
                O::Store(dst + i + 2 * kStep, s2);
                O::Store(dst + i + 3 * kStep, s3);
                continue;
            }
        }
        one(i, s0);
        one(i + kStep, s1);
        one(i + 2 * kStep, s2);
        one(i + 3 * kStep, s3);
    }
    for (; i + kStep <= n; i += kStep) one(i, O::Load(src + i));
    BlendRowPlain(Mode, dst + i, src + i, n - i, opacity, tint);
}

template <class O, uint32_t Mode>
void BlendRowsAt(uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    if (opacity == 255) BlendRows<O, Mode, true>(dst, src, n, opacity, tint);
    else BlendRows<O, Mode, false>(dst, src, n, opacity, tint);
}

// BlendRowPlain's result for every mode but the copy (which the caller
// moves as bytes).
template <class O>
void BlendRowVector(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    switch (mode) {
    case kBlendKeyedCopy: BlendRows<O, kBlendKeyedCopy, true>(dst, src, n, opacity, tint); return;
    case kBlendAlpha: BlendRowsAt<O, kBlendAlpha>(dst, src, n, opacity, tint); return;
    case kBlendAdd: BlendRowsAt<O, kBlendAdd>(dst, src, n, opacity, tint); return;
    case kBlendGrey: BlendRowsAt<O, kBlendGrey>(dst, src, n, opacity, tint); return;
    case kBlendScreen: BlendRowsAt<O, kBlendScreen>(dst, src, n, opacity, tint); return;
    case kBlendPowerLight: BlendRowsAt<O, kBlendPowerLight>(dst, src, n, opacity, tint); return;
    case kBlendLinearLight: BlendRowsAt<O, kBlendLinearLight>(dst, src, n, opacity, tint); return;
    case kBlendMultiply: BlendRowsAt<O, kBlendMultiply>(dst, src, n, opacity, tint); return;
    case kBlendDarken: BlendRowsAt<O, kBlendDarken>(dst, src, n, opacity, tint); return;
    case kBlendColourBurn: BlendRowsAt<O, kBlendColourBurn>(dst, src, n, opacity, tint); return;
    case kBlendSaturatingAdd: BlendRowsAt<O, kBlendSaturatingAdd>(dst, src, n, opacity, tint); return;
    default:
        if (mode < kBlendTint) break;
        if (tint != 0) BlendRowsAt<O, kBlendTint>(dst, src, n, opacity, tint); // tint 0 changes nothing
        return;
    }
    BlendRowPlain(mode, dst, src, n, opacity, tint);
}

} // namespace dib::kernel
