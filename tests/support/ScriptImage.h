#pragma once
// A minimal compiled script "vkxx.dat" for fixtures that only need the
// machine's variables: the seven text tables as given (labels at code offset
// 0), 4 locals, 4 temporaries, as many "@" and "#" variables as tables 3 and
// 4 name, and one code byte (yield).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ByteBuilder.h"

inline std::vector<uint8_t> MinimalScriptImage(const std::vector<std::vector<std::u16string>>& tables)
{
    constexpr size_t kHeaderSize = 168;
    ByteBuilder b;
    b.fixed("VKXScript 3.0", 16);
    b.u32(4).u32(4).u32(0).u32(uint32_t(tables.at(2).size())).u32(uint32_t(tables.at(3).size())).u32(0).u32(0);
    b.u32(0).u32(1).u32(0);   // code offset (patched below), code size 1, read flags
    size_t at = kHeaderSize;
    for (size_t t = 0; t < 7; ++t) {
        const size_t entrySize = t == 0 ? 8 : 4;
        const size_t entries = tables.at(t).size() * entrySize;
        b.u32(uint32_t(at)).u32(uint32_t(entries)).u32(uint32_t(at + entries)).u32(0);
        at += entries;
        for (const auto& text : tables[t]) at += 2 * (text.size() + 1);
    }
    b.patch32(44, uint32_t(at));
    for (size_t t = 0; t < 7; ++t) {
        uint32_t unit = 0;
        for (const auto& text : tables[t]) {
            if (t == 0) b.u32(0);
            b.u32(unit);
            unit += uint32_t(text.size() + 1);
        }
        for (const auto& text : tables[t]) b.wstr(text).u16(0);
    }
    b.u8(65);
    return b.take();
}
