// The blend modes' row loops in AVX-512 (F, BW and DQ), sixteen pixels a
// vector. Only this file is compiled for it; the dispatch runs it only where
// the processor and the system support it.
#include "base/DIBBlend.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__)
// GCC 12's shift intrinsics start from a deliberately undefined vector, which
// it then reports as (maybe) uninitialised where they are inlined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "base/DIBBlendKernel.h"

namespace {

struct Avx512 {
    using V = __m512i;
    static constexpr size_t kPixels = 16;
    static constexpr int kAll = 0xFFFF;
    static V Load(const uint32_t* p) { return _mm512_loadu_si512(p); }
    static void Store(uint32_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V Zero() { return _mm512_setzero_si512(); }
    static V Set32(uint32_t v) { return _mm512_set1_epi32(int32_t(v)); }
    static V Set16(uint16_t v) { return _mm512_set1_epi16(int16_t(v)); }
    static V And(V a, V b) { return _mm512_and_si512(a, b); }
    static V Or(V a, V b) { return _mm512_or_si512(a, b); }
    static V AndNot(V a, V b) { return _mm512_andnot_si512(a, b); }
    static V Add16(V a, V b) { return _mm512_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm512_sub_epi16(a, b); }
    static V Add32(V a, V b) { return _mm512_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm512_sub_epi32(a, b); }
    static V AddSatU8(V a, V b) { return _mm512_adds_epu8(a, b); }
    static V MinU8(V a, V b) { return _mm512_min_epu8(a, b); }
    static V MaxU8(V a, V b) { return _mm512_max_epu8(a, b); }
    static V Eq8(V a, V b) { return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b)); }
    static V Min16(V a, V b) { return _mm512_min_epi16(a, b); }
    static V Max16(V a, V b) { return _mm512_max_epi16(a, b); }
    static V MulLo16(V a, V b) { return _mm512_mullo_epi16(a, b); }
    static V MulHi16(V a, V b) { return _mm512_mulhi_epi16(a, b); }
    static V MulHiU16(V a, V b) { return _mm512_mulhi_epu16(a, b); }
    static V MAdd16(V a, V b) { return _mm512_madd_epi16(a, b); }
    static V Shl16(V a, int n) { return _mm512_slli_epi16(a, unsigned(n)); }
    static V Shr16(V a, int n) { return _mm512_srli_epi16(a, unsigned(n)); }
    static V Shl32(V a, int n) { return _mm512_slli_epi32(a, unsigned(n)); }
    static V Shr32(V a, int n) { return _mm512_srli_epi32(a, unsigned(n)); }
    static V Eq32(V a, V b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
    static int Mask32(V v) { return int(_mm512_movepi32_mask(v)); }
    static V DivTrunc32(V n, V d)
    {
        return _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(n), _mm512_cvtepi32_ps(d)));
    }
    // Colour burn once s' is known (see the kernel's Burn), with byte masks:
    // the lit colour bytes take 255 - (k x 255 / s'), the rest 0, the alpha
    // stays the target's.
    static V BurnBytes(V sp, V c)
    {
        const V k = _mm512_andnot_si512(c, _mm512_set1_epi32(0x00FFFFFF));
        const __mmask64 lit = _mm512_mask_cmpge_epu8_mask(0x7777777777777777ull, sp, k);
        const V kept = _mm512_maskz_mov_epi8(lit, k);
        const V d = _mm512_max_epu8(sp, _mm512_set1_epi8(1));
        const __m512 by255 = _mm512_set1_ps(255.0f);
        V q[3];
        for (int ch = 0; ch < 3; ++ch) {
            const int32_t at = int32_t(0x80808000u) | ch;
            const V sel = _mm512_set4_epi32(at + 12, at + 8, at + 4, at); // byte of each pixel, zero-extended
            const __m512 kf = _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_shuffle_epi8(kept, sel)), by255);
            q[ch] = _mm512_cvttps_epi32(_mm512_div_ps(kf, _mm512_cvtepi32_ps(_mm512_shuffle_epi8(d, sel))));
        }
        const V all = _mm512_ternarylogic_epi32(q[0], _mm512_slli_epi32(q[1], 8), _mm512_slli_epi32(q[2], 16), 0xFE);
        return _mm512_mask_sub_epi8(_mm512_and_si512(c, _mm512_set1_epi32(int32_t(0xFF000000u))), lit,
                                    _mm512_set1_epi8(-1), all);
    }
    // Four bytes read at each index (the table has room for them), the first kept.
    static V Lookup(const uint8_t* table, V index)
    {
        return _mm512_and_si512(_mm512_i32gather_epi32(index, table, 1), _mm512_set1_epi32(0xFF));
    }
};

} // namespace

namespace dib {

void BlendRowAvx512(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    kernel::BlendRowVector<Avx512>(mode, dst, src, n, opacity, tint);
}

} // namespace dib

#else

namespace dib {

void BlendRowAvx512(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    BlendRowAvx2(mode, dst, src, n, opacity, tint);
}

} // namespace dib

#endif
