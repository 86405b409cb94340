#pragma once
// Eight bytes at a time in eight 16-bit lanes (compiler vector types): every
// product of a byte and a weight up to 256 fits a lane. Shared by the
// two-pixel loops of the effects and the scaler.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lanes {

typedef uint8_t Bytes8 __attribute__((vector_size(8)));
typedef uint16_t Lanes __attribute__((vector_size(16)));
typedef int16_t SignedLanes __attribute__((vector_size(16)));

inline Lanes Load(const uint8_t* p)
{
    Bytes8 b;
    std::memcpy(&b, p, 8);
    return __builtin_convertvector(b, Lanes);
}

inline void Store(uint8_t* p, Lanes v)
{
    const Bytes8 b = __builtin_convertvector(v, Bytes8);
    std::memcpy(p, &b, 8);
}

inline Lanes Min(Lanes x, Lanes y) { return x < y ? x : y; }

// d = (f (256 - w) + s w) >> 8 for every byte, w in 0..256.
inline void MixBytes(uint8_t* d, const uint8_t* f, const uint8_t* s, size_t count, uint32_t w)
{
    const uint16_t wide = uint16_t(w), rest = uint16_t(256 - w);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) Store(d + i, (Load(f + i) * rest + Load(s + i) * wide) >> 8);
    for (; i < count; ++i) d[i] = uint8_t((f[i] * (256 - w) + s[i] * w) >> 8);
}

} // namespace lanes
