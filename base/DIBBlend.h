#pragma once
// The blend modes of UDIB::Draw, pixel by pixel and row by row.
#include <cstddef>
#include <cstdint>

namespace dib {

// One pixel: the new target pixel for target c and source s in a blend mode
// (0..11, anything above tints when the tint colour is not 0) at an opacity.
// Mode 0 copies whatever the opacity (the drawing turns mode 0 below opacity
// 255 into mode 2 before it gets here).
uint32_t BlendPixel(uint32_t mode, uint32_t c, uint32_t s, uint32_t opacity, uint32_t tint);

// A row of n pixels: the copy moves the bytes, every other mode runs the
// vector loop of the widest instruction set the processor record allows
// (AVX-512, else AVX2, else SSE2), which gives the same bytes as BlendPixel.
void BlendRow(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint);

// The plain loop of BlendPixel over a row (the reference the faster loops are
// checked against).
void BlendRowPlain(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint);

// The vector loops, each instruction set in its own file (the tests drive
// them directly). The AVX2 and AVX-512 forms may run only where the processor
// record has avx2 (avx512). A form not built in (another processor family) is
// the next narrower one, down to the plain loop.
void BlendRowSse2(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint);
void BlendRowAvx2(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint);
void BlendRowAvx512(uint32_t mode, uint32_t* dst, const uint32_t* src, size_t n, uint32_t opacity, uint32_t tint);

} // namespace dib
