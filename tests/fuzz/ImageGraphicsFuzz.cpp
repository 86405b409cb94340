// Fuzzes the "VKS-Graphics" reader (header checks, raw, run-length and LZ
// planes) against the sample-by-sample reference decoder, then writes the
// decoded pixels back and reads them again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/ImageFormat.h"
#include "tests/base/ImageDecodeReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GraphicsInfo info;
    if (ReadGraphicsData(data, size, &info, nullptr, 0, nullptr) != kGraphicsOk) return 0;
    // A small stream may declare a huge picture; keep the fuzzer's memory bounded.
    if (info.decodedBytes > (16u << 20)) return 0;
    std::vector<uint8_t> pixels(info.decodedBytes);
    uint32_t palette[256];
    const bool decoded = ReadGraphicsData(data, size, nullptr, pixels.data(), pixels.size(), palette) == kGraphicsOk;
    // (An empty picture has no buffer to decode into: only its header is read.)
    if (info.compression != 0 && !pixels.empty()) {
        std::vector<uint8_t> expected(info.decodedBytes);
        if (reference::DecodePlanes(info, data + info.dataOffset, info.dataSize, expected.data()) != decoded ||
            (decoded && expected != pixels))
            std::abort();
    }
    if (!decoded) return 0;
    // The LZ search is slow on large planes; round trips of small pictures cover it.
    if (pixels.size() > (64u << 10)) return 0;

    GraphicsImageParams p;
    p.width = info.width;
    p.height = info.height;
    p.bitCount = info.format == 2 ? 8 : 32;
    p.compression = info.compression;
    // An empty picture (0 x N) has no bytes, and an empty vector's data() may
    // be null, which the writer refuses as "no pixels": give it a real buffer.
    const uint8_t none = 0;
    p.pixels = pixels.empty() ? &none : pixels.data();
    std::vector<uint8_t> file;
    if (BuildGraphicsImage(p, file) != 0) std::abort();
    std::vector<uint8_t> again(pixels.size());
    if (ReadGraphicsData(file.data(), file.size(), nullptr, again.data(), again.size(), nullptr) != kGraphicsOk ||
        again != pixels)
        std::abort();
    return 0;
}
