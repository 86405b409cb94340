#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ByteStream.h"
#include "base/ImageFormat.h"
#include "base/Singleton.h"
#include "core/Gallery.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "modes/CGView.h"
#include "modes/MuseumMode.h"
#include "modes/Playlist.h"
#include "scene/ObjectManager.h"
#include "support/ByteBuilder.h"
#include "support/ScreenHarness.h"

namespace {

// Tabs 0 to 3 across the top row, "return to title" bottom right; the
// music page's tracks, icons and slider below; thumbnail slots 0 and 1.
std::string MuseumConfig()
{
    return "[museum phase]\n"
           "mode state = @museum\n"
           "base = m_base\n"
           "mode0 = m_tab, 4\nmode0 state = 1\n"
           "mode1 = m_tab, 4, 8, 0\nmode1 state = 2\n"
           "mode2 = m_tab, 4, 16, 0\nmode2 state = 4\n"
           "mode3 = m_tab, 4, 24, 0\nmode3 state = 8\n"
           "return to title = m_tab, 4, 56, 40\n"
           "[museum phase - bgm]\n"
           "hit table = m_hit\n"
           "track01 = m_tab, 4\ntrack01 name = bgm01\n"
           "track02 = m_tab, 4\ntrack02 name = bgm02\n"
           "track03 = m_tab, 4\ntrack03 name = bgm03\n"
           "volume = m_bar, 1, 10, 30\n"
           "[museum phase - cg]\n"
           "hit table = m_hit\n"
           "thumb0 pos = 0, 10\nthumb1 pos = 20, 10\n"
           "thumbnail name = cgthumb%d_%d\n"
           "[museum phase - scene]\n"
           "hit table = m_hit\n"
           "thumb0 pos = 0, 10\nthumb1 pos = 20, 10\n"
           "thumbnail name = scthumb%d_%d\n";
}

struct MuseumTest : ::testing::Test {
    ScreenHarness h;

    void SetUp() override
    {
        h.LoadScript(".global @museum\nboot:\n yield\nscene_a:\n yield\nscene_b1:\n yield\n");
        h.Config(MuseumConfig());
        h.WriteSolid(u"m_base", 64, 48, 0xFF000080);
        h.WriteCells(u"m_tab", 8, 4, {0xFF101010, 0xFF202020, 0xFF303030, 0xFF404040});
        h.WriteSolid(u"m_bar", 21, 4, 0xFFFFFFFF);
        HitTableBuilder table(64, 48, 255);
        table.Fill(0, 0, 8, 8, 107).Fill(8, 0, 8, 8, 108).Fill(16, 0, 8, 8, 109).Fill(24, 0, 8, 8, 110);
        table.Fill(56, 40, 8, 8, 125).Fill(0, 10, 10, 10, 0).Fill(20, 10, 10, 10, 1);
        table.Fill(10, 30, 21, 4, 70);
        h.WriteHitTable(u"m_hit", table);
        h.main.CreateFilled(64, 48, 0xFF000000);
        CSystemParameter& sp = GetSystemParameter();
        sp.screenWidth = 64;
        sp.screenHeight = 48;
        sp.thumbnailRatio = 0.25f;
        sp.thumbnailWidth = 16;
        sp.thumbnailHeight = 12;
        // Scene list: group 0 item 0 one route, item 1 two routes.
        sp.thumbnails.LoadText("0 0 scene_a\n0 1 scene_b1\n0 1 scene_b2\n");
    }
    void SelectAt(CMuseumMode& museum, int32_t x, int32_t y)
    {
        h.PointAt(x, y);
        museum.Update(h.main);
    }
};

} // namespace

TEST_F(MuseumTest, TabsAreEnabledOnlyByTheirMask)
{
    struct Case {
        int32_t state;
        std::vector<bool> enabled;
    };
    for (const Case& c : {Case{0, {false, false, false, false}}, Case{5, {true, false, true, false}},
                          Case{-1, {true, true, true, true}}}) {
        CMuseumMode museum;
        h.Variable(u"@museum") = c.state;
        ASSERT_TRUE(museum.Enter(h.main));
        for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(museum.TabEnabled(p), c.enabled[size_t(p)]) << c.state << " " << p;
        // A disabled tab's code selects nothing and its decision changes nothing.
        SelectAt(museum, 9, 1);
        if (!c.enabled[1]) {
            EXPECT_EQ(museum.Selection(), -1);
        } else {
            EXPECT_EQ(museum.Selection(), 108);
            EXPECT_FALSE(museum.Act());
            EXPECT_EQ(museum.CurrentPage(), 1);
        }
    }
}

