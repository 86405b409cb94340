/*
 * Tests the image class itself: creating, growing, copying and releasing its pixel store, reading
 * pixels, cells and bounds, and the drawing primitives. Pixels are stored bottom row first while
 * coordinates count from the top, so tests that touch the store directly must turn the rows round.
 * Expected pictures are written out whole, which also catches writes outside the intended area.
 * Several tests hold the code to extreme sizes and offsets, where int arithmetic would wrap.
 */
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
    // 40 bytes is the size of the Windows BITMAPINFOHEADER.
    EXPECT_EQ(image.header.size, 40u);
    EXPECT_EQ(image.header.planes, 1);
    EXPECT_EQ(image.BitCount(), 32);
    // 5 x 3 pixels of 4 bytes.
    EXPECT_EQ(image.ImageSize(), 60u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.pixels) % 16, 0u);
    EXPECT_EQ(image.cell, (DIBRect{0, 0, 5, 3}));
    EXPECT_EQ(image.clip, (Rect{0, 0, 5, 3}));
    EXPECT_EQ(image.cellCount, 1u);
    // Creating selects mode 2, whereas a released image has mode 0.
    EXPECT_EQ(image.blendMode, 2);
    EXPECT_EQ(image.scale, 1.0f);

    // 8-bit rows are rounded up to four bytes in the image size.
    ASSERT_TRUE(image.Create(5, 3, 1));
    // A row of 5 bytes takes 8, so 3 rows take 24.
    EXPECT_EQ(image.ImageSize(), 24u);
    EXPECT_EQ(image.BitCount(), 8);
}

TEST(DIBLifetime, SizesThatCannotBeHeldFailInsteadOfWrapping)
{
    UDIB image;
    // In 32 bits the row size 0x40000000 x 4 alone would wrap to 0 and look like a tiny image.
    EXPECT_FALSE(image.Create(0x40000000, 0x40000000, 4));
    EXPECT_FALSE(image.HasPixels());
    // Needs 19,600,000,000 bytes, more than 32 bits can count.
    EXPECT_FALSE(image.Create(70000, 70000, 4));
    EXPECT_FALSE(image.Create(-1, 10, 4));
    // Three bytes per pixel is not an accepted depth.
    EXPECT_FALSE(image.Create(4, 4, 3));
    EXPECT_TRUE(image.Create(4, 4, 4));

    // A store that cannot be reserved releases the whole image.
    ASSERT_TRUE(image.SetSubImageCount(1));
    // Given a non-default value so that the reset after the failed reservation can be seen.
    image.offsetX = 3;
    EXPECT_FALSE(image.ReservePixels(size_t(1) << 40));
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.offsetX, 0);
    EXPECT_FALSE(image.HasSubImageArray());
}

TEST(DIBLifetime, StoreOnlyGrows)
{
    UDIB image;
    ASSERT_TRUE(image.Create(8, 8, 4));
    uint8_t* store = image.pixels;
    ASSERT_TRUE(image.Create(4, 4, 4));
    // 4 x 4 needs 64 bytes and fits the existing 256, so the pointer stays the same and capacity
    // keeps the larger size.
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
    // 12 - 10 = 2 is the first column past a picture 2 wide.
    EXPECT_EQ(image.GetPixel(12, 0), -1);

    UDIB mask;
    ASSERT_TRUE(mask.CreateMask(3, 1));
    // A new mask is filled with 255. A caller therefore cannot tell a full mask pixel from a miss
    // through GetPixel; GetMaskValue separates the two.
    EXPECT_EQ(mask.GetPixel(0, 0), -1); // 255 read signed, same as outside
    mask.PixelRow(0)[1] = 5;
    mask.PixelRow(0)[2] = 0;
    EXPECT_EQ(mask.GetPixel(1, 0), 5);
    EXPECT_TRUE(mask.GetMaskValue(1, 0));
    EXPECT_FALSE(mask.GetMaskValue(2, 0));
    EXPECT_FALSE(mask.GetMaskValue(3, 0));
    // A 32-bit image has no mask value, so the answer is false even inside it.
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

TEST(DIBLifetime, ReleaseResetsEverything)
{
    UDIB image = Make(2, 2, {1, 2, 3, 4});
    image.offsetX = 3;
    image.scale = 2.0f;
    image.rotationZ = 5.0f;
    image.opacity = 7;
    image.SetPalette(0, nullptr);
    image.Release();
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.capacity, 0u);
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.offsetX, 0);
    EXPECT_EQ(image.scale, 1.0f);
    EXPECT_EQ(image.rotationZ, 0.0f);
    EXPECT_EQ(image.opacity, 255);
    EXPECT_EQ(image.cellCount, 0u);
    // Back to 0, not to the 2 that Create sets.
    EXPECT_EQ(image.blendMode, 0);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.clip, Rect{});
}

