#pragma once
// The bilinear filter's two row steps, one set per instruction set, each in
// its own file (ImageScalerSSE2.cpp, ImageScalerAVX2.cpp); BiLinearMMX picks
// a set by the processor record. Every set computes the plain formula's
// bytes: lerp(a, b) = (a (256 - w) + b w) >> 8 = a + (((b - a) w) >> 8),
// the latter as the high half of ((b - a) << 7) x 2w in 16-bit lanes.
#include <cstddef>
#include <cstdint>

struct ScaleColumn;

namespace scaler {

// The column table as the vector steps read it: for the first `pairs`
// columns the byte offset of the left pixel (the right one is the next
// pixel in the row) and the weight doubled in four 16-bit lanes; the table
// itself for the columns after them.
struct AcrossColumns {
    const ScaleColumn* columns = nullptr;
    const uint32_t* offsets = nullptr;
    const uint64_t* weights = nullptr;
    int pairs = 0;
    int width = 0;
};

struct BilinearSteps {
    // out[j], j < width: the row's pixels at column j blended across.
    void (*across)(uint32_t* out, const uint8_t* row, const AcrossColumns& columns);
    // out = lerp(top, bottom) at weight wy (0..255) for every byte of n pixels.
    void (*down)(uint32_t* out, const uint32_t* top, const uint32_t* bottom, size_t n, uint32_t wy);
};

// A form not built in (another processor family) is the next narrower one,
// down to a plain loop. The AVX2 set may run only where the record has avx2.
BilinearSteps StepsSse2();
BilinearSteps StepsAvx2();

// The plain formula for columns from .. to - 1 and for n pixels (the steps' tails).
void AcrossPlain(uint32_t* out, const uint8_t* row, const ScaleColumn* columns, int from, int to);
void DownPlain(uint32_t* out, const uint32_t* top, const uint32_t* bottom, size_t n, uint32_t wy);

} // namespace scaler
