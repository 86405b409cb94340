#pragma once
// Pieces shared by the image code: the per-thread scratch buffers and the
// per-channel arithmetic the drawing and the pixel operations have in common.
#include <cstddef>
#include <cstdint>

namespace dib {

// Growable per-thread byte buffers: reused when big enough, else freed and
// allocated at exactly the asked size (content not kept). Null on failure.
// Each thread that draws has its own, freed when the thread ends.
enum class Scratch { Rows, Columns, Pixels, Blur };
uint8_t* GetScratch(Scratch which, size_t bytes);

// lerp(c, x) = x at weight 255, else c + (((x - c) x w) >> 8) with a signed
// difference and an arithmetic shift. For 0 <= c, x <= 255 this equals
// (c x (256 - w) + x x w) >> 8, which the vector loops use.
inline int32_t Lerp(int32_t c, int32_t x, int32_t w)
{
    if (w == 255) return x;
    return (c + (((x - c) * w) >> 8)) & 0xFF;
}

inline uint32_t Pack(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return b | (g << 8) | (r << 16) | (a << 24); }

// Grey of one pixel's channels: (B + 4G + 2R) / 7.
inline uint32_t GreyOf(uint32_t b, uint32_t g, uint32_t r) { return (b + 4 * g + 2 * r) / 7; }

// Moves B, G, R of n pixels toward the colour k by alpha a (1..254):
// c + ((a x (k - c)) >> 8); alpha bytes kept.
void FillBlendSpan(uint32_t* dst, size_t n, uint32_t argb);

// Exact integer division of a sum of at most 255 bytes (<= 65025) by a count
// of 1..255, for the box blur: the single-precision reciprocal is off by far
// less than the 1/255 gap to the next integer, so the small bias makes the
// truncation exact (checked for every sum and count by the tests). It lets
// the compiler vectorise the averaging.
struct SumDivider {
    float reciprocal;
    explicit SumDivider(int32_t count) : reciprocal(1.0f / float(count)) {}
    uint32_t operator()(int32_t sum) const { return uint32_t(float(sum) * reciprocal + 0.001f); }
};

// Saturating float-to-int truncation for coordinates computed in single
// precision (NaN gives 0), so hostile scales or angles never overflow.
int32_t TruncToInt(float v);

} // namespace dib
