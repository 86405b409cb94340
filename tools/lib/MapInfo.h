#pragma once
// The text form of the map information file "VKX MAP INFO r3", shared by
// vkxx-tool and the tests. One item per line; ";" starts a comment outside
// quotes; tools/README.md describes the form:
//   timezone "NAME"                the time-zone variable (at most once)
//   zone VALUE                     the next time zone
//   icon "NAME"                    the next icon image name (icon 1, 2, ...)
//   place X Y [reserved R]         the next place (place 1, 2, ...)
//   pos X Y                        the next icon position of the last place
//   choice "A" "B"                 the next choice record (choice 1, 2, ...)
//   stage THRESHOLD P:I ...        the next stage of the last choice: one
//                                  place:icon entry per time zone
//   result "NAME"                  the next result variable
// Names are UTF-8, stored in code page 932; "\xNN" is one stored byte, "\""
// and "\\" a quote and a backslash. The listing that ShowMapInfo prints is
// itself valid input and builds the same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Builds the file bytes; false with "line N: reason" in error.
bool BuildMapInfo(std::string_view text, std::vector<uint8_t>& out, std::string& error);
// A listing of the file; false with the reason when the bytes are not one
// whole file.
bool ShowMapInfo(const std::vector<uint8_t>& bytes, std::string& listing, std::string& error);
