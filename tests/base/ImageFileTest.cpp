#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DIBTestSupport.h"
#include "ImageFixtures.h"
#include "base/ImageFile.h"
#include "base/ImageFormat.h"
#include "platform/FileSystem.h"
#include "support/TestSupport.h"

using Bytes = std::vector<uint8_t>;

namespace {

bool Load(UDIB& image, const Bytes& b) { return image.LoadFromMemory(b.data(), b.size()); }

Bytes Layer(uint8_t value) { return GraphicsFixture(1, 1, 0, 0, 0, {value, value, value, 255}).Build(); }

// A composition whose only layer is the given image. The walk to the next
// layer reads +50 and +54 at a nested composition's start, which lie in its
// first layer's header (decoded bytes; width and height).
Bytes Nest(const Bytes& inner) { return ByteBuilder().bytes(CompositionHeader(1, 1, 1)).bytes(inner).take(); }

} // namespace

TEST(ImageFileBmp, LoadsIntoImage)
{
    UDIB image;
    ASSERT_TRUE(Load(image, BmpFixture(1, 2, 24, {1, 2, 3, 0, 4, 5, 6, 0}).Build()));
    EXPECT_EQ(image.BitCount(), 32);
    EXPECT_EQ(image.blendMode, kBlendCopy);
    EXPECT_EQ(image.ImageSize(), 8u);
    EXPECT_EQ(image.cellCount, 1u);
    EXPECT_EQ(dibtest::Pixels(image), (std::vector<uint32_t>{0xFF060504, 0xFF030201}));   // bottom-up rows

    ASSERT_TRUE(Load(image, BmpFixture(1, 1, 32, {1, 2, 3, 0}).Build()));
    EXPECT_EQ(image.blendMode, kBlendAlpha);
    EXPECT_EQ(dibtest::Px(image, 0, 0), 0xFF030201u);   // stored 0: opaque

    BmpFixture f8(2, 1, 8, {7, 9, 0, 0});
    f8.palette = {0xFF0000FF};
    ASSERT_TRUE(Load(image, f8.Build()));
    EXPECT_EQ(image.BitCount(), 8);
    EXPECT_EQ(image.blendMode, kBlendCopy);
    ASSERT_NE(image.palette, nullptr);
    EXPECT_EQ(image.palette[0], 0xFF0000FFu);
    EXPECT_EQ(image.palette[1], 0u);
    EXPECT_EQ(image.pixels[1], 9);

    // A file that does not decode leaves the image empty.
    EXPECT_FALSE(Load(image, BmpFixture(1, 1, 16, {1, 2, 3, 0}).Build()));
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.palette, nullptr);
}

TEST(ImageFileGraphics, FieldsFromHeader)
{
    GraphicsFixture f(2, 4, 0, 0, 0, TestPixels(2, 4, 4));
    f.offsetX = -3;
    f.offsetY = 12;
    f.cellCount = 2;
    f.currentCell = 1;
    f.inverseOpacity = 55;
    f.blendMode = 3;
    UDIB image;
    ASSERT_TRUE(Load(image, f.Build()));
    EXPECT_EQ(image.offsetX, -3);
    EXPECT_EQ(image.offsetY, 12);
    EXPECT_EQ(image.cell, (DIBRect{0, 0, 2, 2}));
    EXPECT_EQ(image.clip.right, 2);
    EXPECT_EQ(image.clip.bottom, 4);
    EXPECT_EQ(image.cellCount, 2u);
    EXPECT_EQ(image.currentCell, 1u);
    EXPECT_EQ(image.opacity, 200);
    EXPECT_EQ(image.blendMode, 3);
    EXPECT_EQ(std::memcmp(image.pixels, TestPixels(2, 4, 4).data(), 32), 0);

    // Cell count 0 reads as one cell; an 8-bit image gets a cleared palette.
    GraphicsFixture g(3, 1, 2, 0, 0, {1, 2, 3});
    g.cellCount = 0;
    ASSERT_TRUE(Load(image, g.Build()));
    EXPECT_EQ(image.cellCount, 1u);
    EXPECT_EQ(image.BitCount(), 8);
    ASSERT_NE(image.palette, nullptr);
    EXPECT_EQ(image.palette[5], 0u);
    EXPECT_EQ(image.GetPixel(2, 0), 3);

    // Refusals release the image.
    GraphicsFixture bad(2, 2, 0, 2, 0, Bytes(16));
    EXPECT_FALSE(Load(image, bad.Build()));
    EXPECT_FALSE(image.HasPixels());
}