TEST(DIBLifetime, CopyIsDeepAndLeavesTheQuadBehind)
{
    UDIB source = Make(2, 1, {0xFF000001, 0xFF000002});
    source.offsetX = 4;
    source.rotationZ = 30.0f;
    source.UpdateTransform();
    const uint32_t palette[2] = {0x11, 0x22};
    source.SetPalette(2, palette);
    source.SetSubImageCount(1);
    source.SubImage(0) = Make(1, 1, {0xFF0000AA});

    UDIB copy(source);
    EXPECT_NE(copy.pixels, source.pixels);
    EXPECT_EQ(Pixels(copy), Pixels(source));
    EXPECT_EQ(copy.offsetX, 4);
    // The flag is copied but the quad is not: facing 0 marks the copy as not ready to be drawn
    // rotated.
    EXPECT_EQ(copy.transformed, 1);
    EXPECT_EQ(copy.facing, 0.0f); // needs UpdateTransform before a rotated draw
    EXPECT_EQ(copy.palette[1], 0x22u);
    ASSERT_EQ(copy.subImageCount, 1u);
    // Layers are duplicated too, so changing one in the copy leaves the source's layer alone.
    EXPECT_NE(&copy.SubImage(0), &source.SubImage(0));
    EXPECT_EQ(Px(copy.SubImage(0), 0, 0), 0xFF0000AAu);

    // A source with neither pixels nor sub-images leaves the target unchanged.
    UDIB empty;
    // Copying from an empty image is not a way to clear the target; Release does that.
    copy.Copy(empty);
    EXPECT_EQ(copy.offsetX, 4);
    EXPECT_EQ(Px(copy, 1, 0), 0xFF000002u);
}

TEST(DIBCells, CountsCellsAndClip)
{
    UDIB image;
    image.Create(3, 5, 4);
    // Zero is taken as one cell, which avoids a division by zero and keeps the full height.
    image.SetCellCount(0);
    EXPECT_EQ(image.cellCount, 1u);
    EXPECT_EQ(image.cell, (DIBRect{0, 0, 3, 5}));
    // 5 / 2 = 2 rows per cell, so row 4 is left over.
    image.SetCellCount(2); // the remainder row belongs to no cell
    EXPECT_EQ(image.cell, (DIBRect{0, 0, 3, 2}));
    EXPECT_FALSE(image.SetCell(0)); // already current
    // Valid cells are 0 and 1. False therefore means "no change", whether the index is out of
    // range or already current.
    EXPECT_FALSE(image.SetCell(2));
    EXPECT_TRUE(image.SetCell(1));
    EXPECT_EQ(image.cell.y, 2);
    EXPECT_EQ(image.currentCell, 1u);

    image.SetClipRect(2, 1, 1, 9);
    // Left 2 is not below right 1, so it falls back to 0; bottom 9 is cut to the height 5.
    EXPECT_EQ(image.clip, (Rect{0, 1, 1, 5}));
    image.SetClipRect(-3, -1, -2, 4); // negative counts as larger than any positive
    EXPECT_EQ(image.clip, (Rect{0, 0, 3, 4}));
}

