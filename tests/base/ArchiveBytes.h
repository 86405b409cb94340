#pragma once
// Archive fixtures laid out byte by byte, independently of the engine's own
// table writers: header, the stored files back to back, then the entry table
// (and for version 3 the name table) up to the end of the file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/ByteBuilder.h"

struct StoredFile {
    std::string name;   // code page 932 bytes
    std::string data;
    std::optional<uint32_t> offset = std::nullopt;   // overrides where the table says the data is
    std::optional<uint32_t> size = std::nullopt;
};

struct ArchiveLayout {
    uint16_t version = 1;
    std::string magic = std::string("VKArc\0\0\0", 8);
    std::optional<int16_t> count = std::nullopt;          // overrides the header's entry count
    std::optional<uint32_t> tableOffset = std::nullopt;   // overrides the header's table offset
    std::optional<uint32_t> nameTableSkew = std::nullopt;  // version 3: added to every name offset
};

inline std::vector<uint8_t> ArchiveBytes(const ArchiveLayout& layout, const std::vector<StoredFile>& files)
{
    ByteBuilder b;
    b.fixed(layout.magic, 8).u16(layout.version).u16(uint16_t(layout.count.value_or(int16_t(files.size())))).u32(0);
    std::vector<uint32_t> offsets;
    for (const auto& f : files) {
        offsets.push_back(uint32_t(b.size()));
        b.str(f.data);
    }
    const uint32_t table = uint32_t(b.size());
    b.patch32(12, layout.tableOffset.value_or(table));
    std::string names;
    for (size_t i = 0; i < files.size(); ++i) {
        const StoredFile& f = files[i];
        const uint32_t offset = f.offset.value_or(offsets[i]);
        const uint32_t size = f.size.value_or(uint32_t(f.data.size()));
        if (layout.version == 3) {
            b.u32(uint32_t(names.size()) + layout.nameTableSkew.value_or(0)).u32(offset).u32(size);
            names += f.name;
            names.push_back('\0');
        } else {
            b.fixed(f.name, 32).u32(offset).u32(size);
        }
    }
    b.str(names);
    return b.take();
}

inline std::vector<uint8_t> ArchiveBytes(uint16_t version, const std::vector<StoredFile>& files)
{
    ArchiveLayout layout;
    layout.version = version;
    return ArchiveBytes(layout, files);
}
