// vkxx-tool: builds and checks fixtures and game data.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "tools/Tool.h"

namespace {
// Dispatches the command line to a command looked up by name in a shared table. ToolRegistrar
// constructors fill that table, so a command must be registered before main searches it.
struct Entry {
    std::string usage;
    ToolCommand command;
};
std::map<std::string, Entry>& Commands()
{
    // Built on first use, so a registrar running during static initialization finds a ready map.
    static std::map<std::string, Entry> commands;
    return commands;
}
int Usage()
{
    std::fprintf(stderr, "usage: vkxx-tool COMMAND [ARGS...]\n");
    for (const auto& [name, e] : Commands()) std::fprintf(stderr, "  %s %s\n", name.c_str(), e.usage.c_str());
    return 2;
}
} // namespace

ToolRegistrar::ToolRegistrar(const char* name, const char* usage, ToolCommand command)
{
    // Registering a name again replaces the earlier entry.
    Commands()[name] = Entry{usage, command};
}

int ToolFail(const std::string& message)
{
    std::fprintf(stderr, "vkxx-tool: %s\n", message.c_str());
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "help")) return Usage();
    auto it = Commands().find(argv[1]);
    if (it == Commands().end()) {
        std::fprintf(stderr, "vkxx-tool: unknown command '%s'\n", argv[1]);
        return Usage();
    }
    // Drops the program and command names; the command's result becomes the exit code.
    ToolArgs args(argv + 2, argv + argc);
    return it->second.command(args);
}