TEST(DIBCells, HitTestUsesTheTopCellAndAlphaHalf)
{
    UDIB button = Make(2, 4, {0x80000000, 0x7F000000, 0, 0, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
    button.SetCellCount(2);
    // Cell 1 is fully opaque, so the misses below show that the test still reads cell 0.
    button.SetCell(1);
    button.offsetX = 10;
    EXPECT_TRUE(button.HitTest(10, 0));
    // Alpha 0x7F is just under the threshold; its neighbour with 0x80 counts as a hit.
    EXPECT_FALSE(button.HitTest(11, 0));
    EXPECT_FALSE(button.HitTest(10, 1));
    EXPECT_FALSE(button.HitTest(10, 2)); // below the cell height
    EXPECT_FALSE(button.HitTest(9, 0));
}

TEST(DIBCells, BoundsOfPlainTransformedAndComposedImages)
{
    UDIB image;
    image.Create(4, 6, 4);
    image.SetCellCount(2);
    image.offsetX = 5;
    image.offsetY = -1;
    Rect r;
    image.GetBounds(r);
    // Two cells share 6 rows, so the height is 3 and the bottom is -1 + 3 = 2.
    EXPECT_EQ(r, (Rect{5, -1, 9, 2}));

    UDIB comp;
    comp.Create(10, 10, 4);
    comp.SetSubImageCount(2);
    comp.SubImage(0).Create(2, 2, 4);
    comp.SubImage(0).offsetX = -3;
    comp.SubImage(1).Create(4, 4, 4);
    comp.SubImage(1).offsetX = 8;
    comp.SubImage(1).offsetY = 9;
    comp.offsetY = 1;
    comp.GetBounds(r);
    // The union of the layers, moved by the container's offset: layer 0 covers (-3, 1) to (-1, 3)
    // and layer 1 covers (8, 10) to (12, 14).
    EXPECT_EQ(r, (Rect{-3, 1, 12, 14}));

    // Offsets near the ends of the int range give bounds held at those ends.
    image.offsetX = INT32_MAX - 1;
    image.offsetY = INT32_MIN;
    image.GetBounds(r);
    EXPECT_EQ(r, (Rect{INT32_MAX - 1, INT32_MIN, INT32_MAX, INT32_MIN + 3}));
    comp.SubImage(1).offsetX = INT32_MAX;
    comp.offsetX = 10;
    comp.offsetY = INT32_MIN;
    comp.GetBounds(r);
    // Left comes from layer 0, -3 + 10 = 7. Layer 1 reaches beyond the int range on the right and
    // is held at INT32_MAX; its bottom is 9 + 4 above INT32_MIN.
    EXPECT_EQ(r, (Rect{7, INT32_MIN, INT32_MAX, INT32_MIN + 13}));
}

TEST(DIBPrimitives, FillClipsToClipAndImageButNotWithoutARectangle)
{
    UDIB image;
    image.CreateFilled(4, 3, 0);
    image.SetClipRect(1, 0, 3, 3);
    DIBRect r{0, 1, 10, 1};
    image.Fill(&r, 0x12345678);
    // The rectangle asks for ten columns of row 1; the clip leaves columns 1 and 2.
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0x12345678, 0x12345678, 0, 0, 0, 0, 0}));
    // Without a rectangle the whole image is filled and the clip is ignored.
    image.Fill(nullptr, 0x7F7F7F7F);
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(12, 0x7F7F7F7F));
    image.Clear();
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(12, 0));

    UDIB mask;
    mask.CreateMask(2, 2);
    mask.Fill(nullptr, 0);
    mask.Clear();
    EXPECT_EQ(mask.PixelRow(0)[0], 255); // 8-bit images are left alone

    // A composition clears its layers.
    UDIB comp;
    comp.SetSubImageCount(1);
    comp.SubImage(0) = Make(1, 1, {0xFFFFFFFF});
    comp.Clear();
    EXPECT_EQ(Px(comp.SubImage(0), 0, 0), 0u);
}

