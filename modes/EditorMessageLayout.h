#pragma once
// The arithmetic of the scene editor's message tab, apart from the editor:
// how the message-window entry's lines become the window's text (with the
// size markup, the line-length cut and the characters that may not start a
// line), how the name entry becomes the speaker's name, the box a free
// message's lines cover, the balloons around it, the caret's blink and the
// input-method composition drawn at the caret.
//
// Sizes: a size code below 0 is small text (scale 0.75, markup "\s"), 0
// normal, above 0 large (scale 1.5, "\b"). Lines of a free message are joined
// with the two characters "\n", the text image's line-break markup.
#include <cstdint>
#include <deque>
#include <string>

#include "base/DIB.h"

class FontHolder;
struct ImeComposition;

namespace editor_message {

// Section "default font": characters per line, lines of the window, and the
// characters that stay on the line before a break.
struct MessageTextLimits {
    int32_t lineLength = 0;
    int32_t lineCount = 0;
    std::u16string prohibited;
};
MessageTextLimits ReadMessageTextLimits();

// 0.75, 1.0 or 1.5 for the size code.
double SizeCodeScale(int32_t sizeCode);
// The next size a "fontsize" click gives: 0 -> 1 -> -1 -> 0.
int32_t NextSizeCode(int32_t sizeCode);
// floor(fontWidth x scale) and floor(fontHeight x scale).
void ScaledCellSize(int32_t sizeCode, int32_t fontWidth, int32_t fontHeight, int32_t& width, int32_t& pitch);

// The window's text from the entry's lines. Lines longer than the line length
// are split in the entry itself (the rest becomes the next line), one later
// when the character at the cut is prohibited; at most the window's lines
// are used. Small and large text fit floor(n / scale) characters and lines.
// A line length or number of lines of 0 or less limits nothing.
std::u16string LayoutMessageLines(std::deque<std::u16string>& lines, int32_t sizeCode, const MessageTextLimits& limits);
// The name from the name entry: only its first line is kept, cut to the line
// length (0 or less: not cut); no lines give an empty name.
std::u16string BuildNameFromEntryLines(std::deque<std::u16string>& lines, int32_t lineLength);
// The lines joined with "\n".
std::u16string JoinFreeMessageLines(const std::deque<std::u16string>& lines);
// Whether no line holds a character.
bool LinesAreEmpty(const std::deque<std::u16string>& lines);

// The bounds of a free message's text: longest line x character width by
// lines x pitch from the origin; a vertical message's columns grow to the
// left of the origin. An empty box without lines or characters.
DIBRect FreeMessageTextBox(const std::deque<std::u16string>& lines, int32_t characterWidth, int32_t pitch,
                           int32_t originX, int32_t originY, bool vertical);

// Balloon styles of a free message.
enum BalloonStyle : int32_t { kBalloonNone = 0, kBalloonRoundBox = 1, kBalloonEllipse = 2 };
// The text box grown by the 8-pixel balloon margin on each side.
DIBRect BalloonBox(const DIBRect& textBox);
// The ellipse through the corners of a grown box, as its bounding rectangle
// about the box's centre.
DIBRect BalloonEllipse(const DIBRect& grownBox);
// Fills the balloon of a style around a text box in opaque white.
void FillBalloon(UDIB& image, int32_t style, const DIBRect& textBox);

// XOR 0xFFFFFF of the colour bits of the pixels in a rectangle (alpha kept),
// limited to the image and its clip rectangle.
void InvertPixels(UDIB& image, const DIBRect& rect);

// The caret's blink: the phase toggles once 500 ms have passed since the
// last toggle (the millisecond counter may wrap). True when it toggled.
constexpr uint32_t kCaretBlinkInterval = 500;
inline bool CaretBlinkDue(uint32_t lastToggle, uint32_t now) { return now - lastToggle >= kCaretBlinkInterval; }
bool AdvanceCaretBlink(uint8_t& on, uint32_t& lastToggle, uint32_t now);

// Where and how a free message's text or the composition is drawn.
struct MessageGlyphs {
    FontHolder* font = nullptr;
    double scale = 1.0;
    int32_t characterWidth = 0;
    int32_t pitch = 0;
    bool vertical = false;
};
// The glyph text of a free message at its origin: y is lowered by
// floor(size x scale) - size so scaled glyphs keep their top.
void DrawMessageGlyphs(UDIB& image, const MessageGlyphs& glyphs, int32_t originX, int32_t originY,
                       const std::u16string& text, uint32_t fill, uint32_t edge);
// The composition at the caret: one cell per character, the conversion
// target (attributes 1 and 3) in light blue, others white; the text in
// opaque black over it; the caret box at the composition cursor inverted
// unless the character there has attribute bit 0. Attributes missing for
// the later characters count as 0.
void DrawCompositionCells(UDIB& image, const MessageGlyphs& glyphs, int32_t caretX, int32_t caretY,
                          const ImeComposition& composition);

} // namespace editor_message