TEST(ImageFileComposition, NestedLayers)
{
    const Bytes inner = Layer(0x20);
    const Bytes nested = Nest(inner);
    // After the nested composition the walk moves by its first layer's decoded
    // size (4) and its width and height read as one 32-bit value (0x10001).
    Bytes file = ByteBuilder().bytes(CompositionHeader(2, 30, 40)).bytes(nested).take();
    file.resize(32 + 4 + 0x10001, 0);
    const Bytes last = Layer(0x40);
    file.insert(file.end(), last.begin(), last.end());

    UDIB image;
    ASSERT_TRUE(Load(image, file));
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.Width(), 30);
    EXPECT_EQ(image.Height(), 40);
    EXPECT_EQ(image.blendMode, kBlendAlpha);
    ASSERT_EQ(image.subImageCount, 2u);
    ASSERT_EQ(image.SubImage(0).subImageCount, 1u);
    EXPECT_EQ(dibtest::Px(image.SubImage(0).SubImage(0), 0, 0), 0xFF202020u);
    EXPECT_EQ(dibtest::Px(image.SubImage(1), 0, 0), 0xFF404040u);

    // The walk leaving the file, or a layer that fails, fails the whole.
    Bytes cut = file;
    cut.resize(file.size() - 1);
    EXPECT_FALSE(Load(image, cut));
    EXPECT_FALSE(image.HasSubImageArray());
    Bytes short2 = ByteBuilder().bytes(CompositionHeader(2, 1, 1)).bytes(Layer(1)).take();
    EXPECT_FALSE(Load(image, short2));
    Bytes badLayer = ByteBuilder().bytes(CompositionHeader(1, 1, 1)).bytes(GraphicsFixture(1, 1, 7, 0, 0, {}).Build()).take();
    EXPECT_FALSE(Load(image, badLayer));
}

TEST(ImageFileComposition, AnEmptyLayerLoads)
{
    // A 0 x 0 picture with nothing stored is an empty image, not a fault that
    // would fail the whole composition.
    GraphicsFixture empty(0, 0, 0, 0, 0, {});
    UDIB image;
    ASSERT_TRUE(Load(image, empty.Build()));
    EXPECT_EQ(image.Width(), 0);
    const Bytes file = ByteBuilder().bytes(CompositionHeader(2, 1, 1)).bytes(empty.Build()).bytes(Layer(7)).take();
    ASSERT_TRUE(Load(image, file));
    ASSERT_EQ(image.subImageCount, 2u);
    EXPECT_EQ(image.SubImage(0).Width(), 0);
    EXPECT_EQ(dibtest::Px(image.SubImage(1), 0, 0), 0xFF070707u);
    UDIB target;
    ASSERT_TRUE(target.Create(4, 4));
    EXPECT_TRUE(target.Draw(-1, 0, 0, image));
}

TEST(ImageFileComposition, TruncationAtEveryByteFails)
{
    const Bytes file = ByteBuilder().bytes(CompositionHeader(2, 1, 1)).bytes(Layer(1)).bytes(Layer(2)).take();
    UDIB image;
    ASSERT_TRUE(Load(image, file));
    for (size_t n = 0; n < file.size(); ++n) {
        EXPECT_FALSE(Load(image, Bytes(file.begin(), file.begin() + ptrdiff_t(n)))) << n;
        EXPECT_FALSE(image.HasSubImageArray()) << n;
    }
}

TEST(ImageFileComposition, EmptyAndDepthBound)
{
    UDIB image;
    ASSERT_TRUE(Load(image, CompositionHeader(0, 8, 9)));
    EXPECT_TRUE(image.HasSubImageArray());
    EXPECT_EQ(image.subImageCount, 0u);
    EXPECT_EQ(image.Width(), 8);

    Bytes file = Layer(1);
    for (int32_t i = 0; i < kMaxCompositionDepth; ++i) file = Nest(file);
    EXPECT_TRUE(Load(image, file));
    EXPECT_FALSE(Load(image, Nest(file)));
}

