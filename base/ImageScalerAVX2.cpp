// The bilinear filter's row steps in AVX2, eight pixels a vector. Only this
// file is compiled for AVX2 (the build gives it -mavx2).
#include "base/ScalerSteps.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace scaler {
namespace {

inline __m256i Lerp16(__m256i a, __m256i b, __m256i k)
{
    return _mm256_add_epi16(a, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 7), k));
}

inline __m128i Pair(const uint8_t* row, const AcrossColumns& t, int j)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + t.offsets[j]));
}

// Columns j .. j + 3 blended across, in 16-bit lanes: columns j, j + 1 in
// the low half, j + 2, j + 3 in the high one.
inline __m256i FourColumns(const uint8_t* row, const AcrossColumns& t, int j)
{
    const __m128i p01 = _mm_unpacklo_epi64(Pair(row, t, j), Pair(row, t, j + 1));
    const __m128i p23 = _mm_unpacklo_epi64(Pair(row, t, j + 2), Pair(row, t, j + 3));
    // Per half: left pixels, then right ones.
    const __m256i q = _mm256_shuffle_epi32(_mm256_inserti128_si256(_mm256_castsi128_si256(p01), p23, 1),
                                           _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.weights + j));
    return Lerp16(_mm256_unpacklo_epi8(q, zero), _mm256_unpackhi_epi8(q, zero), k);
}

void Across(uint32_t* out, const uint8_t* row, const AcrossColumns& t)
{
    int j = 0;
    for (; j + 8 <= t.pairs; j += 8) {
        // The pack interleaves the halves: columns 0 1 4 5 | 2 3 6 7, put back in order.
        const __m256i packed = _mm256_packus_epi16(FourColumns(row, t, j), FourColumns(row, t, j + 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    AcrossPlain(out, row, t.columns, j, t.width);
}

void Down(uint32_t* out, const uint32_t* top, const uint32_t* bottom, size_t n, uint32_t wy)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k = _mm256_set1_epi16(int16_t(2 * wy));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
        const __m256i lo = Lerp16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), k);
        const __m256i hi = Lerp16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), k);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    DownPlain(out + i, top + i, bottom + i, n - i, wy);
}

} // namespace

BilinearSteps StepsAvx2() { return {&Across, &Down}; }

} // namespace scaler

#else

namespace scaler {

BilinearSteps StepsAvx2() { return StepsSse2(); }

} // namespace scaler

#endif
