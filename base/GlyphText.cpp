/*
 * Measures short texts and draws them as grey glyphs blended onto a 32-bit image.
 * LoadGlyphTextLayout fills a layout from a value-tree node but leaves its text null; the caller
 * must set the text, or measuring and drawing return false. Both go through WalkGlyphText, so they
 * skip the same characters and break at the same places. DrawGlyphText measures first when the
 * text is right-aligned or centred, then walks the text again and lets GlyphPen blend each glyph.
 * The glyph bits pass through one buffer per thread.
 */
#include "base/GlyphText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/DIB.h"
#include "base/FontHolder.h"
#include "platform/Text.h"
#include "base/ValueTree.h"

namespace {

// The grey-glyph buffer of glyph text; it only grows. One per thread, so that
// a worker drawing labels never shares it.
std::vector<uint8_t>& GreyGlyphBuffer()
{
    // The contents last only until the next glyph is read on this thread.
    static thread_local std::vector<uint8_t> buffer(2048);
    return buffer;
}

// A number stored as a real, an integer or a numeric string (decimal or
// "0x" hexadecimal); 0 for anything else.
int64_t NodeNumber(const ValueNode* node)
{
    if (!node) return 0;
    double d = 0;
    switch (node->type) {
    case kValueNumber: d = node->value.number; break;
    case kValueBool: return node->value.integer;
    case kValueString:
        if (!node->value.text) return 0;
        // strtod reads both forms and stops at the first character it cannot use, so "12px" gives
        // 12. A 32-bit colour such as 0xFF000000 fits a double exactly.
        d = std::strtod(node->value.text, nullptr);
        break;
    default: return 0;
    }
    if (!(d == d)) return 0;   // NaN
    d = std::trunc(d);
    // Converting a double outside the int64_t range is undefined, so values near or beyond 2^63,
    // infinities included, are clamped first.
    if (d > 9.2e18) return INT64_MAX;
    if (d < -9.2e18) return INT64_MIN;
    return int64_t(d);
}

int32_t NodeElement(const ValueNode* node, const char* name, int32_t index)
{
    return int32_t(NodeNumber(GetValueChildAt(FindValueChild(node, name), index)));
}

struct GlyphPen {
    const GlyphTextLayout& layout;
    UDIB& target;
    int32_t ascent;
    int32_t shiftX;   // vertical text: right by floor(scale x (descent - 1))
    int32_t shiftY;   // and up by floor(ascent x scale)