// A disabled tab keeps its disabled look when the hover redraws the tabs.
TEST_F(MuseumTest, DisabledTabsStayDrawnWhenThePointerMoves)
{
    CMuseumMode museum;
    h.Variable(u"@museum") = 5;
    ASSERT_TRUE(museum.Enter(h.main));
    for (const int32_t x : {17, 1, 40}) {
        SelectAt(museum, x, 1);
        EXPECT_EQ(*h.main.PixelAt(9, 1), 0xFF404040u) << x;
        EXPECT_EQ(*h.main.PixelAt(25, 1), 0xFF404040u) << x;
        EXPECT_EQ(*h.main.PixelAt(17, 1), x == 17 ? 0xFF202020u : 0xFF101010u) << "an enabled tab";
    }
}

TEST_F(MuseumTest, ReturnToTitleAsksTheCoreToLeave)
{
    CMuseumMode museum;
    ASSERT_TRUE(museum.Enter(h.main));
    SelectAt(museum, 60, 44);
    EXPECT_EQ(museum.Selection(), 125);
    EXPECT_TRUE(museum.Act());
}

TEST_F(MuseumTest, TracksWrapBothWaysAndTheSliderStopsAtItsEnds)
{
    CMuseumMode museum;
    ASSERT_TRUE(museum.Enter(h.main));
    ASSERT_EQ(museum.TrackCount(), 3);
    struct Step {
        int32_t code, track;
        const char16_t* music;
    };
    for (const Step& s : {Step{2, 3, u"bgm03"}, Step{CMuseumMode::kNextTrack, 1, u"bgm01"},
                          Step{CMuseumMode::kPreviousTrack, 3, u"bgm03"}, Step{CMuseumMode::kPlay, 3, u"bgm03"},
                          // Any other code c plays track c + 1, wrapped like the rest.
                          Step{4, 2, u"bgm02"}, Step{71, 3, u"bgm03"}}) {
        museum.Select(s.code);
        EXPECT_FALSE(museum.Act());
        EXPECT_EQ(museum.CurrentTrack(), s.track) << s.code;
        EXPECT_EQ(h.music.back().name, s.music) << s.code;
        EXPECT_TRUE(h.music.back().loop);
    }
    // The bar stands at x 10..30: left of it nothing, past its end 1.
    struct Drag {
        int32_t x;
        float volume;
    };
    museum.Select(CMuseumMode::kVolumeMax);
    museum.Act();
    for (const Drag& d : {Drag{5, 1.0f}, Drag{20, 0.5f}, Drag{10, 0.0f}, Drag{60, 1.0f}}) {
        h.PointAt(d.x, 31);
        museum.Select(CMuseumMode::kVolumeSlider);
        museum.Act();
        EXPECT_FLOAT_EQ(museum.Volume(), d.volume) << d.x;
    }
}

TEST_F(MuseumTest, AMusicPageWithoutTracksPlaysNothing)
{
    h.Config(MuseumConfig().substr(0, MuseumConfig().find("track01")) + "[museum phase - cg]\nhit table = m_hit\n");
    CMuseumMode museum;
    ASSERT_TRUE(museum.Enter(h.main));
    EXPECT_EQ(museum.TrackCount(), 0);
    for (int32_t code : {int32_t(CMuseumMode::kPlay), int32_t(CMuseumMode::kNextTrack),
                         int32_t(CMuseumMode::kPreviousTrack), 0}) {
        museum.Select(code);
        museum.Act();
    }
    EXPECT_TRUE(h.music.empty());
}

