// vkxx-tool tree FILE: a value-tree document as a canonical dump.
#include <cstdio>
#include <vector>

#include "platform/Text.h"
#include "base/ValueTree.h"
#include "platform/FileSystem.h"
#include "tools/Tool.h"
#include "tools/lib/Dumps.h"

namespace {

// A parse error is reported as file:line: reason, with the byte offset after it.
int TreeCommand(const ToolArgs& args)
{
    if (args.size() != 1) return ToolFail("usage: tree FILE");
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(WideFromUtf8(args[0]), bytes)) return ToolFail(args[0] + ": cannot open the file");
    ValueDocument doc;
    ValueParseError error;
    // The view covers the bytes in place and carries their size, because the buffer has no
    // terminating NUL.
    if (!doc.LoadText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error))
        return ToolFail(args[0] + ":" + std::to_string(error.line) + ": " + error.reason + " (byte " + std::to_string(error.offset) + ")");
    // The dump is built from nodes of doc, so doc must still be alive here. A null root gives an
    // empty dump.
    const std::string dump = DumpValueTree(doc.Root());
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    return 0;
}

} // namespace

VKXX_TOOL_COMMAND("tree", "FILE  print a value-tree document, one node a line", TreeCommand);
