#pragma once
// Processor identification: the feature bits of the processor the program
// runs on (x86 and x86-64 only; elsewhere nothing is reported).
#include <cstdint>

namespace platform {

struct CpuidFeatureBits {
    bool available = false;  // false when the processor cannot be identified
    uint32_t ecx = 0;        // leaf 1 ECX
    uint32_t edx = 0;        // leaf 1 EDX
};

CpuidFeatureBits ReadCpuidFeatureBits();

// Whether an SSE (SSE2) instruction can run here. On x86-64 the instruction
// set and the operating system's register saving are part of the platform,
// so this is the processor's own feature bit.
bool CanRunSse();
bool CanRunSse2();

// Whether an AVX2 instruction can run here: the processor has AVX2 and the
// operating system saves the 256-bit registers (XCR0 bits 1 and 2).
bool CanRunAvx2();

// Whether AVX-512 F, BW and DQ instructions can run here: the processor has
// them and the operating system saves the 512-bit and mask registers (XCR0
// bits 1, 2, 5, 6 and 7).
bool CanRunAvx512();

} // namespace platform
