/*
 * Exercises movie playback at three levels: the renderer that turns samples into a bitmap, the
 * movie layer drawn into a target, and the full-screen movie, used directly and through the
 * compositor. The fixture encodes a short clip whose pictures are plain colours, so one pixel
 * tells which picture is shown. Tests put the clip in a temporary folder, make that the current
 * directory and reset the resource manager before loading. Time is stepped by hand on a manual
 * clock, 100 ms per picture at 10 fps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/ImageFixtures.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "media/MovieObject.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "base/MainWindow.h"
#include "support/FakeWindowSystem.h"
#include "support/MovieClips.h"
#include "support/TestSupport.h"
#include "tools/lib/ArchiveFile.h"

using namespace platform;

namespace {

// Red rises and blue falls by 30 per picture: picture 0 is 0x1E50C8 and picture 3 is 0x78506E.
// Blue would go negative at n = 7 and spill into the other channels, so clips must stay at seven
// pictures or fewer.
uint32_t ColourOf(int32_t n) { return uint32_t(30 + 30 * n) << 16 | 0x50u << 8 | uint32_t(200 - 30 * n); }

class MovieLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDeterministicMoviePacing(true);
        clock.SetMilliseconds(1000);
        ProcessWide<CSystemParameter>::Reset();
    }
    void TearDown() override
    {
        SetDeterministicMoviePacing(false);
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<CSystemParameter>::Reset();
    }
    // Goes through a file because the encoder writes to a path; the bytes are returned so that a
    // test can store them loose or inside an archive.
    std::vector<uint8_t> Clip(int32_t frames = 4)
    {
        MovieEncodeSettings s;
        s.width = 40;
        s.height = 30;
        s.frames = frames;
        // Ten pictures a second makes one picture last 100 ms, the amount by which Step and the
        // full-screen loops advance the clock. Change them together.
        s.fps = 10;
        std::string error;
        const auto path = dir / u"clip.tmp";
        // The painter receives the address of ColourOf as an untyped pointer, so the signature of
        // ColourOf has to stay the one PaintSolidClipFrame calls.
        EXPECT_TRUE(EncodeMovie(path, s, PaintSolidClipFrame, reinterpret_cast<void*>(&ColourOf), error)) << error;
        return ReadBytes(path);
    }
    // Steps the clock a frame at a time and updates the movie.
    void Step(CMovieObject& movie, uint8_t& redraw)
    {
        clock.Advance(100);
        movie.Update(redraw);
    }

    TempDir dir;
    // Declared before the ScopedClock that refers to it, so it is built first and destroyed last.
    ManualClock clock;
    ScopedClock scoped{clock};
};

} // namespace

TEST(TextureRenderer, MediaTypesAndSamples)
{
    EXPECT_EQ(CTextureRenderer::CheckMediaType(nullptr), kMoviePointer);
    MovieVideoFormat f{642, 3, 16};
    EXPECT_EQ(CTextureRenderer::CheckMediaType(&f), kMovieWrongSubtype);
    f.bitsPerPixel = 24;
    EXPECT_EQ(CTextureRenderer::CheckMediaType(&f), kMovieOk);

    CTextureRenderer r;
    std::vector<uint8_t> sample(f.ImageBytes(), 0);
    EXPECT_EQ(r.DoRenderSample(nullptr, 0), kMoviePointer);
    // The sample has the right size here; it is refused because the renderer has no picture format
    // yet.
    EXPECT_EQ(r.DoRenderSample(sample.data(), sample.size()), kMovieUnexpected);   // before the media type
    ASSERT_EQ(r.SetMediaType(f), kMovieOk);
    EXPECT_EQ(f.RowBytes(), 1928u);   // 1926 bytes padded to 1928
    // Stored bottom-up: memory row i is picture row 2 - i; each row its own colour.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t x = 0; x < 642; ++x) {
            // Column x needs two bytes since the width exceeds 255, so green holds its low byte
            // and red its high byte, while blue tells the rows apart.
            uint8_t* p = sample.data() + f.RowBytes() * size_t(i) + 3 * size_t(x);
            p[0] = uint8_t(i * 50 + 1);
            p[1] = uint8_t(x & 0xFF);
            p[2] = uint8_t(x >> 8);
        }
    // Cleared first, so that the flag checked below can only have been raised by this sample.
    r.ClearFrameReady();
    ASSERT_EQ(r.DoRenderSample(sample.data(), sample.size()), kMovieOk);
    EXPECT_TRUE(r.FrameReady());
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x : {0, 1, 640, 641}) {
            // Traced for x = 641 (0x281) and y = 0: red 0x02, green 0x81, blue (2 - 0) * 50 + 1 =
            // 101 = 0x65, giving 0xFF028165. The alpha is opaque although 24-bit samples carry
            // none.
            const uint32_t want = 0xFF000000u | uint32_t(x >> 8) << 16 | uint32_t(x & 0xFF) << 8 | uint32_t((2 - y) * 50 + 1);
            EXPECT_EQ(uint32_t(r.Frame().GetPixel(x, y)), want) << x << "," << y;
        }
    EXPECT_EQ(r.DoRenderSample(sample.data(), sample.size() - 1), kMovieUnexpected);   // short sample
}

TEST_F(MovieLayer, LoopsFromALooseFileAndDrawsItsPictures)
{
    dir.Write(u"movie/clip.avi", Clip());
    ScopedCurrentDir cwd(dir.path());
    // The manager is process-wide, so it is reset once the file and the current directory are in
    // place; otherwise it could still know another folder's contents.
    ProcessWide<CResourceManager>::Reset();
    CMovieObject movie;
    ASSERT_TRUE(movie.Load(u"clip"));
    EXPECT_TRUE(movie.IsPlaying());
    EXPECT_EQ(movie.Width(), 40);
    // The 40 by 30 picture then covers x 5 to 44 and y 6 to 35, so the probe at (20, 20) lies
    // inside it and the one at (2, 2) outside.
    movie.SetPosition(5, 6);
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(64, 64, 0xFF000000));
    uint8_t redraw = 0;
    movie.Update(redraw);
    EXPECT_EQ(redraw, 1);
    std::vector<uint32_t> seen;
    for (int frame = 0; frame < 10; ++frame) {
        // Drawn before the clock is stepped, so seen[0] is the picture shown by the first Update.
        movie.Draw(target, 0, 0, 0);
        seen.push_back(uint32_t(target.GetPixel(20, 20)) & 0xFFFFFF);
        redraw = 0;
        Step(movie, redraw);
    }
    EXPECT_EQ(uint32_t(target.GetPixel(2, 2)), 0xFF000000u);   // outside the layer
    // Four pictures, then the movie starts again at its first.
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(NearColour(seen[i], ColourOf(int32_t(i)))) << i << std::hex << " " << seen[i];
    bool looped = false;
    // Asks only that the first colour comes back somewhere in entries 4 to 9, which leaves the
    // exact moment of the restart open.
    for (size_t i = 4; i < seen.size(); ++i) looped = looped || NearColour(seen[i], ColourOf(0));
    EXPECT_TRUE(looped) << std::hex << seen[4] << " " << seen[5] << " " << seen[6] << " " << seen[7];
    EXPECT_TRUE(movie.IsPlaying());
}

TEST_F(MovieLayer, PlaysFromInsideAnArchive)
{
    std::string error;
    // The clip shares the archive with a 999-byte neighbour, so the movie has to be read as an
    // entry within a larger file.
    ASSERT_TRUE(WriteArchive(dir / u"movie.vka", 3, {{"other.bin", std::vector<uint8_t>(999, 7)}, {"clip.avi", Clip()}},
                             error))
        << error;
    ScopedCurrentDir cwd(dir.path());
    ProcessWide<CResourceManager>::Reset();
    CMovieObject movie;
    ASSERT_TRUE(movie.Load(u"clip"));
    uint8_t redraw = 0;
    movie.Update(redraw);
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(40, 30, 0xFF000000));
    movie.Draw(target, 0, 0, 0);
    EXPECT_TRUE(NearColour(uint32_t(target.GetPixel(10, 10)), ColourOf(0)));
}

TEST_F(MovieLayer, MissingOrDamagedMoviesLeaveTheObjectEmpty)
{
    std::vector<uint8_t> junk(3000);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 77 + 3);
    dir.Write(u"movie/bad.avi", junk);
    ScopedCurrentDir cwd(dir.path());
    ProcessWide<CResourceManager>::Reset();
    CMovieObject movie;
    EXPECT_FALSE(movie.Load(u"absent"));
    EXPECT_FALSE(movie.Load(u"bad"));
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(movie.Width(), 0);
    uint8_t redraw = 0;
    // An empty movie must not ask for a redraw, and the Draw below must leave the target's colour
    // as it was.
    movie.Update(redraw);
    EXPECT_EQ(redraw, 0);
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(8, 8, 0xFF123456));
    movie.Draw(target, 0, 0, 0);
    EXPECT_EQ(uint32_t(target.GetPixel(1, 1)), 0xFF123456u);
}

TEST_F(MovieLayer, FullScreenMovieEnds)
{
    dir.Write(u"movie/clip.avi", Clip(3));
    ScopedCurrentDir cwd(dir.path());
    ProcessWide<CResourceManager>::Reset();
    ScopedFakeWindowSystem fake;
    ASSERT_TRUE(GetMainWindow()->SetGameSize(40, 30));
    CMovie movie;
    ASSERT_TRUE(movie.Load(u"clip"));
    bool ended = false;
    // Three pictures need about 300 ms; the limit of ten rounds keeps a movie that fails to end
    // from hanging the test.
    for (int frame = 0; frame < 10 && !ended; ++frame) {
        movie.PollEvents();
        ended = !movie.IsPlaying();
        clock.Advance(100);
    }
    EXPECT_TRUE(ended);
    EXPECT_GE(movie.Player()->FramesRendered(), 3u);
    UDIB unused;
    movie.Draw(unused, 0, 0, 0);   // presents the held picture; the target is not used
    // Done while the fake window system still exists, since that is destroyed when the test
    // returns.
    ProcessWide<MainWindow>::Reset();
}

TEST_F(MovieLayer, FactoriesReachTheLayerManagerAndTheCompositor)
{
    dir.Write(u"movie/clip.avi", Clip(3));
    ScopedCurrentDir cwd(dir.path());
    ProcessWide<CResourceManager>::Reset();
    ScopedFakeWindowSystem fake;
    ASSERT_TRUE(GetMainWindow()->SetGameSize(40, 30));
    ScreenCompositor compositor;
    InstallMovieFactories(compositor);

    CVKXXObjectManagerBasic layers;
    LayerNode* node = layers.CreateLayer(kLayerMovie, u"clip", 0, 0, 1);
    ASSERT_NE(node, nullptr);
    // The checked cast proves that the installed factory made the layer's object, which makes the
    // static cast below valid.
    ASSERT_NE(dynamic_cast<CMovieObject*>(node->object.get()), nullptr);
    EXPECT_TRUE(static_cast<CMovieObject*>(node->object.get())->IsPlaying());

    compositor.PlayMovie(u"clip");
    ASSERT_TRUE(compositor.MoviePlays());
    int frames = 0;
    while (compositor.UpdateMovie() && frames < 20) {
        compositor.Present(nullptr);
        clock.Advance(100);
        ++frames;
    }
    EXPECT_FALSE(compositor.MoviePlays());
    EXPECT_GE(frames, 3);
    // Tells a movie that ended by itself from a loop that stopped at its limit of 20.
    EXPECT_LT(frames, 20);
    ProcessWide<MainWindow>::Reset();
    // The factory is static and would otherwise stay installed for later tests; TearDown does not
    // remove it.
    CVKXXObjectManagerBasic::SetMovieFactory(nullptr);
}

// In the taller 4:3 view the full-screen movie's frame keeps the screen tile
// below the screen: only the screen's own rectangle is blacked out.
TEST_F(MovieLayer, FullScreenFrameKeepsTheTileBelowTheScreen)
{
    dir.Write(u"movie/clip.avi", Clip(3));
    dir.Write(u"graphics/tile.vks", GraphicsFixture(2, 2, 0, 0, 0, {1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255}).Build());
    ScopedCurrentDir cwd(dir.path());
    ProcessWide<CResourceManager>::Reset();
    ProcessWide<ConfigStore>::Reset();
    ResetScreenTileForTest();
    ASSERT_TRUE(ParseConfigText(GetConfigStore(), "[main window]\nscreen tile = tile\n"));
    GetSystemParameter().screenWidth = 40;
    GetSystemParameter().screenHeight = 30;
    SetGraphicsScreenSize(40, 30);
    ScopedFakeWindowSystem fake;
    // The view is 10 rows taller than the 30-row screen. Row 10 lies in the screen and is cleared
    // to 0, while row 35 lies in the extra band and shows the tile, whose bytes 1, 2, 3, 255 read
    // as 0xFF030201.
    ASSERT_TRUE(GetMainWindow()->SetGameSize(40, 40));
    CMovie movie;
    ASSERT_TRUE(movie.Load(u"clip"));
    const UDIB& frame = movie.Renderer()->Frame();
    ASSERT_EQ(frame.Height(), 40);
    EXPECT_EQ(uint32_t(frame.GetPixel(5, 10)), 0u);
    EXPECT_EQ(uint32_t(frame.GetPixel(5, 35)), 0xFF030201u);
    // The frame reference above belongs to the movie's renderer, so it is not used from here on.
    movie.Close();
    ProcessWide<MainWindow>::Reset();
    ResetScreenTileForTest();
    ProcessWide<ConfigStore>::Reset();
    // This size is process-wide as well and is not covered by TearDown, so it is set back to 800
    // by 600 here.
    SetGraphicsScreenSize(800, 600);
}
