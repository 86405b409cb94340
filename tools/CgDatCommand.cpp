// vkxx-tool cgdat build IN.txt OUT / cgdat show FILE: the CG gallery file.
#include <cstdio>
#include <vector>

#include "base/Text.h"
#include "platform/FileSystem.h"
#include "tools/Tool.h"
#include "tools/lib/CgDat.h"

namespace {

int CgDatCommand(const ToolArgs& args)
{
    if (args.size() == 3 && args[0] == "build") {
        std::vector<uint8_t> text, bytes;
        if (!platform::ReadWholeFile(WideFromUtf8(args[1]), text)) return ToolFail(args[1] + ": cannot open the file");
        std::string error;
        if (!BuildCgDat(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), bytes, error))
            return ToolFail(args[1] + ": " + error);
        if (!platform::WriteFileAtomic(WideFromUtf8(args[2]), bytes)) return ToolFail(args[2] + ": cannot write the file");
        return 0;
    }
    if (args.size() == 2 && args[0] == "show") {
        std::vector<uint8_t> bytes;
        if (!platform::ReadWholeFile(WideFromUtf8(args[1]), bytes)) return ToolFail(args[1] + ": cannot open the file");
        std::string listing;
        if (!ShowCgDat(bytes, listing)) return ToolFail(args[1] + ": not a whole cg.dat file");
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        return 0;
    }
    return ToolFail("usage: cgdat build IN.txt OUT | cgdat show FILE");
}

} // namespace

VKXX_TOOL_COMMAND("cgdat", "build IN.txt OUT | show FILE  the CG gallery file cg.dat", CgDatCommand);
