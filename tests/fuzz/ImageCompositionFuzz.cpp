// Fuzzes the image loader as the engine calls it: BMP, "VKS-Graphics" and
// nested "VKS-Composition" layers into UDIB. Run with -malloc_limit_mb=4096:
// a small stream may declare a picture of up to 2 GiB, which is allocated
// but only touched as far as the data reaches.
#include <cstddef>
#include <cstdint>

#include "base/DIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UDIB image;
    image.LoadFromMemory(data, size);
    return 0;
}
