#pragma once
// Fonts and glyph outlines for the engine's own text rendering, on FreeType
// and fontconfig. A face is asked for by family name as the game data names it
// (Windows faces such as "ＭＳ ゴシック"); a family that is not installed falls
// back to the best installed Japanese face. Font files can be registered for
// this process only. Glyphs come back as the engine's renderers expect them:
// 1-bit or 65-level grey bitmaps, top row first, rows padded to 4 bytes, with a
// black box, an origin (y up from the baseline) and a cell advance.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Text metrics of a font at its pixel size (all in pixels).
struct FontMetrics {
    int32_t height = 0;            // ascent + descent
    int32_t ascent = 0;            // from the font's own tables (OS/2 or hhea)
    int32_t descent = 0;
    int32_t internalLeading = 0;   // height - em size
    int32_t externalLeading = 0;
    int32_t aveCharWidth = 0;
    int32_t maxCharWidth = 0;
};

struct GlyphMetrics {
    uint32_t blackBoxX = 0;        // bitmap width and height in pixels
    uint32_t blackBoxY = 0;
    int32_t originX = 0;           // black box's upper-left corner from the pen,
    int32_t originY = 0;           // y counted up from the baseline
    int16_t cellIncX = 0;          // pen advance (y counted up)
    int16_t cellIncY = 0;
};

enum class GlyphFormat {
    Metrics,   // metrics only
    Bitmap,    // 1 bit a pixel, leftmost pixel in the high bit
    Gray8,     // one byte a pixel, 0..64
};

// A 2x2 transform in 16.16 fixed point applied to the glyph (y up).
struct GlyphMatrix {
    int32_t m11 = 65536, m12 = 0;
    int32_t m21 = 0, m22 = 65536;
};

// What a font is made from.
struct FontRequest {
    int32_t height = 0;            // < 0: em size in pixels; > 0: cell height (ascent + descent)
    int32_t escapement = 0;        // tenths of a degree, counter-clockwise
    int32_t weight = 400;          // 100..900; 0 the default
    std::u16string face;           // family; a leading "@" asks for vertical glyphs
};

class Font {
public:
    virtual ~Font() = default;
    virtual const FontMetrics& Metrics() const = 0;
    // The requested face name and the family actually used.
    virtual const std::u16string& FaceName() const = 0;
    virtual const std::u16string& FamilyUsed() const = 0;
    // The glyph of a character. With no buffer (or size 0) returns the bytes the
    // bitmap needs; with a buffer of at least that size fills it and returns the
    // same number. A glyph with no ink (a blank) needs 0 bytes and has a 1x1
    // black box. -1 on failure (unknown format, a buffer too small, no outline).
    virtual int32_t GetGlyphOutline(char16_t c, GlyphFormat format, GlyphMetrics& metrics, uint32_t bufferSize,
                                    void* buffer, const GlyphMatrix& matrix) = 0;
};

// Makes a font; null when no face can be found or opened.
std::unique_ptr<Font> CreateFont(const FontRequest& request);

// The font a fresh context holds before any other is selected: it has no
// glyphs (every query fails) and zero metrics.
Font* StockFont();

// A memory context for glyph queries: whichever font is selected into it
// answers them. It starts with the stock font selected.
class FontContext {
public:
    // Selects a font (null: the stock font); returns the one selected before.
    Font* Select(Font* font);
    Font* Selected() const { return selected_; }
    const FontMetrics& TextMetrics() const { return selected_->Metrics(); }
    int32_t GetGlyphOutline(char16_t c, GlyphFormat format, GlyphMetrics& metrics, uint32_t bufferSize, void* buffer,
                            const GlyphMatrix& matrix) const
    {
        return selected_->GetGlyphOutline(c, format, metrics, bufferSize, buffer, matrix);
    }

private:
    Font* selected_ = StockFont();
};

// Registers the faces of a font file for this process (engine path, relative to
// the working folder). The faces are then found by their family names and by
// the file's path with its extension removed. False when the file is not a font.
bool AddPrivateFontFile(std::u16string_view path);
// Unregisters it; false when it was not registered.
bool RemovePrivateFontFile(std::u16string_view path);

// Where a family name leads: the file and face index that CreateFont would use.
struct FaceLocation {
    std::string file;              // native path
    int32_t index = 0;
    std::u16string family;         // the family found
    bool isPrivate = false;
    bool substituted = false;      // the family asked for is not installed
};
bool LocateFace(std::u16string_view family, FaceLocation& out);

} // namespace platform
