// vkxx-tool demo-art OUTDIR: draws every picture of the demo game into a
// folder ("NAME.vks" pictures and compositions, "NAME.link" aliases), ready
// to be packed into a graphics archive.
#include "tools/DemoArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "base/DIBText.h"
#include "base/FontHolder.h"
#include "base/ImageFormat.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tools/Tool.h"

namespace demo {

namespace {

// Rasterises shapes, gradients and text into 32-bit images and stores them as files. Curved and
// slanted shapes reduce to an inside test handed to Shape, which counts covered sample points and
// passes their share to Blend; text reaches Blend too, with coverage taken from rendered glyphs.
// Recipes register through DemoArtRegistrar during static initialisation, and DemoArtCommand later
// runs them in order of screen name against one FolderSink. The sink encodes the layers and keeps
// the first error, which the command checks after each recipe.
float Channel(uint32_t c, int shift) { return float((c >> shift) & 0xFF); }

// One face per pixel size, kept for the run.
FontHolder* FaceOfSize(int32_t size)
{
    static std::map<int32_t, std::unique_ptr<FontHolder>> faces;
    auto& holder = faces[size];
    if (!holder) {
        holder = std::make_unique<FontHolder>();
        // A size whose face cannot be created stays in the map as null, so the next request tries
        // again and callers must expect a null pointer.
        if (!holder->Create(size, 400, u"IPAGothic", nullptr)) holder.reset();
    }
    return holder.get();
}

} // namespace

uint32_t Mix(uint32_t from, uint32_t to, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Alpha is interpolated like the colours. From 0x20 to 0xFF at t = 0.5 a channel gives
        // 143.5, which lround takes to 144.
        const float v = Channel(from, shift) + (Channel(to, shift) - Channel(from, shift)) * t;
        out |= uint32_t(std::lround(v)) << shift;
    }
    return out;
}

uint32_t WithAlpha(uint32_t argb, uint32_t alpha) { return (argb & 0xFFFFFF) | (alpha << 24); }

bool Painter::Make(UDIB& image, int32_t width, int32_t height, uint32_t fill)
{
    if (!image.Create(width, height, 4)) return false;
    image.Fill(nullptr, fill);
    return true;
}

void Painter::Blend(int32_t x, int32_t y, uint32_t argb, float coverage)
{
    if (x < 0 || y < 0 || x >= image_.Width() || y >= image_.Height()) return;
    const float sa = Channel(argb, 24) / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    // Leaving here also keeps oa above zero, which the division below needs.
    if (sa <= 0.0f) return;
    uint32_t& p = *image_.PixelAt(x, y);
    const float da = Channel(p, 24) / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    uint32_t out = uint32_t(std::lround(oa * 255.0f)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        // Dividing by oa brings the sum back to straight alpha. Opaque white at coverage 0.5 over
        // a transparent pixel gives 255 * 0.5 / 0.5 = 255, so the edge stays white and only its
        // alpha drops, to 128.
        const float c = (Channel(argb, shift) * sa + Channel(p, shift) * da * (1.0f - sa)) / oa;
        out |= uint32_t(std::clamp(std::lround(c), 0L, 255L)) << shift;
    }
    p = out;
}

void Painter::Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb)
{
    for (int32_t row = std::max(0, y); row < std::min(image_.Height(), y + h); ++row)
        for (int32_t col = std::max(0, x); col < std::min(image_.Width(), x + w); ++col) Blend(col, row, argb);
}

void Painter::VerticalGradient(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top, uint32_t bottom)
{
    // Dividing by h - 1 makes the last row exactly the bottom colour; a height of 1 would divide
    // by zero, so it takes the top colour.
    for (int32_t row = 0; row < h; ++row) Rect(x, y + row, w, 1, Mix(top, bottom, h > 1 ? float(row) / float(h - 1) : 0.0f));
}

void Painter::Shape(float left, float top, float right, float bottom, const std::function<bool(float, float)>& inside,
                    uint32_t argb)
{
    const int32_t x0 = std::max(0, int32_t(std::floor(left))), x1 = std::min(image_.Width(), int32_t(std::ceil(right)) + 1);
    const int32_t y0 = std::max(0, int32_t(std::floor(top))), y1 = std::min(image_.Height(), int32_t(std::ceil(bottom)) + 1);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            int hits = 0;
            // The samples lie at 1/8, 3/8, 5/8 and 7/8 of the pixel each way; 8 hits out of 16
            // blend at coverage 0.5.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f)) ++hits;
            if (hits) Blend(x, y, argb, float(hits) / 16.0f);
        }
}

void Painter::Ellipse(float cx, float cy, float rx, float ry, uint32_t argb)
{
    if (rx <= 0 || ry <= 0) return;
    Shape(cx - rx, cy - ry, cx + rx, cy + ry,
          [=](float x, float y) {
              const float dx = (x - cx) / rx, dy = (y - cy) / ry;
              return dx * dx + dy * dy <= 1.0f;
          },
          argb);
}

