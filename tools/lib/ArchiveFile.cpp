/*
 * Packs a folder tree into an archive and lists the entries of an existing one. Collecting yields
 * names with their bytes, and writing stores those in the given order while an index object of the
 * chosen version records where each one went. The table and the final header come last, because
 * their contents depend on the sizes before them. Inspecting uses the same kind of index object to
 * read the table back, and checks each entry against the real file size.
 */
#include "tools/lib/ArchiveFile.h"

#include <climits>
#include <memory>

#include "base/Archive.h"
#include "platform/Text.h"
#include "platform/FileSystem.h"

namespace {

// Words for the negative codes that the index returns when it refuses an entry.
std::string CodeText(int code)
{
    switch (code) {
    case kArchiveNameReserved: return "a version-1 name may not begin with '<' or '>'";
    case kArchiveNameTooLong: return "the name is longer than 30 bytes";
    case kArchiveOffsetNegative: return "negative offset";
    case kArchiveSizeNegative: return "negative size";
    case kArchiveOutOfMemory: return "out of memory";
    default: return "error " + std::to_string(code);
    }
}

// Goes depth first, taking a subfolder's files at the place where the folder is listed. Only the
// bare file name is stored, so equal names from two folders arrive as two inputs. On failure out
// keeps what was gathered up to then.
bool Collect(const std::u16string& folder, std::vector<ArchiveInput>& out, std::string& error)
{
    for (const auto& e : platform::ListDirectory(folder)) {
        if (e.name.empty() || e.name[0] == u'.') continue;
        const std::u16string full = platform::JoinPath(folder, e.name);
        if (e.isDirectory) {
            // A link may lead back to a folder above it, and following it could recurse without
            // end.
            if (!e.isSymbolicLink && !Collect(full, out, error)) return false;
            continue;
        }
        ArchiveInput input;
        if (!CodePageFromWide(kCodePage932, e.name, input.name)) {
            error = "'" + Utf8FromWide(e.name) + "' has no code page 932 form";
            return false;
        }
        if (!platform::ReadWholeFile(full, input.data)) {
            error = "cannot read '" + Utf8FromWide(full) + "'";
            return false;
        }
        out.push_back(std::move(input));
    }
    return true;
}

} // namespace

bool CollectArchiveInputs(std::u16string_view folder, std::vector<ArchiveInput>& out, std::string& error)
{
    if (!platform::DirectoryExists(folder)) {
        error = "'" + Utf8FromWide(folder) + "' is not a folder";
        return false;
    }
    return Collect(std::u16string(folder), out, error);
}

// Builds the archive in a temporary file and renames it at the end, so a failure on the way leaves
// an existing archive at path unchanged.
bool WriteArchive(std::u16string_view path, int version, const std::vector<ArchiveInput>& files, std::string& error)
{
    std::unique_ptr<IVKAIndex> index;
    CreateArchiveIndex(index, version);
    if (!index) {
        error = "version must be 1, 2 or 3";
        return false;
    }
    // The header takes the count as a signed 16-bit number, and the casts below rely on this
    // check.
    if (files.size() > size_t(INT16_MAX)) {
        error = "more than 32767 files";
        return false;
    }
    const std::u16string target = platform::NormalizeSeparators(path);
    // The temporary file lies in the target's own folder, so the final rename does not have to
    // cross volumes.
    const std::u16string temp = target + u".tmp";
    platform::File out;
    if (!out.Open(temp, platform::File::Mode::Write)) {
        error = "cannot create '" + Utf8FromWide(temp) + "'";
        return false;
    }
    // Common exit for failures while the temporary file is open. It closes the file before
    // removing it, since Windows normally refuses to delete an open file.
    auto fail = [&](std::string message) {
        out.Close();
        platform::RemoveFile(temp);
        error = std::move(message);
        return false;
    };
    // A placeholder with table offset 0 that reserves the space; the real offset is known only
    // after the last file.
    std::vector<uint8_t> header = MakeArchiveHeader(uint16_t(version), int16_t(files.size()), 0);
    if (!out.Write(header.data(), header.size())) return fail("write error");
    int64_t offset = int64_t(header.size());
    for (const auto& f : files) {
        // Kept in 64 bits so that the sum below cannot overflow before it is compared; after that
        // check the casts to int32_t lose nothing.
        const int64_t size = int64_t(f.data.size());
        // Offsets are signed 32-bit in the engine: archives stay below 2 GiB.
        if (offset + size > INT32_MAX) return fail("the archive would be larger than 2 GiB");
        const int code = index->Add(f.name, int32_t(offset), int32_t(size));
        if (code < 0) return fail("'" + Utf8FromWide(WideFromAnsi(f.name)) + "': " + CodeText(code));
        if (!out.Write(f.data.data(), f.data.size())) return fail("write error");
        // With the 16-byte header, files of 100 and 50 bytes start at 16 and 116, and the entry
        // table at 166.
        offset += size;
    }
    // The write position is now just behind the last file, which is the offset stored in the
    // header below.
    if (index->Write(out) < 0) return fail("write error");
    header = MakeArchiveHeader(uint16_t(version), int16_t(files.size()), uint32_t(offset));
    if (!out.Seek(0) || !out.Write(header.data(), header.size()) || !out.Flush()) return fail("write error");
    out.Close();
    // The file is already closed here, so the cleanup is done directly and not through fail.
    if (!platform::RenameFile(temp, target)) {
        platform::RemoveFile(temp);
        error = "cannot write '" + Utf8FromWide(target) + "'";
        return false;
    }
    return true;
}

// Returns true even when single entries are bad; those are marked unreadable and described in
// problems, so a caller has to look there too.
bool InspectArchive(std::u16string_view path, ArchiveListing& listing, std::string& error)
{
    const std::string shown = "'" + Utf8FromWide(path) + "'";
    listing = ArchiveListing();
    listing.version = DetectArchiveVersion(path);
    if (listing.version == 0) {
        error = "cannot open " + shown;
        return false;
    }
    // A nonzero version without an index class leaves the pointer null, which is how a file that
    // opens but is no archive is recognised.
    std::unique_ptr<IVKAIndex> index;
    CreateArchiveIndex(index, listing.version);
    if (!index) {
        error = shown + " is not an archive (name, header or version)";
        return false;
    }
    platform::File file;
    ArchiveHeader header;
    if (!file.Open(path, platform::File::Mode::Read) || !ReadArchiveHeader(file, header)) {
        error = "cannot read " + shown;
        return false;
    }
    const int count = index->Read(path);
    // Zero entries is also the right answer for an empty archive; only the header's count tells
    // that from a failed read.
    if (count == 0 && header.count != 0) {
        error = "the entry table of " + shown + " is truncated or unreadable";
        return false;
    }
    const int64_t fileSize = file.Size();
    for (int i = 0; i < count; ++i) {
        ArchiveListing::Entry e;
        // A failed entry is still added to the list, so positions in entries stay equal to the
        // table's indices.
        if (!index->Get(i, e.name, e.offset, e.size)) {
            e.readable = false;
            // Widened before adding, since a 32-bit sum of a large offset and size could wrap
            // around and seem to fit. An entry with offset 0 is exempt from this check.
            listing.problems.push_back("entry " + std::to_string(i) + ": the name is not inside the name table");
        } else if (e.offset != 0 && int64_t(e.offset) + int64_t(e.size) > fileSize) {
            e.readable = false;
            listing.problems.push_back("entry " + std::to_string(i) + " '" + Utf8FromWide(WideFromAnsi(e.name)) +
                                       "': its range runs past the end of the file");
        }
        listing.entries.push_back(std::move(e));
    }
    return true;
}
