/*
 * Draws text with inline markup into a 32-bit image, in one go or one character at a time. The
 * typewriter path keeps its place in displayText, revealIndex and the pen fields, which
 * ResetLayout zeroes and SetTextAndValue loads. The one-shot paths strip the markup from a working
 * copy with effects switched off. Both go through ApplyMarkup, which changes scale and colours,
 * and then DrawChar, which shrinks a four-times-size bitmap to coverage values. MeasureHeight
 * follows the same markup and wrapping rules without drawing, so a change to either side must be
 * made in both.
 */
#include "base/DIBText.h"

#include <algorithm>
#include <cmath>

#include "base/FontHolder.h"
#include "base/Singleton.h"
#include "platform/Text.h"

namespace {

// Lookup is a plain search, so order and repeated characters make no difference to the result.
struct ProhibitedSet {
    ProhibitedSet() { chars.reserve(32); }
    std::u16string chars;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

int32_t HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 0;
}

// A tag's word and its arguments, split at blanks and commas.
std::vector<std::u16string> SplitTag(std::u16string_view tag)
{
    std::vector<std::u16string> parts;
    size_t i = 0;
    // Runs of separators collapse, so "img 3,, bg" gives "img", "3", "bg". No part is ever empty,
    // which lets ApplyMarkup read the first character of the word unchecked.
    while (i < tag.size()) {
        while (i < tag.size() && (IsBlank(tag[i]) || tag[i] == u',')) ++i;
        const size_t start = i;
        while (i < tag.size() && !IsBlank(tag[i]) && tag[i] != u',') ++i;
        if (i > start) parts.emplace_back(tag.substr(start, i - start));
    }
    return parts;
}

// Empty boxes are ignored, so the zero position of an undrawn character cannot stretch the result.
// For example {10,5,20,8} joined with {25,3,10,10} spans 10 to 35 and 3 to 13, giving
// {10,3,25,10}.
void UnionBox(DIBRect& into, const DIBRect& box)
{
    if (box.width <= 0 || box.height <= 0) return;
    if (into.width <= 0 || into.height <= 0) {
        into = box;
        return;
    }
    const int32_t left = std::min(into.x, box.x), top = std::min(into.y, box.y);
    const int32_t right = std::max(into.x + into.width, box.x + box.width);
    const int32_t bottom = std::max(into.y + into.height, box.y + box.height);
    into = DIBRect{left, top, right - left, bottom - top};
}

// The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted right by 5.
bool BitSet(const uint8_t* row, uint32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Whether the text from an index ends the text without another line: only
// markup follows (escapes and tags) and none of it is a new line.
bool NoFurtherLineFrom(const std::u16string& text, size_t i)
{
    while (i < text.size()) {
        if (text[i] == u'\\') {
            if (i + 1 < text.size() && text[i + 1] == u'n') return false;
            i += i + 1 < text.size() ? 2 : 1;
        } else if (text[i] == u'<') {
            const size_t end = text.find(u'>', i + 1);
            // An unclosed tag swallows the rest of the text, the same rule ApplyMarkup uses.
            i = end == std::u16string::npos ? text.size() : end + 1;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

uint32_t ParseMarkupColor(std::u16string_view a)
{
    int32_t d[6] = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 6 && i < a.size(); ++i) d[i] = HexDigit(a[i]);
    // The digit pairs are stored in reverse, so "FF8000" becomes 0x0080FF with red in the low
    // byte.
    return uint32_t((d[4] << 4 | d[5]) << 16 | (d[2] << 4 | d[3]) << 8 | (d[0] << 4 | d[1]));
}

// Calls add to the set and never replace it. For example "$3" adds the single character U+E003.
void AddProhibitedCharacters(const std::u16string& text)
{
    std::u16string& set = ProcessWide<ProhibitedSet>::Get().chars;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'$' && i + 1 < text.size()) {
            set.push_back(char16_t(0xE000 + (text[i + 1] - u'0')));
            ++i;
        } else {
            set.push_back(text[i]);
        }
    }
}

bool IsLineStartProhibited(char16_t c)
{
    return ProcessWide<ProhibitedSet>::Get().chars.find(c) != std::u16string::npos;
}

void ResetProhibitedCharactersForTest() { ProcessWide<ProhibitedSet>::Reset(); }

TextEffectHooks& GetTextEffectHooks() { return ProcessWide<TextEffectHooks>::Get(); }

UDIBText::UDIBText()
{
    ResetLayout();
    characterBox = DIBRect{};
}

UDIBText::UDIBText(const UDIBText& other) : UDIB(other) { CopyTextFields(other); }

UDIBText& UDIBText::operator=(const UDIBText& other)
{
    if (this != &other) {
        UDIB::operator=(other);
        CopyTextFields(other);
    }
    return *this;
}

UDIBText::~UDIBText() = default;

// Every text field has to be listed here, because both the copy constructor and the assignment
// rely on it; a field left out would silently keep its old value. The font pointer is copied, so
// both images use the same holder.
void UDIBText::CopyTextFields(const UDIBText& o)
{
    font = o.font;
    glyphBuffer = o.glyphBuffer;
    charactersPerLine = o.charactersPerLine;
    characterPitch = o.characterPitch;
    linePitch = o.linePitch;
    characterBox = o.characterBox;
    defaultColor = o.defaultColor;
    currentColor = o.currentColor;
    colorStack = o.colorStack;
    originX = o.originX;
    penY = o.penY;
    penX = o.penX;
    column = o.column;
    sourceText = o.sourceText;
    displayText = o.displayText;
    revealIndex = o.revealIndex;
    scale = o.scale;
    edge = o.edge;
    shadowOffset = o.shadowOffset;
    effectsAllowed = o.effectsAllowed;
}

bool UDIBText::Init(FontHolder* holder, int32_t pitch, int32_t width, int32_t height, uint32_t perLine, int32_t lineStep)
{
    if (!holder) return false;
    font = holder;
    characterPitch = pitch;
    charactersPerLine = perLine;
    linePitch = lineStep;
    // With either size zero the current image is kept, and only the font and the pitches change.
    if (width != 0 && height != 0) {
        if (!Create(width, height, 4)) return false;
        Clear();
    }
    if (glyphBuffer.size() < 1280) glyphBuffer.resize(1280);
    return true;
}

// The colours, the colour stack, the font and the pitches are left as they were.
void UDIBText::ResetLayout()
{
    originX = penY = penX = column = 0;
    sourceText.clear();
    displayText.clear();
    revealIndex = 0;
    scale = 1.0;
    Clear();
}

void UDIBText::SetTextAndValue(double startY, const std::u16string& text)
{
    ResetLayout();
    originX = 0;
    // The start row must be set after ResetLayout, which zeroes it. The source copy stays whole
    // for MeasureHeight while the display copy loses its markup during the reveal.
    penY = startY;
    sourceText = text;
    displayText = text;
}

// The step uses the scale in force at the break: a line pitch of 24 at scale 1.5 moves down 36.
// The pen's x counts from originX, so 0 is the line's start.
void UDIBText::NewLine()
{
    penY += scale * linePitch;
    penX = 0;
    column = 0;
}

bool UDIBText::LineIsFull(double columnNow, char16_t next) const
{
    // Columns are counted in scale units. With a limit of 20, 26 characters at 0.75 make 19.5 and
    // still leave room, while 27 make 20.25 and fill the line. At column 20 a prohibited next
    // character may still hang; at 21 the line breaks regardless.
    const double full = std::floor(columnNow);
    if (full < double(charactersPerLine)) return false;
    // A character that may not start a line hangs one column past the limit.
    return !(full == double(charactersPerLine) && next != 0 && IsLineStartProhibited(next));
}

// The index never moves: markup is erased in place and the same position is looked at again, so
// several tags in a row are handled in one call. On return the index is at an ordinary character
// or at the end of the text, and callers must check for the latter.
void UDIBText::ApplyMarkup(size_t i, std::u16string& text)
{
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u'\\') {
            const char16_t e = i + 1 < text.size() ? text[i + 1] : 0;
            // An unknown escape vanishes together with its letter; a lone backslash at the end is
            // erased by itself.
            text.erase(i, e ? 2 : 1);
            switch (e) {
            case u'b': scale = 1.5; break;
            case u'm': scale = 1.0; break;
            case u's': scale = 0.75; break;
            case u'n': NewLine(); break;
            case u'r': currentColor = defaultColor; break;
            default: break;
            }
        } else if (c == u'<') {
            // A tag without ">" runs to the end of the text.
            const size_t end = text.find(u'>', i + 1);
            // The tag is copied out before the erase, which would otherwise destroy it.
            const std::u16string tag = text.substr(i + 1, end == std::u16string::npos ? std::u16string::npos : end - i - 1);
            text.erase(i, end == std::u16string::npos ? std::u16string::npos : end - i + 1);
            const std::vector<std::u16string> parts = SplitTag(tag);
            if (parts.empty()) continue;
            const std::u16string& word = parts[0];
            // A missing argument reads as an empty string, so "<color>" without digits selects 0,
            // black.
            auto arg = [&](size_t n) { return n < parts.size() ? parts[n] : std::u16string(); };
            if (word[0] == u'/') {
                if (word == u"/color") {
                    // A closing tag with nothing on the stack falls back to the default colour.
                    if (colorStack.empty()) {
                        currentColor = defaultColor;
                    } else {
                        currentColor = colorStack.back();
                        colorStack.pop_back();
                    }
                }
            } else if (word == u"color") {
                colorStack.push_back(currentColor);
                currentColor = ParseMarkupColor(arg(1));
            } else if (word == u"flash" && effectsAllowed) {
                // Without arguments the flash is white and its count is 1.
                const uint32_t color = parts.size() > 1 ? ParseMarkupColor(arg(1)) : 0xFFFFFF;
                const int32_t count = parts.size() > 2 ? WideToInt(arg(2)) : 1;
                if (GetTextEffectHooks().flash) GetTextEffectHooks().flash(color, count);
            } else if (word == u"img" && effectsAllowed) {
                const int32_t layer = WideToInt(arg(1));
                TextEffectHooks& hooks = GetTextEffectHooks();
                if (hooks.changeImage && hooks.changeImage(layer, arg(2)) && hooks.imageAction)
                    hooks.imageAction(layer, 1999, 0, 0, 0, 0);
            }
        } else {
            break;
        }
    }
}

