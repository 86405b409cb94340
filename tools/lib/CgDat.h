#pragma once
// The text form of the CG gallery file "cg.dat", shared by vkxx-tool and the
// tests. One item per line, "#" starts a comment (except on name lines):
//   group                          starts a group
//   page                           starts a page of the current group
//   entry FLAG : NAMES : VARIANT | VARIANT ...
//                                  an entry: its flag byte, the indices of
//                                  the names it needs, then its variants
//                                  (each a list of indices); ": ..." parts
//                                  may be left out; "-" is an empty list
//   name TEXT                      the next name (UTF-8, the rest of the line)
// The listing that ShowCgDat prints is itself valid input.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Builds the file bytes; false with "line N: reason" in error.
bool BuildCgDat(std::string_view text, std::vector<uint8_t>& out, std::string& error);
// A readable listing of the file; false when the bytes are not a whole file.
bool ShowCgDat(const std::vector<uint8_t>& bytes, std::string& listing);
