#pragma once
// The demo game's pictures, drawn by code: a small painter over UDIB (shapes
// with smooth edges, gradients, text in the installed Japanese face) and the
// recipes that make each screen's pictures. Recipes live one file per screen
// (tools/DemoArt<Screen>.cpp) and register themselves with VKXX_DEMO_ART, so
// a new screen adds its pictures without touching the others.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/DIB.h"

namespace demo {

// A rectangle of a screen: left, top, width, height.
struct Box {
    int32_t x, y, w, h;
};

// Straight-alpha ARGB colour helpers.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
constexpr uint32_t Rgb(uint32_t rgb) { return 0xFF000000u | rgb; }
uint32_t Mix(uint32_t from, uint32_t to, float t);
uint32_t WithAlpha(uint32_t argb, uint32_t alpha);

// Paints into a 32-bit image (y from the top); everything blends "over" the
// pixels already there, with edges anti-aliased by 4 x 4 supersampling.
class Painter {
public:
    explicit Painter(UDIB& image) : image_(image) {}
    // A new cleared (transparent) image of that size; false when it cannot be made.
    static bool Make(UDIB& image, int32_t width, int32_t height, uint32_t fill = 0);

    void Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);
    void VerticalGradient(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top, uint32_t bottom);
    void Ellipse(float cx, float cy, float rx, float ry, uint32_t argb);
    void RoundRect(float x, float y, float w, float h, float radius, uint32_t argb);
    // A thick line with round ends.
    void Line(float x0, float y0, float x1, float y1, float width, uint32_t argb);
    // Triangle from three points.
    void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t argb);
    // Any shape given by its inside test, within a bounding box.
    void Shape(float left, float top, float right, float bottom, const std::function<bool(float, float)>& inside,
               uint32_t argb);
    // Text in the Japanese gothic face, pixel size `size`; alignment 0 left,
    // 1 centred on x, 2 ending at x. An outline colour (alpha > 0) draws a
    // 2-pixel rim under the text.
    void Text(int32_t x, int32_t y, const std::u16string& text, int32_t size, uint32_t argb, int32_t alignment = 0,
              uint32_t outline = 0);
    // Blends one pixel over what is there with a coverage of 0..1.
    void Blend(int32_t x, int32_t y, uint32_t argb, float coverage = 1.0f);

private:
    UDIB& image_;
};

// One stored layer: the image, its cells, draw offset and blend mode.
struct DemoLayer {
    UDIB image;
    int32_t cells = 1;
    int32_t x = 0, y = 0;
    uint8_t blend = 2;
};

// Where the recipes put their pictures.
class DemoArtSink {
public:
    virtual ~DemoArtSink() = default;
    // A "VKS-Graphics" picture.
    virtual void Picture(const std::string& name, DemoLayer layer) = 0;
    // A "VKS-Composition" of several layers over a width x height area.
    virtual void Composition(const std::string& name, int32_t width, int32_t height, std::vector<DemoLayer> layers) = 0;
    // An 8-bit picture whose pixel values are codes (hit tables, masks).
    virtual void Codes(const std::string& name, const UDIB& codes) = 0;
    // A link: name stands for target.
    virtual void Link(const std::string& name, const std::string& target) = 0;
};

using DemoRecipe = void (*)(DemoArtSink& sink);
struct DemoArtRegistrar {
    DemoArtRegistrar(const char* screen, DemoRecipe recipe);
};
// The registered recipes in screen-name order.
std::vector<std::pair<std::string, DemoRecipe>>& DemoArtRecipes();

// An 8-bit image of codes, every pixel 255 (nothing) at first.
bool MakeCodes(UDIB& codes, int32_t width, int32_t height);
void FillCodes(UDIB& codes, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t code);

// Cells stacked vertically: draws each cell through the callback with a
// painter whose origin is that cell's top-left corner.
bool MakeCells(UDIB& image, int32_t cellWidth, int32_t cellHeight, int32_t cells,
               const std::function<void(Painter&, int32_t cell, int32_t top)>& paint);

// The hit mask of a picture: opaque where its first cell has alpha.
DemoLayer HitMaskOf(const UDIB& picture, int32_t cellHeight);

// A four-state system button of the message window (normal, hovered, lit,
// disabled), `name`, and its hit mask `name_hit`.
void SystemButtonArt(DemoArtSink& sink, const std::string& name, const std::u16string& label, int32_t width = 66);

// A bust-up body of the scene's characters (0 春香, 1 湊) in dress 0 or 1,
// kBustupWidth x kBustupHeight; waving raises the right hand.
constexpr int32_t kBustupWidth = 360, kBustupHeight = 540;
void PaintBustupBody(Painter& p, int32_t character, int32_t dress, bool waving);

} // namespace demo

#define VKXX_DEMO_CAT2(a, b) a##b
#define VKXX_DEMO_CAT(a, b) VKXX_DEMO_CAT2(a, b)
#define VKXX_DEMO_ART(screen, fn) static demo::DemoArtRegistrar VKXX_DEMO_CAT(demoArt_, __LINE__)(screen, fn)
