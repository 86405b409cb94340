/*
 * Finds a font face by name and draws its glyphs with FreeType. CreateFont passes the name to
 * LocateFace, which tries the files registered by AddPrivateFontFile, then fontconfig, then a
 * Japanese substitute; the opened font sizes the face and serves GetGlyphOutline, which renders
 * one character at a time. The file registry and the FreeType library are shared by the process,
 * each with its own lock; where both are needed the registry lock is taken first. Glyph calls take
 * no lock, so one font must not be used by two threads at once.
 */
#include "platform/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "platform/Text.h"
#include "platform/FileSystem.h"
#include "platform/VerticalGlyphs.h"

namespace platform {

namespace {

// One FreeType library for the process. Faces are made and freed under the
// lock; each font then uses its own face alone.
std::mutex& LibraryMutex()
{
    static std::mutex m;
    return m;
}

// Made at the first call, which must hold the library lock like every later one. A failed start
// gives null for the rest of the run, so callers test for it.
FT_Library Library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Faces registered for this process from font files.
struct PrivateFace {
    int32_t index = 0;
    std::vector<std::u16string> families;
};
struct PrivateFile {
    std::u16string path;       // as registered (separators normalised)
    std::u16string stem;       // path with everything from its last "." removed
    std::string native;
    std::vector<PrivateFace> faces;
    int32_t count = 0;         // registrations not yet removed
};

std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

// Callers hold RegistryMutex for as long as they use the returned reference. Entries stay in order
// of registration, and LocateFace takes the first match.
std::vector<PrivateFile>& Registry()
{
    static std::vector<PrivateFile> files;
    return files;
}

// The "@" asks for vertical setting and is not part of the family name, so lookups go without it;
// Open reads it again from the request.
std::u16string StripVertical(std::u16string_view face)
{
    if (!face.empty() && face[0] == u'@') face.remove_prefix(1);
    return std::u16string(face);
}

std::u16string FamilyFromFace(FT_Face face)
{
    return face->family_name ? WideFromUtf8(face->family_name) : std::u16string();
}

// Family names a face carries, in every language of its name table, so that a
// Japanese game can ask for the Japanese name.
std::vector<std::u16string> FamiliesOf(const std::string& native, int32_t index)
{
    std::vector<std::u16string> out;
    FcPattern* pat = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(native.c_str()), index, nullptr, nullptr);
    if (pat) {
        FcChar8* s = nullptr;
        for (int i = 0; FcPatternGetString(pat, FC_FAMILY, i, &s) == FcResultMatch; ++i)
            out.push_back(WideFromUtf8(reinterpret_cast<const char*>(s)));
        FcPatternDestroy(pat);
    }
    return out;
}

bool InitFontconfig()
{
    // The configuration is freed at exit so that leak checkers see no loss.
    static const bool ok = [] {
        if (FcInit() != FcTrue) return false;
        std::atexit(FcFini);
        return true;
    }();
    return ok;
}

// Best fontconfig match for a pattern text; fills file, index and first family.
// `exactFamily`: also report whether one of the match's families is `want`.
bool MatchPattern(FcPattern* pat, std::u16string_view want, FaceLocation& out, bool& exactFamily)
{
    exactFamily = false;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    // The match is the nearest font, not necessarily the one named, which is why exactFamily is
    // reported apart from the result.
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (!match) return false;
    FcChar8* file = nullptr;
    bool ok = false;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out.file = reinterpret_cast<const char*>(file);
        out.index = index;
        out.family.clear();
        FcChar8* fam = nullptr;
        // A face may list its family in several languages, so every name is compared, and one that
        // matches replaces the first as the reported family.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
            std::u16string f = WideFromUtf8(reinterpret_cast<const char*>(fam));
            if (i == 0) out.family = f;
            if (!want.empty() && EqualsNoCase(f, want)) {
                exactFamily = true;
                out.family = f;
            }
        }
        ok = true;
    }
    FcPatternDestroy(match);
    return ok;
}

bool ContainsNoCase(std::u16string_view text, std::u16string_view part)
{
    const std::u16string t = ToLowerAscii(text), p = ToLowerAscii(part);
    return t.find(p) != std::u16string::npos;
}

