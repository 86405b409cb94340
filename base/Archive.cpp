#include "base/Archive.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/Text.h"

namespace {

uint32_t Load32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void Store32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Names are C strings: anything after a 0 byte is not part of the name.
std::string_view CutAtZero(std::string_view name)
{
    const size_t zero = name.find('\0');
    return zero == std::string_view::npos ? name : name.substr(0, zero);
}

// Opens the archive and reads its header and its table of count records of
// entrySize bytes; the file is left after the table. False when the file does
// not open; the table stays empty when the header, the seek or the read fails.
bool ReadTable(std::u16string_view path, size_t entrySize, platform::File& file, ArchiveHeader& header,
               std::vector<uint8_t>& table)
{
    table.clear();
    if (!file.Open(path, platform::File::Mode::Read)) return false;
    if (!ReadArchiveHeader(file, header) || !file.Seek(header.tableOffset) || header.count <= 0) return true;
    table.resize(size_t(header.count) * entrySize);
    if (file.Read(table.data(), table.size()) != table.size()) table.clear();
    return true;
}

// Serialises every entry with put (entry, record) into one table and writes it;
// the number of entries without data, or -1 when the write fails.
template <class Entry, class Put>
int WriteTable(platform::File& file, const std::vector<Entry>& entries, size_t entrySize, Put put)
{
    std::vector<uint8_t> table(entries.size() * entrySize);
    int withoutData = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        put(entries[i], table.data() + i * entrySize);
        if (entries[i].offset == 0) ++withoutData;
    }
    return file.Write(table.data(), table.size()) ? withoutData : -1;
}

} // namespace

bool ReadArchiveHeader(platform::File& file, ArchiveHeader& header)
{
    uint8_t b[ArchiveHeader::kSize];
    if (file.Read(b, sizeof b) != sizeof b) return false;
    // "VKArc" without regard to case, then its 0 byte; bytes 6 and 7 are free.
    static const char kMagic[] = "vkarc";
    for (size_t i = 0; i < 5; ++i) {
        if (ToLowerAscii(char16_t(b[i])) != char16_t(kMagic[i])) return false;
    }
    if (b[5] != 0) return false;
    header.version = uint16_t(b[8] | b[9] << 8);
    header.count = int16_t(uint16_t(b[10] | b[11] << 8));
    header.tableOffset = Load32(b + 12);
    return true;
}

std::vector<uint8_t> MakeArchiveHeader(uint16_t version, int16_t count, uint32_t tableOffset)
{
    std::vector<uint8_t> b = {'V', 'K', 'A', 'r', 'c', 0, 0, 0};
    b.push_back(uint8_t(version));
    b.push_back(uint8_t(version >> 8));
    b.push_back(uint8_t(uint16_t(count)));
    b.push_back(uint8_t(uint16_t(count) >> 8));
    b.resize(ArchiveHeader::kSize);
    Store32(b.data() + 12, tableOffset);
    return b;
}

// ---- versions 1 and 2

int UVKAIndex2::Read(std::u16string_view archivePath)
{
    platform::File file;
    ArchiveHeader header;
    std::vector<uint8_t> table;
    try {
        entries_.clear();
        if (!ReadTable(archivePath, kEntrySize, file, header, table)) return 0;
        entries_.resize(table.size() / kEntrySize);
        for (size_t i = 0; i < entries_.size(); ++i) {
            const uint8_t* b = table.data() + i * kEntrySize;
            std::memcpy(entries_[i].name, b, kNameField);
            entries_[i].offset = Load32(b + 32);
            entries_[i].size = Load32(b + 36);
        }
    } catch (const std::bad_alloc&) {
        entries_.clear();
        return 0;
    }
    return Count();
}

int UVKAIndex2::Validate(std::string_view name, int32_t offset, int32_t size) const
{
    if (CutAtZero(name).size() > kMaxNameLength) return kArchiveNameTooLong;
    if (offset < 0) return kArchiveOffsetNegative;
    if (size < 0) return kArchiveSizeNegative;
    return Count();
}

int UVKAIndex1::Validate(std::string_view name, int32_t offset, int32_t size) const
{
    if (!name.empty() && (name[0] == '<' || name[0] == '>')) return kArchiveNameReserved;
    return UVKAIndex2::Validate(name, offset, size);
}

int UVKAIndex2::Add(std::string_view name, int32_t offset, int32_t size)
{
    const int code = Validate(name, offset, size);
    if (code < 0) return code;
    Entry e;
    const std::string_view n = CutAtZero(name);
    std::memcpy(e.name, n.data(), std::min(n.size(), kNameField - 1));
    e.offset = uint32_t(offset);
    e.size = uint32_t(size);
    try {
        entries_.push_back(e);
    } catch (const std::bad_alloc&) {
        return kArchiveOutOfMemory;
    }
    return Count() - 1;
}