// False is also returned by the step that draws the last character, so a caller must use
// characterBox before acting on the result.
bool UDIBText::DrawNextChar()
{
    if (revealIndex >= displayText.size()) {
        characterBox = DIBRect{};
        return false;
    }
    ApplyMarkup(revealIndex, displayText);
    characterBox = DIBRect{};   // stays empty when nothing is drawn
    if (revealIndex < displayText.size())
        DrawChar(int32_t(std::floor(originX + penX)), int32_t(std::floor(penY)), displayText[revealIndex]);
    // If only markup was left, the index now lies one past the size, which is why the end tests
    // use >= and not equality.
    ++revealIndex;
    // The pen advances even when the character could not be drawn, so the spacing of the rest is
    // unaffected.
    penX += scale * characterPitch;
    if (revealIndex >= displayText.size()) {
        currentColor = defaultColor;
        return false;
    }
    // The column grows by the scale set by the markup just applied, so a character at 1.5 uses one
    // and a half columns. The next character is only looked at here, to let a prohibited one hang.
    column += scale;
    if (LineIsFull(column, displayText[revealIndex])) NewLine();
    return true;
}

int32_t UDIBText::DrawAll()
{
    DIBRect all{};
    bool more = true;
    while (more) {
        more = DrawNextChar();
        // The box is merged after each step, including the one that returns false, since that one
        // may have drawn the last character.
        UnionBox(all, characterBox);
    }
    characterBox = all;
    return all.width;
}

