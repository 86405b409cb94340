#pragma once
// The text form of the scene editor's slot file "buex_ds%02d.dat", shared by
// vkxx-tool and the tests. The file stores no thumbnail size, so both
// directions take it. One item a line, in the file's order; ";" starts a
// comment; strings as in the script text form; tools/README.md describes it:
//   thumb HEX                        one thumbnail row (W x 4 bytes, BGRA), rows
//                                    bottom-up as stored; none at all: black
//   background KIND PAGE INDEX VARIANT
//   order CHARACTER STATE POSITION SWITCH...     one order position, front-most first
//   window SIZE                      message window size code
//   name W PITCH X Y COLUMN LINE VERTICAL        the name's text block
//   text W PITCH X Y COLUMN LINE VERTICAL        the text's text block
//   free STYLE SIZE X Y WIDTH HEIGHT TEXTCOLOUR EDGECOLOUR
//   lines W PITCH X Y COLUMN LINE VERTICAL       the last free message's text block
//   line "TEXT"                      one line of the last text block
//   buinfo FREESIGHT VIEWMODE DRESSCHARACTER     the dress state...
//   wear WORN...                     ...and one character's worn bytes per line
// The listing that ShowSceneSlot prints is itself valid input and builds the
// same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The file's bytes; false with "line N: reason" (or what is missing) in error.
bool BuildSceneSlot(std::string_view text, int32_t thumbWidth, int32_t thumbHeight, std::vector<uint8_t>& out,
                    std::string& error);
// A listing of every field (the thumbnail as hex rows, the dress state as its
// reader takes it); false with the reason when the bytes are not one whole file.
bool ShowSceneSlot(const std::vector<uint8_t>& bytes, int32_t thumbWidth, int32_t thumbHeight, std::string& listing,
                   std::string& error);
