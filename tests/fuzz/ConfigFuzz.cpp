// Configuration files from arbitrary bytes: parse, then every getter of every value.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/Config.h"

// Parses the input into a fresh store, then calls the typed getters on each value whatever its
// text looks like, so a list or rectangle getter also meets plain words and numbers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConfigStore store;
    ParseConfigText(store, std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [name, section] : store.sections) {
        for (const auto& [key, value] : section->Values()) {
            (void)value.GetInt();
            (void)value.AsUnsigned();
            (void)value.AsFloat();
            std::vector<int32_t> ints;
            value.AsIntList(ints);
            std::vector<std::u16string> texts;
            value.AsTextList(texts, 1, 5);
            // Left unset because nothing here reads them back, whether or not the value holds a
            // rectangle or point.
            int32_t x, y, w, h;
            value.AsRect(x, y, w, h);
            value.AsPoint(x, y);
        }
    }
    return 0;
}
