/*
 * Exercises loading, reducing, saving and tiling of pictures against real files in a temporary
 * game folder. Each test writes its resources there, lets the graphics functions find them by
 * name, configuration line or value tree node, and then compares single pixels or file bytes. The
 * resource manager, configuration, screen tile, screen size and JPEG writer are process-wide
 * state, so the fixture sets or resets them around each test. Resources and configuration must be
 * in place before the first call that looks them up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "DIBTestSupport.h"
#include "ImageFixtures.h"
#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/ImageFormat.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "base/ValueTree.h"
#include "platform/Jpeg.h"
#include "support/TestSupport.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Copies by range rather than as a C string, so zero bytes inside a picture survive into the
// archive entry.
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A game folder as the working folder with fresh resource, configuration and
// tile state, and an 800 x 600 screen.
struct GraphicsFixtureTest : ::testing::Test {
    // The order of these two members matters: cwd is initialised from game, and members are
    // destroyed in reverse, so cwd goes before the folder it points to.
    TempDir game;
    ScopedCurrentDir cwd{game.path()};

    void SetUp() override
    {
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<ConfigStore>::Reset();
        ResetScreenTileForTest();
        ResetLogForTest();
        // TearDown does not restore the screen size; a test that changes it relies on this call to
        // set 800 x 600 again for the next one.
        SetGraphicsScreenSize(800, 600);
    }
    void TearDown() override
    {
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<ConfigStore>::Reset();
        ResetScreenTileForTest();
        // SetUp does not touch the JPEG writer, so a replacement has to be undone here, even when
        // a failed assertion ended the test early.
        platform::ResetJpegWriterForTest();
    }
};

// A 2 x 2 raw picture of one colour (B, G, R, A bytes).
Bytes Solid(uint8_t b, uint8_t g, uint8_t r) { return GraphicsFixture(2, 2, 0, 0, 0, {b, g, r, 255, b, g, r, 255, b, g, r, 255, b, g, r, 255}).Build(); }

struct JpegCall {
    std::u16string path;
    int32_t width = 0, height = 0;
    Bytes firstRow;
    int calls = 0;
};
// Global because RecordJpeg is a plain function and has no object to record into; a test clears it
// before use.
JpegCall g_jpeg;
bool RecordJpeg(std::u16string_view path, int32_t width, int32_t height, const uint8_t* rows)
{
    g_jpeg.path = path;
    g_jpeg.width = width;
    g_jpeg.height = height;
    // Copies the first row with its padding: 3 bytes per pixel rounded up to a multiple of 4, so a
    // width of 2 gives 6 and then 8 bytes.
    g_jpeg.firstRow.assign(rows, rows + (size_t(width) * 3 + 3) / 4 * 4);
    ++g_jpeg.calls;
    return true;
}

} // namespace

TEST_F(GraphicsFixtureTest, SpecialNames)
{
    // After the star come red, green, blue and alpha as hex pairs, while the pixel is written
    // alpha first: FF000080 becomes 0x80FF0000. A character that is no hex digit counts as 0, so
    // in 12x45678 the pair "x4" gives 04.
    const struct {
        const char16_t* name;
        int32_t width;
        uint32_t pixel;
    } cases[] = {
        {u"black", 800, 0xFF000000}, {u"white", 800, 0xFFFFFFFF}, {u"transparent", 800, 0},
        {u"*FF000080", 800, 0x80FF0000}, {u"*00ff00Ff", 800, 0xFF00FF00}, {u"*12x45678", 800, 0x78120456},
        {u"*00000000", 800, 0},
    };
    for (const auto& c : cases) {
        UDIB image;
        ASSERT_TRUE(LoadImageByName(c.name, image)) << testing::PrintToString(std::u16string(c.name));
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), 600);
        // The last pixel of the last row is read, which shows that the fill reaches the far
        // corner.
        EXPECT_EQ(dibtest::Px(image, 799, 599), c.pixel) << testing::PrintToString(std::u16string(c.name));
    }
    UDIB image;
    // This name succeeds without producing a picture, so a true result alone does not promise
    // pixels.
    EXPECT_TRUE(LoadImageByName(u"reserved", image));
    EXPECT_EQ(image.Width(), 0);
    EXPECT_FALSE(image.HasPixels());
    EXPECT_FALSE(LoadImageByName(nullptr, image));
    EXPECT_FALSE(LoadImageByName(u"Black", image));   // exact text only: a resource name
}

TEST_F(GraphicsFixtureTest, ResourcesFromFoldersAndArchives)
{
    game.Write(u"graphics/bg01.bmp", BmpFixture(1, 1, 24, {1, 2, 3, 0}).Build());
    // A 2 x 2 picture at 4 bytes per pixel needs 16 bytes; with 3 the header is there but the data
    // falls short.
    game.Write(u"graphics/broken.vks", GraphicsFixture(2, 2, 0, 0, 0, Bytes(3)).Build());
    game.Write(u"graphics01.vka", ArchiveBytes(1, {{"pic.vks", AsString(Solid(9, 8, 7))}}));
    UDIB image;
    ASSERT_TRUE(LoadImageByName(u"bg01", image));
    EXPECT_EQ(dibtest::Px(image, 0, 0), 0xFF030201u);
    ASSERT_TRUE(LoadImageByName(u"pic", image));
    EXPECT_EQ(dibtest::Px(image, 1, 1), 0xFF070809u);
    EXPECT_FALSE(LoadImageByName(u"missing", image));
    EXPECT_FALSE(LoadImageByName(u"broken", image));
    // The image held "pic" before the two failed loads, so the old picture does not survive them.
    EXPECT_FALSE(image.HasPixels());
}

TEST_F(GraphicsFixtureTest, SpecificationsFromConfiguration)
{
    // Six rows divide evenly by the 1, 2 and 3 cells used below; 2 x 6 pixels of 4 bytes make the
    // 48 bytes.
    game.Write(u"graphics/btn.vks", GraphicsFixture(2, 6, 0, 0, 0, Bytes(48, 1)).Build());
    // The fields are name, cell count, x and y. Numbers may be expressions (1+2 is 3 cells), a
    // blank separates as a comma does, and an empty field keeps its default: "btn,,7" has 1 cell
    // and x 7.
    ASSERT_TRUE(ParseConfigText(GetConfigStore(),
                                "[ui]\nplain = btn\nfull = btn, 3, 10, 20\nexpr = btn,1+2,5*2, 40/2\nblank = btn 2\n"
                                "gap = btn,,7\nnone = missing, 3\n"));
    const ConfigSection* section = FindConfigSection(u"ui");
    const struct {
        const char16_t* key;
        uint32_t cells;
        int32_t x, y;
    } cases[] = {
        {u"plain", 1, 0, 0}, {u"full", 3, 10, 20}, {u"expr", 3, 10, 20}, {u"blank", 2, 0, 0}, {u"gap", 1, 7, 0},
    };
    for (const auto& c : cases) {
        UDIB image;
        ASSERT_TRUE(LoadImageSpecText(section, c.key, image)) << testing::PrintToString(std::u16string(c.key));
        EXPECT_EQ(image.cellCount, c.cells);
        // Cells are stacked downwards, so 3 cells in 6 rows are 2 rows high each.
        EXPECT_EQ(image.cell.height, 6 / int32_t(c.cells));
        EXPECT_EQ(image.offsetX, c.x);
        EXPECT_EQ(image.offsetY, c.y);
    }
    UDIB image;
    EXPECT_FALSE(LoadImageSpecText(section, u"none", image));
    EXPECT_FALSE(LoadImageSpecText(section, u"absent", image));
    EXPECT_FALSE(LoadImageSpecText(nullptr, u"plain", image));
}

TEST_F(GraphicsFixtureTest, SpecificationsFromValueTree)
{
    game.Write(u"graphics/btn.vks", GraphicsFixture(2, 4, 0, 0, 0, Bytes(32, 1)).Build());
    ValueDocument doc;
    // A node may be a bare name or an object with a name. An object without one and a plain number
    // are refused.
    ASSERT_TRUE(doc.LoadText("{ a: 'btn'\nb: { name: 'btn' max_state: 2 pos: [5, -6] }\nc: { max_state: 2 }\n"
                             "d: 3\ne: { name: 'btn' } }"));
    UDIB image;
    ASSERT_TRUE(LoadImageSpecNode(FindValueChild(doc.Root(), "a"), image));
    EXPECT_EQ(image.cellCount, 1u);
    ASSERT_TRUE(LoadImageSpecNode(FindValueChild(doc.Root(), "b"), image));
    EXPECT_EQ(image.cellCount, 2u);
    EXPECT_EQ(image.offsetX, 5);
    EXPECT_EQ(image.offsetY, -6);
    // The same image still carries the offset 5, -6 from "b", so this also shows that a node
    // without a position sets it back to 0.
    ASSERT_TRUE(LoadImageSpecNode(FindValueChild(doc.Root(), "e"), image));
    EXPECT_EQ(image.cellCount, 1u);
    EXPECT_EQ(image.offsetX, 0);
    EXPECT_FALSE(LoadImageSpecNode(FindValueChild(doc.Root(), "c"), image));
    EXPECT_FALSE(LoadImageSpecNode(FindValueChild(doc.Root(), "d"), image));
    EXPECT_FALSE(LoadImageSpecNode(nullptr, image));
}

TEST_F(GraphicsFixtureTest, ReducedImageAveragesBlocks)
{
    // Taller than the screen: only the top 600 rows count.
    UDIB image;
    ASSERT_TRUE(image.Create(800, 700, 4));
    // Blue varies inside each 4 x 4 block and green numbers the block's column, so both the
    // averaging and the placing can be checked. Rows from 600 on are white and would spoil the
    // averages if they were read.
    for (int32_t y = 0; y < 700; ++y)
        for (int32_t x = 0; x < 800; ++x)
            dibtest::SetPx(image, x, y, y >= 600 ? 0xFFFFFFFF : 0x00000000u | uint32_t((x % 4) * 10 + (y % 4)) | (uint32_t(x / 4 % 256) << 8));
    std::vector<uint8_t> out;
    ASSERT_TRUE(MakeReducedImage(image, 0.25f, out));
    // 800 x 0.25 = 200 columns and 600 x 0.25 = 150 rows, at 4 bytes per pixel.
    ASSERT_EQ(out.size(), 200u * 150 * 4);
    // Memory row 0 of the output is the bottom of the top 600 rows.
    // Each output pixel averages a 4 x 4 block: B = (0+10+20+30)/4 + 1.5 -> 16, G = x / 4 of the block.
    for (size_t i : {size_t(0), size_t(37), size_t(200 * 150 - 1)}) {
        const size_t column = i % 200;
        EXPECT_EQ(out[i * 4 + 0], 16) << i;
        EXPECT_EQ(out[i * 4 + 1], uint8_t(column)) << i;
        EXPECT_EQ(out[i * 4 + 2], 0) << i;
        // The source pixels have alpha 0, so the opaque result does not come from averaging alpha.
        EXPECT_EQ(out[i * 4 + 3], 255) << i;
    }
    EXPECT_FALSE(MakeReducedImage(image, 0.01f, out));
    EXPECT_FALSE(MakeReducedImage(UDIB(), 0.25f, out));

}

TEST_F(GraphicsFixtureTest, ReducedImageOfAShortPictureKeepsItAtTheTop)
{
    // Screen 8 x 8, picture 8 x 4 (top half red, bottom half blue), ratio 0.5:
    // the region is the screen's top 8 rows, of which the picture covers the
    // top 4; the rows below it and the columns right of it give 0.
    SetGraphicsScreenSize(8, 8);
    UDIB image;
    // The picture is 6 columns by 4 rows, so the 8 x 8 region reaches past it on the right as well
    // as below.
    ASSERT_TRUE(image.Create(6, 4, 4));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) dibtest::SetPx(image, x, y, y < 2 ? 0xFFFF0000u : 0xFF0000FFu);
    std::vector<uint8_t> out;
    ASSERT_TRUE(MakeReducedImage(image, 0.5f, out));
    ASSERT_EQ(out.size(), 4u * 4 * 4);
    // Puts the B, G, R, A bytes together as 0xAARRGGBB. Rows are counted as they lie in memory,
    // bottom first, so row 3 is the top of the 4 x 4 output.
    auto px = [&](size_t memoryRow, size_t column) {
        const uint8_t* p = &out[(memoryRow * 4 + column) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    for (size_t column = 0; column < 3; ++column) {
        EXPECT_EQ(px(3, column), 0xFFFF0000u) << column;   // output top row: the picture's top
        EXPECT_EQ(px(2, column), 0xFF0000FFu) << column;
        EXPECT_EQ(px(1, column), 0u) << column;            // below the picture
        EXPECT_EQ(px(0, column), 0u) << column;
    }
    EXPECT_EQ(px(3, 3), 0u);   // right of the picture
}

TEST_F(GraphicsFixtureTest, GraphicsFileOfTheDrawnImage)
{
    UDIB image = dibtest::MakePattern(7, 5, 3);
    image.blendMode = kBlendCopy;
    image.offsetX = 100;   // drawn at its offset: outside the canvas
    ASSERT_TRUE(SaveGraphicsFile(image, game / u"cache.vks"));
    UDIB back;
    ASSERT_TRUE(back.LoadFile(game / u"cache.vks"));
    EXPECT_EQ(back.Width(), 7);
    // The canvas has the image's own size of 7 x 5, so an offset of 100 leaves it blank; the save
    // still succeeds.
    EXPECT_EQ(dibtest::Px(back, 3, 3), 0u);
    image.offsetX = 0;
    ASSERT_TRUE(SaveGraphicsFile(image, game / u"cache.vks"));
    ASSERT_TRUE(back.LoadFile(game / u"cache.vks"));
    // With the offset back at 0 and a copying blend, the saved file returns the very same pixels.
    EXPECT_EQ(dibtest::Pixels(back), dibtest::Pixels(image));
    const Bytes file = ReadBytes(game / u"cache.vks");
    EXPECT_EQ(file[16], 1);   // revision for LZ planes
    EXPECT_EQ(file[49], 2);
    EXPECT_FALSE(SaveGraphicsFile(image, game / u"no/such/folder.vks"));
}

TEST_F(GraphicsFixtureTest, JpegExportAndBmpFallback)
{
    UDIB image = dibtest::Make(2, 1, {0xFF010203, 0xFF040506});
    g_jpeg = JpegCall{};
    platform::ReplaceJpegWriterForTest(&RecordJpeg);
    ASSERT_TRUE(SaveImageJPEG(game / u"pic", image));
    // The extension is added by the function; callers pass the path without it.
    EXPECT_EQ(g_jpeg.path, game / u"pic.jpg");
    EXPECT_EQ(g_jpeg.width, 2);
    // The writer gets blue, green, red without alpha, and the 6 bytes of two pixels are filled
    // with zeros to 8.
    EXPECT_EQ(g_jpeg.firstRow, (Bytes{3, 2, 1, 6, 5, 4, 0, 0}));

    // With no writer available the picture is saved as BMP and the call still reports success, so
    // the extension on disk is not fixed.
    platform::ReplaceJpegWriterForTest(nullptr);
    ASSERT_TRUE(SaveImageJPEG(game / u"fallback", image));
    EXPECT_TRUE(platform::FileExists(game / u"fallback.bmp"));
    EXPECT_FALSE(platform::FileExists(game / u"fallback.jpg"));

    platform::ResetJpegWriterForTest();
    // A width of 33 gives rows of 99 bytes that need padding, and neither side is a multiple of
    // the 8-pixel JPEG block.
    ASSERT_TRUE(SaveImageJPEG(game / u"real", dibtest::MakePattern(33, 17, 1)));
    const Bytes jpg = ReadBytes(game / u"real.jpg");
    ASSERT_GT(jpg.size(), 4u);
    // FF D8 is the marker that starts a JPEG file.
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    EXPECT_FALSE(SaveImageJPEG(game / u"empty", UDIB()));
    EXPECT_FALSE(SaveImageJPEG(game / u"no/such/folder", image));
}

TEST_F(GraphicsFixtureTest, ScreenTileBelowTallPictures)
{
    game.Write(u"graphics/tile.vks", Solid(1, 2, 3));
    ASSERT_TRUE(ParseConfigText(GetConfigStore(), "[main window]\nscreen tile = tile\n"));
    SetGraphicsScreenSize(4, 3);
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(5, 6, 0xFF00FF00));
    ASSERT_TRUE(DrawScreenTile(target));
    // The tile covers the rows below the screen's height of 3 over the full target width,
    // including column 4 beyond the screen's width.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(dibtest::Px(target, x, y), y < 3 ? 0xFF00FF00u : 0xFF030201u) << x << "," << y;

    UDIB screenSized;
    ASSERT_TRUE(screenSized.CreateFilled(4, 3, 0xFF00FF00));
    ClearAndDrawScreenTile(screenSized);
    // A target no taller than the screen has no rows for the tile, so just the clearing shows.
    EXPECT_EQ(dibtest::Px(screenSized, 0, 0), 0u);
}

TEST_F(GraphicsFixtureTest, ScreenTileLoadsOnce)
{
    ASSERT_TRUE(ParseConfigText(GetConfigStore(), "[main window]\nscreen tile = tile\n"));
    UDIB target;
    // The target must be taller than the 600-row screen, or there would be no area to tile and the
    // result would prove nothing.
    ASSERT_TRUE(target.CreateFilled(2, 800, 0xFF00FF00));
    EXPECT_FALSE(DrawScreenTile(target));   // no tile resource
    game.Write(u"graphics/tile.vks", Solid(1, 2, 3));
    // With the resource manager fresh, the tile file could now be found, so the unchanged pixel
    // below comes from the remembered first attempt.
    ProcessWide<CResourceManager>::Reset();
    EXPECT_TRUE(DrawScreenTile(target));    // not tried again: nothing drawn
    EXPECT_EQ(dibtest::Px(target, 0, 799), 0xFF00FF00u);
}
