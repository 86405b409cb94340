// vkxx-tool action show FILE: what the engine's reader makes of an action file.
#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tools/Tool.h"
#include "tools/lib/ActionListing.h"

namespace {

// Loads the whole file into memory, has ShowActionFile turn the bytes into a listing and prints
// that, ending through ToolFail at the first step that fails.
int ActionCommand(const ToolArgs& args)
{
    if (args.size() != 2 || args[0] != "show") return ToolFail("usage: action show FILE");
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(WideFromUtf8(args[1]), bytes)) return ToolFail(args[1] + ": cannot open the file");
    std::string listing, error;
    if (!ShowActionFile(args[1], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), listing,
                        error))
        return ToolFail(args[1] + ": " + error);
    // Written by length, so a zero byte inside the listing would not cut the output short.
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    return 0;
}

} // namespace

VKXX_TOOL_COMMAND("action", "show FILE  what the reader makes of an action file", ActionCommand);
