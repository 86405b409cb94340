/*
 * Turns image names and image settings into loaded images, shrinks and saves images, and tiles the
 * part of a target below the screen height. The loaders for configuration text and value-tree
 * nodes both end in LoadImageByName, which tries the special names before the resource manager,
 * and they then set the cell count and offsets. Filled special images, reduction and tiling all
 * read the shared screen size, which is 800 x 600 until SetGraphicsScreenSize is called, so that
 * call has to come first when the size differs. The tile image is kept process-wide between draws.
 */
#include "base/GraphicsUtil.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "base/Config.h"
#include "base/ImageFile.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "platform/Text.h"
#include "base/ValueTree.h"
#include "platform/Jpeg.h"

namespace {

std::atomic<int32_t> g_screenWidth{800};
std::atomic<int32_t> g_screenHeight{600};

struct ScreenTile {
    UDIB image;
    bool loaded = false;
};

int32_t HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 0;
}

// "*RRGGBBAA" as ARGB; digits missing at the end count as 0.
uint32_t ColourFromName(std::u16string_view digits)
{
    uint32_t rgba = 0;
    for (size_t i = 0; i < 8; ++i) rgba = (rgba << 4) | uint32_t(i < digits.size() ? HexDigit(digits[i]) : 0);
    // Moves the alpha byte to the top: "*11223380" gives 0x80112233. "*FF0000" has no alpha digits
    // and gives 0x00FF0000, which is fully transparent. Digits after the eighth are ignored.
    return (rgba >> 8) | (rgba << 24);
}

// The name's special image; false when the name is not a special one.
bool LoadSpecialImage(std::u16string_view name, UDIB& image, bool& loaded)
{
    // A match and its success are reported apart: the return value says that the name is special,
    // loaded whether its image could be made. Names are compared exactly, case included.
    const Size screen = GetGraphicsScreenSize();
    if (name == u"black") {
        loaded = image.CreateFilled(screen.cx, screen.cy, 0xFF000000);
    } else if (name == u"white") {
        loaded = image.CreateFilled(screen.cx, screen.cy, 0xFFFFFFFF);
    } else if (name == u"transparent") {
        loaded = image.CreateFilled(screen.cx, screen.cy, 0);
    } else if (name == u"reserved") {
        loaded = image.Create(0, 0, 4);
    } else if (!name.empty() && name[0] == u'*') {
        loaded = image.CreateFilled(screen.cx, screen.cy, ColourFromName(name.substr(1)));
    } else {
        return false;
    }
    return true;
}

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

} // namespace

void SetGraphicsScreenSize(int32_t width, int32_t height)
{
    g_screenWidth.store(width);
    g_screenHeight.store(height);
}

Size GetGraphicsScreenSize() { return Size{g_screenWidth.load(), g_screenHeight.load()}; }

bool UManagedImage::Load(const char16_t* name)
{
    int64_t size = 0;
    data_ = GetResourceManager().GetImage(name, size);
    size_ = data_ ? size_t(size) : 0;
    return data_ != nullptr;
}

bool LoadImageByName(const char16_t* name, UDIB& image)
{
    if (!name) return false;
    bool loaded = false;
    if (LoadSpecialImage(name, image, loaded)) return loaded;
    UManagedImage bytes;
    if (!bytes.Load(name)) return false;
    if (!image.LoadFromMemory(bytes.Data(), bytes.Size())) {
        LogWrite(1, u"LoadImageByName : 画像を展開できません : %s\n", name);
        return false;
    }
    return true;
}

