// Fuzzes the BMP reader: headers, palette and rows of any input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ImageFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BmpInfo info;
    if (!ParseBmpHeader(data, size, info)) return 0;
    // Every row lies inside the input, so the decoded size is bounded by it.
    std::vector<uint8_t> pixels(info.DecodedBytes());
    uint32_t palette[256];
    ReadBmpPixels(data, size, info, pixels.data(), pixels.size(), palette);
    return 0;
}
