// vkxx-tool cfg FILE: the sections, keys and typed values of a configuration file.
#include <cstdio>

#include "base/Config.h"
#include "platform/Text.h"
#include "tools/Tool.h"
#include "tools/lib/Dumps.h"

namespace {

// Parses a configuration file into a ConfigStore and prints the text that DumpConfigStore makes of
// it.
int ConfigCommand(const ToolArgs& args)
{
    if (args.size() != 1) return ToolFail("usage: cfg FILE");
    ConfigStore store;
    ConfigParseError error;
    if (!ParseConfigFile(store, WideFromUtf8(args[0]), &error)) {
        if (error.line == 0) return ToolFail(args[0] + ": " + error.reason);
        return ToolFail(args[0] + ":" + std::to_string(error.line) + ": " + error.reason);
    }
    const std::string dump = DumpConfigStore(store);
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    return 0;
}

} // namespace

VKXX_TOOL_COMMAND("cfg", "FILE  print the sections and typed values of a vkxx.cfg", ConfigCommand);
