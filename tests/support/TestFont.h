#pragma once
// A small TrueType font for glyph tests, written at test time: every glyph is
// a set of plain rectangles, so the pixels a renderer must produce can be
// worked out by hand. Built with python3's fontTools.
#include <cstdint>
#include <string>
#include <vector>

struct TestGlyphRect {
    int32_t x0, y0, x1, y1;   // font units, y up from the baseline
};

struct TestGlyph {
    char32_t code = 0;
    int32_t advance = 0;      // font units
    std::vector<TestGlyphRect> rects;   // none: a blank glyph
};

struct TestFontSpec {
    std::string family = "VkxxTestFont";
    int32_t unitsPerEm = 64;
    int32_t ascent = 56;      // OS/2 win ascent and hhea ascender
    int32_t descent = 8;      // OS/2 win descent and -hhea descender
    int32_t weightClass = 400;
    std::vector<TestGlyph> glyphs;
    // OpenType feature text compiled into the font (glyphs are named
    // "u" and four hex digits, such as "u3041"); empty: none.
    std::string features;
};

// The default glyph set (units per em 64, ascent 56, descent 8):
// "A" (0x41) a block x 8..56, y 0..48, advance 64;
// "B" (0x42) a block x 9..55, y 1..47 (edges between pixels at 4x), advance 64;
// "i" (0x69) a bar x 4..12, y 0..40, advance 16;
// "■" (0x25A0) the whole em x 0..64, y -8..56, advance 64;
// "ぁ" (0x3041) x 8..40, y 0..32; "あ" (0x3042) x 0..32, y 0..64;
// "゛" (0x309B) x 40..56, y 40..56; each advance 64;
// " " (0x20) blank advance 32, "　" (0x3000) blank advance 64;
// ".notdef" blank advance 64.
TestFontSpec DefaultTestFontSpec();

// Writes the font to a native path; false (with the reason on stderr) when
// python3 with fontTools is missing or fails.
bool WriteTestFont(const std::string& nativePath, const TestFontSpec& spec = DefaultTestFontSpec());

// The default font written once per test program (into a folder removed at
// exit), engine path. Empty when it could not be written.
const std::u16string& SharedTestFontFile();
