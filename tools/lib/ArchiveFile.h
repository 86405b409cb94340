#pragma once
// Building and inspecting resource archives for vkxx-tool and the tests.
// Layout written: the 16-byte header, the stored files back to back, then the
// entry table (version 3: and its name table) up to the end of the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ArchiveInput {
    std::string name;   // with extension, code page 932
    std::vector<uint8_t> data;
};

// Every file of a folder tree, names flat (without their folders), in the order
// the engine lists folders; names beginning with '.' are skipped and linked
// folders are not entered. False with a message when a name has no code-page-932 form.
bool CollectArchiveInputs(std::u16string_view folder, std::vector<ArchiveInput>& out, std::string& error);

// Writes an archive of version 1, 2 or 3 (through a temporary file renamed over
// path). False with a message when the version, a name, the count or the total
// size does not fit the format.
bool WriteArchive(std::u16string_view path, int version, const std::vector<ArchiveInput>& files, std::string& error);

struct ArchiveListing {
    struct Entry {
        std::string name;   // code page 932
        uint32_t offset = 0;
        uint32_t size = 0;
        bool readable = true;   // false: the name could not be read or the range leaves the file
    };
    int version = 0;
    std::vector<Entry> entries;
    std::vector<std::string> problems;   // one line per unreadable entry
};

// Reads an archive's table the way the engine does; false with a message when
// the file is not an archive or its table cannot be read.
bool InspectArchive(std::u16string_view path, ArchiveListing& listing, std::string& error);
