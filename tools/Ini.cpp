// vkxx-tool ini: writes and shows the start-up settings "vkxx.ini".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Text.h"
#include "core/Environment.h"
#include "platform/FileSystem.h"
#include "tools/Tool.h"
#include "tools/lib/StartupSettingsWriter.h"

namespace {

// Base 0 lets strtol take hexadecimal and octal too: "0x10" is 16 and "010" is 8. Empty text,
// trailing characters and values outside lo to hi fail, and out is then left as it was.
bool ParseNumber(const std::string& text, long lo, long hi, long& out)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The verb is already removed, so args[0] is the output file and option pairs start at 1.
int Write(const ToolArgs& args)
{
    if (args.empty()) return ToolFail("ini write: missing OUT");
    // Options that are not given keep the values a new CEnvironment starts with.
    CEnvironment s;
    for (size_t i = 1; i < args.size(); i += 2) {
        const std::string& key = args[i];
        if (i + 1 >= args.size()) return ToolFail("ini write: " + key + " needs a value");
        const std::string& value = args[i + 1];
        long n = 0;
        // The range check is part of each numeric condition, so a bad value falls through to the
        // last branch like an unknown option: "--gesture 300" is reported there. The ranges match
        // the field types, so the casts lose nothing.
        if (key == "--class") s.instanceName = WideFromUtf8(value);
        else if (key == "--title") s.title = WideFromUtf8(value);
        else if (key == "--given") s.givenName = WideFromUtf8(value);
        else if (key == "--family") s.familyName = WideFromUtf8(value);
        else if (key == "--wheel-step" && ParseNumber(value, -128, 127, n)) s.backlogWheelStep = int8_t(n);
        else if (key == "--display-type" && ParseNumber(value, -128, 127, n)) s.displayType = int8_t(n);
        else if (key == "--gesture" && ParseNumber(value, 0, 255, n)) s.mouseGesture = uint8_t(n);
        else if (key == "--reserved" && ParseNumber(value, 0, 255, n)) s.reserved = uint8_t(n);
        else if (key == "--cursor-hide" && ParseNumber(value, 0, 65535, n)) s.cursorHideDelay = uint16_t(n);
        else if (key == "--options" && ParseNumber(value, 0, 65535, n)) s.optionFlags = uint16_t(n);
        else return ToolFail("ini write: bad option " + key + " " + value);
    }
    // Tested after all options are read, so it catches both a string left empty and one passed as
    // empty; no file has been written yet.
    if (s.instanceName.empty() || s.title.empty() || s.givenName.empty() || s.familyName.empty())
        return ToolFail("ini write: the four strings must not be empty");
    if (!platform::WriteFileAtomic(WideFromUtf8(args[0]), EncodeStartupSettings(s)))
        return ToolFail("ini write: cannot write " + args[0]);
    return 0;
}

int Show(const ToolArgs& args)
{
    if (args.size() != 1) return ToolFail("ini show: expected FILE");
    CEnvironment s;
    // The result is only kept here: the fields are printed first, so an incomplete file still
    // shows its values before the command fails.
    const bool ok = s.ReadStartupSettingsFile(WideFromUtf8(args[0]));
    std::printf("class: %s\ntitle: %s\ngiven name: %s\nfamily name: %s\n", Utf8FromWide(s.instanceName).c_str(),
                Utf8FromWide(s.title).c_str(), Utf8FromWide(s.givenName).c_str(), Utf8FromWide(s.familyName).c_str());
    std::printf("backlog wheel step: %d\ndisplay type: %d\nmouse gesture: %u\nreserved: %u\n", s.backlogWheelStep,
                s.displayType, unsigned(s.mouseGesture), unsigned(s.reserved));
    // The flags are printed in hexadecimal, a form that --options accepts back.
    std::printf("cursor hide delay: %u\noption flags: 0x%04x\n", unsigned(s.cursorHideDelay), unsigned(s.optionFlags));
    if (!ok) return ToolFail("ini show: " + args[0] + " is missing or incomplete");
    return 0;
}

int Ini(const ToolArgs& args)
{
    // Copies the arguments without the verb; the emptiness test must come first, as begin() + 1
    // needs at least one element.
    if (!args.empty() && args[0] == "write") return Write(ToolArgs(args.begin() + 1, args.end()));
    if (!args.empty() && args[0] == "show") return Show(ToolArgs(args.begin() + 1, args.end()));
    return ToolFail("ini: expected write or show");
}

} // namespace

VKXX_TOOL_COMMAND("ini",
                  "write OUT [--class C] [--title T] [--given G] [--family F] [--wheel-step N] [--display-type N] "
                  "[--gesture N] [--reserved N] [--cursor-hide MS] [--options BITS] | show FILE",
                  Ini);