bool UDIBText::DrawString(int32_t x, int32_t y, const std::u16string& text, int32_t alignment, uint32_t color)
{
    if (!Is32Bit()) return false;
    displayText = text;
    // The index is put at the end so that a later DrawNextChar reports the text as finished.
    revealIndex = uint32_t(text.size());
    scale = 1.0;
    Clear();
    std::u16string work = text;
    const uint8_t effects = effectsAllowed;
    effectsAllowed = 0;
    // All markup is removed before anything is drawn, so the width below counts visible characters
    // only. Effects are off meanwhile, so tags cannot trigger a flash or an image change.
    for (size_t i = 0; i < work.size(); ++i) ApplyMarkup(i, work);
    effectsAllowed = effects;
    const int32_t count = int32_t(work.size());
    if (alignment == 1 || alignment == 2) {
        const int32_t width = count * characterPitch;
        // Ten characters at pitch 24 are 240 wide: x moves back 120 when centred and 240 when
        // right-aligned, plus 2 for an edge and the shadow offset.
        x -= (alignment == 1 ? width / 2 : width) + (edge ? 2 : 0) + shadowOffset;
    }
    const uint32_t saved = currentColor;
    if (color) currentColor = color;
    for (char16_t c : work) {
        DrawChar(x, y, c);
        x += characterPitch;
    }
    currentColor = saved;
    return true;
}