// Characters that an "@" face keeps upright in a column: the wide (East Asian)
// ranges. Everything else lies on its side like the rotated line.
bool IsUprightInColumn(char16_t c)
{
    // 0x303F is left out because it is a half-width space inside a wide block; half-width
    // katakana, from 0xFF61, are left out by where the range ends.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}

// Font units to pixels, rounded to nearest with halves away from zero, so that a value and its
// negative give the same size. At 10 pixels per em of 1000 units, 150 units are 1.5 and give 2,
// and -150 gives -2.
int32_t ScaleUnits(int64_t units, int32_t ppem, int32_t upem)
{
    if (upem <= 0) return 0;
    const int64_t v = units * ppem;
    return int32_t(v >= 0 ? (v + upem / 2) / upem : -((-v + upem / 2) / upem));
}

// Cosine and sine of an escapement in tenths of a degree; quarter turns exact.
void RotationOf(int32_t escapement, double& co, double& si)
{
    const double angle = escapement / 10.0 * 3.14159265358979323846 / 180.0;
    co = std::cos(angle);
    si = std::sin(angle);
    if (escapement % 900 == 0) {
        // The cosine of 90 degrees comes out as a tiny non-zero number; rounding makes it 0, so
        // quarter turns carry no slant.
        co = std::round(co);
        si = std::round(si);
    }
}

// FreeType positions are in 1/64 pixel: 96 is 1.5 and gives 2, -96 gives -2.
int32_t Round26(FT_Pos v) { return int32_t(v >= 0 ? (v + 32) >> 6 : -((-v + 32) >> 6)); }

// One face at one size. Glyph calls need an Open that returned true; after a failed one the object
// can only be destroyed, and the destructor frees whatever face was loaded.
class FtFont final : public Font {
public:
    ~FtFont() override
    {
        if (face_) {
            std::lock_guard<std::mutex> lock(LibraryMutex());
            FT_Done_Face(face_);
        }
    }

    bool Open(const FontRequest& request, const FaceLocation& where)
    {
        {
            std::lock_guard<std::mutex> lock(LibraryMutex());
            if (!Library() || FT_New_Face(Library(), where.file.c_str(), where.index, &face_) != 0) {
                face_ = nullptr;
                return false;
            }
        }
        if (!FT_IS_SCALABLE(face_)) return false;
        faceName_ = request.face;
        family_ = where.family.empty() ? FamilyFromFace(face_) : where.family;
        vertical_ = !request.face.empty() && request.face[0] == u'@';
        escapement_ = request.escapement;

        const int32_t upem = face_->units_per_EM;
        // The descender is negative below the baseline, so it is negated to give a depth. The OS/2
        // Windows values replace both unless the table is missing (version 0xFFFF) or holds two
        // zeros.
        int64_t winAscent = face_->ascender, winDescent = -face_->descender;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
            winAscent = os2->usWinAscent;
            winDescent = os2->usWinDescent;
        }
        // A negative height is the em size in pixels; a positive one is the whole cell, from which
        // the em is worked out. With 1000 units per em, ascent 900 and descent 300, height 24
        // gives (24 * 1000 + 600) / 1200 = 20. The metrics below then come to ascent 18, descent 6
        // and internal leading 4. Zero gives 16.
        if (request.height < 0) ppem_ = -request.height;
        else if (request.height > 0 && winAscent + winDescent > 0)
            ppem_ = int32_t((int64_t(request.height) * upem + (winAscent + winDescent) / 2) / (winAscent + winDescent));
        else ppem_ = 16;
        if (ppem_ < 1) ppem_ = 1;
        if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(ppem_)) != 0) return false;

        metrics_.ascent = ScaleUnits(winAscent, ppem_, upem);
        metrics_.descent = ScaleUnits(winDescent, ppem_, upem);
        metrics_.height = metrics_.ascent + metrics_.descent;
        metrics_.internalLeading = metrics_.height - ppem_;
        const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
        if (hhea) {
            // The line gap counts only as far as the Windows cell does not already cover it: gap
            // 300, Windows cell 1200 and header cell 880 + 120 = 1000 leave 300 - 200 = 100 units,
            // or 2 pixels at 20 per em of 1000.
            const int64_t gap = int64_t(hhea->Line_Gap) - ((winAscent + winDescent) - (int64_t(hhea->Ascender) - hhea->Descender));
            metrics_.externalLeading = ScaleUnits(std::max<int64_t>(0, gap), ppem_, upem);
            metrics_.maxCharWidth = ScaleUnits(hhea->advance_Width_Max, ppem_, upem);
        }
        if (os2 && os2->version != 0xFFFF) metrics_.aveCharWidth = ScaleUnits(os2->xAvgCharWidth, ppem_, upem);

        // A bold request on a face without a bold weight is emboldened, as the
        // system font engine synthesises it.
        const int32_t weight = request.weight == 0 ? 400 : request.weight;
        const int32_t faceWeight = (os2 && os2->version != 0xFFFF) ? os2->usWeightClass : 400;
        // 600 is the line between regular and bold: 700 on a 400 face is emboldened, 700 on a 600
        // face is not.
        embolden_ = weight >= 600 && faceWeight < 600;
        if (vertical_) LoadVerticalAlternates();
        return true;
    }

    const FontMetrics& Metrics() const override { return metrics_; }
    const std::u16string& FaceName() const override { return faceName_; }
    const std::u16string& FamilyUsed() const override { return family_; }

    // Returns the number of bitmap bytes, 0 for metrics alone and for glyphs without ink, and -1
    // for an unsupported format, a failed render or a buffer that is too small. A null or
    // zero-sized buffer only asks for the size.
    int32_t GetGlyphOutline(char16_t c, GlyphFormat format, GlyphMetrics& metrics, uint32_t bufferSize, void* buffer,
                            const GlyphMatrix& matrix) override
    {
        if (format != GlyphFormat::Metrics && format != GlyphFormat::Bitmap && format != GlyphFormat::Gray8) return -1;
        if (!(cached_ && cacheChar_ == c && cacheFormat_ == format && SameMatrix(cacheMatrix_, matrix))) {
            // Render overwrites the cached metrics and bits as it goes, so the entry is void until
            // it succeeds.
            cached_ = false;
            if (!Render(c, format, matrix)) return -1;
            cached_ = true;
            cacheChar_ = c;
            cacheFormat_ = format;
            cacheMatrix_ = matrix;
        }
        metrics = cacheMetrics_;
        const uint32_t size = uint32_t(cacheBits_.size());
        if (format == GlyphFormat::Metrics) return 0;
        if (!buffer || bufferSize == 0) return int32_t(size);
        if (bufferSize < size) return -1;
        if (size) std::memcpy(buffer, cacheBits_.data(), size);
        return int32_t(size);
    }

