/*
 * Builds and switches the fonts used to render glyphs, and reads glyph bitmaps and metrics from
 * them. Create makes a context and a face font, adds a private font if its file can be registered,
 * and selects the face font. Switching goes through SelectFont, which keeps metrics_ in step with
 * the selected font. A non-null context_ marks a holder as built, and Release undoes everything,
 * including after a failed Create.
 */
#include "base/FontHolder.h"

#include <cmath>

#include "platform/Geometry.h"
#include "platform/Text.h"

namespace {

// Face names hold at most 31 characters, as the system's font records do.
constexpr size_t kFaceNameUnits = 31;

// A face name beginning with "@" turns the line (and so every font of the holder).
int32_t EscapementFor(std::u16string_view face) { return !face.empty() && face[0] == u'@' ? 2700 : 0; }

std::unique_ptr<platform::Font> MakeFont(int32_t sizeInPoints, int32_t weight, std::u16string_view face, int32_t escapement)
{
    platform::FontRequest r;
    // Points become pixels at 96 per inch: 12 points give -16.
    r.height = -MulDiv(sizeInPoints, 96, 72);
    r.escapement = escapement;
    r.weight = weight;
    r.face = std::u16string(face.substr(0, kFaceNameUnits));
    return platform::CreateFont(r);
}

platform::GlyphMatrix ScaleMatrix(double scale)
{
    // Truncated, not rounded: 1.0 gives 65535 and 0.5 gives 32767.
    const int32_t d = int32_t(std::trunc(scale * 65535.0));
    return platform::GlyphMatrix{d, 0, 0, d};
}

// One slot shared by the getter and setter, null at first. Destroying a holder does not clear it,
// so its owner must replace the pointer.
FontHolder*& DefaultHolderSlot()
{
    static FontHolder* holder = nullptr;
    return holder;
}

} // namespace

FontHolder::~FontHolder() { Release(); }

std::u16string FontHolder::PrivateFaceName(std::u16string_view fontFile)
{
    const size_t dot = fontFile.find_last_of(u'.');
    return std::u16string(dot == std::u16string_view::npos ? fontFile : fontFile.substr(0, dot));
}

bool FontHolder::Create(int32_t sizeInPoints, int32_t weight, const char16_t* faceName, const char16_t* fontFile)
{
    // A built holder is never changed here, and a different fontFile is not noticed.
    if (context_) return sizeInPoints == size_ && weight == weight_ && faceName && faceName_ == faceName;
    if (sizeInPoints == 0 || weight == 0 || !faceName || !*faceName) return false;

    context_ = std::make_unique<platform::FontContext>();
    faceFont_ = MakeFont(sizeInPoints, weight, faceName, EscapementFor(faceName));
    if (!faceFont_) {
        Release();
        return false;
    }
    size_ = sizeInPoints;
    weight_ = weight;
    faceName_ = faceName;
    fontFile_.clear();

    // A file that cannot be registered is no error: the holder works with the face font alone and
    // FontFile() stays empty.
    if (fontFile && *fontFile && platform::AddPrivateFontFile(fontFile)) {
        fontFile_ = fontFile;   // stored first so that a failure below unregisters it
        // The direction comes from the face name, so both fonts run the same way.
        privateFont_ = MakeFont(sizeInPoints, 0, PrivateFaceName(fontFile), EscapementFor(faceName));
        if (!privateFont_) {
            Release();
            return false;
        }
    }

    // Kept so that Release can put the context's own font back.
    previous_ = SelectFont(faceFont_.get());
    privateSelected_ = false;
    if (!previous_) {
        Release();
        return false;
    }
    return true;
}

platform::Font* FontHolder::SelectFont(platform::Font* font)
{
    // privateSelected_ is not updated here; SelectPrivateFont and SelectFaceFont do that.
    if (!context_) return nullptr;
    platform::Font* previous = context_->Select(font);
    metrics_ = context_->TextMetrics();
    return previous;
}

bool FontHolder::SelectPrivateFont()
{
    if (!context_ || !privateFont_) return false;
    if (!privateSelected_) {
        SelectFont(privateFont_.get());
        privateSelected_ = true;
    }
    return true;
}

void FontHolder::SelectFaceFont()
{
    if (!privateSelected_) return;
    SelectFont(faceFont_.get());
    privateSelected_ = false;
}

void FontHolder::Release()
{
    // The order matters: the old font goes back first so that neither font is destroyed while
    // selected, and the fonts go before their file is unregistered. A second call finds nothing
    // left to do.
    if (context_ && previous_) context_->Select(previous_);
    previous_ = nullptr;
    faceFont_.reset();
    privateFont_.reset();
    privateSelected_ = false;
    if (!fontFile_.empty()) platform::RemovePrivateFontFile(fontFile_);
    fontFile_.clear();
    context_.reset();
    metrics_ = TextMetrics{};
}

int32_t GetGlyphOutlineScaled(const FontHolder* holder, char16_t c, GlyphMetrics& metrics, GlyphFormat format,
                              double scale, std::vector<uint8_t>& buffer)
{
    if (!holder || !holder->Context()) return -1;
    const platform::GlyphMatrix m = ScaleMatrix(scale);
    // The first call, without a buffer, only asks for the size; the second fills the buffer. The
    // buffer never shrinks, so use the returned count, not buffer.size().
    const int32_t size = holder->Context()->GetGlyphOutline(c, format, metrics, 0, nullptr, m);
    if (size <= 0) return size;   // failure, or a blank glyph with nothing to read
    if (buffer.size() < size_t(size)) buffer.resize(size_t(size));
    return holder->Context()->GetGlyphOutline(c, format, metrics, uint32_t(buffer.size()), buffer.data(), m);
}

bool GetGlyphMetricsScaled(const FontHolder* holder, char16_t c, GlyphMetrics& metrics, double scale)
{
    if (!holder || !holder->Context()) return false;
    // 0 counts as success, so a blank glyph such as a space still yields its metrics.
    return holder->Context()->GetGlyphOutline(c, GlyphFormat::Metrics, metrics, 0, nullptr, ScaleMatrix(scale)) >= 0;
}

FontHolder* GetDefaultFontHolder() { return DefaultHolderSlot(); }
void SetDefaultFontHolder(FontHolder* holder) { DefaultHolderSlot() = holder; }
