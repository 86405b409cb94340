// The start-up settings reader on arbitrary bytes: it must fail cleanly on
// anything short or unterminated and never read past the buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Environment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    CEnvironment e;
    if (e.ReadStartupSettings(bytes)) {
        std::u16string text = u"\\A\\B\\";
        e.SubstituteNames(text);
    }
    return 0;
}
