#pragma once
// The two subcommands of a file with a text form: "build IN.txt OUT" turns
// the text into the file, "show FILE" prints the file as text.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Text.h"
#include "platform/FileSystem.h"
#include "tools/Tool.h"

using TextFormBuild = std::function<bool(std::string_view text, std::vector<uint8_t>& out, std::string& error)>;
// False with what is wrong with the bytes in error (printed after notWhole).
using TextFormShow = std::function<bool(const std::vector<uint8_t>& bytes, std::string& listing, std::string& error)>;

inline int RunTextFormCommand(const ToolArgs& args, const std::string& usage, const std::string& notWhole,
                              const TextFormBuild& build, const TextFormShow& show)
{
    if (args.size() == 3 && args[0] == "build") {
        std::vector<uint8_t> text, bytes;
        if (!platform::ReadWholeFile(WideFromUtf8(args[1]), text)) return ToolFail(args[1] + ": cannot open the file");
        std::string error;
        if (!build(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), bytes, error))
            return ToolFail(args[1] + ": " + error);
        if (!platform::WriteFileAtomic(WideFromUtf8(args[2]), bytes)) return ToolFail(args[2] + ": cannot write the file");
        return 0;
    }
    if (args.size() == 2 && args[0] == "show") {
        std::vector<uint8_t> bytes;
        if (!platform::ReadWholeFile(WideFromUtf8(args[1]), bytes)) return ToolFail(args[1] + ": cannot open the file");
        std::string listing, error;
        if (!show(bytes, listing, error)) return ToolFail(args[1] + ": " + notWhole + error);
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        return 0;
    }
    return ToolFail("usage: " + usage);
}
