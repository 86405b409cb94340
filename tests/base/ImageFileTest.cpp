/*
 * Checks how UDIB loads BMP, VKS-Graphics and VKS-Composition data and how the writers store
 * pictures, using bytes built by the fixtures or read back from a temporary directory. A typical
 * case hands a byte vector to a UDIB and then inspects its fields, pixels or sub-images. Many
 * cases reuse one UDIB across loads, so a later load must clear what an earlier one left, and a
 * failed load must leave neither pixels nor layers. The later cases change the shared image
 * limits, count logged refusals and compare peak memory, under a fixture that restores the
 * defaults.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DIBTestSupport.h"
#include "ImageFixtures.h"
#include "base/ImageFile.h"
#include "base/ImageFormat.h"
#include "platform/FileSystem.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

using Bytes = std::vector<uint8_t>;

namespace {

// The truncation test passes an empty vector at n = 0. Its data() may be null, and the expected
// answer is a plain false.
bool Load(UDIB& image, const Bytes& b) { return image.LoadFromMemory(b.data(), b.size()); }

// One opaque grey pixel stored raw: a 64-byte header plus 4 bytes, 68 in all. Layer(0x20) reads
// back as 0xFF202020, so the value identifies the layer.
Bytes Layer(uint8_t value) { return GraphicsFixture(1, 1, 0, 0, 0, {value, value, value, 255}).Build(); }

// A composition whose only layer is the given image. The walk to the next
// layer reads +50 and +54 at a nested composition's start, which lie in its
// first layer's header (decoded bytes; width and height).
Bytes Nest(const Bytes& inner) { return ByteBuilder().bytes(CompositionHeader(1, 1, 1)).bytes(inner).take(); }

} // namespace

TEST(ImageFileBmp, LoadsIntoImage)
{
    UDIB image;
    // Each three-byte row is padded to 4. BMP stores the bottom row first, so 4, 5, 6 is the top
    // row and leads in Pixels as 0xFF060504.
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
    // The file holds a single palette entry, so entry 1 must read as 0 and not as leftover memory.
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
    // Four rows split into two cells give a cell height of 2, while clip spans the whole picture.
    EXPECT_EQ(image.cell, (DIBRect{0, 0, 2, 2}));
    EXPECT_EQ(image.clip.right, 2);
    EXPECT_EQ(image.clip.bottom, 4);
    EXPECT_EQ(image.cellCount, 2u);
    EXPECT_EQ(image.currentCell, 1u);
    // Opacity is stored inverted: 255 - 55 = 200.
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
    // Compression 2 is refused at revision 0. The image still holds the 8-bit picture from the
    // load before, so those pixels must go too.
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
    // The second layer has to start where the walk lands: 32 bytes of outer header, then 4 +
    // 0x10001. The gap behind the nested composition is only zero filling.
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
    // The walk still reaches the last layer, but its pixel data is now one byte short.
    cut.resize(file.size() - 1);
    EXPECT_FALSE(Load(image, cut));
    EXPECT_FALSE(image.HasSubImageArray());
    // The header declares two layers and one follows, so the walk reaches the end of the file with
    // a layer still due.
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
    // The empty layer is a bare 64-byte header, so the walk moves by 64 + 0 and finds the next
    // layer right behind it.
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
        // The file has 32 + 2 * 68 = 168 bytes, so the cuts fall in the composition header, in
        // both layer headers and in the pixel bytes. The successful load before the loop gives the
        // first failure something to clear.
        EXPECT_FALSE(Load(image, Bytes(file.begin(), file.begin() + ptrdiff_t(n)))) << n;
        EXPECT_FALSE(image.HasSubImageArray()) << n;
    }
}

TEST(ImageFileComposition, EmptyAndDepthBound)
{
    UDIB image;
    // Zero layers is valid: the array exists but has no entries, so HasSubImageArray and
    // subImageCount answer different questions.
    ASSERT_TRUE(Load(image, CompositionHeader(0, 8, 9)));
    EXPECT_TRUE(image.HasSubImageArray());
    EXPECT_EQ(image.subImageCount, 0u);
    EXPECT_EQ(image.Width(), 8);

    Bytes file = Layer(1);
    // After the loop kMaxCompositionDepth compositions surround the picture. That is the deepest
    // nesting accepted; one more wrapper is refused.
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
    // The loop wrote the same path three times, so pic.vks is the one entry expected here.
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
    // Both the length of the first image and the position where the second begins.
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
    // Offsets in a graphics header count from that image's own start, so the second image loads
    // from the middle of the file by moving the pointer alone.
    ASSERT_TRUE(image.LoadGraphicsData(all.data() + first, all.size() - size_t(first)));
    EXPECT_EQ(image.opacity, 245);
    EXPECT_EQ(std::memcmp(image.pixels, b.data(), 3), 0);
}

TEST(ImageFileBmp, SaveAndLoadBack)
{
    TempDir dir;
    UDIB image = dibtest::Make(3, 2, {0x80010203, 0x00040506, 0xFF070809, 0x10111213, 0x20141516, 0x30171819});
    // SaveImageBMP adds the extension itself: "shot" becomes shot.bmp.
    ASSERT_TRUE(SaveImageBMP(dir / u"shot", image));
    const Bytes b = ReadBytes(dir / u"shot.bmp");
    // 54 header bytes, then two rows of 3 * 3 = 9 bytes padded to 12.
    EXPECT_EQ(b.size(), 54u + 2 * 12);
    UDIB back;
    ASSERT_TRUE(back.LoadFile(dir / u"shot.bmp"));
    // 24-bit rows carry no alpha, so 0x80010203 comes back as 0xFF010203.
    EXPECT_EQ(dibtest::Pixels(back), (std::vector<uint32_t>{0xFF010203, 0xFF040506, 0xFF070809, 0xFF111213,
                                                            0xFF141516, 0xFF171819}));
    EXPECT_FALSE(SaveImageBMP(dir / u"none", UDIB()));
    // The refused save created no file, and the failed load must also drop the pixels that back
    // still holds.
    EXPECT_FALSE(back.LoadFile(dir / u"none.bmp"));
    EXPECT_FALSE(back.HasPixels());
}

namespace {

// Restores the default image limits after each case.
class ImageLimitsTest : public ::testing::Test {
protected:
    // GetImageLimits hands out a reference to shared state, so a lowered limit would carry over
    // into later tests. GoogleTest runs TearDown after a failed ASSERT too.
    void TearDown() override { GetImageLimits() = ImageLimits{}; }
    LogCapture log;
};

// A picture with empty run-length planes: only the header says how large it is.
Bytes EmptyPlanes(int32_t width, int32_t height, int32_t format)
{
    // Each plane is just a 4-byte length of 0, so a format 1 file takes 64 + 3 * 4 = 76 bytes
    // whatever size it declares.
    const int32_t planes = format == 0 ? 4 : format == 1 ? 3 : 1;
    ByteBuilder data;
    for (int32_t i = 0; i < planes; ++i) data.u32(0);
    return GraphicsFixture(width, height, format, 1, 0, data.take()).Build();
}

Bytes Composition(int32_t width, int32_t height, const std::vector<Bytes>& layers)
{
    ByteBuilder b;
    b.bytes(CompositionHeader(uint32_t(layers.size()), width, height));
    for (const Bytes& layer : layers) b.bytes(layer);
    return b.take();
}

// The most memory the process has held so far (Linux), 0 when unknown.
uint64_t PeakResidentBytes()
{
    const Bytes status = ReadBytes(u"/proc/self/status");
    const std::string text(status.begin(), status.end());
    const size_t at = text.find("VmHWM:");
    // The value is given in kB, hence the factor 1024. The 6 skips the label, and strtoull skips
    // the blanks after it.
    return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + 6, nullptr, 10) * 1024;
}

} // namespace

TEST_F(ImageLimitsTest, HostileDeclaredSizesAreRefusedBeforeAllocating)
{
    // 32767 * 16383 * 4 is 2,147,287,044, just under 2^31, so the refusal has to come from the
    // limit and not from a 32-bit overflow.
    const Bytes rgb = EmptyPlanes(32767, 16383, 1);
    ASSERT_EQ(rgb.size(), 76u);
    const Bytes two = Composition(32767, 16383, {rgb, rgb});
    ASSERT_EQ(two.size(), 184u);
    std::vector<Bytes> fifty(50, EmptyPlanes(32767, 16383, 0));
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"24-bit picture", rgb},
        {"composition of two", two},
        {"fifty 32-bit layers", Composition(800, 600, fifty)},
    };
    // The high-water mark never falls, so it is read before the loads and only its growth is
    // judged.
    const uint64_t peak = PeakResidentBytes();
    for (const Case& c : cases) {
        UDIB image;
        EXPECT_FALSE(Load(image, c.file)) << c.what;
        EXPECT_EQ(image.capacity, 0u) << c.what;
        EXPECT_FALSE(image.HasSubImageArray()) << c.what;
    }
    // One message per file: loading stops at the first refusal, even with fifty oversized layers.
    EXPECT_EQ(log.Count(u"画像が大きすぎます"), 3u);
    EXPECT_LT(PeakResidentBytes(), peak + (64u << 20));
}

TEST_F(ImageLimitsTest, PlanesThatStopShortTouchOnlyWhatTheyDecode)
{
    // At the default limit a 76-byte file may still declare a 1 GiB picture:
    // it loads, but the undecoded pixels are neither written nor made opaque.
    const uint64_t peak = PeakResidentBytes();
    {
        UDIB image;
        ASSERT_TRUE(Load(image, EmptyPlanes(16384, 16384, 1)));
        EXPECT_EQ(image.ImageSize(), uint32_t(1) << 30);
        EXPECT_EQ(dibtest::Px(image, 0, 0), 0u);
        EXPECT_EQ(dibtest::Px(image, 16383, 16383), 0u);
        // A second layer of that size is over the composition's total.
        const Bytes big = EmptyPlanes(16384, 16384, 0);
        // Each layer alone is 1 GiB and acceptable, so only the sum of both can cause the refusal.
        EXPECT_FALSE(Load(image, Composition(16384, 16384, {big, big})));
        EXPECT_EQ(log.Count(u"合成画像のレイヤーが大きすぎます"), 1u);
    }
    EXPECT_LT(PeakResidentBytes(), peak + (64u << 20));

    // Planes of two samples in a 4 x 1 picture: alpha 255 as far as they
    // reach, the rest zero, also where the store held an opaque picture.
    const Bytes rle = ByteBuilder().u32(3).u8(1).u8(0x10).u8(0x11).take();
    Bytes planes;
    // Each plane has length 3, a control byte 1 for two literals, then 0x10 and 0x11. As B, G and
    // R they give two pixels, 0x101010 and 0x111111.
    for (int i = 0; i < 3; ++i) planes.insert(planes.end(), rle.begin(), rle.end());
    const Bytes shortFile = GraphicsFixture(4, 1, 1, 1, 0, planes).Build();
    UDIB image;
    ASSERT_TRUE(Load(image, GraphicsFixture(4, 1, 1, 0, 0, Bytes(12, 0x77)).Build()));
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(Load(image, shortFile));
        EXPECT_EQ(dibtest::Pixels(image), (std::vector<uint32_t>{0xFF101010, 0xFF111111, 0, 0})) << pass;
        // The first pass loads over the opaque picture, the second after a release; both must give
        // the same pixels.
        image.Release();
    }
}

TEST_F(ImageLimitsTest, APictureAtTheLimitLoadsOneMoreRowIsRefused)
{
    // The limit of 2048 counts area and not shape, so the 32 x 64 mask below passes as well.
    GetImageLimits().maxPixels = 64 * 32;
    UDIB image;
    EXPECT_TRUE(Load(image, GraphicsFixture(64, 32, 0, 0, 0, Bytes(64 * 32 * 4, 1)).Build()));
    EXPECT_TRUE(Load(image, EmptyPlanes(64, 32, 1)));
    EXPECT_TRUE(Load(image, BmpFixture(64, 32, 24, Bytes(64 * 3 * 32)).Build()));
    EXPECT_TRUE(image.Create(64, 32));
    EXPECT_TRUE(image.CreateMask(32, 64));
    EXPECT_EQ(log.Count(u"画像が大きすぎます"), 0u);

    EXPECT_FALSE(Load(image, GraphicsFixture(64, 33, 0, 0, 0, Bytes(64 * 33 * 4, 1)).Build()));
    EXPECT_FALSE(Load(image, EmptyPlanes(64, 33, 1)));
    EXPECT_FALSE(Load(image, BmpFixture(64, 33, 24, Bytes(64 * 3 * 33)).Build()));
    EXPECT_FALSE(image.Create(65, 32));
    EXPECT_FALSE(image.CreateFilled(32, 65, 0xFF000000));
    EXPECT_FALSE(Load(image, CompositionHeader(0, 65, 32)));   // whoever draws it makes one that large
    // The six refusals above log once each: three pictures, two creations and one composition
    // header.
    EXPECT_EQ(log.Count(u"画像が大きすぎます"), 6u);
    EXPECT_FALSE(image.HasPixels());
}

TEST_F(ImageLimitsTest, ACompositionCrossingTheTotalAtItsThirdLayerIsRefusedWhole)
{
    const Bytes layer = GraphicsFixture(4, 4, 0, 0, 0, TestPixels(4, 4, 4)).Build();   // 64 bytes decoded
    const Bytes three = Composition(4, 4, {layer, layer, layer});
    // Three layers of 64 bytes make 192, exactly the limit, which still passes.
    GetImageLimits().maxCompositionBytes = 3 * 64;
    UDIB image;
    ASSERT_TRUE(Load(image, three));
    EXPECT_EQ(image.subImageCount, 3u);
    // Nested layers count toward the outermost composition's total.
    GetImageLimits().maxCompositionBytes = 3 * 64 - 1;
    // The nested file adds up to 64 + (64 + 64) = 192 as well, one over the limit. Two pictures
    // fit before the third crosses it, and those two must be dropped.
    for (const Bytes& file : {three, Composition(4, 4, {layer, Composition(4, 4, {layer, layer})})}) {
        EXPECT_FALSE(Load(image, file));
        EXPECT_FALSE(image.HasSubImageArray());
        EXPECT_FALSE(image.HasPixels());
    }
    EXPECT_EQ(log.Count(u"合成画像のレイヤーが大きすぎます"), 2u);
    // The total is per load: the next composition starts afresh.
    GetImageLimits().maxCompositionBytes = 2 * 64;
    // A total carried over from the first load would reach 256 in the second and fail it.
    EXPECT_TRUE(Load(image, Composition(4, 4, {layer, layer})));
    EXPECT_TRUE(Load(image, Composition(4, 4, {layer, layer})));
}
