#pragma once
// The debugger output: developer lines that are not part of the log. They go
// to the standard error stream unless a sink is put in place (tests).
#include <functional>
#include <string>
#include <string_view>

namespace platform {

using DebugOutputSink = std::function<void(std::u16string_view)>;

// Writes the text (cut to 1023 units, as the fixed line buffer allows).
void DebugPrint(std::u16string_view text);
// Puts a sink in place and returns the previous one (empty: standard error).
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

} // namespace platform
