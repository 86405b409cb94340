// Feeds arbitrary bytes to the archive readers as a ".vka" file: every table
// version, the index built from it, its links, and a read of every entry.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/Archive.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "platform/Text.h"
#include "platform/FileSystem.h"

namespace {

// The input's archive in a folder of this process, made for each input and
// removed with everything in it when the input is done.
class ArchiveFolder {
public:
    ArchiveFolder()
        : dir_(std::filesystem::temp_directory_path() / ("vkxx-fuzz-archive-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir_);
    }
    ~ArchiveFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::u16string ArchivePath() const { return WideFromUtf8((dir_ / "graphics.vka").string()); }

private:
    std::filesystem::path dir_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A closed log at debug level still formats every line the readers write.
    GetLog()->SetLevel(2);
    const ArchiveFolder folder;
    const std::u16string path = folder.ArchivePath();
    // The magic is matched without regard to case, which the fuzzer's
    // comparison hints cannot see through; an input whose first byte is odd
    // gets "VKArc" and its 0 byte in place of that byte, so the headers,
    // tables and entries behind the magic are reached as well.
    std::vector<uint8_t> file;
    if (size > 0 && (data[0] & 1)) {
        file.assign({'V', 'K', 'A', 'r', 'c', 0});
        file.insert(file.end(), data + 1, data + size);
    } else {
        file.assign(data, data + size);
    }
    {
        platform::File f;
        if (!f.Open(path, platform::File::Mode::Write) || !f.Write(file.data(), file.size())) return 0;
    }
    for (int version = 1; version <= 3; ++version) {
        std::unique_ptr<IVKAIndex> reader;
        CreateArchiveIndex(reader, version);
        const int count = reader->Read(path);
        std::string name;
        uint32_t offset = 0, length = 0;
        for (int i = 0; i <= count; ++i) reader->Get(i, name, offset, length);
    }
    CArchiveIndex index;
    index.MakeIndex_vka(path);
    index.LinkageData();
    std::vector<uint8_t> bytes;
    for (const auto& [entryName, entry] : index.Entries()) {
        ResourceHandle handle;
        if (handle.Open(entry)) ReadHandleToBuffer(handle, handle.Size(), bytes);
    }
    std::vector<std::u16string> names;
    index.ListNames(u".*", names);
    return 0;
}
