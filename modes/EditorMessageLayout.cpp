/*
 * Turns the lines of the message and name entries into text, and computes and draws what goes
 * around text: boxes, balloons, caret and input-method composition. ReadMessageTextLimits supplies
 * the limits LayoutMessageLines applies; that function and BuildNameFromEntryLines change the
 * caller's deque, so cuts show up in the entry as well. For a balloon, FillBalloon takes the
 * ungrown text box from FreeMessageTextBox and passes it through BalloonBox and, for the ellipse,
 * BalloonEllipse. No state is kept between calls: the caret's phase and time belong to the caller.
 */
#include "modes/EditorMessageLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Config.h"
#include "base/FontHolder.h"
#include "base/GlyphText.h"
#include "base/TextEntry.h"

namespace editor_message {

namespace {

constexpr int32_t kBalloonMargin = 8;
constexpr uint32_t kCompositionTarget = 0xFF7F7FFF;
constexpr uint32_t kCompositionOther = 0xFFFFFFFF;
constexpr uint32_t kCompositionText = 0xFF000000;

// floor(n / scale) of the small and large sizes.
int32_t FitToScale(int32_t n, int32_t sizeCode)
{
    // Divides because smaller glyphs leave room for more: a limit of 20 becomes 26 for small text
    // (20 / 0.75 = 26.67) and 13 for large (20 / 1.5 = 13.33).
    if (sizeCode == 0) return n;
    return int32_t(std::floor(double(n) / SizeCodeScale(sizeCode)));
}

uint8_t AttributeAt(const ImeComposition& composition, size_t i)
{
    // The attributes may be fewer than the characters, and the cursor may stand behind the last
    // character, so an index past the end reads as 0.
    return i < composition.attributes.size() ? composition.attributes[i] : 0;
}

} // namespace

MessageTextLimits ReadMessageTextLimits()
{
    const ConfigSection* font = FindConfigSection(u"default font");
    MessageTextLimits limits;
    limits.lineLength = ConfigValue(font, u"line length").AsInt();
    limits.lineCount = ConfigValue(font, u"number of lines").AsInt();
    // A string must not be assigned a null pointer; without the text, prohibited stays empty and
    // no cut is moved.
    if (const char16_t* text = ConfigValue(font, u"prohibited").AsText()) limits.prohibited = text;
    return limits;
}

double SizeCodeScale(int32_t sizeCode)
{
    if (sizeCode < 0) return 0.75;
    return sizeCode > 0 ? 1.5 : 1.0;
}

int32_t NextSizeCode(int32_t sizeCode)
{
    if (sizeCode == 0) return 1;
    return sizeCode > 0 ? -1 : 0;
}

void ScaledCellSize(int32_t sizeCode, int32_t fontWidth, int32_t fontHeight, int32_t& width, int32_t& pitch)
{
    const double scale = SizeCodeScale(sizeCode);
    width = int32_t(std::floor(fontWidth * scale));
    pitch = int32_t(std::floor(fontHeight * scale));
}

std::u16string LayoutMessageLines(std::deque<std::u16string>& lines, int32_t sizeCode, const MessageTextLimits& limits)
{
    std::u16string text;
    if (sizeCode < 0) text = u"\\s";
    else if (sizeCode > 0) text = u"\\b";
    const int32_t lineLength = FitToScale(limits.lineLength, sizeCode);
    // No number of lines (the key is optional) limits nothing, rather than
    // leaving the window without text.
    int32_t remaining =
        limits.lineCount > 0 ? FitToScale(limits.lineCount, sizeCode) : std::numeric_limits<int32_t>::max();
    // The size is read anew on each pass because a cut inserts the rest as line i + 1, which the
    // next pass measures and may cut again. At length 10, a line of 25 characters becomes lines of
    // 10, 10 and 5 and uses up three of the window's lines.
    for (size_t i = 0; i < lines.size() && remaining > 0; ++i, --remaining) {
        // A length of 0 or less cuts nothing: every cut would leave an empty line.
        if (lineLength > 0 && lines[i].size() > size_t(lineLength)) {
            size_t cut = size_t(lineLength);
            // The character at the cut is the one that would start the next line. The cut moves by
            // one character at most, so a second prohibited character in a row does start a line.
            if (limits.prohibited.find(lines[i][cut]) != std::u16string::npos) ++cut;
            // The moved cut can reach the end of the line: at length 10, a line of 11 whose last
            // character is prohibited stays whole, and no empty line is inserted.
            if (cut < lines[i].size()) {
                std::u16string rest = lines[i].substr(cut);
                lines[i].erase(cut);
                lines.insert(lines.begin() + std::ptrdiff_t(i + 1), std::move(rest));
            }
        }
        text += lines[i];
        if (i + 1 < lines.size()) text += u"\\n";
    }
    return text;
}

std::u16string BuildNameFromEntryLines(std::deque<std::u16string>& lines, int32_t lineLength)
{
    if (lines.empty()) return {};
    // On an empty deque this would add a line, hence the return before it.
    lines.resize(1);
    // As for the text, a length of 0 or less cuts nothing.
    if (lineLength > 0 && lines[0].size() > size_t(lineLength)) lines[0].erase(size_t(lineLength));
    return lines[0];
}

std::u16string JoinFreeMessageLines(const std::deque<std::u16string>& lines)
{
    std::u16string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += u"\\n";
        text += lines[i];
    }
    return text;
}

