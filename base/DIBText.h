#pragma once
// UDIBText: an image that holds a line or block of text and renders it glyph
// by glyph with the engine's own anti-aliasing (1-bit glyphs at four times the
// size, 17 coverage levels). It carries a font, a fixed character and line
// pitch, a colour stack, inline markup, line wrapping by a character count
// with characters that may not start a line, and a typewriter reveal.
//
// Colours here are 0x00BBGGRR: red in the low byte.
//
// Markup: "\b" "\m" "\s" scale 1.5, 1.0, 0.75; "\n" new line; "\r" default
// colour; "<color RRGGBB>" ... "</color>"; "<flash RRGGBB count>";
// "<img layer name>".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/DIB.h"

class FontHolder;

class UDIBText : public UDIB {
public:
    UDIBText();
    UDIBText(const UDIBText& other);
    UDIBText& operator=(const UDIBText& other);
    ~UDIBText() override;

    // False without a font holder. Creates a cleared 32-bit image when width
    // and height are both non-zero; the glyph buffer holds at least 1280 bytes.
    bool Init(FontHolder* font, int32_t characterPitch, int32_t width, int32_t height, uint32_t charactersPerLine,
              int32_t linePitch);
    // Position 0, texts empty, reveal index 0, scale 1.0, pixels cleared.
    void ResetLayout();
    void SetTextAndValue(double startY, const std::u16string& text);

    // One typewriter step: markup at the reveal index, one character drawn,
    // the line broken when full. False once the text is done.
    bool DrawNextChar();
    // Steps to the end; the character box becomes the union of all; its width.
    int32_t DrawAll();
    // The whole text at once at (x, y); alignment 1 centres on x, 2 ends at x.
    bool DrawString(int32_t x, int32_t y, const std::u16string& text, int32_t alignment, uint32_t color);
    // A backlog line at row 12 from the left edge, in a colour (0: current).
    bool DrawLine(const std::u16string& text, uint32_t color);
    // Height of a text after markup and wrapping (the source text when null).
    int32_t MeasureHeight(const std::u16string* text) const;
    // Sum of the glyphs' advances at a scale; 0 without a font or when a
    // character cannot be drawn.
    uint32_t MeasureString(const std::u16string& text, double scale);
    // Without anti-aliasing into another 32-bit image: every set bit becomes
    // the colour value.
    bool DrawMonoText(uint32_t color, UDIB& target, int32_t x, int32_t y, const std::u16string& text, double scale);

    // Interprets and removes the markup at an index of a text.
    void ApplyMarkup(size_t index, std::u16string& text);
    bool DrawChar(int32_t x, int32_t y, char16_t c);
    // The font for a character, remapping private-use characters; false when
    // the character cannot be drawn.
    bool SelectGlyphFont(char16_t& c, bool& voiced);

    // ---- Fields ----
    FontHolder* font = nullptr;          // shared, not owned
    std::vector<uint8_t> glyphBuffer;    // grows with the glyphs
    uint32_t charactersPerLine = 0;
    int32_t characterPitch = 0;          // pixels per character at scale 1.0
    int32_t linePitch = 0;               // pixels per line at scale 1.0
    DIBRect characterBox;                // area touched by the last character
    uint32_t defaultColor = 0xFFFFFF;
    uint32_t currentColor = 0xFFFFFF;
    std::vector<uint32_t> colorStack;
    double originX = 0;                  // typewriter position
    double penY = 0;
    double penX = 0;                     // advance since the line start
    double column = 0;                   // characters on the line, in units of the scale
    std::u16string sourceText;
    std::u16string displayText;          // loses its markup as it is revealed
    uint32_t revealIndex = 0;
    double scale = 1.0;                  // 1.0, 1.5 or 0.75
    int32_t edge = 0;                    // non-zero: a dark edge around each glyph
    int32_t shadowOffset = 0;            // non-zero: a shadow pixel down and right
    uint8_t effectsAllowed = 1;          // whether "flash" and "img" act

private:
    void NewLine();
    // Line break after a character, with the next character given.
    bool LineIsFull(double columnNow, char16_t next) const;
    void CopyTextFields(const UDIBText& other);
};

// Characters that may not start a line (one set for every text image). "$"
// followed by c stands for U+E000 + (c - "0"); a final "$" is kept.
void AddProhibitedCharacters(const std::u16string& text);
bool IsLineStartProhibited(char16_t c);
// Tests: an empty set.
void ResetProhibitedCharactersForTest();

// What the "flash" and "img" tags ask of the screen; the screen compositor
// and the layer manager put these in place. Unset hooks do nothing.
struct TextEffectHooks {
    std::function<void(uint32_t color, int32_t count)> flash;
    std::function<bool(int32_t layer, const std::u16string& name)> changeImage;
    std::function<void(int32_t layer, int32_t action, int32_t a, int32_t b, int32_t c, int32_t d)> imageAction;
};
TextEffectHooks& GetTextEffectHooks();

// A colour argument of six hex digits "RRGGBB" (either case; any other
// character, and any missing digit, counts as 0) as 0x00BBGGRR.
uint32_t ParseMarkupColor(std::u16string_view argument);