private:
    void LoadVerticalAlternates()
    {
        // Two calls: without a buffer FreeType gives the table's length, with one it fills it. A
        // font without GSUB keeps an empty map and its ordinary glyphs.
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face_, TTAG_GSUB, 0, nullptr, &length) != 0 || length == 0) return;
        std::vector<uint8_t> table(length);
        if (FT_Load_Sfnt_Table(face_, TTAG_GSUB, 0, table.data(), &length) != 0) return;
        verticalAlternates_ = ReadVerticalSubstitutions(table.data(), table.size());
    }

    static bool SameMatrix(const GlyphMatrix& a, const GlyphMatrix& b)
    {
        return a.m11 == b.m11 && a.m12 == b.m12 && a.m21 == b.m21 && a.m22 == b.m22;
    }

    bool Render(char16_t c, GlyphFormat format, const GlyphMatrix& user)
    {
        // A character the face lacks gives glyph 0, the font's missing-glyph shape, which is drawn
        // like any other.
        FT_UInt index = FT_Get_Char_Index(face_, c);
        // The line's rotation (escapement); in an "@" face the wide characters
        // and those with a vertical alternate are set upright, moved so that
        // they fill the column the rotated line gives them.
        bool upright = vertical_ && IsUprightInColumn(c);
        if (vertical_) {
            const auto alt = verticalAlternates_.find(index);
            // The alternate's number comes from the font file, so it is checked against the glyph
            // count before use.
            if (alt != verticalAlternates_.end() && alt->second < FT_UInt(face_->num_glyphs)) {
                index = alt->second;
                upright = true;
            }
        }
        double co = 1, si = 0, tx = 0, ty = 0;
        if (upright) {
            // In a line turned by 2700 tenths, a cell with ascent 18 and descent 6 covers x from
            // -6 to 18 and runs down from the pen. An unturned cell covers y from -6 to 18, so
            // moving it 6 left and 18 down makes it start at x -6 and cover y from -24 to 0.
            tx = -metrics_.descent;
            ty = -metrics_.ascent;
        } else {
            RotationOf(escapement_, co, si);
        }
        const double u11 = user.m11 / 65536.0, u12 = user.m12 / 65536.0, u21 = user.m21 / 65536.0, u22 = user.m22 / 65536.0;
        // Combined = user x rotation, rotation being [cos -sin; sin cos].
        const double a11 = u11 * co + u12 * si, a12 = -u11 * si + u12 * co;
        const double a21 = u21 * co + u22 * si, a22 = -u21 * si + u22 * co;
        FT_Matrix m;
        m.xx = FT_Fixed(std::llround(a11 * 65536.0));
        m.xy = FT_Fixed(std::llround(a12 * 65536.0));
        m.yx = FT_Fixed(std::llround(a21 * 65536.0));
        m.yy = FT_Fixed(std::llround(a22 * 65536.0));
        FT_Vector delta;
        // The offset goes through the caller's matrix alone, since an upright glyph has no
        // rotation, and is in 1/64 pixel.
        delta.x = FT_Pos(std::llround((u11 * tx + u12 * ty) * 64.0));
        delta.y = FT_Pos(std::llround((u21 * tx + u22 * ty) * 64.0));
        // The transform stays with the face, so it is cleared straight after the load, before any
        // return.
        FT_Set_Transform(face_, &m, &delta);
        const FT_Error err = FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
        FT_Set_Transform(face_, nullptr, nullptr);
        if (err != 0) return false;
        FT_GlyphSlot slot = face_->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;

        FT_Vector advance = slot->advance;
        if (upright && escapement_ != 0) {
            // The advance still runs along the rotated line.
            double ec = 1, es = 0;
            // The load applied no rotation to this advance. At 2700 tenths ec is 0 and es is -1,
            // so an advance of (20, 0) becomes (0, -20), straight down.
            RotationOf(escapement_, ec, es);
            const double ax = double(advance.x), ay = double(advance.y);
            advance.x = FT_Pos(std::llround(ax * ec - ay * es));
            advance.y = FT_Pos(std::llround(ax * es + ay * ec));
        }
        if (embolden_) {
            const double det = std::fabs(a11 * a22 - a12 * a21);
            // A stroke gains 1/24 of the em, times the linear scale of the matrix, which is the
            // root of its area factor. At 24 pixels per em unscaled that is 64 units, one pixel; a
            // matrix that enlarges four times gives four.
            const FT_Pos strength = FT_Pos(std::llround(ppem_ * 64.0 * std::sqrt(det) / 24.0));
            FT_Outline_EmboldenXY(&slot->outline, strength, strength);
            // The advance grows along its own direction; a zero axis stays zero, so a vertical
            // line does not drift sideways.
            if (advance.x) advance.x += advance.x > 0 ? strength : -strength;
            if (advance.y) advance.y += advance.y > 0 ? strength : -strength;
        }
        cacheMetrics_ = GlyphMetrics{};
        cacheMetrics_.cellIncX = int16_t(Round26(advance.x));
        cacheMetrics_.cellIncY = int16_t(Round26(advance.y));
        cacheBits_.clear();

        if (format == GlyphFormat::Metrics) {
            FT_BBox box;
            FT_Outline_Get_CBox(&slot->outline, &box);
            // Edges move outward to whole pixels, also below zero: xMin -10 and xMax 650 become
            // -64 and 704, which gives a width of 12 and an origin of -1.
            const FT_Pos x0 = box.xMin & ~63, y0 = box.yMin & ~63;
            const FT_Pos x1 = (box.xMax + 63) & ~63, y1 = (box.yMax + 63) & ~63;
            if (slot->outline.n_points == 0 || x1 <= x0 || y1 <= y0) {
                SetBlank();
            } else {
                cacheMetrics_.blackBoxX = uint32_t((x1 - x0) >> 6);
                cacheMetrics_.blackBoxY = uint32_t((y1 - y0) >> 6);
                cacheMetrics_.originX = int32_t(x0 >> 6);
                cacheMetrics_.originY = int32_t(y1 >> 6);
            }
            return true;
        }

        const bool mono = format == GlyphFormat::Bitmap;
        if (slot->outline.n_points == 0) {
            SetBlank();
            return true;
        }
        if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.width == 0 || bm.rows == 0) {
            SetBlank();
            return true;
        }
        cacheMetrics_.blackBoxX = bm.width;
        cacheMetrics_.blackBoxY = bm.rows;
        cacheMetrics_.originX = slot->bitmap_left;
        cacheMetrics_.originY = slot->bitmap_top;
        // Rows are padded to 4 bytes: 33 one-bit pixels or 5 gray ones both take 8.
        const uint32_t stride = mono ? ((bm.width + 31) / 32) * 4 : ((bm.width + 3) / 4) * 4;
        cacheBits_.assign(size_t(stride) * bm.rows, 0);
        for (uint32_t y = 0; y < bm.rows; ++y) {
            const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
            uint8_t* dst = cacheBits_.data() + size_t(y) * stride;
            if (mono) {
                std::memcpy(dst, src, (bm.width + 7) / 8);
            } else {
                // 256 levels become the 65 from 0 to 64: 128 gives (8192 + 127) / 255 = 32 and 255
                // gives 64.
                for (uint32_t x = 0; x < bm.width; ++x) dst[x] = uint8_t((src[x] * 64u + 127u) / 255u);
            }
        }
        return true;
    }

    // A glyph with no ink: a 1x1 box at the pen and no bitmap.
    void SetBlank()
    {
        cacheMetrics_.blackBoxX = 1;
        cacheMetrics_.blackBoxY = 1;
        cacheMetrics_.originX = 0;
        cacheMetrics_.originY = 0;
        cacheBits_.clear();
    }

    FT_Face face_ = nullptr;
    std::u16string faceName_, family_;
    FontMetrics metrics_;
    int32_t ppem_ = 16;
    int32_t escapement_ = 0;
    bool vertical_ = false;
    bool embolden_ = false;
    std::unordered_map<uint32_t, uint32_t> verticalAlternates_;   // "@" faces

    // The last glyph, so that the size query and the bitmap query render once.
    bool cached_ = false;
    char16_t cacheChar_ = 0;
    GlyphFormat cacheFormat_ = GlyphFormat::Metrics;
    GlyphMatrix cacheMatrix_;
    GlyphMetrics cacheMetrics_;
    std::vector<uint8_t> cacheBits_;
};

} // namespace