bool LinesAreEmpty(const std::deque<std::u16string>& lines)
{
    // Also true for a deque without lines, as all_of holds for an empty range.
    return std::all_of(lines.begin(), lines.end(), [](const std::u16string& l) { return l.empty(); });
}

DIBRect FreeMessageTextBox(const std::deque<std::u16string>& lines, int32_t characterWidth, int32_t pitch,
                           int32_t originX, int32_t originY, bool vertical)
{
    if (LinesAreEmpty(lines)) return {};
    size_t longest = 0;
    for (const std::u16string& l : lines) longest = std::max(longest, l.size());
    const int32_t w = int32_t(longest) * characterWidth;
    const int32_t h = int32_t(lines.size()) * pitch;
    if (!vertical) return {originX, originY, w, h};
    // The first column fills the character cell at the origin and the others extend left of it.
    // With character width 24, pitch 30 and three lines of at most 5 characters, w is 120 and h is
    // 90: the box starts at originX - 66 and is 90 wide and 120 high.
    return {originX + characterWidth - h, originY, h, w};
}

DIBRect BalloonBox(const DIBRect& textBox)
{
    return {textBox.x - kBalloonMargin, textBox.y - kBalloonMargin, textBox.width + 2 * kBalloonMargin,
            textBox.height + 2 * kBalloonMargin};
}