bool UDIBText::DrawLine(const std::u16string& text, uint32_t color)
{
    if (!Is32Bit()) return false;
    scale = 1.0;
    // The stack starts empty so that the unwinding at the end can restore the caller's colour: the
    // bottom entry, popped last, is the colour that was current before the first push.
    colorStack.clear();
    if (color) {
        colorStack.push_back(currentColor);
        currentColor = color;
    }
    const uint8_t effects = effectsAllowed;
    effectsAllowed = 0;
    std::u16string work = text;
    double pen = 0;
    for (size_t i = 0; i < work.size(); ++i) {
        // Markup is applied just before each character, so colour and scale can change within the
        // line. Trailing markup may shorten the text to the index, hence the check that follows.
        ApplyMarkup(i, work);
        if (i >= work.size()) break;
        DrawChar(int32_t(std::floor(pen)), 12, work[i]);
        pen += characterPitch * scale;
    }
    effectsAllowed = effects;
    while (!colorStack.empty()) {
        currentColor = colorStack.back();
        colorStack.pop_back();
    }
    return true;
}

// Walks the text without changing it or the image. With 20 characters per line and a line pitch of
// 24, 45 plain characters break after 20 and 40, giving 48 plus 24 for the last line, 72 in all.
int32_t UDIBText::MeasureHeight(const std::u16string* textIn) const
{
    const std::u16string& text = textIn ? *textIn : sourceText;
    if (text.empty()) return 0;
    double s = 1.0, col = 0, sum = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u'\\') {
            const char16_t e = i + 1 < text.size() ? text[i + 1] : 0;
            if (e == u'b') s = 1.5;
            else if (e == u'm') s = 1.0;
            else if (e == u's') s = 0.75;
            else if (e == u'n') {
                sum += s * linePitch;
                col = 0;
            }
            i += e ? 2 : 1;
            continue;
        }
        if (c == u'<') {
            const size_t end = text.find(u'>', i + 1);
            i = end == std::u16string::npos ? text.size() : end + 1;
            continue;
        }
        col += s;
        // A full last line adds no empty line, even with markup after it; a
        // new line after it still breaks the full line first, as drawn.
        if (!NoFurtherLineFrom(text, i + 1) && LineIsFull(col, text[i + 1])) {
            sum += s * linePitch;
            col = 0;
        }
        ++i;
    }
    return int32_t(std::floor(sum + linePitch * s));
}