bool LocateFace(std::u16string_view familyIn, FaceLocation& out)
{
    const std::u16string family = StripVertical(familyIn);
    // A private font can also be asked for by its file's path without the extension: after
    // "fonts\a.ttf" is registered, "fonts\a" finds its first face.
    const std::u16string familyPath = NormalizeSeparators(family);
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        for (const PrivateFile& f : Registry()) {
            for (const PrivateFace& face : f.faces) {
                bool hit = EqualsNoCase(f.stem, familyPath);
                for (const auto& name : face.families) hit = hit || EqualsNoCase(name, family);
                if (hit) {
                    out.file = f.native;
                    out.index = face.index;
                    out.family = face.families.empty() ? family : face.families.front();
                    out.isPrivate = true;
                    out.substituted = false;
                    return true;
                }
            }
        }
    }
    if (!InitFontconfig()) return false;
    out.isPrivate = false;
    bool exact = false;
    if (!family.empty()) {
        FcPattern* pat = FcPatternCreate();
        if (!pat) return false;
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(Utf8FromWide(family).c_str()));
        const bool ok = MatchPattern(pat, family, out, exact);
        FcPatternDestroy(pat);
        if (ok && exact) {
            out.substituted = false;
            return true;
        }
    }
    // Not installed (the game's Windows faces): the best Japanese face of the
    // same kind, a mincho for a mincho name and a fixed-pitch gothic otherwise.
    const bool mincho = ContainsNoCase(family, u"明朝") || ContainsNoCase(family, u"mincho");
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(mincho ? "serif:lang=ja" : "monospace:lang=ja"));
    if (!pat) return false;
    const bool ok = MatchPattern(pat, std::u16string_view(), out, exact);
    FcPatternDestroy(pat);
    out.substituted = true;
    return ok;
}