    // Draws one glyph with its top-left from the pen; false (metrics zero)
    // when the glyph cannot be read.
    bool Draw(char16_t c, int32_t penX, int32_t penY, bool leftByBox, GlyphMetrics& gm)
    {
        gm = GlyphMetrics{};
        std::vector<uint8_t>& bits = GreyGlyphBuffer();
        const int32_t size = GetGlyphOutlineScaled(layout.font, c, gm, GlyphFormat::Gray8, layout.scale, bits);
        if (size < 0) {
            gm = GlyphMetrics{};
            return false;
        }
        // The advance stays in gm, so the caller's pen still moves past a blank.
        if (size == 0) return true;   // a blank: nothing to draw
        // The pen already stands past the character, so the mark is moved back by its own box
        // width: with pen 30 and width 6 it starts from 24.
        if (leftByBox) penX -= int32_t(gm.blackBoxX);
        const int32_t left = penX + gm.originX + shiftX;
        // The baseline lies at penY + ascent, and originY is how far the box top stands above it:
        // pen 10, ascent 20 and originY 15 give row 15 without a shift.
        const int32_t top = penY + ascent - gm.originY - shiftY;
        const uint32_t stride = (gm.blackBoxX + 3) & ~3u;
        const int32_t w = target.Width(), h = target.Height();
        // Levels 0 to 64 become weights by 4 x level - 1: 1 gives 3 and 64 gives 255. Level 0
        // would give -1, so the loops below skip it.
        auto level = [&](uint32_t r, uint32_t col) { return std::min<int32_t>(bits[size_t(r) * stride + col], 64); };
        // Each inked pixel stamps its eight neighbours, and overlapping stamps add up to a denser
        // edge. The edge also lands inside the glyph, so it must be finished before the fill
        // covers it. It can reach one pixel beyond the box.
        if (layout.edgeColor >> 24) {
            for (uint32_t r = 0; r < gm.blackBoxY; ++r) {
                for (uint32_t col = 0; col < gm.blackBoxX; ++col) {
                    const int32_t l = level(r, col);
                    if (l <= 0) continue;
                    for (int32_t dy = -1; dy <= 1; ++dy) {
                        for (int32_t dx = -1; dx <= 1; ++dx) {
                            const int32_t px = left + int32_t(col) + dx, py = top + int32_t(r) + dy;
                            if ((dx || dy) && px >= 0 && py >= 0 && px < w && py < h)
                                BlendGlyphPixel(reinterpret_cast<uint8_t*>(target.PixelAt(px, py)), layout.edgeColor, 4 * l - 1);
                        }
                    }
                }
            }
        }
        if (layout.fillColor >> 24) {
            for (uint32_t r = 0; r < gm.blackBoxY; ++r) {
                for (uint32_t col = 0; col < gm.blackBoxX; ++col) {
                    const int32_t l = level(r, col);
                    const int32_t px = left + int32_t(col), py = top + int32_t(r);
                    if (l > 0 && px >= 0 && py >= 0 && px < w && py < h)
                        BlendGlyphPixel(reinterpret_cast<uint8_t*>(target.PixelAt(px, py)), layout.fillColor, 4 * l - 1);
                }
            }
        }
        return true;
    }
};

// Walks a glyph text: escapes and skipped private-use characters are left
// out; `onBreak` runs at each "\n", `onChar` for each character to draw with
// the character (remapped) and whether the voiced mark follows it.
template <class OnBreak, class OnChar>
void WalkGlyphText(const char16_t* text, OnBreak onBreak, OnChar onChar)
{
    for (const char16_t* p = text; *p;) {
        char16_t c = *p++;
        if (c == u'\\') {
            if (*p == u'n') onBreak();
            // A backslash takes the next character with it, so "a\tb" draws "ab". At the end of
            // the text p must stay on the terminator, or the loop would run past it.
            if (*p) ++p;
            continue;
        }
        bool voiced = false;
        if (IsPrivateUseChar(c)) {
            if (!MapVoicedPrivateUse(c)) continue;
            voiced = true;
        }
        onChar(c, voiced);
    }
}

} // namespace

void BlendGlyphPixel(uint8_t* pixel, uint32_t argb, int32_t weight)
{
    const int32_t alpha = int32_t(argb >> 24);
    const int32_t w = weight * alpha / 255;
    const int32_t k[3] = {int32_t(argb & 0xFF), int32_t((argb >> 8) & 0xFF), int32_t((argb >> 16) & 0xFF)};   // B, G, R
    for (int i = 0; i < 3; ++i) {
        const int32_t c = pixel[i];
        // Dividing by 256 stops short even at weight 255 (from 0 towards 255 it gives 254), so
        // that weight sets the colour outright.
        pixel[i] = uint8_t(w < 255 ? c + w * (k[i] - c) / 256 : k[i]);
    }
    pixel[3] = uint8_t(std::min(255, pixel[3] + w));
}