bool LoadImageSpecText(const ConfigSection* section, std::u16string_view key, UDIB& image)
{
    const CFG::UValue* value = section ? section->Find(key) : nullptr;
    const char16_t* text = value ? value->AsText() : nullptr;
    if (!text || !*text) return false;
    std::u16string_view spec(text);
    spec = spec.substr(0, 255);

    // The name ends at a comma, blank or tab; the numbers follow, comma separated.
    const size_t nameEnd = spec.find_first_of(u", \t");
    const std::u16string name(spec.substr(0, nameEnd));
    std::u16string_view rest = nameEnd == std::u16string_view::npos ? std::u16string_view() : spec.substr(nameEnd);
    // Trimming and then dropping one comma makes "name 4,10,20", "name,4,10,20" and "name ,
    // 4,10,20" read alike.
    rest = Trim(rest);
    if (!rest.empty() && rest.front() == u',') rest.remove_prefix(1);
    // Cell count, x offset and y offset.
    int32_t numbers[3] = {0, 0, 0};
    for (int32_t& n : numbers) {
        if (rest.empty()) break;
        const size_t comma = rest.find(u',');
        const std::u16string token(Trim(rest.substr(0, comma)));
        // A number may be an expression, but one without commas, since the text is split at them
        // first. An empty place gives 0: "bg,,5,6" yields 0, 5 and 6.
        n = token.empty() ? 0 : EvaluateExpression(token);
        rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
    }
    if (!LoadImageByName(name.c_str(), image)) return false;
    image.SetCellCount(uint32_t(numbers[0]));
    image.offsetX = numbers[1];
    image.offsetY = numbers[2];
    return true;
}

bool LoadImageSpecNode(const ValueNode* node, UDIB& image)
{
    if (!node) return false;
    if (node->type == kValueString) {
        const std::u16string name = WideFromUtf8(node->value.text ? node->value.text : "");
        return LoadImageByName(name.c_str(), image);
    }
    if (node->type != kValueObject) return false;
    const ValueNode* nameNode = FindValueChildOfType(node, "name", kValueString);
    if (!nameNode || !nameNode->value.text) return false;
    const std::u16string name = WideFromUtf8(nameNode->value.text);
    if (!LoadImageByName(name.c_str(), image)) return false;
    image.SetCellCount(uint32_t(GetValueInt(FindValueChild(node, "max_state"))));
    const ValueNode* pos = FindValueChild(node, "pos");
    image.offsetX = GetValueInt(GetValueChildAt(pos, 0));
    image.offsetY = GetValueInt(GetValueChildAt(pos, 1));
    return true;
}

bool MakeReducedImage(const UDIB& image, float ratio, std::vector<uint8_t>& pixels)
{
    // Written as a negated test so that NaN fails as well.
    if (!(ratio > 0.01f) || !image.Is32Bit()) return false;
    const Size screen = GetGraphicsScreenSize();
    // Each output pixel averages a square of source pixels around its sample point. With ratio
    // 0.25 and an 800 x 600 screen, step is 4, r is 2 and the result is 200 x 150; output column 1
    // is centred on 6 and averages source columns 4 to 7.
    const float step = 1.0f / ratio;
    const float half = step / 2.0f;
    const int64_t r = int64_t(std::floor(half));
    const int64_t width = int64_t(std::floor(ratio * float(screen.cx)));
    const int64_t height = int64_t(std::floor(ratio * float(screen.cy)));
    // Too small to hold a pixel: the empty result counts as success.
    if (width <= 0 || height <= 0) {
        pixels.clear();
        return true;
    }
    // The zero fill matters: output pixels whose square misses the image are skipped below and
    // stay transparent.
    pixels.assign(size_t(width * height * 4), 0);

    // The region is the top screen-height rows; rows are counted from its
    // first row in memory. Of a picture shorter than the screen the region's
    // first rows (below the picture) lie outside the image and are skipped.
    const int64_t regionWidth = image.Width();
    const int64_t regionHeight = screen.cy;
    // With a 600-row screen, a 700-row image gives 100. A 500-row image gives -100, and
    // firstInside then keeps region rows 0 to 99 from being read.
    const int64_t firstRow = int64_t(image.Height()) - regionHeight;   // memory row of region row 0
    const int64_t firstInside = std::max<int64_t>(-firstRow, 0);
    uint8_t* out = pixels.data();
    for (int64_t i = 0; i < height; ++i) {
        const int64_t cy = int64_t(half + float(i) * step);
        const int64_t y0 = std::max<int64_t>(cy - r, firstInside), y1 = std::min<int64_t>(cy + r, regionHeight);
        for (int64_t j = 0; j < width; ++j, out += 4) {
            const int64_t cx = int64_t(half + float(j) * step);
            const int64_t x0 = std::max<int64_t>(cx - r, 0), x1 = std::min<int64_t>(cx + r, regionWidth);
            if (y0 >= y1 || x0 >= x1) continue;
            uint64_t b = 0, g = 0, rr = 0;
            for (int64_t y = y0; y < y1; ++y) {
                const uint8_t* p = image.pixels + size_t(firstRow + y) * image.RowBytes() + size_t(x0) * 4;
                for (int64_t x = x0; x < x1; ++x, p += 4) {
                    b += p[0];
                    g += p[1];
                    rr += p[2];
                }
            }
            // Counted after clipping, so a square at the border is averaged over the pixels it
            // really covers. The source alpha is not used.
            const uint64_t n = uint64_t((y1 - y0) * (x1 - x0));
            out[0] = uint8_t(b / n);
            out[1] = uint8_t(g / n);
            out[2] = uint8_t(rr / n);
            out[3] = 255;
        }
    }
    return true;
}

