#pragma once
// Subcommands of vkxx-tool register themselves with VKXX_TOOL_COMMAND, so each
// format's command lives in its own source file.
#include <string>
#include <vector>

using ToolArgs = std::vector<std::string>;
using ToolCommand = int (*)(const ToolArgs& args);

struct ToolRegistrar {
    ToolRegistrar(const char* name, const char* usage, ToolCommand command);
};

#define VKXX_TOOL_CAT2(a, b) a##b
#define VKXX_TOOL_CAT(a, b) VKXX_TOOL_CAT2(a, b)
#define VKXX_TOOL_COMMAND(name, usage, fn) static ToolRegistrar VKXX_TOOL_CAT(toolRegistrar_, __LINE__)(name, usage, fn)

// Prints "vkxx-tool: message" to stderr and returns the exit code 1.
int ToolFail(const std::string& message);
