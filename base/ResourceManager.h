#pragma once
// Every asset is addressed by a category and a bare name without extension.
// At first use the resource manager scans the working folder once and builds,
// per category, an index from name to where the bytes lie: a range inside an
// archive (".vka", ".mod") or a whole loose file in a folder tree. Later files
// override earlier ones; ".link" files make one name stand for another.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

// Where an asset's bytes lie. The path is relative to the working folder.
struct ResourceEntry {
    std::u16string path;
    int64_t offset = -1;   // inside the archive; -1: the whole loose file
    int64_t size = 0;      // 0 for a loose file (its size is taken when it is opened)
};

// Orders names without regard to case, so that a name asked for finds its
// entry whatever the case it was stored with, as on the original file system.
struct ResourceNameLess {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
};

// Bytes of a link file (or archived link entry) that are read: a link holds
// one name, and a huge one must not fill memory.
constexpr int64_t kMaxLinkBytes = 1024;

// Index of one category: name -> entry, plus the links not yet resolved.
// Names that differ only in case are one name (the later entry wins).
class CArchiveIndex {
public:
    using EntryMap = std::map<std::u16string, ResourceEntry, ResourceNameLess>;
    using LinkMap = std::map<std::u16string, std::u16string, ResourceNameLess>;

    // Builds or extends the index from "prefix*.vka", then "prefix*.mod",
    // then loose folders "prefix*" in the working folder, then resolves links.
    void MakeIndex(std::u16string_view prefix);
    void MakeIndex_vka(const std::u16string& archivePath);
    void MakeIndex_dir(const std::u16string& folder);
    // Reads a link file (or archived link entry) and records its target.
    void RegisterLinkPool(const std::u16string& linkName, const std::u16string& path, int64_t offset, int64_t size);
    // Resolves links in repeated passes; true when none is left.
    bool LinkageData();
    // Appends, in name order, every name the ECMAScript pattern matches as a
    // whole; true when the list is non-empty afterwards (false for a bad pattern
    // that leaves it empty).
    bool ListNames(std::u16string_view pattern, std::vector<std::u16string>& out) const;

    const ResourceEntry* Find(std::u16string_view name) const;
    const EntryMap& Entries() const { return entries_; }
    const LinkMap& LinkPool() const { return links_; }

private:
    void Store(const char16_t* method, const std::u16string& name, ResourceEntry entry);

    EntryMap entries_;
    LinkMap links_;
};

// The entry of a name, or null (the name must not be null).
const ResourceEntry* FindResourceEntry(const CArchiveIndex& index, const char16_t* name);

// A file handle over one resource: reads, seeks and tells are bounded to the
// entry's own range, so no reader can run into the next stored file.
// Positions are relative to the start of the entry. Move-only; each handle has
// its own file, so handles on different threads do not disturb each other.
class ResourceHandle {
public:
    ResourceHandle() = default;
    ResourceHandle(ResourceHandle&&) noexcept = default;
    ResourceHandle& operator=(ResourceHandle&&) noexcept = default;

    // Opens the entry's container and positions at the entry's start; false
    // when the file does not open (the handle stays invalid).
    bool Open(const ResourceEntry& entry);
    void Close();
    bool IsValid() const { return file_.IsOpen(); }

    // Bytes read, at most up to the entry's end (0 at the end or on error).
    size_t Read(void* buffer, size_t size);
    // False (position unchanged) when the target lies outside 0..Size().
    bool Seek(int64_t offset, platform::File::Origin origin = platform::File::Origin::Begin);
    int64_t Tell() const { return IsValid() ? position_ : -1; }
    // The entry's size; the file's size for a loose file; -1 when invalid.
    int64_t Size() const { return IsValid() ? size_ : -1; }

private:
    platform::File file_;
    int64_t base_ = 0;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

// Reads size bytes from the handle's position into out and appends one 0 byte;
// false for an invalid handle, a negative size or a short read.
bool ReadHandleToBuffer(ResourceHandle& handle, int64_t size, std::vector<uint8_t>& out);

enum class ResourceCategory : int32_t {
    Graphics = 0,
    Movie = 1,
    Bgm = 2,
    Bgs = 3,
    Voice = 4,
    Se = 5,
    Anm = 6,     // "anm", then "define" into the same index
    Embed = 7,
};
constexpr int32_t kResourceCategoryCount = 8;

class CResourceManager {
public:
    // Builds the eight indexes from the working folder.
    CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    CArchiveIndex& Index(ResourceCategory category) { return indexes_[size_t(category)]; }
    const CArchiveIndex& Index(ResourceCategory category) const { return indexes_[size_t(category)]; }

    // The entry, or null with a level-2 log line. Used to test whether an asset exists.
    const ResourceEntry* Search(ResourceCategory category, const char16_t* name) const;
    // An anm resource (documents, databases, action files) and its size.
    // Invalid handle and size 0 for a null or unknown name or a file that does not open.
    ResourceHandle GetHandle(const char16_t* name, int64_t& size) const;
    // A resource of any category (the audio players use bgm, voice and se).
    ResourceHandle GetHandle(ResourceCategory category, const char16_t* name) const;
    // A whole graphics resource in memory (decoded by the image loader) and its
    // size; null on any failure, size then untouched.
    std::unique_ptr<uint8_t[]> GetImage(const char16_t* name, int64_t& size) const;
    // The names of a category (by number; anything outside 0 and 2..7 is movie)
    // that the pattern matches; see CArchiveIndex::ListNames.
    bool ListNames(int32_t category, std::u16string_view pattern, std::vector<std::u16string>& out) const;

private:
    // The entry opened as a handle; the unknown and open-failure lines logged with the name.
    ResourceHandle OpenEntry(ResourceCategory category, const char16_t* name, const char16_t* unknownFormat,
                             const char16_t* openFailedFormat) const;

    CArchiveIndex indexes_[kResourceCategoryCount];
};

// The process-wide manager, built on first use (which scans the disk). Tests
// reset it with ProcessWide<CResourceManager>::Reset() after changing folder.
CResourceManager& GetResourceManager();