bool SaveGraphicsFile(const UDIB& image, std::u16string_view path)
{
    // Drawing onto a cleared 32-bit canvas gives the file writer one pixel layout whatever the
    // image's own depth.
    UDIB canvas;
    if (!canvas.Create(image.Width(), image.Height(), 4)) return false;
    canvas.Clear();
    canvas.Draw(kBlendOwn, 0, 0, image);
    return WriteGraphicsFile(path, canvas.Width(), canvas.Height(), 32, 2, canvas.pixels, nullptr) == 0;
}

bool SaveImageJPEG(std::u16string_view name, const UDIB& image)
{
    const platform::OutputJpgFunction writer = platform::GetJpegWriter();
    if (!writer) return SaveImageBMP(name, image);
    const std::vector<uint8_t> block = MakeBMP24(image);
    if (block.empty()) return false;
    // The pixels of a 24-bit BMP start after its two headers, 14 + 40 = 54 bytes, so the writer
    // gets rows in BMP layout.
    return writer(std::u16string(name) + u".jpg", image.Width(), image.Height(), block.data() + 54);
}

bool DrawScreenTile(UDIB& target)
{
    ScreenTile& tile = ProcessWide<ScreenTile>::Get();
    if (!tile.loaded) {
        // Set before the attempt, so a failed load is not tried again on every draw. The failing
        // call returns false; later ones find no pixels and return true.
        tile.loaded = true;
        if (!LoadImageByName(ConfigValue(u"main window", u"screen tile").AsText(), tile.image)) {
            tile.image.Release();
            return false;
        }
    }
    const int32_t screenHeight = GetGraphicsScreenSize().cy;
    const int32_t tw = tile.image.Width(), th = tile.image.Height();
    if (!tile.image.HasPixels() || tw <= 0 || th <= 0 || target.Height() <= screenHeight) return true;
    // Rounded up so that the tiles cover the whole strip: a target 800 wide with 300-wide tiles
    // takes 3 columns, and 424 rows below the screen with 100-high tiles take 5.
    const int32_t columns = (target.Width() + tw - 1) / tw;
    const int32_t rows = (target.Height() - screenHeight + th - 1) / th;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x) target.Draw(kBlendCopy, x * tw, screenHeight + y * th, tile.image);
    return true;
}

void ClearAndDrawScreenTile(UDIB& target)
{
    // The clear has to come first, as it would wipe out the tiles.
    target.Clear();
    DrawScreenTile(target);
}

// Drops the image together with its loaded mark, so the next draw reads the setting again.
void ResetScreenTileForTest() { ProcessWide<ScreenTile>::Reset(); }