// Selects a font in the holder and may rewrite c, so it must run before the glyph is fetched. When
// voiced is set, the caller has to draw kVoicedMark as a second glyph.
bool UDIBText::SelectGlyphFont(char16_t& c, bool& voiced)
{
    voiced = false;
    if (!font) return false;
    if (!IsPrivateUseChar(c)) {
        font->SelectFaceFont();
        return true;
    }
    if (c >= 0xE000 && c <= 0xE004) {
        if (!font->SelectPrivateFont()) return false;
        static const char16_t kPrivateGlyphs[5] = {0x3042, 0x3044, 0x3046, 0x3048, 0};
        c = kPrivateGlyphs[c - 0xE000];
        return true;
    }
    if (MapVoicedPrivateUse(c)) {
        font->SelectFaceFont();
        voiced = true;
        return true;
    }
    return false;
}

bool UDIBText::DrawChar(int32_t x, int32_t y, char16_t c)
{
    if (!Is32Bit() || c == 0 || !font) return false;
    bool voiced = false;
    if (!SelectGlyphFont(c, voiced)) return false;
    GlyphMetrics gm;
    const int32_t size = GetGlyphOutlineScaled(font, c, gm, GlyphFormat::Bitmap, 4 * scale, glyphBuffer);
    if (size < 0) return false;
    // The cell counts round up, so a bitmap 45 wide gives 12 pixels, the last one only partly
    // filled.
    const int32_t bw = int32_t((gm.blackBoxX + 3) >> 2), bh = int32_t((gm.blackBoxY + 3) >> 2);
    // The 2 and 1 pixel offsets leave room for the edge. The voiced mark is moved left by its own
    // width so that it ends at the pen.
    const int32_t left = x + 2 + gm.originX / 4 - (c == kVoicedMark ? bw : 0);
    const int32_t top = y + 1 + int32_t(std::floor(font->Metrics().ascent * scale - double(gm.originY / 4)));
    // The box adds a margin that holds the edge and a shadow offset of up to 2.
    characterBox = DIBRect{left - 2, top - 1, bw + 4, bh + 4};

    if (size > 0) {   // a blank glyph has no bits to read
        // Bitmap rows are padded to 32 bits: 45 pixels take 8 bytes.
        const uint32_t stride = ((gm.blackBoxX + 31) >> 5) << 2;
        const int32_t w = Width(), h = Height();
        const uint32_t r = currentColor & 0xFF, g = (currentColor >> 8) & 0xFF, b = (currentColor >> 16) & 0xFF;
        auto inside = [&](int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < w && py < h; };
        // Only alpha bits are added and the colour stays, so a pixel that was 0 turns into black
        // with alpha a, which forms the edge or shadow.
        auto orAlpha = [&](int32_t px, int32_t py, uint32_t a) {
            if (inside(px, py)) *PixelAt(px, py) |= a << 24;
        };
        for (int32_t row = 0; row < bh; ++row) {
            for (int32_t col = 0; col < bw; ++col) {
                uint32_t n = 0;
                // The second bound keeps partial cells at the bottom from reading past the bitmap;
                // the column loop does the same on the right.
                for (uint32_t yy = uint32_t(row) * 4; yy < uint32_t(row) * 4 + 4 && yy < gm.blackBoxY; ++yy) {
                    const uint8_t* bits = glyphBuffer.data() + size_t(yy) * stride;
                    for (uint32_t xx = uint32_t(col) * 4; xx < uint32_t(col) * 4 + 4 && xx < gm.blackBoxX; ++xx)
                        n += BitSet(bits, xx);
                }
                if (n == 0) continue;
                // Maps 0 to 16 set bits onto 0 to 255: 16 gives 255, 8 gives 127, 1 gives 15.
                const uint32_t a = (n * 255) >> 4;
                const int32_t px = left + col, py = top + row;
                // With an edge the pixel is opaque and coverage darkens the colour instead: alpha
                // 127 turns a red of 200 into 99. Without one the colour stays full and coverage
                // goes into alpha. Red and blue trade places between the text colour and the
                // pixel.
                if (inside(px, py)) {
                    *PixelAt(px, py) = edge ? 0xFF000000u | (a * r / 255) << 16 | (a * g / 255) << 8 | (a * b / 255)
                                            : a << 24 | r << 16 | g << 8 | b;
                }
                if (edge) {
                    for (int32_t dy = -1; dy <= 1; ++dy)
                        for (int32_t dx = -1; dx <= 1; ++dx)
                            if (dx || dy) orAlpha(px + dx, py + dy, a);
                }
                if (shadowOffset) orAlpha(px + shadowOffset, py + shadowOffset, a);
            }
        }
    }
    if (voiced) {
        // The nested call overwrites characterBox, so the base glyph's box is saved and merged
        // back afterwards.
        const DIBRect first = characterBox;
        DrawChar(x + int32_t(std::floor(scale * characterPitch)), y, kVoicedMark);
        UnionBox(characterBox, first);
    }
    return true;
}