TEST(CGLayerForTest, NamesGiveLayerTypes)
{
    struct Case {
        const char16_t* text;
        CGLayerSpec spec;
    };
    const Case cases[] = {
        {u"ev01c2", {kLayerCutin, u"ev01c2", 0, 0}},
        {u"ev01c", {kLayerCutin, u"ev01c", 0, 0}},
        {u"c01", {kLayerParts, u"c01", 0, 0}},
        {u"ev01", {kLayerParts, u"ev01", 0, 0}},
        {u"ev01:C", {kLayerCutin, u"ev01", 0, 0}},
        {u"ev01:c", {kLayerCutin, u"ev01", 0, 0}},
        {u"ev01:a", {kLayerParts, u"ev01", 0, 0}},
        {u"bu_girl,100,20", {kLayerBustup, u"bu_girl", 100, 20}},
        {u"bu_girl,100", {kLayerBustup, u"bu_girl", 100, 0}},
        {u"bu_girl", {kLayerBustup, u"bu_girl", 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(CGLayerFor(c.text, u"bu_"), c.spec) << c.spec.name.size();
    // Without a prefix a bust-up name is an image.
    EXPECT_EQ(CGLayerFor(u"bu_girl,1,2", u"").type, kLayerParts);
}

namespace {

std::vector<uint8_t> PlaylistPart()
{
    ByteWriter out;
    out.I32(2);              // P
    out.I32(1);              // N of list 0
    out.I32(0), out.I32(1), out.I32(1);
    out.I32(0);              // N of list 1
    return out.Take();
}

} // namespace

TEST(PlaylistPartTest, RoundTripAndEveryCutFails)
{
    const std::vector<uint8_t> bytes = PlaylistPart();
    std::vector<Playlist> lists;
    ByteReader whole(bytes);
    ASSERT_TRUE(ReadPlaylistPart(whole, lists));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0], (Playlist{{0, 1, 1}}));
    ByteWriter again;
    WritePlaylistPart(again, lists);
    EXPECT_EQ(again.Data(), bytes);

    // A part cut at any field fails and keeps the lists.
    const std::vector<Playlist> kept{{{3, 3, 0}}};
    for (size_t cut = 0; cut < bytes.size(); cut += 4) {
        std::vector<Playlist> target = kept;
        ByteReader in(bytes.data(), cut);
        EXPECT_FALSE(ReadPlaylistPart(in, target)) << cut;
        EXPECT_EQ(target, kept) << cut;
    }
    // Negative and oversized counts are refused.
    for (const std::vector<int32_t>& fields : {std::vector<int32_t>{-1}, {1, -3}, {1, 1000, 0, 0, 0}, {400}}) {
        ByteWriter bad;
        for (int32_t v : fields) bad.I32(v);
        std::vector<Playlist> target = kept;
        ByteReader in(bad.Data());
        EXPECT_FALSE(ReadPlaylistPart(in, target));
        EXPECT_EQ(target, kept);
    }
}

TEST_F(MuseumTest, ZeroPlaylistsKeepTheListsMadeSinceTheStart)
{
    CMuseumMode museum;
    museum.Playlists().Add(0, 1, 1, UDIB());
    ByteWriter zero;
    zero.I32(0);
    ByteReader in(zero.Data());
    ASSERT_TRUE(museum.LoadPlaylists(in));
    ASSERT_EQ(museum.Playlists().Lists()[0].size(), 1u);
    ByteWriter out;
    ASSERT_TRUE(museum.SavePlaylists(out));
    ByteReader back(out.Data());
    CMuseumMode other;
    ASSERT_TRUE(other.LoadPlaylists(back));
    EXPECT_EQ(other.Playlists().Lists(), museum.Playlists().Lists());
}

TEST_F(MuseumTest, ScenesReplayFromTheQueueAndSkipLabelsTheScriptLacks)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.thumbnails.LoadText("0 0 scene_a\n0 1 scene_b1\n0 1 scene_b2\n0 2 missing\n");
    sp.thumbnails.MarkAllSeen();
    h.Variable(u"@museum") = -1;
    CMuseumMode museum;
    ASSERT_TRUE(museum.Enter(h.main));
    museum.Select(109);   // the scene page's tab
    museum.Act();
    ASSERT_EQ(museum.CurrentPage(), 2);
    museum.FinishThumbnails();

    // Only a label the script lacks: nothing is reset, the museum stays.
    sp.gameState = 8;
    museum.ReplayQueue() = {3};
    EXPECT_FALSE(museum.StartSceneReplay());
    EXPECT_EQ(sp.gameState, 8);
    EXPECT_EQ(GetScreenStateFlags().word0 & ScreenStateFlags::kReplay, 0u);

    // The missing one is dropped and the next one plays.
    museum.ReplayQueue() = {3, 9, 1, 0};
    ASSERT_TRUE(museum.StartSceneReplay());
    EXPECT_EQ(sp.gameState, 0);
    EXPECT_NE(GetScreenStateFlags().word0 & ScreenStateFlags::kReplay, 0u);
    EXPECT_EQ(museum.ReplayQueue(), std::list<int32_t>{0});
    museum.ReturnFromReplay(h.main);
    EXPECT_EQ(GetScreenStateFlags().word0 & ScreenStateFlags::kReplay, 0u);
    EXPECT_EQ(museum.CurrentPage(), 2);
}

