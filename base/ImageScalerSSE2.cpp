// The bilinear filter's row steps in SSE2, four pixels a vector.
#include "base/ScalerSteps.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace scaler {
namespace {

// Gives a + ((b - a) * w >> 8) in each lane when k holds 2w: the shift by 7 and the doubled weight
// raise the product by 8 bits, so the high half is the wanted result. A byte difference times 128
// is at most 32640 and still fits a signed lane. With a = 100, b = 200 and w = 64, 12800 * 128 >>
// 16 is 25, giving 125.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i k)
{
    return _mm_add_epi16(a, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b, a), 7), k));
}

// Columns j and j + 1: a0 a1 b0 b1 (left pixels, then right ones).
inline __m128i TwoPairs(const uint8_t* row, const AcrossColumns& t, int j)
{
    // One 8-byte load takes a column's left and right pixels together, so both must be readable at
    // that offset; Across bounds its vector loop by t.pairs.
    const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + t.offsets[j]));
    const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + t.offsets[j + 1]));
    return _mm_shuffle_epi32(_mm_unpacklo_epi64(p0, p1), _MM_SHUFFLE(3, 1, 2, 0));
}

void Across(uint32_t* out, const uint8_t* row, const AcrossColumns& t)
{
    const __m128i zero = _mm_setzero_si128();
    int j = 0;
    for (; j + 4 <= t.pairs; j += 4) {
        const __m128i q01 = TwoPairs(row, t, j), q23 = TwoPairs(row, t, j + 2);
        // Two columns use 16 bytes of weights, four lanes each, in the same order as the pixels
        // from TwoPairs.
        const __m128i k01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.weights + j));
        const __m128i k23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.weights + j + 2));
        const __m128i r01 = Lerp16(_mm_unpacklo_epi8(q01, zero), _mm_unpackhi_epi8(q01, zero), k01);
        const __m128i r23 = Lerp16(_mm_unpacklo_epi8(q23, zero), _mm_unpackhi_epi8(q23, zero), k23);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(r01, r23));
    }
    AcrossPlain(out, row, t.columns, j, t.width);
}

void Down(uint32_t* out, const uint32_t* top, const uint32_t* bottom, size_t n, uint32_t wy)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_set1_epi16(int16_t(2 * wy));
    size_t i = 0;
    // With n = 10 the vectors cover pixels 0 to 7, and DownPlain gets the last two with all three
    // pointers advanced alike.
    for (; i + 4 <= n; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i lo = Lerp16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), k);
        const __m128i hi = Lerp16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    DownPlain(out + i, top + i, bottom + i, n - i, wy);
}

} // namespace

BilinearSteps StepsSse2() { return {&Across, &Down}; }

} // namespace scaler

#else

namespace scaler {
namespace {

// Without SSE2 the plain step does the whole row, starting at column 0.
void Across(uint32_t* out, const uint8_t* row, const AcrossColumns& t) { AcrossPlain(out, row, t.columns, 0, t.width); }

} // namespace

BilinearSteps StepsSse2() { return {&Across, &DownPlain}; }

} // namespace scaler

#endif