bool UVKAIndex2::Get(int index, std::string& name, uint32_t& offset, uint32_t& size) const
{
    if (index < 0 || index >= Count()) return false;
    const Entry& e = entries_[size_t(index)];
    // A field without its 0 byte ends at the field's end.
    name.assign(e.name, strnlen(e.name, kNameField));
    offset = e.offset;
    size = e.size;
    return true;
}

int UVKAIndex2::Write(platform::File& file) const
{
    return WriteTable(file, entries_, kEntrySize, [](const Entry& e, uint8_t* p) {
        std::memcpy(p, e.name, kNameField);
        Store32(p + 32, e.offset);
        Store32(p + 36, e.size);
    });
}

// ---- version 3

int UVKAIndex3::Read(std::u16string_view archivePath)
{
    platform::File file;
    ArchiveHeader header;
    std::vector<uint8_t> table;
    try {
        entries_.clear();
        names_.clear();
        if (!ReadTable(archivePath, kEntrySize, file, header, table)) return 0;
        if (table.empty()) return 0;
        // The name table runs from the end of the entries to the end of the file.
        const int64_t length = file.Size() - int64_t(header.tableOffset) - int64_t(table.size());
        if (length < 0) return 0;
        names_.resize(size_t(length));
        if (file.Read(names_.data(), names_.size()) != names_.size()) {
            names_.clear();
            return 0;
        }
        entries_.resize(table.size() / kEntrySize);
        for (size_t i = 0; i < entries_.size(); ++i) {
            const uint8_t* b = table.data() + i * kEntrySize;
            entries_[i] = Entry{Load32(b), Load32(b + 4), Load32(b + 8)};
        }
    } catch (const std::bad_alloc&) {
        entries_.clear();
        names_.clear();
        return 0;
    }
    return Count();
}

int UVKAIndex3::Validate(std::string_view, int32_t offset, int32_t size) const
{
    if (offset < 0) return kArchiveOffsetNegative;
    if (size < 0) return kArchiveSizeNegative;
    return Count();
}

int UVKAIndex3::Add(std::string_view name, int32_t offset, int32_t size)
{
    const int code = Validate(name, offset, size);
    if (code < 0) return code;
    try {
        const std::string_view n = CutAtZero(name);
        entries_.push_back(Entry{uint32_t(names_.size()), uint32_t(offset), uint32_t(size)});
        names_.append(n);
        names_.push_back('\0');
    } catch (const std::bad_alloc&) {
        return kArchiveOutOfMemory;
    }
    return Count() - 1;
}

bool UVKAIndex3::Get(int index, std::string& name, uint32_t& offset, uint32_t& size) const
{
    if (index < 0 || index >= Count()) return false;
    const Entry& e = entries_[size_t(index)];
    // The name must start inside the table and end there with its 0 byte,
    // within the longest name: the search never runs on through a huge table
    // that many entries point into.
    if (e.nameOffset >= names_.size()) return false;
    const std::string_view rest = std::string_view(names_).substr(e.nameOffset, kMaxNameLength + 1);
    const size_t length = rest.find('\0');
    if (length == std::string_view::npos) return false;
    name.assign(rest.substr(0, length));
    offset = e.offset;
    size = e.size;
    return true;
}

int UVKAIndex3::Write(platform::File& file) const
{
    const int withoutData = WriteTable(file, entries_, kEntrySize, [](const Entry& e, uint8_t* p) {
        Store32(p, e.nameOffset);
        Store32(p + 4, e.offset);
        Store32(p + 8, e.size);
    });
    if (withoutData < 0 || !file.Write(names_.data(), names_.size())) return -1;
    return withoutData;
}

// ---- detection

int DetectArchiveVersion(std::u16string_view path)
{
    platform::File file;
    if (!file.Open(path, platform::File::Mode::Read)) return 0;
    if (path.size() < 5) return -1;
    const std::u16string_view ext = path.substr(path.size() - 4);
    if (!EqualsNoCase(ext, u".vka") && !EqualsNoCase(ext, u".mod")) return -1;
    ArchiveHeader header;
    if (!ReadArchiveHeader(file, header)) return -1;
    if (header.version < 1 || header.version > 3) return -1;
    return header.version;
}

void CreateArchiveIndex(std::unique_ptr<IVKAIndex>& holder, int version)
{
    holder.reset();
    switch (version) {
    case 1: holder = std::make_unique<UVKAIndex1>(); break;
    case 2: holder = std::make_unique<UVKAIndex2>(); break;
    case 3: holder = std::make_unique<UVKAIndex3>(); break;
    default: break;
    }
}
