#pragma once
// Resource archives (".vka" base archives, ".mod" patch archives): a 16-byte
// header, the stored files, and an entry table in one of three versions.
// The engine only reads them; the packing tool builds tables with Add and Write.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

// Header at offset 0: magic "VKArc\0" (letters without regard to case, bytes 6
// and 7 not examined), uint16 version, int16 entry count, uint32 table offset.
struct ArchiveHeader {
    static constexpr size_t kSize = 16;
    uint16_t version = 0;
    int16_t count = 0;
    uint32_t tableOffset = 0;
};

// Reads and checks the header at the file's current position.
bool ReadArchiveHeader(platform::File& file, ArchiveHeader& header);
// The 16 header bytes as the packing tool writes them (bytes 6 and 7 zero).
std::vector<uint8_t> MakeArchiveHeader(uint16_t version, int16_t count, uint32_t tableOffset);

// Codes of Validate and Add.
enum : int {
    kArchiveNameReserved = -1,   // version 1: the name begins with '<' or '>'
    kArchiveSizeNegative = -2,
    kArchiveOffsetNegative = -3,
    kArchiveNameTooLong = -4,    // versions 1 and 2: more than 30 bytes
    kArchiveOutOfMemory = -5,    // Add only
};

// Abstract table reader and writer. Names are narrow code-page-932 bytes and
// end at their first 0 byte.
class IVKAIndex {
public:
    virtual ~IVKAIndex() = default;
    // Replaces the entries by the archive's table; the number of entries, 0 on any failure.
    virtual int Read(std::u16string_view archivePath) = 0;
    // The number of entries when this entry could be added, else a negative code.
    virtual int Validate(std::string_view name, int32_t offset, int32_t size) const = 0;
    // Validates, then appends; the new entry's index or a negative code.
    virtual int Add(std::string_view name, int32_t offset, int32_t size) = 0;
    // The entry at index; false beyond the last entry (version 3: also when
    // its name is not a terminated string inside the name table, or is longer
    // than UVKAIndex3::kMaxNameLength).
    virtual bool Get(int index, std::string& name, uint32_t& offset, uint32_t& size) const = 0;
    // Writes the table (version 3: and the name table) at the file's current
    // position; the number of entries whose offset is 0, or -1 when a write fails.
    virtual int Write(platform::File& file) const = 0;
    virtual int Count() const = 0;
};

// Versions 1 and 2: 40-byte entries of a 32-byte name field, offset and size.
class UVKAIndex2 : public IVKAIndex {
public:
    static constexpr size_t kEntrySize = 40;
    static constexpr size_t kNameField = 32;
    static constexpr size_t kMaxNameLength = 30;

    int Read(std::u16string_view archivePath) override;
    int Validate(std::string_view name, int32_t offset, int32_t size) const override;
    int Add(std::string_view name, int32_t offset, int32_t size) override;
    bool Get(int index, std::string& name, uint32_t& offset, uint32_t& size) const override;
    int Write(platform::File& file) const override;
    int Count() const override { return int(entries_.size()); }

protected:
    struct Entry {
        char name[kNameField] = {};
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    std::vector<Entry> entries_;
};

// Version 1: also refuses names beginning with '<' or '>'.
class UVKAIndex1 : public UVKAIndex2 {
public:
    int Validate(std::string_view name, int32_t offset, int32_t size) const override;
};

// Version 3: 12-byte entries (name offset, offset, size) followed by a table of
// 0-terminated names running to the end of the file.
class UVKAIndex3 : public IVKAIndex {
public:
    static constexpr size_t kEntrySize = 12;
    // Longest name Get gives: 260 double-byte characters, more than any file name.
    static constexpr size_t kMaxNameLength = 520;

    int Read(std::u16string_view archivePath) override;
    int Validate(std::string_view name, int32_t offset, int32_t size) const override;
    int Add(std::string_view name, int32_t offset, int32_t size) override;
    bool Get(int index, std::string& name, uint32_t& offset, uint32_t& size) const override;
    int Write(platform::File& file) const override;
    int Count() const override { return int(entries_.size()); }

private:
    struct Entry {
        uint32_t nameOffset = 0;
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    std::vector<Entry> entries_;
    std::string names_;
};

// 0 when the file cannot be opened; -1 when the path does not end in ".vka" or
// ".mod" (without regard to case), the header is short or wrong, or the version
// is outside 1..3; otherwise the version.
int DetectArchiveVersion(std::u16string_view path);
// Replaces the holder's reader by a new one for version 1, 2 or 3 (nothing for other values).
void CreateArchiveIndex(std::unique_ptr<IVKAIndex>& holder, int version);
