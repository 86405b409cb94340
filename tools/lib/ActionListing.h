#pragma once
// What the engine's reader makes of an action file, as text: the layer record
// on one line, then one line per frame number that has keyframes, with the
// value of each channel keyed there. Shared by vkxx-tool and the tests.
#include <string>
#include <string_view>

// The listing of the text; false with "line N: reason" in error when the
// reader refuses it. name heads the layer line.
bool ShowActionFile(std::string_view name, std::string_view text, std::string& listing, std::string& error);
