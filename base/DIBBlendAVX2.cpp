// The blend modes' row loops in AVX2, eight pixels a vector. Only this file
// is compiled for AVX2 (the build gives it -mavx2); the dispatch runs it only
// where the processor and the system support it.
#include "base/DIBBlend.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "base/DIBBlendKernel.h"

namespace {

// The operations BlendRowVector is built from, as static functions on one vector type. None of
// them moves data between 32-bit lanes, so each pixel stays in the lane it was loaded into. Being
// local to this file, the type also keeps the loop instantiated from it, with its AVX2 code, from
// being shared with other files.
struct Avx2 {
    using V = __m256i;
    static constexpr size_t kPixels = 8;
    // Mask32's result when the top bit is set in all eight lanes, one bit per pixel.
    static constexpr int kAll = 0xFF;
    // Unaligned access, since a row may start at any pixel address.
    static V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V Zero() { return _mm256_setzero_si256(); }
    static V Set32(uint32_t v) { return _mm256_set1_epi32(int32_t(v)); }
    static V Set16(uint16_t v) { return _mm256_set1_epi16(int16_t(v)); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    // The first operand is the one inverted: (~a) & b. Swapping the arguments changes the result.
    static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    // Stops at 255 in each byte (200 + 100 gives 255), whereas Add16 and Add32 wrap around.
    static V AddSatU8(V a, V b) { return _mm256_adds_epu8(a, b); }
    static V MinU8(V a, V b) { return _mm256_min_epu8(a, b); }
    static V MaxU8(V a, V b) { return _mm256_max_epu8(a, b); }
    static V Eq8(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    static V Min16(V a, V b) { return _mm256_min_epi16(a, b); }
    static V Max16(V a, V b) { return _mm256_max_epi16(a, b); }
    static V MulLo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V MulHi16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
    // Unsigned counterpart of MulHi16: for 0x8000 times 2 this gives 1, the signed form -1.
    static V MulHiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V MAdd16(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V Shl16(V a, int n) { return _mm256_slli_epi16(a, n); }
    static V Shr16(V a, int n) { return _mm256_srli_epi16(a, n); }
    static V Shl32(V a, int n) { return _mm256_slli_epi32(a, n); }
    static V Shr32(V a, int n) { return _mm256_srli_epi32(a, n); }
    static V Eq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static int Mask32(V v) { return _mm256_movemask_ps(_mm256_castsi256_ps(v)); }
    static V DivTrunc32(V n, V d)
    {
        // Division goes through single precision, which holds integers exactly up to 2^24.
        // BlendPixel's largest burn dividend, 255 * 255 = 65025, is far below that, so truncation
        // gives the integer quotient: 14025 / 100 = 140.25 becomes 140. A zero divisor yields
        // 0x80000000 in its lane, which the caller has to replace.
        return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(d)));
    }
    // Four bytes read at each index (the table has room for them), the first kept.
    static V Lookup(const uint8_t* table, V index)
    {
        // Scale 1 makes the index a byte offset, and the byte at that offset lands lowest in the
        // lane, where the mask keeps it.
        return _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 1),
                                _mm256_set1_epi32(0xFF));
    }
};

} // namespace

namespace dib {

void BlendRowAvx2(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    kernel::BlendRowVector<Avx2>(mode, dst, src, n, opacity, tint);
}

} // namespace dib

#else

namespace dib {

void BlendRowAvx2(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint)
{
    // Keeps the function defined when AVX2 is not compiled in, so BlendRow's choice still links
    // and the narrower loop gives the same bytes.
    BlendRowSse2(mode, dst, src, n, opacity, tint);
}

} // namespace dib

#endif
