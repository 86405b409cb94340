#pragma once
// The C runtime's 15-bit pseudo-random sequence (values 0..32767), as the
// engine's arithmetic expects when it divides by 32767.
#include <cstdint>

namespace platform {

int Rand();                  // next value, 0..32767
void Srand(uint32_t seed);   // the sequence after srand(seed); seed 1 at start-up

} // namespace platform
