#pragma once
// The vector row loops of the blend modes, written once over the operations
// of an instruction set `O` (SSE2: four pixels a vector, AVX2: eight,
// AVX-512: sixteen). Only DIBBlendSSE2.cpp, DIBBlendAVX2.cpp and
// DIBBlendAVX512.cpp include this header, each with its own file-local `O`,
// so every instantiation stays inside its file and its instruction set.
// Nothing here may call an inline function of a shared header: a copy
// compiled for a wider set could be the one the linker keeps.
//
// Every loop gives the bytes of BlendPixel. Channels are worked in 16-bit
// lanes (B and R of a pixel in one vector, G and A in another); lerp(c, x)
// is c + (((x - c) x w) >> 8) computed as the high half of ((x - c) << 7) x
// (2 w'), w' = w + (w == 255): exact for bytes (w' = 256 gives x itself) and
// never outside 16 bits. Power light looks its colour up per pixel; colour
// burn divides per channel in 32-bit lanes.
//
// `O` provides, for a vector type V of kPixels pixels: Load, Store, Zero,
// Set32, Set16, And, Or, AndNot (~a & b), Add/Sub 16 and 32, AddSatU8,
// MinU8, MaxU8, Eq8, Min16, Max16 (signed), MulLo16, MulHi16 (signed), MulHiU16, MAdd16 (sums
// of adjacent signed 16-bit products into 32 bits), Shl/Shr 16 and
// 32 (logical), Eq32, Mask32 (one bit per 32-bit lane, kAll
// when all are set), DivTrunc32 (truncated single-precision quotient of
// 32-bit lanes) and Lookup (byte of a table at each 32-bit lane's index; the
// table has 3 spare bytes after the last index). It may also provide
// BurnBytes(s', c): colour burn once s' is known, in its own instructions.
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
          tintEven_(O::Set32(tint & 0x00FF00FFu)), tintOdd_(O::Set32((tint >> 8) & 0xFFu)),
          power_(Mode == kBlendPowerLight ? PowerLightTable() : nullptr), opaqueWeight_(Weight(O::Set32(255)))
    {
    }

    // New target pixels for sources s over targets c; Opaque: every source
    // alpha is 255, so the weight is the same for all.
    template <bool Opaque>
    V Blend(V s, V c) const
    {
        if constexpr (Mode == kBlendKeyedCopy) {
            const V drawn = O::Or(O::And(s, colourBytes_), O::And(c, alphaBytes_));
            if constexpr (Opaque) return drawn;
            const V keep = O::Eq32(O::Shr32(s, 24), O::Zero());
            return O::Or(O::And(keep, c), O::AndNot(keep, drawn));
        } else {
            const V w32 = Opaque ? opaqueWeight_ : Weight(O::Shr32(s, 24));
            if constexpr (Mode == kBlendColourBurn) return Burn<Opaque>(s, c, w32);
            else return Mixed<Opaque>(s, c, w32);
        }
    }