void Painter::RoundRect(float x, float y, float w, float h, float radius, uint32_t argb)
{
    radius = std::min({radius, w / 2, h / 2});
    Shape(x, y, x + w, y + h,
          [=](float px, float py) {
              // qx and qy measure how far the point lies beyond the corner centres and are zero
              // between them, so the circle test only bites in the corners. With x = 0 and radius
              // 10, px = 2 gives qx = 8, which allows qy up to 6.
              const float qx = std::max({x + radius - px, px - (x + w - radius), 0.0f});
              const float qy = std::max({y + radius - py, py - (y + h - radius), 0.0f});
              return px >= x && px <= x + w && py >= y && py <= y + h && qx * qx + qy * qy <= radius * radius;
          },
          argb);
}

void Painter::Line(float x0, float y0, float x1, float y1, float width, uint32_t argb)
{
    const float r = width / 2, dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    Shape(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
          [=](float px, float py) {
              // t places the nearest point on the segment. Clamping it to the ends produces the
              // round caps, and a line of zero length takes t = 0 and becomes a dot.
              const float t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
              const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
              return ex * ex + ey * ey <= r * r;
          },
          argb);
}

void Painter::Triangle(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t argb)
{
    auto side = [](float ax, float ay, float bx, float by, float px, float py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    Shape(std::min({x0, x1, x2}), std::min({y0, y1, y2}), std::max({x0, x1, x2}), std::max({y0, y1, y2}),
          [=](float px, float py) {
              const float a = side(x0, y0, x1, y1, px, py), b = side(x1, y1, x2, y2, px, py),
                          c = side(x2, y2, x0, y0, px, py);
              // Accepting both signs lets the corners come in either winding order; points on an
              // edge count as inside.
              return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
          },
          argb);
}

void Painter::Text(int32_t x, int32_t y, const std::u16string& text, int32_t size, uint32_t argb, int32_t alignment,
                   uint32_t outline)
{
    FontHolder* face = FaceOfSize(size);
    if (!face || text.empty()) return;
    // The glyphs' coverage comes from the engine's own text image: drawn in
    // white, its alpha is how much of each pixel the text covers.
    UDIBText glyphs;
    // The pitch adds a twelfth of the size as spacing, so size 16 advances by 17. The extra 8
    // pixels leave room for the margin of 4 at which the string is drawn, taken off again in left.
    const int32_t pitch = size + size / 12, width = int32_t(text.size()) * pitch + 8, height = size * 2;
    if (!glyphs.Init(face, pitch, width, height, uint32_t(text.size()), size)) return;
    glyphs.DrawString(4, 2, text, 0, 0xFFFFFF);
    int32_t left = x - 4;
    if (alignment == 1) left -= int32_t(text.size()) * pitch / 2;
    if (alignment == 2) left -= int32_t(text.size()) * pitch;
    auto stamp = [&](int32_t ox, int32_t oy, uint32_t colour) {
        for (int32_t row = 0; row < height; ++row)
            for (int32_t col = 0; col < width; ++col) {
                const uint32_t a = *glyphs.PixelAt(col, row) >> 24;
                if (a) Blend(left + col + ox, y - 2 + row + oy, colour, float(a) / 255.0f);
            }
    };
    // The rim is the glyphs stamped at 20 offsets, the corners of the 5 x 5 square being left out
    // to round it. The text comes last so that it covers them. Stamps overlap, so a translucent
    // outline turns out denser than its own alpha.
    if (outline >> 24) {
        for (int32_t oy = -2; oy <= 2; ++oy)
            for (int32_t ox = -2; ox <= 2; ++ox)
                if (ox * ox + oy * oy <= 5 && (ox || oy)) stamp(ox, oy, outline);
    }
    stamp(0, 0, argb);
}

bool MakeCodes(UDIB& codes, int32_t width, int32_t height)
{
    if (!codes.Create(width, height, 1)) return false;
    std::vector<uint32_t> grey(256);
    for (uint32_t i = 0; i < 256; ++i) grey[i] = 0xFF000000u | i * 0x010101u;
    codes.SetPalette(256, grey.data());
    std::fill_n(codes.pixels, codes.ImageSize(), uint8_t(255));
    return true;
}

void FillCodes(UDIB& codes, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t code)
{
    for (int32_t row = std::max(0, y); row < std::min(codes.Height(), y + h); ++row)
        for (int32_t col = std::max(0, x); col < std::min(codes.Width(), x + w); ++col) codes.PixelRow(row)[col] = code;
}

bool MakeCells(UDIB& image, int32_t cellWidth, int32_t cellHeight, int32_t cells,
               const std::function<void(Painter&, int32_t, int32_t)>& paint)
{
    if (!Painter::Make(image, cellWidth, cellHeight * cells)) return false;
    Painter p(image);
    // The painter covers the whole image, so paint has to add top to its y coordinates: with cells
    // 30 high, cell 2 starts at row 60. Nothing clips drawing to the cell.
    for (int32_t c = 0; c < cells; ++c) paint(p, c, c * cellHeight);
    return true;
}

DemoLayer HitMaskOf(const UDIB& picture, int32_t cellHeight)
{
    DemoLayer mask;
    Painter::Make(mask.image, picture.Width(), cellHeight);
    // Reads only the rows of the first cell; the threshold of 128 leaves faint edge pixels out of
    // the mask.
    for (int32_t y = 0; y < cellHeight && y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x)
            if ((*picture.PixelAt(x, y) >> 24) >= 128) *mask.image.PixelAt(x, y) = 0xFFFFFFFFu;
    return mask;
}

std::vector<std::pair<std::string, DemoRecipe>>& DemoArtRecipes()
{
    // Built on first use, so a registrar in another source file can run before this file's own
    // statics are set up.
    static std::vector<std::pair<std::string, DemoRecipe>> recipes;
    return recipes;
}

DemoArtRegistrar::DemoArtRegistrar(const char* screen, DemoRecipe recipe)
{
    auto& list = DemoArtRecipes();
    list.emplace_back(screen, recipe);
    // Sorting at each insertion makes the run order independent of the order in which source files
    // initialise their statics; recipes of the same screen keep their registration order.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

} // namespace demo

namespace {

using namespace demo;

bool Encode(const DemoLayer& layer, std::vector<uint8_t>& out)
{
    GraphicsImageParams p;
    p.width = layer.image.Width();
    p.height = layer.image.Height();
    p.offsetX = layer.x;
    p.offsetY = layer.y;
    p.bitCount = layer.image.BitCount();
    p.cellCount = layer.cells;
    p.compression = 2;
    p.blendMode = layer.blend;
    p.pixels = layer.image.pixels;
    p.palette = layer.image.palette;
    return BuildGraphicsImage(p, out) == 0;
}

// Writes each picture as a file of the folder; remembers the first failure.
class FolderSink : public DemoArtSink {
public:
    explicit FolderSink(std::string folder) : folder_(std::move(folder)) {}

    void Picture(const std::string& name, DemoLayer layer) override
    {
        std::vector<uint8_t> bytes;
        if (!Encode(layer, bytes)) return Fail(name + ": cannot encode the picture");
        Write(name + ".vks", bytes);
    }
    void Composition(const std::string& name, int32_t width, int32_t height, std::vector<DemoLayer> layers) override
    {
        std::vector<uint8_t> bytes(32, 0);
        const char magic[] = "VKS-Composition";
        // Copies the 15 characters and the terminating zero.
        std::copy(magic, magic + 16, bytes.begin());
        bytes[17] = uint8_t(layers.size());
        // Sizes are stored low byte first: a width of 800, 0x320, becomes 0x20 and then 0x03.
        bytes[22] = uint8_t(width & 0xFF);
        bytes[23] = uint8_t((width >> 8) & 0xFF);
        bytes[24] = uint8_t(height & 0xFF);
        bytes[25] = uint8_t((height >> 8) & 0xFF);
        // The layers follow the 32-byte header in the same buffer, in vector order, so this relies
        // on Encode appending to what is already there.
        for (const DemoLayer& l : layers)
            if (!Encode(l, bytes)) return Fail(name + ": cannot encode a layer");
        Write(name + ".vks", bytes);
    }
    void Codes(const std::string& name, const UDIB& codes) override
    {
        DemoLayer layer;
        layer.image = codes;
        layer.blend = 0;
        Picture(name, std::move(layer));
    }
    void Link(const std::string& name, const std::string& target) override
    {
        // The file holds just the target's name, with no extension or terminator; nothing here
        // checks that the target exists.
        Write(name + ".link", std::vector<uint8_t>(target.begin(), target.end()));
    }

    const std::string& error() const { return error_; }
    int count() const { return count_; }

private:
    void Write(const std::string& file, const std::vector<uint8_t>& bytes)
    {
        if (!platform::WriteFileAtomic(WideFromUtf8(folder_ + "/" + file), bytes)) Fail(file + ": cannot write");
        ++count_;
    }
    void Fail(const std::string& message)
    {
        if (error_.empty()) error_ = message;
    }
    std::string folder_;
    std::string error_;
    int count_ = 0;
};

int DemoArtCommand(const ToolArgs& args)
{
    if (args.size() != 1) return ToolFail("usage: demo-art OUTDIR");
    if (!platform::CreateDirectory(WideFromUtf8(args[0])))
        return ToolFail(args[0] + ": cannot make the folder");
    FolderSink sink(args[0]);
    for (const auto& [screen, recipe] : DemoArtRecipes()) {
        recipe(sink);
        // The sink cannot stop a recipe midway, so errors surface once it returns. Files written
        // before a failure stay in the folder.
        if (!sink.error().empty()) return ToolFail(screen + ": " + sink.error());
    }
    std::printf("demo-art: %d files\n", sink.count());
    return 0;
}

} // namespace

VKXX_TOOL_COMMAND("demo-art", "OUTDIR   draw the demo game's pictures into a folder", DemoArtCommand);
