#pragma once
// Glyph text: short labels (dates, numbers, slot captions, status pages)
// drawn from 65-level grey glyphs blended with a fill colour and an edge
// colour, laid out by value-tree nodes.
#include <cstdint>

class FontHolder;
class UDIB;
struct ValueNode;

struct GlyphTextLayout {
    int32_t x = 0;              // for "right" the right end, for "center" the middle
    int32_t y = 0;
    int32_t columnPitch = 0;    // 0: each glyph's own advance
    int32_t linePitch = 0;      // 0: the font's text height
    const char16_t* text = nullptr;   // not owned
    FontHolder* font = nullptr;
    double scale = 1.0;
    int32_t vertical = 0;       // top to bottom in columns ("@" faces)
    int32_t alignment = 0;      // 0 left, 1 right, 2 centre
    uint32_t fillColor = 0xFFFFFFFF;   // ARGB
    uint32_t edgeColor = 0;            // ARGB; 0 none
};

enum GlyphTextAlignment : int32_t {
    kGlyphAlignLeft = 0,
    kGlyphAlignRight = 1,
    kGlyphAlignCenter = 2,
};

// Reads "align", "pos", "block", "color" and "edge" of a value-tree object;
// missing items give 0 (a fill colour of 0 becomes opaque white). The text is
// null, the scale 1.0, the font the default holder. Always true.
bool LoadGlyphTextLayout(const ValueNode* node, GlyphTextLayout& layout);
bool DrawGlyphText(const GlyphTextLayout& layout, UDIB& target);
bool MeasureGlyphText(const GlyphTextLayout& layout, int32_t& width, int32_t& height);

// One pixel (B, G, R, A in memory) blended with an ARGB colour at weight
// 0..255, the colour's alpha scaling the weight; the pixel's alpha rises by
// the weight used.
void BlendGlyphPixel(uint8_t* pixel, uint32_t argb, int32_t weight);
