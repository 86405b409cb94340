// Fuzzes the image loader as the engine calls it: BMP, "VKS-Graphics" and
// nested "VKS-Composition" layers into UDIB. A small stream may declare a
// picture up to the image limits (1 GiB), which is allocated zeroed and only
// touched as far as the data reaches.
#include <cstddef>
#include <cstdint>

#include "base/DIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UDIB image;
    image.LoadFromMemory(data, size);
    return 0;
}