TEST(ImageFileWriter, RoundTripThroughFiles)
{
    TempDir dir;
    const Bytes pixels = TestPixels(5, 3, 4);
    for (int32_t compression : {0, 1, 2}) {
        const std::u16string path = dir / u"pic.vks";
        ASSERT_EQ(WriteGraphicsFile(path, 5, 3, 32, compression, pixels.data(), nullptr), 0);
        UDIB image;
        ASSERT_TRUE(image.LoadFile(path));
        EXPECT_EQ(image.Width(), 5);
        EXPECT_EQ(image.blendMode, 0);
        EXPECT_EQ(image.opacity, 255);
        EXPECT_EQ(std::memcmp(image.pixels, pixels.data(), pixels.size()), 0) << compression;
    }
    // A file that cannot be written leaves nothing behind.
    EXPECT_EQ(WriteGraphicsFile(dir / u"missing/pic.vks", 5, 3, 32, 0, pixels.data(), nullptr), 1);
    EXPECT_TRUE(platform::ListDirectory(dir.path()).size() == 1);
    EXPECT_EQ(WriteGraphicsFile(dir / u"x.vks", 5, 3, 16, 0, pixels.data(), nullptr), 4);
    EXPECT_FALSE(platform::FileExists(dir / u"x.vks"));
}

TEST(ImageFileWriter, StreamsFollowEachOther)
{
    TempDir dir;
    const Bytes a = TestPixels(2, 2, 4), b = TestPixels(3, 1, 1);
    platform::File file;
    ASSERT_TRUE(file.Open(dir / u"two.bin", platform::File::Mode::Write));
    ASSERT_EQ(WriteGraphicsStream(file, 2, 2, 4, -4, 32, 2, 1, 0, 2, a.data(), nullptr), 0);
    const int64_t first = file.Tell();
    ASSERT_EQ(WriteGraphicsStream(file, 3, 1, 0, 0, 8, 1, 2, 10, 0, b.data(), nullptr), 0);
    EXPECT_EQ(WriteGraphicsStream(file, 3, 1, 0, 0, 8, 1, 2, 10, 0, nullptr, nullptr), 1);
    file.Close();
    EXPECT_EQ(WriteGraphicsStream(file, 3, 1, 0, 0, 8, 1, 2, 10, 0, b.data(), nullptr), 1);

    const Bytes all = ReadBytes(dir / u"two.bin");
    UDIB image;
    ASSERT_TRUE(image.LoadGraphicsData(all.data(), size_t(first)));
    EXPECT_EQ(image.offsetY, -4);
    EXPECT_EQ(image.cell.height, 1);
    ASSERT_TRUE(image.LoadGraphicsData(all.data() + first, all.size() - size_t(first)));
    EXPECT_EQ(image.opacity, 245);
    EXPECT_EQ(std::memcmp(image.pixels, b.data(), 3), 0);
}

TEST(ImageFileBmp, SaveAndLoadBack)
{
    TempDir dir;
    UDIB image = dibtest::Make(3, 2, {0x80010203, 0x00040506, 0xFF070809, 0x10111213, 0x20141516, 0x30171819});
    ASSERT_TRUE(SaveImageBMP(dir / u"shot", image));
    const Bytes b = ReadBytes(dir / u"shot.bmp");
    EXPECT_EQ(b.size(), 54u + 2 * 12);
    UDIB back;
    ASSERT_TRUE(back.LoadFile(dir / u"shot.bmp"));
    EXPECT_EQ(dibtest::Pixels(back), (std::vector<uint32_t>{0xFF010203, 0xFF040506, 0xFF070809, 0xFF111213,
                                                            0xFF141516, 0xFF171819}));
    EXPECT_FALSE(SaveImageBMP(dir / u"none", UDIB()));
    EXPECT_FALSE(back.LoadFile(dir / u"none.bmp"));
    EXPECT_FALSE(back.HasPixels());
}
