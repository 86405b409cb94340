// vkxx-tool save show [--windows N] [--voices N] [--no-camera] [--tables]
//   [--achievements] FILE: a save slot or "common.dat" part by part.
#include <cstdio>
#include <cstdlib>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tools/Tool.h"
#include "tools/lib/SaveFile.h"

namespace {

constexpr const char* kUsage =
    "save show [--windows N] [--voices N] [--no-camera] [--tables] [--achievements] FILE";

// The last argument is the file and the ones between "show" and it are options.
int SaveCommand(const ToolArgs& args)
{
    if (args.size() < 2 || args[0] != "show") return ToolFail(std::string("usage: ") + kUsage);
    SaveLayout layout;
    // Stops one short of the end so that the file name is not read as an option.
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        const std::string& a = args[i];
        // The value must come before the file: in "show --windows 3" the 3 is the last argument,
        // so the test fails and the usage is printed.
        if ((a == "--windows" || a == "--voices") && i + 2 < args.size()) {
            const int n = std::atoi(args[++i].c_str());
            if (n < 0 || n > 256) return ToolFail(a + ": a count from 0 to 256");
            (a == "--windows" ? layout.windows : layout.voiceEntries) = n;
        } else if (a == "--no-camera") {
            layout.camera = false;
        } else if (a == "--tables") {
            layout.tables = true;
        } else if (a == "--achievements") {
            layout.achievements = true;
        } else {
            return ToolFail(std::string("usage: ") + kUsage);
        }
    }
    const std::string& file = args.back();
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(WideFromUtf8(file), bytes)) return ToolFail(file + ": cannot open the file");
    // Only the end of the path is compared, so a folder in front does not matter; the case must
    // match. The size test comes first because size() - 10 would wrap on a shorter path.
    const bool system = file.size() >= 10 && file.compare(file.size() - 10, 10, "common.dat") == 0;
    std::string listing, error;
    size_t bad = 0;
    const bool whole = system ? ShowSystemDataFile(bytes, layout, listing, error, bad)
                              : ShowSlotFile(bytes, layout, listing, error, bad);
    // Printed before the result is checked, so what was listed ahead of the damage still reaches
    // the user.
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    if (!whole) return ToolFail(file + ": " + error);
    return 0;
}

} // namespace

VKXX_TOOL_COMMAND("save", "show [options] FILE  a save slot or common.dat part by part", SaveCommand);