namespace {

std::vector<uint8_t> OneList(const std::vector<PlaylistEntry>& entries)
{
    ByteWriter part;
    part.I32(1);
    part.I32(int32_t(entries.size()));
    for (const PlaylistEntry& e : entries) part.I32(e.group), part.I32(e.index), part.I32(e.route);
    return part.Take();
}

} // namespace

// Scenes that were never seen (or that the list no longer has) get no
// picture, and entering the scene page does not wait for one.
TEST_F(MuseumTest, PlaylistEntriesWithoutAPictureDoNotHoldUpTheScenePage)
{
    GetSystemParameter().thumbnails.MarkAllSeen();
    h.WriteSolid(u"scthumb0_0", 16, 12, 0xFF00FF00);
    h.WriteSolid(u"scthumb0_1", 16, 12, 0xFF0000FF);
    h.Variable(u"@museum") = -1;
    CMuseumMode museum;
    const std::vector<uint8_t> part = OneList({{0, 0, 0}, {7, 3, 0}, {0, 1, 1}});
    ByteReader in(part);
    ASSERT_TRUE(museum.LoadPlaylists(in));
    ASSERT_TRUE(museum.Enter(h.main));
    museum.Select(109);
    museum.Act();
    ASSERT_EQ(museum.CurrentPage(), 2);
    EXPECT_EQ(museum.Playlists().Lists()[0].size(), 3u);
    EXPECT_TRUE(museum.Playlists().HasThumbnail(0, 0));
    EXPECT_TRUE(museum.Playlists().HasThumbnail(0, 1));
    EXPECT_FALSE(museum.Playlists().HasThumbnail(7, 3));
}

// Stored numbers at the ends of their range are kept and looked up safely.
TEST_F(MuseumTest, PlaylistEntriesOfAnyStoredNumbersAreKept)
{
    CMuseumMode museum;
    const std::vector<uint8_t> part = OneList({{INT32_MAX, 50, 0}, {INT32_MIN, -7, 1}});
    ByteReader in(part);
    ASSERT_TRUE(museum.LoadPlaylists(in));
    h.Variable(u"@museum") = -1;
    ASSERT_TRUE(museum.Enter(h.main));
    museum.Select(109);
    museum.Act();
    ASSERT_EQ(museum.CurrentPage(), 2);
    EXPECT_EQ(museum.Playlists().Lists()[0].size(), 2u);
    EXPECT_FALSE(museum.Playlists().HasThumbnail(INT32_MAX, 50));
    EXPECT_FALSE(museum.Playlists().HasThumbnail(INT32_MIN, -7));
}

