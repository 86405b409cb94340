// The blend modes' row loops in SSE2, four pixels a vector (every x86-64
// processor runs them).
#include "base/DIBBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "base/DIBBlendKernel.h"

namespace {

// Supplies the kernel's row loops with 128-bit operations, so one instantiation blends four pixels
// at a time. The entry point hands its arguments to the kernel, which picks the loop for the mode
// and calls back into these wrappers. No BurnBytes is offered, so colour burn takes the kernel's
// generic path through Eq8, MinU8, MaxU8 and DivTrunc32. A build without SSE2 forwards the same
// call to the plain row function.
struct Sse2 {
    using V = __m128i;
    static constexpr size_t kPixels = 4;
    static constexpr int kAll = 0xF;
    static V Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V Zero() { return _mm_setzero_si128(); }
    static V Set32(uint32_t v) { return _mm_set1_epi32(int32_t(v)); }
    static V Set16(uint16_t v) { return _mm_set1_epi16(int16_t(v)); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    static V AddSatU8(V a, V b) { return _mm_adds_epu8(a, b); }
    static V MinU8(V a, V b) { return _mm_min_epu8(a, b); }
    static V MaxU8(V a, V b) { return _mm_max_epu8(a, b); }
    static V Eq8(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    static V Min16(V a, V b) { return _mm_min_epi16(a, b); }
    static V Max16(V a, V b) { return _mm_max_epi16(a, b); }
    static V MulLo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V MulHi16(V a, V b) { return _mm_mulhi_epi16(a, b); }
    // Unsigned, because the kernel's factor 0x8081 has its top bit set and a signed multiply would
    // take it as negative.
    static V MulHiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static V MAdd16(V a, V b) { return _mm_madd_epi16(a, b); }
    static V Shl16(V a, int n) { return _mm_slli_epi16(a, n); }
    static V Shr16(V a, int n) { return _mm_srli_epi16(a, n); }
    static V Shl32(V a, int n) { return _mm_slli_epi32(a, n); }
    static V Shr32(V a, int n) { return _mm_srli_epi32(a, n); }
    static V Eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    // Gathers the lanes' sign bits, so v must be a comparison result, each lane all ones or all
    // zeros.
    static int Mask32(V v) { return _mm_movemask_ps(_mm_castsi128_ps(v)); }
    // Burn keeps d at 1 or more; k = 100 over s' = 200 gives 25500 / 200 = 127.5, cut to 127.
    static V DivTrunc32(V n, V d) { return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(d))); }
    static V Lookup(const uint8_t* table, V index)
    {
        alignas(16) uint32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        // Reads just one byte per index; setr puts the first value in the lowest lane, keeping
        // pixel order.
        return _mm_setr_epi32(table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
    }
};

} // namespace

namespace dib {

void BlendRowSse2(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    kernel::BlendRowVector<Sse2>(mode, dst, src, n, opacity, tint);
}

} // namespace dib

#else

namespace dib {

void BlendRowSse2(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    BlendRowPlain(mode, dst, src, n, opacity, tint);
}

} // namespace dib

#endif