private:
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

    // The channels in 16-bit lanes without unpacking: the even lanes hold
    // B and R of each pixel, the odd lanes G and A.
    V Even(V p) const { return O::And(p, evenBytes_); }
    static V Odd(V p) { return O::Shr16(p, 8); }
    static V Join(V even, V odd) { return O::Or(even, O::Shl16(odd, 8)); }

    // The lerp (or, for add, the sum) of every channel. The odd lanes'
    // weight is 0 in the alpha lane, which keeps the target alpha; at full
    // weight (opaque at full opacity) x itself is the colour.
    template <bool Opaque>
    V Mixed(V s, V c, V w32) const
    {
        V xs = s;
        if constexpr (Mode == kBlendSaturatingAdd) xs = O::AddSatU8(c, s);
        const V cEven = Even(c), cOdd = Odd(c);
        V xEven, xOdd;
        if constexpr (Mode == kBlendGrey) {
            // (B + 4G + 2R) / 7: the sum is at most 1785, where (sum x 9363)
            // >> 16 is the exact quotient.
            const V sum = O::Add32(O::MAdd16(Even(s), O::Set32(0x00020001u)), O::MAdd16(Odd(s), O::Set32(4)));
            xOdd = O::MulHiU16(sum, O::Set32(9363));
            xEven = O::Or(xOdd, O::Shl32(xOdd, 16));
        } else if constexpr (Mode == kBlendPowerLight) {
            xs = Power(s, c);
            // The looked-up colour as it stands, with the target's alpha.
            if constexpr (Opaque && Full) return O::Or(xs, O::And(c, alphaBytes_));
            xEven = Even(xs);
            xOdd = Odd(xs);
        } else {
            xEven = Target<false>(Even(xs), cEven);
            xOdd = Target<true>(Odd(xs), cOdd);
        }
        if constexpr (Mode == kBlendAdd) {
            const V add = Join(O::Shr16(O::MulLo16(xEven, O::Or(w32, O::Shl32(w32, 16))), 8),
                               O::Shr16(O::MulLo16(xOdd, w32), 8));
            return O::AddSatU8(c, add);
        } else if constexpr (Opaque && Full && !kTint) {
            return O::Or(O::And(Join(xEven, xOdd), colourBytes_), O::And(c, alphaBytes_));
        } else {
            // Below full opacity (and for the tint) the weight stays under 255.
            const V wp = Full && !kTint && !Opaque ? O::Sub32(w32, O::Eq32(w32, v255x32_)) : w32;
            const V k = O::Add32(wp, wp);
            V out = Join(Lerp(cEven, xEven, O::Or(k, O::Shl32(k, 16))), Lerp(cOdd, xOdd, k));
            if constexpr (Mode == kBlendAlpha) out = O::AddSatU8(out, Full && !Opaque ? O::And(s, alphaBytes_) : O::Shl32(w32, 24));
            if constexpr (kTint) out = O::AddSatU8(out, O::Shl32(w32, 24));
            return out;
        }
    }

    static V Lerp(V c, V x, V k) { return O::Add16(c, O::MulHi16(O::Shl16(O::Sub16(x, c), 7), k)); }

    // The mode's colour from source x and target c, in even or odd lanes
    // (the odd lanes' alpha values are never used).
    template <bool OddLanes>
    V Target(V x, V c) const
    {
        const V v255 = O::Set16(255);
        if constexpr (Mode == kBlendScreen)
            return O::Sub16(v255, O::Shr16(O::MulLo16(O::Sub16(v255, x), O::Sub16(v255, c)), 8));
        else if constexpr (Mode == kBlendLinearLight)
            return O::Min16(O::Max16(O::Sub16(O::Add16(c, O::Add16(x, x)), v255), O::Zero()), v255);
        else if constexpr (Mode == kBlendMultiply)
            return O::Shr16(O::MulLo16(x, c), 8);
        else if constexpr (Mode == kBlendDarken)
            return O::Zero();
        else if constexpr (kTint)
            return O::Shr16(O::MulLo16(x, OddLanes ? tintOdd_ : tintEven_), 8);
        else
            return x;
    }

    // Channel at bit `shift` of every pixel, in 32-bit lanes.
    V Channel(V p, int shift) const { return O::And(O::Shr32(p, shift), low8_); }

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

    // Colour burn. s' = 255 - w + (s x w) / 255 (which is s at weight 255)
    // in 16-bit lanes, with the division by 255 as (t x 0x8081) >> 23, exact
    // for every 16-bit t. Then, with k = 255 - c, the pixel is 0 where s'
    // < k (s' + c < 255), else 255 - (k x 255 / s'), where k <= s' keeps the
    // quotient within a byte and s' = 0 only with k = 0 (a result of 255).
    // The comparison and the final bytes are worked on all channels at once;
    // only the division goes per channel into 32-bit lanes, where k is first
    // zeroed in the black channels so that no quotient there exceeds a byte.
    // The single-precision quotient of numbers below 2^16 is never rounded
    // across an integer, so it truncates exactly.
    template <bool Opaque>
    V Burn(V s, V c, V w32) const
    {
        V sp = s;
        if constexpr (!(Opaque && Full)) {
            const V w16 = O::Or(w32, O::Shl32(w32, 16));
            const V rest = O::Sub16(v255x16_, w16);
            auto scaled = [&](V x) {
                return O::Add16(rest, O::Shr16(O::MulHiU16(O::MulLo16(x, w16), by255_), 7));
            };
            sp = Join(scaled(Even(s)), scaled(Odd(s)));
        }
        if constexpr (requires { O::BurnBytes(sp, c); }) return O::BurnBytes(sp, c);
        const V k = O::AndNot(c, colourBytes_);
        const V lit = O::Eq8(O::MinU8(sp, k), k);
        const V kept = O::And(k, lit);
        const V d = O::MaxU8(sp, oneBytes_);
        V q = O::Zero();
        for (int shift = 0; shift < 24; shift += 8) {
            const V kc = shift == 16 ? O::Shr32(kept, 16) : Channel(kept, shift);
            q = O::Or(q, O::Shl32(O::DivTrunc32(O::MulLo16(kc, v255x32_), Channel(d, shift)), shift));
        }
        return O::And(O::AndNot(q, lit), O::Or(c, colourBytes_));
    }

    const V opacity_, tintAlpha_, tintEven_, tintOdd_;
    const uint8_t* power_;
    const V alphaBytes_ = O::Set32(0xFF000000u);
    const V colourBytes_ = O::Set32(0x00FFFFFFu);
    const V evenBytes_ = O::Set32(0x00FF00FFu);
    const V v255x32_ = O::Set32(255);
    const V low8_ = O::Set32(0xFF);
    const V v255x16_ = O::Set16(255);
    const V by255_ = O::Set16(0x8081);
    const V oneBytes_ = O::Set32(0x01010101u);
    const V opaqueWeight_;
};