namespace {

// Colour of the main image at (x, y), alpha dropped.
uint32_t Rgb(const UDIB& image, int32_t x, int32_t y) { return *image.PixelAt(x, y) & 0x00FFFFFFu; }

// The CG page with one thumbnail slot whose page holds two pictures (red,
// then green), and the viewer's panel (blue, at 40, 36) with its exit button.
struct MuseumViewerTest : MuseumTest {
    void SetUp() override
    {
        MuseumTest::SetUp();
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        h.Config(MuseumConfig() + "[museum phase - cg]\nloading = m_loading\n"
                                  "[cg viewer]\nbase = v_panel\npanel pos = 40, 36\nexit = v_exit, 3, 12, 2\n");
        // The loading picture: two cells of 20 x 14 (red, green), larger
        // than the thumbnail (16 x 12, white).
        h.WriteFile(u"graphics/m_loading.vks", LoadingPicture());
        h.WriteSolid(u"cgthumb0_0", 16, 12, 0xFFFFFFFF);
        h.WriteSolid(u"cg_a", 64, 48, 0xFFFF0000);
        h.WriteSolid(u"cg_b", 64, 48, 0xFF00FF00);
        h.WriteSolid(u"v_panel", 20, 10, 0xFF0000FF);
        h.WriteCells(u"v_exit", 6, 6, {0xFF111111, 0xFFFFFF00, 0xFFFF00FF});
        CCGGallery& gallery = GetSystemParameter().gallery;
        GalleryEntry a, b;
        a.names = {0};
        b.names = {1};
        gallery.groups = {GalleryGroup{GalleryPage{a, b}}};
        gallery.names = {GalleryName{1, u"*cg_a"}, GalleryName{1, u"*cg_b"}};
        h.Variable(u"@museum") = -1;
        ASSERT_TRUE(museum.Enter(h.main));
        museum.Select(CMuseumMode::kTabFirst + 1);
        museum.Act();
        ASSERT_EQ(museum.CurrentPage(), 1);
    }
    void TearDown() override { ProcessWide<CVKXXObjectManagerBasic>::Reset(); }
    static std::vector<uint8_t> LoadingPicture()
    {
        std::vector<uint8_t> pixels;
        for (int32_t row = 0; row < 28; ++row)   // bottom-up: the green cell first
            for (int32_t i = 0; i < 20; ++i)
                for (int b = 0; b < 4; ++b) pixels.push_back(uint8_t((row < 14 ? 0xFF00FF00u : 0xFFFF0000u) >> (8 * b)));
        GraphicsImageParams p;
        p.width = 20;
        p.height = 28;
        p.cellCount = 2;
        p.pixels = pixels.data();
        std::vector<uint8_t> out;
        EXPECT_EQ(BuildGraphicsImage(p, out), 0);
        return out;
    }
    bool Replaying() const { return (GetScreenStateFlags().word0 & ScreenStateFlags::kReplay) != 0; }
    // A decision with the pointer at (x, y), then the frame after it.
    void ClickAt(int32_t x, int32_t y)
    {
        SelectAt(museum, x, y);
        museum.Act();
        museum.Update(h.main);
    }
    CMuseumMode museum;
};

} // namespace

// While the thumbnail is built the loading picture stands in its place, one
// cell of it; once built, the thumbnail replaces it whole.
TEST_F(MuseumViewerTest, TheLoadingPictureStandsInTheThumbnailsPlace)
{
    const UDIB& own = museum.OwnImage();
    const uint32_t cell = Rgb(own, 18, 12);
    EXPECT_TRUE(cell == 0xFF0000u || cell == 0x00FF00u) << std::hex << cell;
    EXPECT_EQ(Rgb(own, 18, 26), 0x000080u) << "one cell, not the strip";
    museum.FinishThumbnails();
    EXPECT_EQ(Rgb(own, 18, 12), 0x000080u) << "nothing of the loading picture beside the thumbnail";
    EXPECT_EQ(Rgb(own, 5, 23), 0x000080u) << "nor under it";
    const uint32_t thumbnail = Rgb(own, 5, 12);
    EXPECT_TRUE(thumbnail == 0x7F7F7Fu || thumbnail == 0x808080u) << "the thumbnail, darkened " << std::hex << thumbnail;
}

TEST_F(MuseumViewerTest, TheViewerDrawsThePictureAndItsPanelAndStepsThroughThePage)
{
    museum.FinishThumbnails();
    ClickAt(5, 15);   // the thumbnail
    ASSERT_TRUE(Replaying());
    EXPECT_EQ(Rgb(h.main, 5, 5), 0xFF0000u) << "the first picture";
    EXPECT_EQ(Rgb(h.main, 42, 45), 0x0000FFu) << "the panel at its position";
    EXPECT_EQ(Rgb(h.main, 53, 39), 0xFFFF00u) << "the exit button on the panel";
    EXPECT_EQ(museum.Viewer().CurrentNumber(), 1);

    // A click off the panel shows the next picture; one on the panel nothing.
    ClickAt(5, 5);
    EXPECT_EQ(Rgb(h.main, 5, 5), 0x00FF00u);
    EXPECT_EQ(museum.Viewer().CurrentNumber(), 2);
    ClickAt(42, 45);
    EXPECT_TRUE(Replaying());
    EXPECT_EQ(Rgb(h.main, 5, 5), 0x00FF00u);

    // The wheel steps back; the exit button closes the viewer onto the page.
    museum.WheelUp();
    museum.Update(h.main);
    EXPECT_EQ(Rgb(h.main, 5, 5), 0xFF0000u);
    ClickAt(53, 39);
    EXPECT_FALSE(Replaying());
    EXPECT_EQ(Rgb(h.main, 40, 40), 0x000080u) << "the page's base again";
}

