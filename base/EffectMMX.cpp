/*
 * Blends 32-bit pixel buffers byte by byte, the four bytes of a pixel all going through one
 * formula. Each effect returns false before writing when Given refuses the buffers. Weights and
 * thresholds in range take a fast path; others go to the CEffect method of the same name, except
 * in Crossfade, which has its own clamped loop. EightAtATime takes a formula in a wide and a
 * single-byte form, and both must give equal bytes or the last pixels would differ from the rest.
 */
#include <algorithm>
#include <cstring>

#include "base/Effect.h"
#include "base/Lanes.h"

namespace {

using lanes::Lanes;
using lanes::Load;
using lanes::Min;
using lanes::SignedLanes;
using lanes::Store;

// Runs op over the byte count in steps of 8 bytes, then the few bytes left
// one at a time (op on single bytes).
template <class Wide, class Narrow>
void EightAtATime(uint8_t* d, const uint8_t* const* in, int inputs, size_t count, Wide&& wide, Narrow&& narrow)
{
    // inputs is at most 3, the size of v. All inputs are loaded before the store, so d may be one
    // of the input buffers. 3 pixels are 12 bytes: one wide step, then 4 single bytes.
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        Lanes v[3];
        for (int k = 0; k < inputs; ++k) v[k] = Load(in[k] + i);
        Store(d + i, wide(v));
    }
    for (; i < count; ++i) {
        int v[3];
        for (int k = 0; k < inputs; ++k) v[k] = in[k][i];
        d[i] = uint8_t(narrow(v));
    }
}

inline uint8_t* Out(uint32_t* p) { return reinterpret_cast<uint8_t*>(p); }
inline const uint8_t* In(const uint32_t* p) { return reinterpret_cast<const uint8_t*>(p); }

// Up to 256, a byte times the weight is at most 255 * 256 = 65280, which fits in 16 unsigned bits,
// and 256 - a stays non-negative.
inline bool LaneWeight(int a) { return a >= 0 && a <= 256; }

} // namespace

CEffectMMX::~CEffectMMX() = default;

bool CEffectMMX::Darken(uint32_t* dst, const uint32_t* src, int a)
{
    if (!Given(dst, src)) return false;
    if (!LaneWeight(a)) return CEffect::Darken(dst, src, a);
    const uint8_t* in[] = {In(src)};
    const uint16_t w = uint16_t(a);
    EightAtATime(
        Out(dst), in, 1, PixelCount() * 4, [&](const Lanes* v) -> Lanes { return (v[0] * w) >> 8; },
        [&](const int* v) { return (v[0] * a) >> 8; });
    return true;
}

bool CEffectMMX::Crossfade(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    const uint8_t *f = In(first), *s = In(second);
    if (!LaneWeight(a)) {
        uint8_t* d = Out(dst);
        // Weights outside 0..256 extrapolate, hence the clamp: a = 512 with f = 100 and s = 200
        // gives (-25600 + 102400) >> 8 = 300, stored as 255.
        for (size_t i = 0; i < PixelCount() * 4; ++i) d[i] = uint8_t(std::clamp((f[i] * (256 - a) + s[i] * a) >> 8, 0, 255));
        return true;
    }
    lanes::MixBytes(Out(dst), f, s, PixelCount() * 4, uint32_t(a));
    return true;
}

bool CEffectMMX::Add(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    if (!LaneWeight(a)) return CEffect::Add(dst, first, second, a);
    const uint8_t* in[] = {In(first), In(second)};
    const uint16_t w = uint16_t(a);
    // min(255, f + s) - f is min(255 - f, s).
    EightAtATime(
        Out(dst), in, 2, PixelCount() * 4,
        [&](const Lanes* v) -> Lanes { return v[0] + ((Min(255 - v[0], v[1]) * w) >> 8); },
        [&](const int* v) { return v[0] + ((a * std::min(255 - v[0], v[1])) >> 8); });
    return true;
}

bool CEffectMMX::Subtract(uint32_t* dst, const uint32_t* first, const uint32_t* second, int a)
{
    if (!Given(dst, first, second)) return false;
    if (!LaneWeight(a)) return CEffect::Subtract(dst, first, second, a);
    const uint8_t* in[] = {In(first), In(second)};
    const uint16_t w = uint16_t(a);
    // f - max(0, f - s) is min(f, s); ceil(x / 256) is (x + 255) >> 8 for x >= 0.
    EightAtATime(
        Out(dst), in, 2, PixelCount() * 4,
        [&](const Lanes* v) -> Lanes { return v[0] - ((Min(v[0], v[1]) * w + 255) >> 8); },
        [&](const int* v) { return v[0] - ((a * std::min(v[0], v[1]) + 255) >> 8); });
    return true;
}

bool CEffectMMX::RuleCut(uint32_t* dst, const uint32_t* first, const uint32_t* second, const uint32_t* rule, int t)
{
    if (!Given(dst, first, second, rule)) return false;
    if (t < 0 || t > 255) return CEffect::RuleCut(dst, first, second, rule, t);
    const uint8_t* in[] = {In(first), In(second), In(rule)};
    const uint16_t threshold = uint16_t(t);
    // Each byte follows its own rule byte. t = 255 takes second everywhere, while t = 0 takes it
    // only where the rule byte is 0.
    EightAtATime(
        Out(dst), in, 3, PixelCount() * 4, [&](const Lanes* v) -> Lanes { return threshold < v[2] ? v[0] : v[1]; },
        [&](const int* v) { return t < v[2] ? v[0] : v[1]; });
    return true;
}

bool CEffectMMX::SoftRule(uint32_t* dst, const uint32_t* first, const uint32_t* second, const uint32_t* rule, int a)
{
    if (!Given(dst, first, second, rule)) return false;
    if (a < 0 || a > 255) return CEffect::SoftRule(dst, first, second, rule, a);
    const uint8_t* in[] = {In(first), In(second), In(rule)};
    // f + ((k (s - f)) >> 8) equals (f (256 - k) + s k) >> 8, and k = 0
    // (2a below the rule byte) leaves f.
    const int16_t twice = int16_t(2 * a);
    EightAtATime(
        Out(dst), in, 3, PixelCount() * 4,
        [&](const Lanes* v) -> Lanes {
            // Signed, because the difference can be negative: a = 10 with rule byte 200 gives
            // -180, clamped to 0. Unsigned it would wrap to 65356 and clamp to 256, the opposite
            // end.
            SignedLanes k = twice - SignedLanes(v[2]);
            k = k < 0 ? 0 : k;
            k = k > 256 ? 256 : k;
            const Lanes w = Lanes(k);
            return (v[0] * (256 - w) + v[1] * w) >> 8;
        },
        [&](const int* v) {
            const int k = std::clamp(2 * a - v[2], 0, 256);
            return (v[0] * (256 - k) + v[1] * k) >> 8;
        });
    return true;
}
