/*
 * Checks the image command: encode turns BMP and PNG files into .vks pictures, and decode turns
 * those into BMP. The helpers at the top write a minimal PNG by hand, Png building on Chunk, which
 * in turn uses Crc32 and BigEndian32. The tests check the command's exit status and then load the
 * results through UDIB to compare single pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../base/ImageFixtures.h"
#include "base/DIB.h"
#include "platform/Text.h"
#include "platform/FileSystem.h"
#include "support/ByteBuilder.h"
#include "support/TestSupport.h"

using Bytes = std::vector<uint8_t>;

namespace {

// CRC-32 as PNG uses it, worked bit by bit from the low end. The term 0u - (c & 1) is all ones
// when the low bit is set and 0 otherwise, so the polynomial goes in without a branch.
uint32_t Crc32(const Bytes& b, size_t from)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < b.size(); ++i) {
        c ^= b[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void BigEndian32(Bytes& out, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

// The length counts the data alone, while the checksum covers type and data, so these two are
// first joined in body.
void Chunk(Bytes& png, const char* type, const Bytes& data)
{
    BigEndian32(png, uint32_t(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    BigEndian32(png, Crc32(body, 0));
}

// An 8-bit RGBA PNG, top row first, its pixel data in one stored deflate block.
Bytes Png(uint32_t width, uint32_t height, const Bytes& rgbaTopDown)
{
    Bytes raw;
    for (uint32_t y = 0; y < height; ++y) {
        // A PNG row starts with a filter byte; 0 means the pixels follow unchanged.
        raw.push_back(0);
        raw.insert(raw.end(), rgbaTopDown.begin() + y * width * 4, rgbaTopDown.begin() + (y + 1) * width * 4);
    }
    // A zlib header, then one final stored block: its length and the complement of it, low byte
    // first. The length has 16 bits, so raw can hold at most 65535 bytes. A 2x2 picture has 2 * (1
    // + 8) = 18, giving 12 00 ED FF.
    Bytes z{0x78, 0x01, 0x01, uint8_t(raw.size()), uint8_t(raw.size() >> 8), uint8_t(~raw.size()),
            uint8_t(~raw.size() >> 8)};
    z.insert(z.end(), raw.begin(), raw.end());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    // The Adler-32 checksum of the unpacked bytes closes the zlib stream, high byte first, with b
    // in the upper half.
    BigEndian32(z, (b << 16) | a);
    Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    BigEndian32(ihdr, width);
    BigEndian32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

int Tool(const std::string& args) { return RunCommand(std::string(VKXX_TOOL_PATH) + " image " + args + " 2>/dev/null"); }

std::string Path(const TempDir& dir, const char16_t* name) { return Utf8FromWide(dir / name); }

} // namespace

TEST(ImageTool, EncodesBmpWithOptions)
{
    TempDir dir;
    dir.Write(u"in.bmp", BmpFixture(1, 4, 32, {1, 2, 3, 0, 4, 5, 6, 0xFF, 7, 8, 9, 0x7F, 10, 11, 12, 0}).Build());
    ASSERT_EQ(Tool("encode " + Path(dir, u"in.bmp") + " " + Path(dir, u"out.vks") +
                   " --compression 1 --cells 2 --offset 3,-4"), 0);
    const Bytes file = ReadBytes(dir / u"out.vks");
    ASSERT_GE(file.size(), 64u);
    EXPECT_EQ(file[49], 1);
    EXPECT_EQ(file[63], 2);
    UDIB image;
    ASSERT_TRUE(image.LoadFromMemory(file.data(), file.size()));
    EXPECT_EQ(image.cellCount, 2u);
    EXPECT_EQ(image.offsetX, 3);
    EXPECT_EQ(image.offsetY, -4);
    EXPECT_EQ(*image.PixelAt(0, 3), 0xFF030201u);   // the first file row is the bottom row
    // Alpha is turned over on the way in from a BMP: 0x7F becomes 255 - 127 = 0x80, and the 0
    // above becomes 0xFF.
    EXPECT_EQ(*image.PixelAt(0, 1), 0x80090807u);

    EXPECT_NE(Tool("encode " + Path(dir, u"in.bmp") + " " + Path(dir, u"x.vks") + " --compression 3"), 0);
    EXPECT_NE(Tool("encode " + Path(dir, u"out.vks") + " " + Path(dir, u"x.vks")), 0);   // not a BMP or PNG
    EXPECT_NE(Tool("encode " + Path(dir, u"missing.bmp") + " " + Path(dir, u"x.vks")), 0);
    // The offsets are 16-bit signed fields: a value that does not fit is refused, not wrapped.
    EXPECT_NE(Tool("encode " + Path(dir, u"in.bmp") + " " + Path(dir, u"x.vks") + " --offset 40000,0"), 0);
    EXPECT_NE(Tool("encode " + Path(dir, u"in.bmp") + " " + Path(dir, u"x.vks") + " --offset 0,32768"), 0);
    // None of the refused runs above may leave an output file behind.
    EXPECT_FALSE(platform::FileExists(dir / u"x.vks"));
}

TEST(ImageTool, EncodesPngAndDecodesWithAlpha)
{
    TempDir dir;
    // Top row: red opaque, green half; bottom row: blue clear, white opaque.
    dir.Write(u"in.png", Png(2, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255}));
    ASSERT_EQ(Tool("encode " + Path(dir, u"in.png") + " " + Path(dir, u"out.vks")), 0);
    UDIB image;
    ASSERT_TRUE(image.LoadFile(dir / u"out.vks"));
    EXPECT_EQ(*image.PixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(*image.PixelAt(1, 0), 0x8000FF00u);
    // A fully clear pixel still keeps its colour.
    EXPECT_EQ(*image.PixelAt(0, 1), 0x000000FFu);
    EXPECT_EQ(ReadBytes(dir / u"out.vks")[49], 2);

    ASSERT_EQ(Tool("decode " + Path(dir, u"out.vks") + " " + Path(dir, u"back.bmp")), 0);
    UDIB back;
    ASSERT_TRUE(back.LoadFile(dir / u"back.bmp"));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(*back.PixelAt(x, y), *image.PixelAt(x, y)) << x << "," << y;
    EXPECT_NE(Tool("decode " + Path(dir, u"in.png") + " " + Path(dir, u"x.bmp")), 0);
}

TEST(ImageTool, DecodesCompositionsAndEightBitPictures)
{
    TempDir dir;
    // The layer is 2 pixels wide and shifted right by 1, so it covers x 1 and 2; x 0 stays empty
    // and x 2 shows the layer's second pixel.
    GraphicsFixture layer(2, 1, 0, 0, 0, {1, 2, 3, 255, 4, 5, 6, 255});
    layer.blendMode = 0;
    layer.offsetX = 1;
    dir.Write(u"comp.vks", ByteBuilder().bytes(CompositionHeader(1, 3, 1)).bytes(layer.Build()).take());
    ASSERT_EQ(Tool("decode " + Path(dir, u"comp.vks") + " " + Path(dir, u"comp.bmp")), 0);
    UDIB back;
    ASSERT_TRUE(back.LoadFile(dir / u"comp.bmp"));
    EXPECT_EQ(*back.PixelAt(0, 0), 0u);
    EXPECT_EQ(*back.PixelAt(2, 0), 0xFF060504u);

    // One 9 is stored for a picture 3 pixels wide, so pixels[2] is 9 just when the packed data is
    // expanded; the leading 2 counts the packed bytes.
    GraphicsFixture mask(3, 1, 2, 1, 0, ByteBuilder().u32(2).u8(0x82).u8(9).take());
    dir.Write(u"mask.vks", mask.Build());
    ASSERT_EQ(Tool("decode " + Path(dir, u"mask.vks") + " " + Path(dir, u"mask.bmp")), 0);
    ASSERT_TRUE(back.LoadFile(dir / u"mask.bmp"));
    EXPECT_EQ(back.BitCount(), 8);
    EXPECT_EQ(back.pixels[2], 9);
}