DIBRect BalloonEllipse(const DIBRect& grownBox)
{
    const double W = grownBox.width, H = grownBox.height;
    const int32_t a = grownBox.width / 2, b = grownBox.height / 2;
    const double A = a, B = b;
    int32_t halfWidth = 0, halfHeight = 0;
    // The foci lie at the middles of the two shorter sides, and s is the sum of a corner's
    // distances to them, which is the ellipse's long axis. A 40 by 18 box has a = 20 and b = 9, so
    // s = 41 + 9 = 50, halfWidth = 25 and halfHeight = sqrt(625 - 400) = 15.
    if (b < a) {
        const double s = std::sqrt(W * W + B * B) + B;
        halfWidth = int32_t(std::floor((s - W) / 2 + A));
        halfHeight = int32_t(std::floor(std::sqrt(s * s / 4 - A * A)));
    } else if (a < b) {
        const double s = std::sqrt(H * H + A * A) + A;
        halfWidth = int32_t(std::floor(std::sqrt(s * s / 4 - B * B)));
        halfHeight = int32_t(std::floor((s - H) / 2 + B));
    } else {
        // Equal halves give the circle through the corners.
        halfWidth = halfHeight = int32_t(std::floor(std::sqrt(A * A + B * B)));
    }
    const int32_t cx = grownBox.x + a, cy = grownBox.y + b;
    return {cx - halfWidth, cy - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

void FillBalloon(UDIB& image, int32_t style, const DIBRect& textBox)
{
    // An empty text box is not skipped: {0, 0, 0, 0} grows to {-8, -8, 16, 16}. Styles other than
    // the two below draw nothing.
    const DIBRect grown = BalloonBox(textBox);
    if (style == kBalloonRoundBox) image.FillRoundRect(grown);
    else if (style == kBalloonEllipse) image.FillEllipse(BalloonEllipse(grown));
}

void InvertPixels(UDIB& image, const DIBRect& rect)
{
    if (!image.Is32Bit()) return;
    // Inside the clip as well: a redraw clipped to a dirty area elsewhere must
    // not invert the caret it did not restore.
    const Rect& clip = image.clip;
    // The right and bottom sums are formed in 64 bits, so a rectangle near the integer limit does
    // not wrap round.
    const int64_t left = std::max<int64_t>({rect.x, clip.left, 0}), top = std::max<int64_t>({rect.y, clip.top, 0});
    const int64_t right = std::min<int64_t>({int64_t(rect.x) + rect.width, clip.right, image.Width()});
    const int64_t bottom = std::min<int64_t>({int64_t(rect.y) + rect.height, clip.bottom, image.Height()});
    for (int64_t y = top; y < bottom; ++y) {
        uint32_t* p = image.PixelAt(int32_t(left), int32_t(y));
        // XOR is its own inverse: a second call on the same pixels restores them.
        for (int64_t x = left; x < right; ++x, ++p) *p ^= 0x00FFFFFFu;
    }
}

bool AdvanceCaretBlink(uint8_t& on, uint32_t& lastToggle, uint32_t now)
{
    if (!CaretBlinkDue(lastToggle, now)) return false;
    on = on ? 0 : 1;
    // Counted from now, not from the moment the toggle was due: a late call toggles once and
    // starts a full new interval instead of catching up on missed ones.
    lastToggle = now;
    return true;
}

void DrawMessageGlyphs(UDIB& image, const MessageGlyphs& glyphs, int32_t originX, int32_t originY,
                       const std::u16string& text, uint32_t fill, uint32_t edge)
{
    if (!glyphs.font || text.empty()) return;
    const int32_t size = glyphs.font->Size();
    GlyphTextLayout layout;
    layout.x = originX;
    // For size 24 this adds 12 at scale 1.5 and takes off 6 at scale 0.75.
    layout.y = originY + int32_t(std::floor(size * glyphs.scale)) - size;
    layout.columnPitch = glyphs.characterWidth;
    layout.linePitch = glyphs.pitch;
    layout.text = text.c_str();
    layout.font = glyphs.font;
    layout.scale = glyphs.scale;
    layout.vertical = glyphs.vertical ? 1 : 0;
    layout.fillColor = fill;
    layout.edgeColor = edge;
    DrawGlyphText(layout, image);
}

void DrawCompositionCells(UDIB& image, const MessageGlyphs& glyphs, int32_t caretX, int32_t caretY,
                          const ImeComposition& composition)
{
    if (composition.text.empty()) return;
    const int32_t stepX = glyphs.vertical ? 0 : glyphs.characterWidth;
    const int32_t stepY = glyphs.vertical ? glyphs.pitch : 0;
    for (size_t i = 0; i < composition.text.size(); ++i) {
        const uint8_t a = AttributeAt(composition, i);
        const DIBRect cell{caretX + int32_t(i) * stepX, caretY + int32_t(i) * stepY, glyphs.characterWidth, glyphs.pitch};
        image.Fill(&cell, a == 1 || a == 3 ? kCompositionTarget : kCompositionOther);
    }
    // The composition's characters one to a cell, as the lines of a vertical
    // message run: a one-column text for vertical writing.
    DrawMessageGlyphs(image, glyphs, caretX, caretY, composition.text, kCompositionText, 0);
    // A negative cursor counts as the first cell. A cursor behind the last character has attribute
    // 0, so the caret is drawn in the free cell after the text.
    const int32_t cursor = std::max(composition.cursor, 0);
    if (AttributeAt(composition, size_t(cursor)) & 1) return;
    // Comes last, so that cell colour and glyph are inverted together; filling or drawing text
    // afterwards would cover the caret.
    InvertPixels(image, {caretX + cursor * stepX, caretY + cursor * stepY, glyphs.characterWidth, glyphs.pitch});
}

} // namespace editor_message