bool LoadGlyphTextLayout(const ValueNode* node, GlyphTextLayout& layout)
{
    // Clears values left from an earlier use, the text included, so the text has to be set after
    // this call.
    layout = GlyphTextLayout{};
    layout.font = GetDefaultFontHolder();
    const ValueNode* align = FindValueChild(node, "align");
    if (align && align->type == kValueString && align->value.text) {
        if (EqualsNoCase(std::string_view(align->value.text), "right")) layout.alignment = kGlyphAlignRight;
        else if (EqualsNoCase(std::string_view(align->value.text), "center")) layout.alignment = kGlyphAlignCenter;
    }
    layout.x = NodeElement(node, "pos", 0);
    layout.y = NodeElement(node, "pos", 1);
    layout.columnPitch = NodeElement(node, "block", 0);
    layout.linePitch = NodeElement(node, "block", 1);
    layout.fillColor = uint32_t(NodeNumber(FindValueChild(node, "color")));
    if (layout.fillColor == 0) layout.fillColor = 0xFFFFFFFF;
    layout.edgeColor = uint32_t(NodeNumber(FindValueChild(node, "edge")));
    return true;
}

bool MeasureGlyphText(const GlyphTextLayout& layout, int32_t& width, int32_t& height)
{
    if (!layout.font || !layout.text) return false;
    layout.font->SelectFaceFont();   // a text image may have left the private font selected
    const int32_t linePitch = layout.linePitch ? layout.linePitch : layout.font->Metrics().height;
    // The count starts at one, so an empty text still counts as one line and a closing "\n" adds
    // another.
    int32_t run = 0, longest = 0, count = 1;   // a line's (or column's) length, the longest, lines (or columns)
    WalkGlyphText(
        layout.text,
        [&] {
            longest = std::max(longest, run);
            run = 0;
            ++count;
        },
        [&](char16_t c, bool) {
            // The voiced mark adds nothing to the length, because drawing it does not move the
            // pen.
            if (layout.vertical) {
                run += linePitch;
            } else if (layout.columnPitch) {
                run += layout.columnPitch;
            } else {
                GlyphMetrics gm;
                if (GetGlyphMetricsScaled(layout.font, c, gm, layout.scale)) run += gm.cellIncX;
            }
        });
    longest = std::max(longest, run);
    if (layout.vertical) {
        width = count * layout.columnPitch;
        height = longest;
    } else {
        width = longest;
        height = count * linePitch;
    }
    return true;
}

bool DrawGlyphText(const GlyphTextLayout& layout, UDIB& target)
{
    if (!target.Is32Bit() || !layout.font || !layout.text) return false;
    int32_t x = layout.x;
    // The widest line places the whole block, and shorter lines start at the same x. With x 100
    // and width 41, right alignment starts at 59 and centre at 80.
    if (layout.alignment == kGlyphAlignRight || layout.alignment == kGlyphAlignCenter) {
        int32_t w = 0, h = 0;
        if (!MeasureGlyphText(layout, w, h)) return false;
        x -= layout.alignment == kGlyphAlignRight ? w : w / 2;
    }
    layout.font->SelectFaceFont();   // a text image may have left the private font selected
    const TextMetrics& tm = layout.font->Metrics();
    const int32_t linePitch = layout.linePitch ? layout.linePitch : tm.height;
    GlyphPen pen{layout, target, tm.ascent, 0, 0};
    if (layout.vertical) {
        pen.shiftX = int32_t(std::floor(layout.scale * (tm.descent - 1)));
        pen.shiftY = int32_t(std::floor(tm.ascent * layout.scale));
    }
    const int32_t startX = x, startY = layout.y;
    int32_t penX = startX, penY = startY;
    WalkGlyphText(
        layout.text,
        [&] {
            if (layout.vertical) {
                // Columns run from right to left.
                penX -= layout.columnPitch;
                penY = startY;
            } else {
                penY += linePitch;
                penX = startX;
            }
        },
        [&](char16_t c, bool voiced) {
            GlyphMetrics gm;
            pen.Draw(c, penX, penY, false, gm);
            if (layout.vertical) penY += linePitch;
            else penX += layout.columnPitch ? layout.columnPitch : gm.cellIncX;
            if (voiced) pen.Draw(kVoicedMark, penX, penY, true, gm);
        });
    return true;
}
