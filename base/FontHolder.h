#pragma once
// A font for the engine's own glyph rendering: a memory context with a face
// font and, optionally, a font loaded privately from a file that carries the
// game's special glyphs. Text images and glyph text only point to holders.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Font.h"

using GlyphMetrics = platform::GlyphMetrics;
using GlyphFormat = platform::GlyphFormat;
using TextMetrics = platform::FontMetrics;

class FontHolder {
public:
    FontHolder() = default;
    ~FontHolder();
    FontHolder(const FontHolder&) = delete;
    FontHolder& operator=(const FontHolder&) = delete;

    // Builds the holder once: size in points, weight, face name (a leading "@"
    // gives the vertical face) and an optional private font file. A holder
    // already built answers true only for the same size, weight and face.
    bool Create(int32_t sizeInPoints, int32_t weight, const char16_t* faceName, const char16_t* fontFile);
    // Selects a font into the context and refreshes the metrics; returns the
    // font selected before (null without a context).
    platform::Font* SelectFont(platform::Font* font);
    // Back to the face font after the private font was selected.
    void SelectFaceFont();
    void Release();

    platform::FontContext* Context() const { return context_.get(); }
    const TextMetrics& Metrics() const { return metrics_; }
    platform::Font* FaceFont() const { return faceFont_.get(); }
    platform::Font* PrivateFont() const { return privateFont_.get(); }
    bool PrivateSelected() const { return privateSelected_; }
    // Selects the private font (when there is one) and marks it selected.
    bool SelectPrivateFont();
    int32_t Size() const { return size_; }
    int32_t Weight() const { return weight_; }
    const std::u16string& FaceName() const { return faceName_; }
    const std::u16string& FontFile() const { return fontFile_; }
    // The private font's face name for a file: the argument with everything
    // from its last "." removed.
    static std::u16string PrivateFaceName(std::u16string_view fontFile);

private:
    std::unique_ptr<platform::FontContext> context_;
    bool privateSelected_ = false;
    std::unique_ptr<platform::Font> faceFont_;
    std::unique_ptr<platform::Font> privateFont_;
    platform::Font* previous_ = nullptr;
    TextMetrics metrics_;
    int32_t size_ = 0;
    int32_t weight_ = 0;
    std::u16string faceName_;
    std::u16string fontFile_;
};

// The glyph of a character in the holder's selected font, scaled by a matrix
// whose diagonal is trunc(scale x 65535). The buffer grows to the size the
// glyph needs. Returns the bitmap's byte count (0 for a blank glyph, whose
// buffer is left alone), or -1 without a context or on failure.
int32_t GetGlyphOutlineScaled(const FontHolder* holder, char16_t c, GlyphMetrics& metrics, GlyphFormat format,
                              double scale, std::vector<uint8_t>& buffer);
// The metrics alone, with the same transform.
bool GetGlyphMetricsScaled(const FontHolder* holder, char16_t c, GlyphMetrics& metrics, double scale);

// The holder that glyph text uses when a layout names no other (the default
// font of the system parameters, which put it in place). Not owned.
FontHolder* GetDefaultFontHolder();
void SetDefaultFontHolder(FontHolder* holder);

// Private-use characters in engine text. U+E040..U+E0FF stand for
// U+3040..U+30FF followed by the voiced mark U+309B.
constexpr char16_t kVoicedMark = 0x309B;
inline bool IsPrivateUseChar(char16_t c) { return c >= 0xE000 && c <= 0xF8FF; }
inline bool MapVoicedPrivateUse(char16_t& c)
{
    if (c < 0xE040 || c > 0xE0FF) return false;
    c = char16_t(c - 0xE040 + 0x3040);
    return true;
}