TEST(DIBPrimitives, FillBlendMovesColourTowardTheFillAndKeepsAlpha)
{
    // c + ((alpha x (k - c)) >> 8) with an arithmetic shift: G 255 + (-32640 >> 8) = 127.
    std::vector<uint32_t> start;
    for (uint32_t i = 0; i < 7; ++i) start.push_back(i == 0 ? 0xFF00FF40u : dibtest::PatternPixel(i));
    UDIB image = Make(7, 1, start);
    image.FillBlend(nullptr, 0x80FF0000);
    // Red goes from 0 to (255 x 128) >> 8 = 127, and blue from 64 to 64 - 32 = 32 = 0x20.
    EXPECT_EQ(Px(image, 0, 0), 0xFF7F7F20u);
    for (int32_t x = 1; x < 7; ++x) {
        const uint32_t p = start[size_t(x)];
        // Repeats the formula for the pattern pixels. The values are signed because k - c is
        // negative whenever the channel has to fall.
        auto ch = [&](int s, int32_t k) {
            const int32_t c = int32_t((p >> s) & 0xFF);
            return uint32_t(c + ((128 * (k - c)) >> 8)) << s;
        };
        EXPECT_EQ(Px(image, x, 0), (p & 0xFF000000u) | ch(16, 255) | ch(8, 0) | ch(0, 0));
    }
    UDIB same = Make(1, 1, {0x11223344});
    same.FillBlend(nullptr, 0x00FFFFFF);
    EXPECT_EQ(Px(same, 0, 0), 0x11223344u);
    same.FillBlend(nullptr, 0xFFABCDEF);
    // At alpha 255 the fill value is written whole, alpha included, rather than blended: the old
    // alpha 0x11 is gone.
    EXPECT_EQ(Px(same, 0, 0), 0xFFABCDEFu);
}

TEST(DIBPrimitives, FrameEdgesAreInclusiveAndCutByTheLimits)
{
    UDIB image;
    image.CreateFilled(5, 5, 0);
    const uint32_t X = 0xFFFFFFFF;
    // The far edges lie at 1 + 2 = 3, so a width of 2 draws a frame three pixels wide.
    image.DrawFrame(X, DIBRect{1, 1, 2, 2});
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0, 0, 0, 0, 0, //
                                                    0, X, X, X, 0, //
                                                    0, X, 0, X, 0, //
                                                    0, X, X, X, 0, //
                                                    0, 0, 0, 0, 0}));
    image.CreateFilled(5, 5, 0);
    image.SetClipRect(0, 0, 3, 5);
    image.DrawFrame(X, DIBRect{1, 1, 3, 2}); // the right edge at column 4 is cut away
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0, 0, 0, 0, 0, //
                                                    0, X, X, 0, 0, //
                                                    0, X, 0, 0, 0, //
                                                    0, X, X, 0, 0, //
                                                    0, 0, 0, 0, 0}));
    image.CreateFilled(5, 5, 0);
    // Cut by the image's border, the frame keeps column 4 alone, too little for a frame.
    image.DrawFrame(X, DIBRect{4, 0, 3, 3}); // one column left: nothing
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(25, 0));
}

TEST(DIBPrimitives, EllipseAndRoundRectAreSymmetricWhiteShapes)
{
    UDIB image;
    image.CreateFilled(10, 6, 0);
    // With even sides the centre falls between pixels, so column x mirrors to 9 - x and row y to 5
    // - y.
    image.FillEllipse(DIBRect{0, 0, 10, 6});
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            EXPECT_EQ(Px(image, x, y), Px(image, 9 - x, y));
            EXPECT_EQ(Px(image, x, y), Px(image, x, 5 - y));
        }
    EXPECT_EQ(Px(image, 0, 0), 0u);
    EXPECT_EQ(Px(image, 5, 3), 0xFFFFFFFFu);
    EXPECT_EQ(Px(image, 0, 3), 0xFFFFFFFFu);
    EXPECT_EQ(Px(image, 5, 0), 0xFFFFFFFFu);

    image.CreateFilled(20, 20, 0);
    // Closes the last row, so the vertical symmetry is broken and the loop below checks rows 0 to
    // 18 from left to right.
    image.SetClipRect(0, 0, 20, 19);
    image.FillRoundRect(DIBRect{0, 0, 20, 20});
    EXPECT_EQ(Px(image, 0, 0), 0u);
    EXPECT_EQ(Px(image, 1, 1), 0u);
    EXPECT_EQ(Px(image, 10, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(image, 0, 10), 0xFFFFFFFFu);
    EXPECT_EQ(Px(image, 19, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Px(image, 10, 19), 0u); // outside the clip
    for (int32_t y = 0; y < 19; ++y)
        for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(Px(image, x, y), Px(image, 19 - x, y));
}

TEST(DIBPrimitives, AntiAliasedLineBlendsByCoverage)
{
    UDIB image;
    image.CreateFilled(5, 3, 0);
    image.offsetX = 1;
    image.DrawLineAA(0xFFFF0000, 1, 1, 5, 1); // moved by the offset to (0, 1)-(4, 1)
    // End points have coverage 0.5: weight floor(127.5) = 127, red (255 x 127) >> 8.
    const uint32_t end = 0x7F7E0000, full = 0xFFFF0000;
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0, 0, 0, 0, 0, end, full, full, full, end, 0, 0, 0, 0, 0}));
    // A diagonal: end points at half coverage, the middle pixel whole.
    UDIB diagonal;
    diagonal.CreateFilled(3, 3, 0);
    diagonal.DrawLineAA(0xFF0000FF, 0, 0, 2, 2);
    const uint32_t dEnd = 0x7F00007E, dFull = 0xFF0000FF;
    EXPECT_EQ(Pixels(diagonal), (std::vector<uint32_t>{dEnd, 0, 0, 0, dFull, 0, 0, 0, dEnd}));

    UDIB none;
    none.CreateFilled(3, 3, 0);
    // A colour with alpha 0 leaves the image as it was.
    none.DrawLineAA(0, 0, 0, 2, 2);
    EXPECT_EQ(Pixels(none), std::vector<uint32_t>(9, 0));
    none.DrawLineAA(0xFF00FF00, 1, 0, 1, 2); // steep: swapped axes
    EXPECT_EQ(Px(none, 1, 1), 0xFF00FF00u);
    EXPECT_EQ(Px(none, 0, 1), 0u);
}

