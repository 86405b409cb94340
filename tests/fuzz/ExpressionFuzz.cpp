// Integer expressions from arbitrary UTF-16 text: every comma-separated item.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Expression.h"

// Turns the input into UTF-16 text and parses it item by item from the expression's own position,
// for at most 1000 items.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    // Low byte first: 41 00 gives 0x0041. An odd last byte is dropped.
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    UExpression e;
    e.SetText(text);
    for (int items = 0; items < 1000 && e.Position() < int32_t(text.size()); ++items) {
        const int32_t before = e.Position();
        e.Parse();
        e.ClearStacks();
        // Without progress the next pass would start at the same place again.
        if (e.Position() == before) break;
    }
    return 0;
}