namespace {

// A font that draws nothing and fails each glyph request, so that a context told to select no font
// still has one to call.
class NoFont final : public Font {
public:
    const FontMetrics& Metrics() const override { return metrics_; }
    const std::u16string& FaceName() const override { return name_; }
    const std::u16string& FamilyUsed() const override { return name_; }
    int32_t GetGlyphOutline(char16_t, GlyphFormat, GlyphMetrics&, uint32_t, void*, const GlyphMatrix&) override
    {
        return -1;
    }

private:
    FontMetrics metrics_;
    std::u16string name_;
};

} // namespace

Font* StockFont()
{
    static NoFont stock;
    return &stock;
}

// Returns the font selected before, for the caller to put back. The context keeps a plain pointer,
// so a font must outlive its selection.
Font* FontContext::Select(Font* font)
{
    Font* previous = selected_;
    selected_ = font ? font : StockFont();
    return previous;
}

std::unique_ptr<Font> CreateFont(const FontRequest& request)
{
    FaceLocation where;
    if (!LocateFace(request.face, where)) return nullptr;
    auto font = std::make_unique<FtFont>();
    if (!font->Open(request, where)) return nullptr;
    return font;
}

bool AddPrivateFontFile(std::u16string_view pathIn)
{
    const std::u16string path = NormalizeSeparators(pathIn);
    if (path.empty()) return false;
    // Held to the end, so two calls cannot both find the file absent and add it twice.
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (PrivateFile& f : Registry()) {
        if (EqualsNoCase(f.path, path)) {
            ++f.count;
            return true;
        }
    }
    PrivateFile file;
    file.path = path;
    const size_t dot = path.find_last_of(u'.');
    file.stem = dot == std::u16string::npos ? path : path.substr(0, dot);
    if (!FileExists(path)) return false;
    // Absolute, so that the faces still open after the working folder changes.
    std::error_code ec;
    file.native = std::filesystem::absolute(ToNativePath(path), ec).string();
    if (ec) return false;
    int32_t faces = 0;
    std::u16string first;
    {
        // A trial open: it rejects files FreeType cannot read or scale and counts the faces. The
        // face is freed before the scalable test can return.
        std::lock_guard<std::mutex> libLock(LibraryMutex());
        FT_Face face = nullptr;
        if (!Library() || FT_New_Face(Library(), file.native.c_str(), 0, &face) != 0) return false;
        faces = int32_t(face->num_faces);
        const bool scalable = FT_IS_SCALABLE(face);
        first = FamilyFromFace(face);
        FT_Done_Face(face);
        if (!scalable) return false;
        if (faces < 1) faces = 1;
    }
    for (int32_t i = 0; i < faces; ++i) {
        PrivateFace pf;
        pf.index = i;
        if (InitFontconfig()) pf.families = FamiliesOf(file.native, i);
        // Only face 0 was opened above, so FreeType's name can serve for that one alone.
        if (pf.families.empty() && i == 0 && !first.empty()) pf.families.push_back(first);
        file.faces.push_back(std::move(pf));
    }
    file.count = 1;
    Registry().push_back(std::move(file));
    return true;
}

bool RemovePrivateFontFile(std::u16string_view pathIn)
{
    const std::u16string path = NormalizeSeparators(pathIn);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& reg = Registry();
    for (auto it = reg.begin(); it != reg.end(); ++it) {
        if (EqualsNoCase(it->path, path)) {
            // The entry goes with its last registration. Fonts already open keep their own
            // FreeType face and are not affected.
            if (--it->count <= 0) reg.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace platform