// A row of one mode, four vectors at a time: a run that is wholly
// transparent is skipped, one wholly opaque takes the opaque step (the alpha
// blend at full opacity copies it); in the rest each vector is settled the
// same way on its own. The few pixels left over make one vector of their own.
template <class O, uint32_t Mode, bool Full>
void BlendRows(uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    using V = typename O::V;
    constexpr size_t kStep = O::kPixels;
    const Blender<O, Mode, Full> blender(opacity, tint);
    const V zero = O::Zero();
    const V alphaBytes = O::Set32(0xFF000000u);
    auto opaque = [&](size_t i, V s) {
        if constexpr (Mode == kBlendAlpha && Full) O::Store(dst + i, s);
        else O::Store(dst + i, blender.template Blend<true>(s, O::Load(dst + i)));
    };
    auto one = [&](size_t i, V s) {
        const V a = O::And(s, alphaBytes);
        if (O::Mask32(O::Eq32(a, zero)) == O::kAll) return;
        if (O::Mask32(O::Eq32(a, alphaBytes)) == O::kAll) return opaque(i, s);
        O::Store(dst + i, blender.template Blend<false>(s, O::Load(dst + i)));
    };
    size_t i = 0;
    for (; i + 4 * kStep <= n; i += 4 * kStep) {
        V s[4];
        for (size_t k = 0; k < 4; ++k) s[k] = O::Load(src + i + k * kStep);
        const V any = O::Or(O::Or(s[0], s[1]), O::Or(s[2], s[3]));
        if (O::Mask32(O::Eq32(O::And(any, alphaBytes), zero)) == O::kAll) continue;
        const V all = O::And(O::And(s[0], s[1]), O::And(s[2], s[3]));
        if (O::Mask32(O::Eq32(O::And(all, alphaBytes), alphaBytes)) == O::kAll) {
            for (size_t k = 0; k < 4; ++k) opaque(i + k * kStep, s[k]);
            continue;
        }
        for (size_t k = 0; k < 4; ++k) one(i + k * kStep, s[k]);
    }
    for (; i + kStep <= n; i += kStep) one(i, O::Load(src + i));
    if (i == n) return;
    // The last few pixels as one vector through a copy: every lane is worked
    // on its own, so the lanes past the end change nothing.
    alignas(32) uint32_t s[kStep] = {}, d[kStep] = {};
    const size_t left = n - i;
    for (size_t k = 0; k < left; ++k) {
        s[k] = src[i + k];
        d[k] = dst[i + k];
    }
    O::Store(d, blender.template Blend<false>(O::Load(s), O::Load(d)));
    for (size_t k = 0; k < left; ++k) dst[i + k] = d[k];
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