TEST(DIBPrimitives, ComposeByMaskCopiesRunsOfTheIndex)
{
    UDIB out, first = Make(2, 2, {1, 2, 3, 4}), second = Make(2, 2, {5, 6, 7, 8}), third = Make(2, 2, {9, 9, 9, 9});
    out.CreateFilled(2, 2, 0);
    UDIB mask;
    mask.CreateMask(2, 2);
    // Memory order: bottom row first.
    mask.pixels[0] = 5;
    mask.pixels[1] = 200;
    mask.pixels[2] = 5;
    mask.pixels[3] = 5;
    // Mask pixels equal to the index take the second image, the others the first. The 200 sits at
    // memory index 1, the bottom right pixel, so that one keeps 4.
    EXPECT_EQ(out.ComposeByMask(5, mask, first, second, third), 5);
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{5, 6, 7, 4}));
    EXPECT_EQ(out.ComposeByMask(200, mask, first, second, third), 200); // 200 is not below 128
    // Even the pixel whose mask is 200 comes from the first image, because the index is outside 0
    // to 127.
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{1, 2, 3, 4}));
    out.Fill(nullptr, 0);
    // -1 also composes the whole first image and is returned as given, so this result does not by
    // itself mean failure.
    EXPECT_EQ(out.ComposeByMask(-1, mask, first, second, third), -1);
    EXPECT_EQ(Pixels(out), (std::vector<uint32_t>{1, 2, 3, 4}));
    UDIB small = Make(1, 1, {0});
    // Image sizes must match the target; on a mismatch the call returns -1.
    EXPECT_EQ(out.ComposeByMask(5, mask, first, small, third), -1);
    EXPECT_EQ(out.ComposeByMask(5, mask, small, second, third), -1);
    EXPECT_EQ(out.ComposeByMask(5, first, first, second, third), -1); // mask must be 8-bit
}

TEST(DIBPrimitives, HugeShapesOnlyWalkTheVisibleRows)
{
    UDIB image;
    image.CreateFilled(4, 4, 0);
    // The ellipse is centred on (0, 0) with radii of a billion, so the image lies deep inside.
    // Squared radii reach 10^18, far beyond 32 bits.
    image.FillEllipse(DIBRect{-1000000000, -1000000000, 2000000000, 2000000000});
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(16, 0xFFFFFFFF));
    image.CreateFilled(4, 4, 0);
    // The top edge is row 2 and the corners are far away to the sides, so row 2 is filled from
    // column 0 while row 1 stays clear.
    image.FillRoundRect(DIBRect{-1000000000, 2, 2000000000, 2000000000});
    EXPECT_EQ(Px(image, 0, 1), 0u);
    EXPECT_EQ(Px(image, 0, 2), 0xFFFFFFFFu);
}
