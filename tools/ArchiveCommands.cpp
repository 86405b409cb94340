// vkxx-tool pack, list and extract: resource archives of every version.
#include <cstdio>
#include <string>

#include "platform/Text.h"
#include "platform/FileSystem.h"
#include "tools/Tool.h"
#include "tools/lib/ArchiveFile.h"

namespace {

// Builds archives from a folder and reads them back. Pack collects the inputs and writes them at
// the requested version, while List and Extract both go through Inspect, which reports problems on
// stderr and leaves the caller to skip unreadable entries. Entry names are converted to UTF-8
// before they are printed or compared, so the name that List prints is the one that Extract
// matches.
std::string Shown(const std::string& cp932) { return Utf8FromWide(WideFromAnsi(cp932)); }

int Pack(const ToolArgs& args)
{
    if (args.size() != 4 || args[0] != "--version") return ToolFail("usage: pack --version N OUT.vka FOLDER");
    const std::string& v = args[1];
    // Only a single digit passes: "2" gives 2, while "4", "02" and an empty string give 0, which
    // is rejected next.
    const int version = v.size() == 1 && v[0] >= '1' && v[0] <= '3' ? v[0] - '0' : 0;
    if (version == 0) return ToolFail("version must be 1, 2 or 3");
    std::vector<ArchiveInput> files;
    std::string error;
    if (!CollectArchiveInputs(WideFromUtf8(args[3]), files, error)) return ToolFail(error);
    if (!WriteArchive(WideFromUtf8(args[2]), version, files, error)) return ToolFail(error);
    return 0;
}

// Reads the archive; prints the problems of unreadable entries to stderr.
bool Inspect(const std::string& path, ArchiveListing& listing, std::string& error)
{
    if (!InspectArchive(WideFromUtf8(path), listing, error)) return false;
    for (const auto& p : listing.problems) std::fprintf(stderr, "vkxx-tool: %s: %s\n", path.c_str(), p.c_str());
    return true;
}

int List(const ToolArgs& args)
{
    if (args.size() != 1) return ToolFail("usage: list ARCHIVE");
    ArchiveListing listing;
    std::string error;
    if (!Inspect(args[0], listing, error)) return ToolFail(error);
    for (const auto& e : listing.entries) {
        if (e.readable) std::printf("%s\t%u\t%u\n", Shown(e.name).c_str(), e.offset, e.size);
    }
    // Problems do not stop the listing, but they turn the exit code into 1, so a script can tell a
    // partial listing from a complete one.
    return listing.problems.empty() ? 0 : 1;
}

int Extract(const ToolArgs& args)
{
    if (args.size() != 3) return ToolFail("usage: extract ARCHIVE NAME OUT");
    ArchiveListing listing;
    std::string error;
    if (!Inspect(args[0], listing, error)) return ToolFail(error);
    // The last entry of that name wins, as in the engine's index.
    const ArchiveListing::Entry* found = nullptr;
    for (const auto& e : listing.entries) {
        if (e.readable && Shown(e.name) == args[1]) found = &e;
    }
    if (!found) return ToolFail("no readable entry '" + args[1] + "' in '" + args[0] + "'");
    if (found->offset == 0) return ToolFail("entry '" + args[1] + "' has no data");
    platform::File in;
    std::vector<uint8_t> bytes(found->size);
    // A short read counts as a failure too. The output is written only after the whole entry has
    // been read, so a truncated archive produces no partial file.
    if (!in.Open(WideFromUtf8(args[0]), platform::File::Mode::Read) || !in.Seek(found->offset) ||
        in.Read(bytes.data(), bytes.size()) != bytes.size()) {
        return ToolFail("cannot read entry '" + args[1] + "'");
    }
    if (!platform::WriteFileAtomic(WideFromUtf8(args[2]), bytes)) return ToolFail("cannot write '" + args[2] + "'");
    return 0;
}

} // namespace

VKXX_TOOL_COMMAND("pack", "--version N OUT.vka FOLDER   build an archive of version 1, 2 or 3 from a folder", Pack);
VKXX_TOOL_COMMAND("list", "ARCHIVE   print each entry's name, offset and size", List);
VKXX_TOOL_COMMAND("extract", "ARCHIVE NAME OUT   write one entry's bytes to a file", Extract);
