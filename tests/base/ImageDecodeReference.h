#pragma once
// The plane decoders of "VKS-Graphics" as they were before the bulk-copy
// decoders: one sample at a time with a bound check on every write. The
// tests hold the engine's decoders to the same output on any input.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/ImageFormat.h"

namespace reference {

inline uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline size_t DecodePlaneRLE(const uint8_t* stream, size_t size, uint8_t* out, size_t count, size_t stride, size_t* decoded = nullptr)
{
    if (size < 4) return 0;
    const uint32_t length = ReadU32(stream);
    if (length > size - 4) return 0;
    const uint8_t* p = stream + 4;
    const uint8_t* end = p + length;
    size_t written = 0;
    while (p < end) {
        const uint8_t control = *p++;
        if (control < 0x80) {
            const size_t n = size_t(control) + 1;
            if (size_t(end - p) < n) return 0;
            for (size_t i = 0; i < n && written < count; ++i) out[written++ * stride] = p[i];
            p += n;
        } else {
            if (p == end) return 0;
            const uint8_t value = *p++;
            for (size_t i = 0; i < size_t(257 - control) && written < count; ++i) out[written++ * stride] = value;
        }
    }
    if (decoded) *decoded = written;
    return size_t(length) + 4;
}

inline size_t DecodePlaneLZ(const uint8_t* stream, size_t size, uint8_t* out, size_t count, size_t stride, size_t* decoded = nullptr)
{
    if (size < 5) return 0;
    const uint8_t escape = stream[0];
    const uint32_t length = ReadU32(stream + 1);
    if (length < 5 || length > size) return 0;
    const uint8_t* p = stream + 5;
    const uint8_t* end = stream + length;
    size_t written = 0;
    while (p < end) {
        const uint8_t b = *p++;
        if (b != escape) {
            if (written < count) out[written++ * stride] = b;
            continue;
        }
        if (p == end) return 0;
        const uint8_t d = *p++;
        if (d == escape) {
            if (written < count) out[written++ * stride] = escape;
            continue;
        }
        if (p == end) return 0;
        const size_t n = *p++;
        const size_t distance = d > escape ? size_t(d) - 1 : d;
        // A copy must start inside what is already decoded.
        if (distance == 0 || distance > written) return 0;
        // Byte by byte, so a copy may overlap what it produces.
        for (size_t i = 0; i < n && written < count; ++i, ++written) out[written * stride] = out[(written - distance) * stride];
    }
    // Integrate: a running sum of the deltas (modulo 256).
    for (size_t i = 1; i < written; ++i) out[i * stride] = uint8_t(out[i * stride] + out[(i - 1) * stride]);
    if (decoded) *decoded = written;
    return length;
}

// The compressed planes of one image into pixels as ReadGraphicsData decodes
// them: false when a stream does not fit; a 24-bit picture gets alpha 255 as
// far as its longest plane reached.
inline bool DecodePlanes(const GraphicsInfo& info, const uint8_t* stream, size_t size, uint8_t* pixels)
{
    const size_t count = info.PixelCount();
    const size_t stride = info.DecodedPixelBytes();
    const int32_t planes = info.format == 0 ? 4 : info.format == 1 ? 3 : 1;
    size_t reached = 0;
    for (int32_t plane = 0; plane < planes; ++plane) {
        size_t decoded = 0;
        const size_t used = info.compression == 1
                                ? DecodePlaneRLE(stream, size, pixels + plane, count, stride, &decoded)
                                : DecodePlaneLZ(stream, size, pixels + plane, count, stride, &decoded);
        if (used == 0) return false;
        reached = std::max(reached, decoded);
        stream += used;
        size -= used;
    }
    if (info.format == 1)
        for (size_t i = 0; i < reached; ++i) pixels[i * 4 + 3] = 255;
    return true;
}

} // namespace reference
