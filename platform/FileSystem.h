#pragma once
// Files and folders. Engine paths are UTF-16 with "\" or "/" separators and are
// matched against the disk without regard to case, as the game data expects.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "\" becomes "/"; runs of separators fold to one.
std::u16string NormalizeSeparators(std::u16string_view path);

// The on-disk path (UTF-8) for an engine path: each existing component is
// matched without regard to case; components that do not exist stay as given.
std::string ToNativePath(std::u16string_view path);

// Joins a folder and a name with "/" (an empty folder gives the name).
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);

// A data name from a file, archive or save is safe when it is relative and has
// no "." or ".." component, no drive letter and no NUL.
bool IsSafeRelativeName(std::u16string_view name);
// Safe and, once resolved on disk, still inside root (no link leads out).
bool IsInsideFolder(std::u16string_view root, std::u16string_view name);

bool FileExists(std::u16string_view path);        // a regular file
bool DirectoryExists(std::u16string_view path);   // a folder (links followed)
bool IsSymbolicLink(std::u16string_view path);
bool CreateDirectory(std::u16string_view path);   // true when it exists afterwards
bool CreateDirectories(std::u16string_view path);
bool RemoveFile(std::u16string_view path);
bool RenameFile(std::u16string_view from, std::u16string_view to);   // replaces to
int64_t FileSize(std::u16string_view path);       // -1 when missing

struct DirEntry {
    std::u16string name;
    bool isDirectory = false;
    bool isSymbolicLink = false;
    int64_t size = 0;
};
// Entries of a folder (no "." or ".."), sorted by name without regard to case
// so that the order is the same on every machine. Empty when it cannot be read.
std::vector<DirEntry> ListDirectory(std::u16string_view path);

// Name matching for listings: "*" any run, "?" one character, without regard to case.
bool MatchWildcard(std::u16string_view pattern, std::u16string_view name);

class File {
public:
    enum class Mode {
        Read,        // existing file, read only
        Write,       // create or truncate, write only
        ReadWrite,   // existing file, read and write
        Append,      // create if missing, writes go to the end
    };
    enum class Origin { Begin, Current, End };

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& o) noexcept;
    File& operator=(File&& o) noexcept;

    bool Open(std::u16string_view path, Mode mode);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Bytes read (0 at the end or on error).
    size_t Read(void* buffer, size_t size);
    // True only when every byte was written.
    bool Write(const void* data, size_t size);
    bool Flush();     // to the disk
    bool Seek(int64_t offset, Origin origin = Origin::Begin);
    int64_t Tell() const;
    int64_t Size() const;

private:
    int fd_ = -1;
};

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(std::u16string_view path, std::vector<uint8_t>& out);
// Writes a temporary file beside path, flushes it and renames it over path, so a
// failure leaves the old file as it was. The temporary is removed on failure.
bool WriteFileAtomic(std::u16string_view path, const void* data, size_t size);
inline bool WriteFileAtomic(std::u16string_view path, const std::vector<uint8_t>& data)
{
    return WriteFileAtomic(path, data.data(), data.size());
}

// The user's pictures folder (or home, or the current folder), for exports.
std::u16string PicturesFolder();
std::u16string CurrentDirectory();

} // namespace platform
