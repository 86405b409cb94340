#include <gtest/gtest.h>

#include "base/DIB.h"
#include "DIBTestSupport.h"

using namespace dibtest;

TEST(DIBLifetime, CreateSetsHeaderCellClipAndDefaults)
{
    UDIB image;
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.cellCount, 0u);
    EXPECT_EQ(image.opacity, 255);
    ASSERT_TRUE(image.Create(5, 3, 4));
    EXPECT_EQ(image.header.size, 40u);
    EXPECT_EQ(image.header.planes, 1);
    EXPECT_EQ(image.BitCount(), 32);
    EXPECT_EQ(image.ImageSize(), 60u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.pixels) % 16, 0u);
    EXPECT_EQ(image.cell, (DIBRect{0, 0, 5, 3}));
    EXPECT_EQ(image.clip, (Rect{0, 0, 5, 3}));
    EXPECT_EQ(image.cellCount, 1u);
    EXPECT_EQ(image.blendMode, 2);
    EXPECT_EQ(image.scale, 1.0f);

    // 8-bit rows are rounded up to four bytes in the image size.
    ASSERT_TRUE(image.Create(5, 3, 1));
    EXPECT_EQ(image.ImageSize(), 24u);
    EXPECT_EQ(image.BitCount(), 8);
}

TEST(DIBLifetime, SizesThatCannotBeHeldFailInsteadOfWrapping)
{
    UDIB image;
    EXPECT_FALSE(image.Create(0x40000000, 0x40000000, 4));
    EXPECT_FALSE(image.HasPixels());
    EXPECT_FALSE(image.Create(70000, 70000, 4));
    EXPECT_FALSE(image.Create(-1, 10, 4));
    EXPECT_FALSE(image.Create(4, 4, 3));
    EXPECT_TRUE(image.Create(4, 4, 4));
}

TEST(DIBLifetime, StoreOnlyGrows)
{
    UDIB image;
    ASSERT_TRUE(image.Create(8, 8, 4));
    uint8_t* store = image.pixels;
    ASSERT_TRUE(image.Create(4, 4, 4));
    EXPECT_EQ(image.pixels, store);
    EXPECT_EQ(image.capacity, 256u);
}

TEST(DIBPixels, RowsAreStoredBottomUp)
{
    UDIB image = Make(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    const uint32_t* memory = reinterpret_cast<const uint32_t*>(image.pixels);
    // The first row in memory is the picture's bottom row.
    EXPECT_EQ(memory[0], 0xFF000003u);
    EXPECT_EQ(memory[1], 0xFF000004u);
    EXPECT_EQ(image.GetPixel(0, 0), int32_t(0xFF000001u));
    EXPECT_EQ(image.GetPixel(1, 1), int32_t(0xFF000004u));
}

TEST(DIBPixels, GetPixelSubtractsOffsetAndReadsMasksSigned)
{
    UDIB image = Make(2, 1, {0x80112233, 0x7F000000});
    image.offsetX = 10;
    EXPECT_EQ(image.GetPixel(10, 0), int32_t(0x80112233u));
    EXPECT_EQ(image.GetPixel(0, 0), -1);
    EXPECT_EQ(image.GetPixel(12, 0), -1);

    UDIB mask;
    ASSERT_TRUE(mask.CreateMask(3, 1));
    EXPECT_EQ(mask.GetPixel(0, 0), -1); // 255 read signed, same as outside
    mask.PixelRow(0)[1] = 5;
    mask.PixelRow(0)[2] = 0;
    EXPECT_EQ(mask.GetPixel(1, 0), 5);
    EXPECT_TRUE(mask.GetMaskValue(1, 0));
    EXPECT_FALSE(mask.GetMaskValue(2, 0));
    EXPECT_FALSE(mask.GetMaskValue(3, 0));
    EXPECT_FALSE(image.GetMaskValue(10, 0));
    EXPECT_EQ(mask.GetColorBits(), nullptr);
    EXPECT_EQ(image.GetColorBits(), image.pixels);
}

TEST(DIBDrawBasics, AlphaBlendOfOnePixel)
{
    UDIB target = Make(1, 1, {0x40102030});
    UDIB source = Make(1, 1, {0x80F0E0D0});
    ASSERT_TRUE(target.Draw(-1, 0, 0, source));
    // lerp at weight 128: c + (((s - c) x 128) >> 8); alpha 0x40 + 0x80.
    EXPECT_EQ(Px(target, 0, 0), 0xC0808080u);
}
