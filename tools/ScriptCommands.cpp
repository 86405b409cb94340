// vkxx-tool asm / disasm: the compiled script "vkxx.dat" from and to its text form.
#include <cstdio>

#include "platform/Text.h"
#include "platform/FileSystem.h"
#include "tools/Tool.h"
#include "tools/lib/ScriptAssembler.h"

namespace {

// The option may stand before, between or after the two file names, since whatever is not
// "--complement" is taken as a file.
int AsmCommand(const ToolArgs& args)
{
    bool complement = false;
    std::vector<std::string> files;
    for (const auto& a : args) {
        if (a == "--complement") complement = true;
        else files.push_back(a);
    }
    if (files.size() != 2) return ToolFail("usage: asm IN OUT [--complement]");
    std::vector<uint8_t> text;
    if (!platform::ReadWholeFile(WideFromUtf8(files[0]), text)) return ToolFail("cannot read " + files[0]);
    std::vector<uint8_t> image;
    std::string error;
    // Assembly finishes in memory before the output is touched, so a script with an error leaves
    // an existing OUT as it was.
    if (!AssembleScript(std::string(text.begin(), text.end()), image, error, complement))
        return ToolFail(files[0] + ": " + error);
    if (!platform::WriteFileAtomic(WideFromUtf8(files[1]), image)) return ToolFail("cannot write " + files[1]);
    return 0;
}

// Tells two failures apart: with error there is no text to print, while damage comes along with a
// usable text.
int DisasmCommand(const ToolArgs& args)
{
    if (args.size() != 1) return ToolFail("usage: disasm FILE");
    std::vector<uint8_t> image;
    if (!platform::ReadWholeFile(WideFromUtf8(args[0]), image)) return ToolFail("cannot read " + args[0]);
    std::string text, error, damage;
    if (!DisassembleScript(image, text, error, &damage)) return ToolFail(args[0] + ": " + error);
    // The text goes out before damage is reported, so a partly damaged file is still listed but
    // the exit code is 1.
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!damage.empty()) return ToolFail(args[0] + ": " + damage);
    return 0;
}

} // namespace

VKXX_TOOL_COMMAND("asm", "IN OUT [--complement]   assemble a script text into vkxx.dat", AsmCommand);
VKXX_TOOL_COMMAND("disasm", "FILE   print vkxx.dat in the script text form", DisasmCommand);