uint32_t UDIBText::MeasureString(const std::u16string& text, double atScale)
{
    if (!font) return 0;
    uint32_t sum = 0;
    // The loop variable is a copy, so remapping private-use characters leaves the caller's text
    // alone. A voiced mark adds no width.
    for (char16_t c : text) {
        bool voiced = false;
        if (!SelectGlyphFont(c, voiced)) return 0;
        GlyphMetrics gm;
        if (GetGlyphMetricsScaled(font, c, gm, atScale)) sum += uint32_t(int32_t(gm.cellIncX));
    }
    return sum;
}

bool UDIBText::DrawMonoText(uint32_t color, UDIB& target, int32_t x, int32_t y, const std::u16string& text, double atScale)
{
    if (!font || !target.Is32Bit()) return false;
    const int32_t w = target.Width(), h = target.Height();
    // One glyph; the voiced mark ends at the pen instead of starting there.
    auto glyph = [&](char16_t c, bool mark, GlyphMetrics& gm) {
        const int32_t size = GetGlyphOutlineScaled(font, c, gm, GlyphFormat::Bitmap, atScale, glyphBuffer);
        if (size < 0) return false;
        if (size == 0) return true;
        const uint32_t stride = ((gm.blackBoxX + 31) >> 5) << 2;
        const int32_t top = y + font->Metrics().ascent - gm.originY - 1;
        const int32_t left = mark ? x - int32_t(gm.blackBoxX) : x + gm.originX;
        for (uint32_t row = 0; row < gm.blackBoxY; ++row) {
            const uint8_t* bits = glyphBuffer.data() + size_t(row) * stride;
            for (uint32_t col = 0; col < gm.blackBoxX; ++col) {
                const int32_t px = left + int32_t(col), py = top + int32_t(row);
                // Clipping is done per pixel, so text may lie partly or wholly outside the target.
                if (BitSet(bits, col) && px >= 0 && py >= 0 && px < w && py < h) *target.PixelAt(px, py) = color;
            }
        }
        return true;
    };
    for (char16_t c : text) {
        bool voiced = false;
        if (!SelectGlyphFont(c, voiced)) return false;
        GlyphMetrics gm;
        if (!glyph(c, false, gm)) return false;
        // The pen moves before the mark is drawn, and the lambda sees the new x, so the mark ends
        // at the right side of its base character's advance. Glyphs drawn before a failure remain
        // in the target.
        x += gm.cellIncX;
        if (voiced && !glyph(kVoicedMark, true, gm)) return false;
    }
    return true;
}