TEST_F(MuseumViewerTest, NextOnTheLastPictureClosesTheViewer)
{
    museum.FinishThumbnails();
    ClickAt(5, 15);
    ClickAt(5, 5);
    ASSERT_EQ(museum.Viewer().CurrentNumber(), 2);
    ClickAt(5, 5);
    EXPECT_FALSE(Replaying());
    EXPECT_EQ(Rgb(h.main, 40, 40), 0x000080u);
}

namespace {

// The scene page with the playlist pop-up: its "play" at the bottom left.
struct MuseumPlaylistTest : MuseumTest {
    void SetUp() override
    {
        MuseumTest::SetUp();
        h.Config(MuseumConfig() + "[scene playlist]\nbase = m_base\nhit table = p_hit\n");
        h.WriteHitTable(u"p_hit", HitTableBuilder(64, 48, 255).Fill(0, 40, 10, 8, ScenePlaylist::kPlay));
        h.WriteSolid(u"scthumb0_0", 16, 12, 0xFF00FF00);
        GetSystemParameter().thumbnails.MarkAllSeen();
        h.Variable(u"@museum") = -1;
        museum = std::make_unique<CMuseumMode>();
        ASSERT_TRUE(museum->Enter(h.main));
        museum->Select(CMuseumMode::kTabFirst + 2);
        museum->Act();
        ASSERT_EQ(museum->CurrentPage(), 2);
    }
    void PressPlay()
    {
        SelectAt(*museum, 5, 44);
        ASSERT_EQ(museum->Selection(), kPopupCodeBase + ScenePlaylist::kPlay);
        museum->Act();
    }
    std::unique_ptr<CMuseumMode> museum;
};

} // namespace

// An empty playlist starts nothing and its pop-up stays; a filled one
// replays and closes it.
TEST_F(MuseumPlaylistTest, PlayReplaysOnlyAFilledPlaylist)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.gameState = 8;
    museum->Select(CMuseumMode::kPlaylistButton);
    museum->Act();
    ASSERT_TRUE(museum->Playlists().IsOpen());
    PressPlay();
    EXPECT_TRUE(museum->Playlists().IsOpen());
    EXPECT_EQ(sp.gameState, 8);
    museum->Playlists().Add(0, 0, 0, UDIB());
    PressPlay();
    EXPECT_FALSE(museum->Playlists().IsOpen());
    EXPECT_EQ(sp.gameState, 0);
    EXPECT_NE(GetScreenStateFlags().word0 & ScreenStateFlags::kReplay, 0u);
}

// A scene added while its thumbnail is still being built gets its picture
// when the page is next entered.
TEST_F(MuseumPlaylistTest, AnEntryAddedBeforeItsThumbnailWasBuiltGetsItLater)
{
    museum->Select(CMuseumMode::kAddPlaylist);
    museum->Act();
    ASSERT_EQ(museum->ClickMode(), 1);
    ASSERT_NE(museum->Thumbnails()[0].state.load(), kThumbnailDone);
    museum->Select(0);
    museum->Act();
    ASSERT_EQ(museum->Playlists().Lists()[0], (Playlist{{0, 0, 0}}));
    EXPECT_FALSE(museum->Playlists().HasThumbnail(0, 0));
    museum->Select(CMuseumMode::kTabFirst);
    museum->Act();
    museum->Select(CMuseumMode::kTabFirst + 2);
    museum->Act();
    EXPECT_TRUE(museum->Playlists().HasThumbnail(0, 0));
}
