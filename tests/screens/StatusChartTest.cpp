/*
 * Runs the chart page of the status screen on a 64 x 48 picture, from loading its layout through
 * scrolling and choosing blocks to building thumbnails. ChartStage writes the layout, script and
 * pictures, loads the chart into the process-wide system parameter and can replace the thumbnail
 * builder with a fake that waits on an event. Tests that need other thumbnails change the block
 * flags before OpenChart, because opening decides which ones are queued. Then they place the
 * pointer, run a frame to get a hit code and call Decide to act on it. Thumbnails are finished on
 * worker threads, so checks of finished pictures wait for them first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/ResourceManager.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Sync.h"
#include "screens/DataChart.h"
#include "support/SteppedClock.h"
#include "tests/screens/StatusTestSupport.h"

namespace {

// Each picture has a colour of its own, so one pixel shows what was drawn there. The thumbnail and
// picture colours are not grey, which lets IsGrey detect a block drawn without colour.
constexpr uint32_t kSnapshot = 0xFF101010;
constexpr uint32_t kThumb = 0xFF4080C0;
constexpr uint32_t kPicture = 0xFFC04000;
constexpr uint32_t kLoading0 = 0xFF00A0A0;
constexpr uint32_t kLoading1 = 0xFFA000A0;
constexpr uint32_t kOk = 0xFF30C030;
constexpr uint32_t kOkHover = 0xFF60FF60;

// Blocks of the first page (index: id, position, label): 0: 1 (120, 50)
// "scene_a", a picture of its own; 1: 2 (140, 50) "scene_b"; 2: 3 (100, 90)
// "@1", a way to the second page; 3: 4 (140, 90) "scene_d"; 4: 5 (180, 90)
// "@2:0", the last page. Page 3 has no blocks and no button.
constexpr std::string_view kChartDocument = R"({ page: [
    { block: [ { id: 1 pos: [120, 50] label: "scene_a" property: { thumb: ["*pic_a"] } }
               { id: 2 pos: [140, 50] label: "scene_b" property: { thumb: ["bg_b"] } }
               { id: 3 pos: [100, 90] label: "@1" property: { thumb: "bg_b" } }
               { id: 4 pos: [140, 90] label: "scene_d" property: { thumb: ["bg_d"] } }
               { id: 5 pos: [180, 90] label: "@2:0" } ]
      line: [ { source: 1 destination: 2 "source side": 3 "destination side": 7 }
              { source: 2 destination: 4 points: [[150, 70]] "source side": 5 "destination side": 1 } ] }
    { block: [ { id: 0 pos: [10, 10] label: "scene_c" } ] }
    { block: [ { id: 0 pos: [0, 0] label: "scene_e" } ] }
    { block: [ ] }
] })";

// Left, top, right and bottom: 64 x 40 pixels with the centre at (32, 28). With block 2 centred
// there the scroll is (108, 22), and block 1 at (120, 50) appears at (12, 28).
const char* const kDrawArea = "draw_area: [0, 8, 64, 48]";

// Thumbnails of one colour, made at once, or once the test lets them go.
struct FakeBuilder {
    // Starts set, so builds run straight through until a test calls Reset. It stays set once Set
    // is called, so one call frees all waiting workers.
    platform::Event release{true, true};
    // Atomic because several workers may add to it at the same time.
    std::atomic<int> built{0};
    ThumbnailJobSet::BuildFunction Function()
    {
        return [this](ThumbnailEntry& entry) {
            release.Wait();
            built.fetch_add(1);
            return entry.image.CreateFilled(16, 12, kThumb);
        };
    }
};

// The colour expected for a block not under the pointer: each channel moves 64 / 256 of the way to
// black and alpha stays. 0x40 becomes 64 - 16 = 48, so kThumb gives 0xFF306090. The shift rounds
// down, so a channel of 1 becomes 0.
uint32_t Dimmed(uint32_t argb)
{
    uint32_t out = argb & 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const int32_t c = int32_t((argb >> shift) & 0xFF);
        out |= uint32_t(c + ((64 * (0 - c)) >> 8)) << shift;
    }
    return out;
}

bool IsGrey(uint32_t argb) { return (argb & 0xFF) == ((argb >> 8) & 0xFF) && (argb & 0xFF) == ((argb >> 16) & 0xFF); }

// The status screen with one chart page (three page buttons along the top,
// the confirmation's "ok" at (10, 30) and "cancel" at (30, 30)) over the
// chart above, positioned on block 2 of the first page.
struct ChartStage : StatusStage {
    DataChart* chart = nullptr;
    FakeBuilder fake;

    explicit ChartStage(const std::string& drawArea = kDrawArea, bool fakeBuilder = true)
    {
        h.Config("[status screen]\nlayout = status\n[message window]\nx point variable = @x\n");
        // scene_a and scene_d are left out on purpose: choosing a block with such a label must
        // find nothing to jump to.
        h.LoadScript(".global @x\nboot:\n yield\nscene_b:\n yield\nscene_c:\n yield\nscene_e:\n yield\n");
        h.snapshot.CreateFilled(64, 48, kSnapshot);
        // Cell 1 is a page button at rest, 2 is one under the pointer and 3 is the button of the
        // page shown.
        for (const char16_t* name : {u"page0", u"page1", u"page2"})
            h.WriteCells(name, 8, 8, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
        h.WriteCells(u"loading", 16, 12, {kLoading0, kLoading1});
        h.WriteSolid(u"pic_a", 16, 12, kPicture);
        h.WriteSolid(u"confirm_base", 40, 14, 0xFF505050);
        h.WriteCells(u"ok", 8, 8, {0xFF000000, kOk, kOkHover});
        h.WriteCells(u"cancel", 8, 8, {0xFF000000, 0xFFC03030, 0xFFFF6060});
        // A thumb_ratio of 0.25 makes thumbnails of 16 x 12 from the 64 x 48 screen. It is written
        // as a string here, so every chart test also covers that form.
        Document(u"status", "{ layout: { chart: { " + drawArea + R"(
            loading: { name: "loading" max_state: 2 }
            button: [ { name: "page0" max_state: 4 pos: [0, 0] } { name: "page1" max_state: 4 pos: [10, 0] }
                      { name: "page2" max_state: 4 pos: [20, 0] } ]
            confirm: { base: { name: "confirm_base" pos: [4, 27] } ok: { name: "ok" max_state: 3 pos: [10, 30] }
                       cancel: { name: "cancel" max_state: 3 pos: [30, 30] } }
            thumb_ratio: "0.25"
            scene_name: { pos: [0, 40] } } } })");
        CSystemParameter& sp = GetSystemParameter();
        ValueDocument doc;
        Parse(doc, kChartDocument);
        sp.chart.LoadChartTree(doc.Root());
        ValueDocument names;
        Parse(names, R"({ scene_b: "Bee" scene_a: "Ay" })");
        sp.sceneNames.LoadSceneNameTree(names.Root());
        // With the chart positioned here, block 2 has its thumbnail queued and can be chosen
        // without further setup. Tests that use other blocks of this page set their flags
        // themselves.
        sp.chart.SetChartPosition(0, ChartBlockId(2));
        useFake = fakeBuilder;
    }
    bool OpenChart()
    {
        if (!Open()) return false;
        chart = Find<DataChart>();
        if (!chart) return false;
        // Goes in after opening, which only queues the thumbnails, and before the first frame,
        // which may start a worker with whatever builder is set.
        if (useFake) chart->ThumbnailJobs().build = fake.Function();
        return true;
    }
    ChartBlock& Block(int32_t page, size_t index) { return GetSystemParameter().chart.pages[size_t(page)].blocks[index]; }
    // Frames until no thumbnail is waiting or being built.
    void SettleThumbnails()
    {
        // The frames have to run inside the wait, because it is a frame that starts a queued
        // thumbnail once a worker slot is free. Thumbnails that were never queued do not hold it
        // up.
        const bool settled = WaitUntil([&] {
            h.Frame();
            bool busy = false;
            for (const ThumbnailEntry& e : chart->Thumbnails())
                busy |= e.state.load() == kThumbnailQueued || e.state.load() == kThumbnailRunning;
            return !busy;
        });
        // Records a failure without leaving the test, so the checks that follow still run and
        // report.
        if (!settled) ADD_FAILURE() << "thumbnails never settled";
    }
    // Sets the hit code directly instead of pointing. Blocks 3 and 5 need this: with block 2
    // centred they lie at (-8, 68) and (72, 68), outside the screen.
    void Choose(int32_t code)
    {
        status->SetHitCode(code);
        h.Decide();
    }

    bool useFake = true;
};

TEST(StatusChart, CentresTheCurrentBlockInTheDrawArea)
{
    struct Case {
        std::string area;
        int32_t page;
        int32_t block;
        Point scroll;
    };
    // The scroll is the block's position minus the centre of the draw area. Without a usable area,
    // which includes one with only three numbers, the whole screen counts and the centre row is 24
    // instead of 28.
    const Case cases[] = {
        {kDrawArea, 0, ChartBlockId(2), {140 - 32, 50 - 28}},
        {"", 0, ChartBlockId(2), {140 - 32, 50 - 24}},
        {"draw_area: [0, 8, 64]", 0, ChartBlockId(2), {140 - 32, 50 - 24}},
        {kDrawArea, 0, ChartBlockId(9), {0, 0}},   // no such block
        {kDrawArea, 3, ChartBlockId(0), {0, 0}},   // a page without blocks, and without a button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area + " " + std::to_string(c.page));
        ChartStage s(c.area);
        // Replaces the position set by the stage; it must come before opening, which computes the
        // scroll from it.
        GetSystemParameter().chart.SetChartPosition(c.page, c.block);
        ASSERT_TRUE(s.OpenChart());
        EXPECT_EQ(s.chart->Scroll(), c.scroll);
        EXPECT_EQ(s.chart->ChartPageShown(), c.page);
        EXPECT_EQ(s.chart->Geometry().reducedWidth, 16);
        EXPECT_EQ(s.chart->Geometry().reducedHeight, 12);
        for (size_t k = 0; k < s.chart->PageButtons().size(); ++k)
            EXPECT_EQ(s.chart->PageButtons()[k].currentCell, int32_t(k) == c.page ? 3u : 1u) << k;
        // Nothing is checked afterwards; drawing a page without blocks just has to get through.
        s.h.Frame();
    }
}

TEST(StatusChart, LoadNeedsPageButtonsAndAThumbnailRatioUpToOne)
{
    // Supplies the picture page0 that the layouts name. The page under test is a separate
    // DataChart, made anew for each row so nothing carries over.
    ChartStage s;
    struct Case {
        const char* layout;
        bool loads;
    };
    // The ratio must be above 0 and at most 1, as a number or a string, and has no default. One
    // button without a picture is enough to refuse the whole layout.
    const Case cases[] = {
        {R"({ button: [ "page0" ] thumb_ratio: 0.5 })", true},
        {R"({ button: [ "page0" ] thumb_ratio: 1 })", true},
        {R"({ button: [ "page0" ] thumb_ratio: "0.5" })", true},
        {R"({ button: [ "page0" ] thumb_ratio: 0 })", false},
        {R"({ button: [ "page0" ] thumb_ratio: -0.25 })", false},
        {R"({ button: [ "page0" ] thumb_ratio: 1.5 })", false},
        {R"({ button: [ "page0" ] })", false},
        {R"({ button: [ ] thumb_ratio: 0.5 })", false},
        {R"({ thumb_ratio: 0.5 })", false},
        {R"({ button: [ "page0" "missing" ] thumb_ratio: 0.5 })", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ValueDocument doc;
        StatusStage::Parse(doc, c.layout);
        DataChart page;
        EXPECT_EQ(page.Load(doc.Root()), c.loads);
    }
}

TEST(StatusChart, AReleasedDragCoastsToAStop)
{
    ChartStage s;
    ASSERT_TRUE(s.OpenChart());
    s.h.Frame();
    const Point start = s.chart->Scroll();
    s.h.PointAt(5, 45);
    // Decide on an empty spot starts the drag; holding the button afterwards keeps it going in the
    // frames that follow.
    s.h.Decide();   // nothing there: a drag begins
    EXPECT_TRUE(s.chart->IsDragging());
    s.HoldConfirm(true);
    s.h.PointAt(155, 45);
    s.h.Frame();
    // The pointer went from 5 to 155, so the speed is 150. The scroll moves the other way, which
    // makes the chart follow the pointer.
    EXPECT_EQ(s.chart->Velocity(), (Point{150, 0}));
    EXPECT_EQ(s.chart->Scroll(), (Point{start.x - 150, start.y}));
    // Held still, it stays.
    s.h.Frame();
    EXPECT_EQ(s.chart->Scroll(), (Point{start.x - 150, start.y}));

    s.HoldConfirm(false);
    std::vector<int32_t> speeds;
    int32_t moved = 150;
    int32_t last = s.HitCode();
    // The limit of 100 ends the loop with a failed comparison instead of hanging if the coasting
    // never stops.
    while (s.chart->IsDragging() && speeds.size() < 100) {
        s.h.Frame();
        // The frame that ends the drag has no speed left, so it is kept out of the list.
        if (!s.chart->IsDragging()) break;
        speeds.push_back(s.chart->Velocity().x);
        moved += s.chart->Velocity().x;
        // Every frame of coasting is drawn.
        EXPECT_NE(s.HitCode(), last);
        last = s.HitCode();
    }
    // The numbers fit a factor of 0.7 for the first two steps (150 to 105 to 73) and 0.85 after
    // that (73 to 62 to 52), with fractions cut off. The cutting brings it to rest: 1 x 0.85
    // becomes 0.
    const std::vector<int32_t> want = {105, 73, 62, 52, 44, 37, 31, 26, 22, 18, 15, 12, 10, 8, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(speeds, want);
    EXPECT_EQ(s.chart->Velocity(), (Point{0, 0}));
    // The coasting adds 536 to the 150 dragged, so the scroll ends at 108 - 686 = -578. It is not
    // held to the extent of the chart.
    EXPECT_EQ(s.chart->Scroll(), (Point{start.x - moved, start.y}));

    // The wheel scrolls 80 pixels.
    s.h.Wheel(0.05f);
    EXPECT_EQ(s.chart->Scroll().y, start.y + 80);
    s.h.Wheel(-0.05f);
    s.h.Wheel(-0.05f);
    // The first step back undoes the one forward, and the second goes 80 past the start.
    EXPECT_EQ(s.chart->Scroll().y, start.y - 80);
}

TEST(StatusChart, ChoosingABlockJumpsToItsLabel)
{
    ChartStage s;
    CSystemParameter& sp = GetSystemParameter();
    // Game state and point variable start with values the jump must change, to 0 and -1, so the
    // checks below cannot pass by chance.
    sp.gameState = 1;
    s.h.Variable(u"@x") = 5;
    ASSERT_TRUE(s.OpenChart());
    s.SettleThumbnails();
    // Block 2 is at (32, 28) on the screen.
    s.h.PointAt(32, 28);
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), DataChart::kCodeBlock + 1);
    // "Bee" is what the scene names loaded by the stage give for scene_b.
    EXPECT_EQ(s.chart->HoveredTitle(), u"シーンA02【Bee】");
    s.h.Decide();
    // The decision only remembers the block and opens the confirmation; nothing jumps until "ok"
    // is decided.
    EXPECT_EQ(s.chart->PendingBlock(), ChartBlockId(2));
    EXPECT_TRUE(s.chart->IsCapturing());
    // The first frame after the decision reports a redraw. Only the next one gives the code of the
    // button under the pointer.
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), kHitRedraw);
    s.h.PointAt(12, 32);
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), DataChart::kCodeOk);
    EXPECT_EQ(PixelAt(s.h.main, 12, 32), kOkHover);
    s.h.Decide();

    EXPECT_EQ(s.h.hostCalls, std::vector<std::string>{"closed"});
    EXPECT_EQ(s.h.OpenScreenId(), 0);
    // The script stands at the start of scene_b, the label of the block that was chosen.
    EXPECT_EQ(sp.script.pc, sp.script.LabelOffset(sp.script.FindLabel(u"scene_b")));
    EXPECT_EQ(s.h.Variable(u"@x"), -1);
    EXPECT_EQ(sp.gameState, 0);
    EXPECT_EQ(sp.chart.currentPage, 0);
    EXPECT_EQ(sp.chart.currentBlock, ChartBlockId(2));
    EXPECT_TRUE(s.h.boxes.boxes.empty());
}

TEST(StatusChart, ABlockWhoseLabelIsMissingClosesOnlyTheConfirmation)
{
    ChartStage s;
    // The active flag lets the block be chosen. Without it the decision would open no
    // confirmation, as the end of this test shows.
    s.Block(0, 0).flags = kChartActive | kChartReached;
    ASSERT_TRUE(s.OpenChart());
    s.h.PointAt(12, 28);   // block 1, "scene_a", not a label of the script
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), DataChart::kCodeBlock + 0);
    s.h.Decide();
    EXPECT_TRUE(s.chart->IsCapturing());
    s.h.Frame();
    s.h.PointAt(12, 32);
    s.h.Frame();
    s.h.Decide();
    EXPECT_FALSE(s.chart->IsCapturing());
    EXPECT_EQ(s.h.OpenScreenId(), kScreenStatus);
    EXPECT_TRUE(s.h.hostCalls.empty());
    EXPECT_TRUE(s.h.boxes.boxes.empty());
    // The failed jump must leave the chart position as it was, still on block 2.
    EXPECT_EQ(GetSystemParameter().chart.currentBlock, ChartBlockId(2));

    // "cancel" closes it too; a block off the current play's path opens none.
    s.h.PointAt(12, 28);
    s.h.Frame();
    s.h.Decide();
    s.h.Frame();
    s.h.PointAt(32, 32);
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), DataChart::kCodeCancel);
    s.h.Decide();
    EXPECT_FALSE(s.chart->IsCapturing());
    // Only the active flag is taken away; the block is still reached, so it is the missing path
    // that refuses the choice.
    s.Block(0, 0).flags = kChartReached;
    s.Choose(DataChart::kCodeBlock + 0);
    EXPECT_FALSE(s.chart->IsCapturing());
}

TEST(StatusChart, CancelWithTheConfirmationOpenClosesTheScreen)
{
    ChartStage s;
    ASSERT_TRUE(s.OpenChart());
    s.h.Frame();
    s.Choose(DataChart::kCodeBlock + 1);
    ASSERT_TRUE(s.chart->IsCapturing());
    // Cancel goes to the screen as a whole, unlike the confirmation's own cancel button, which
    // returns to the chart.
    s.h.Cancel();
    EXPECT_EQ(s.h.hostCalls, std::vector<std::string>{"closed"});
    EXPECT_EQ(s.h.OpenScreenId(), 0);

    // Opened again, the confirmation is gone and the page buttons answer.
    ASSERT_TRUE(s.Open());
    EXPECT_FALSE(s.chart->IsCapturing());
    EXPECT_EQ(s.chart->PendingBlock(), 0);
    s.h.PointAt(13, 3);
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), DataChart::kCodePageButton + 1);
}

TEST(StatusChart, PageButtonsAndBlocksThatLeadToAnotherPage)
{
    ChartStage s;
    // Indices 2 and 4 are the blocks labelled "@1" and "@2:0"; both must be on the current path to
    // be chosen.
    for (size_t i : {2u, 4u}) s.Block(0, i).flags = kChartActive | kChartReached;
    ASSERT_TRUE(s.OpenChart());
    s.SettleThumbnails();
    // The page shown answers no hover; another one shows cell 2 and leads there.
    s.h.PointAt(3, 3);
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), kHitNone);
    s.h.PointAt(13, 3);
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), DataChart::kCodePageButton + 1);
    EXPECT_EQ(s.chart->PageButtons()[1].currentCell, 2u);
    s.h.Decide();
    EXPECT_EQ(s.chart->ChartPageShown(), 1);
    EXPECT_EQ(s.chart->PageButtons()[1].currentCell, 3u);
    EXPECT_EQ(s.chart->PageButtons()[0].currentCell, 1u);
    // The only block of the new page is at (10, 10), so centring it gives (-22, -18); negative
    // scrolls are allowed.
    EXPECT_EQ(s.chart->Scroll(), (Point{10 - 32, 10 - 28}));
    EXPECT_EQ(s.chart->Thumbnails().size(), 1u);
    // The name is made of the page number and the block's index on the page, so it differs for
    // every block of the chart.
    EXPECT_EQ(s.chart->Thumbnails()[0].name, u"chart_thumb1_0");
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), kHitRedraw);

    // "@1" shows page 1 at once; "@2:0" names the last page, so it is chosen
    // like a scene and the jump follows the reference.
    s.chart->ShowChartPage(0);
    s.Choose(DataChart::kCodeBlock + 2);
    EXPECT_EQ(s.chart->ChartPageShown(), 1);
    EXPECT_FALSE(s.chart->IsCapturing());
    s.chart->ShowChartPage(0);
    s.Choose(DataChart::kCodeBlock + 4);
    // What is pending is the referring block itself, id 5. The reference is followed only on "ok",
    // which then stores page 2 and its block 0 as the position.
    EXPECT_EQ(s.chart->PendingBlock(), ChartBlockId(5));
    s.Choose(DataChart::kCodeOk);
    EXPECT_EQ(s.h.hostCalls, std::vector<std::string>{"closed"});
    const CSystemParameter& sp = GetSystemParameter();
    EXPECT_EQ(sp.chart.currentPage, 2);
    EXPECT_EQ(sp.chart.currentBlock, ChartBlockId(0));
    EXPECT_EQ(sp.script.pc, sp.script.LabelOffset(sp.script.FindLabel(u"scene_e")));
}

TEST(StatusChartThumbnailTest, ThumbnailsLoadShowAndDim)
{
    ChartStage s;
    s.Block(0, 0).flags = kChartReached;   // shown, off the current path
    // Must come before opening, so that the first worker stops in the fake and the loading state
    // lasts as long as the test needs it.
    s.fake.release.Reset();
    ASSERT_TRUE(s.OpenChart());
    const auto& entries = s.chart->Thumbnails();
    ASSERT_EQ(entries.size(), 5u);
    for (size_t j = 0; j < entries.size(); ++j) EXPECT_EQ(entries[j].name, u"chart_thumb0_" + std::u16string(1, char16_t(u'0' + j)));
    // A picture of its own is loaded during opening and needs no worker, so it is ready before the
    // first frame.
    EXPECT_EQ(entries[0].state.load(), kThumbnailDone);   // "*pic_a": its own picture
    EXPECT_EQ(PixelAt(entries[0].image, 0, 0), kPicture);
    EXPECT_EQ(entries[1].state.load(), kThumbnailQueued);
    EXPECT_EQ(entries[1].layers.size(), 1u);
    EXPECT_EQ(entries[3].state.load(), kThumbnailNone);   // not reached: never built

    // While block 2 is built the loading animation stands in its place.
    s.h.PointAt(60, 45);
    s.h.Frame();
    s.h.Frame();
    EXPECT_EQ(entries[1].state.load(), kThumbnailRunning);
    const uint32_t loading = PixelAt(s.h.main, 30, 26);
    // Either cell is accepted, since the test does not fix where the animation starts; only the
    // change in the next frame matters.
    EXPECT_TRUE(loading == kLoading0 || loading == kLoading1) << std::hex << loading;
    s.h.Frame();
    EXPECT_NE(PixelAt(s.h.main, 30, 26), loading);   // the next cell

    // Once ready it is drawn without the pointer moving, dimmed until hovered.
    s.fake.release.Set();
    s.SettleThumbnails();
    s.h.Frame();
    EXPECT_EQ(entries[1].state.load(), kThumbnailDone);
    EXPECT_EQ(PixelAt(s.h.main, 30, 26), Dimmed(kThumb));
    // Block 1 is shown in grey (it is off the current path), dimmed.
    const uint32_t grey = PixelAt(s.h.main, 6, 26);
    EXPECT_TRUE(IsGrey(grey)) << std::hex << grey;
    EXPECT_NE(grey, Dimmed(kPicture));
    s.h.PointAt(32, 28);
    s.h.Frame();
    EXPECT_EQ(PixelAt(s.h.main, 30, 26), kThumb);
    EXPECT_EQ(PixelAt(s.h.main, 6, 26), grey);
    // The line from block 1's right side to block 2's left side.
    EXPECT_NE(PixelAt(s.h.main, 22, 28), kSnapshot);
    // Only block 2 went to the builder: block 1 has its own picture and the other three are not
    // reached.
    EXPECT_EQ(s.fake.built.load(), 1);

    // Dragged 18 pixels up, block 2 is cut at the draw area's top (y = 8).
    s.h.PointAt(60, 45);
    s.h.Frame();
    s.h.Decide();
    s.HoldConfirm(true);
    s.h.PointAt(60, 27);
    s.h.Frame();
    // Block 2 moves from rows 22 to 33 up to rows 4 to 15. Row 6 is above the draw area and keeps
    // the snapshot, while row 10 shows the thumbnail.
    EXPECT_EQ(PixelAt(s.h.main, 30, 6), kSnapshot);
    EXPECT_EQ(PixelAt(s.h.main, 30, 10), Dimmed(kThumb));
}

// A thumbnail that becomes ready under a pointer resting on its block is
// drawn at once, and the block stays the one under the pointer.
TEST(StatusChartThumbnailTest, AThumbnailArrivingUnderThePointerIsDrawn)
{
    ChartStage s;
    s.fake.release.Reset();
    ASSERT_TRUE(s.OpenChart());
    s.h.PointAt(32, 28);   // block 2
    s.h.Frame();
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), DataChart::kCodeBlock + 1);
    const uint32_t loading = PixelAt(s.h.main, 30, 26);
    EXPECT_TRUE(loading == kLoading0 || loading == kLoading1) << std::hex << loading;
    s.h.Frame();
    EXPECT_NE(PixelAt(s.h.main, 30, 26), loading);   // still animated
    s.fake.release.Set();
    s.SettleThumbnails();
    s.h.Frame();
    EXPECT_EQ(s.chart->Thumbnails()[1].state.load(), kThumbnailDone);
    // The plain colour, not the dimmed one, shows that the new picture was drawn as the block
    // under the pointer.
    EXPECT_EQ(PixelAt(s.h.main, 30, 26), kThumb);
    EXPECT_EQ(s.HitCode(), DataChart::kCodeBlock + 1);
}

// However many blocks wait, at most four are built at a time; the others
// start as slots come back, and every slot is back at the end.
TEST(StatusChartThumbnailTest, AtMostFourWorkersAtATime)
{
    ChartStage s;
    auto& blocks = GetSystemParameter().chart.pages[0].blocks;
    for (int32_t i = 0; i < 4; ++i) {
        ChartBlock block;
        block.id = ChartBlockId(uint32_t(10 + i));
        block.x = 40 * i;
        // Far below the draw area, so these thumbnails are built without being visible.
        block.y = 200;
        block.flags = kChartReached;
        block.thumbs = {u"bg_b"};
        blocks.push_back(block);
    }
    for (size_t i : {0u, 1u, 2u, 3u, 4u}) s.Block(0, i).flags = kChartReached;
    s.fake.release.Reset();
    ASSERT_TRUE(s.OpenChart());
    const auto& entries = s.chart->Thumbnails();
    auto count = [&entries](int32_t state) {
        int32_t n = 0;
        for (const ThumbnailEntry& e : entries) n += e.state.load() == state ? 1 : 0;
        return n;
    };
    // Nine blocks are reached and one of them has its own picture, which leaves eight. Block 5
    // counts too, although its entry names no thumbnail.
    ASSERT_EQ(count(kThumbnailQueued), 8);
    // One frame more than there are slots, so a fifth worker would have had its chance to start.
    for (int i = 0; i < 5; ++i) s.h.Frame();
    EXPECT_EQ(count(kThumbnailRunning), ThumbnailJobSet::kWorkers);
    EXPECT_EQ(count(kThumbnailQueued), 4);
    // Each running worker holds one count, so none is left while four of them wait in the fake.
    EXPECT_EQ(s.chart->ThumbnailJobs().semaphore.Count(), 0);
    s.fake.release.Set();
    s.SettleThumbnails();
    EXPECT_EQ(count(kThumbnailDone), 9);   // with the block's own picture
    EXPECT_EQ(s.fake.built.load(), 8);
    // A worker that ended without giving its slot back would leave the count below four, and later
    // pages would build more slowly or stall.
    EXPECT_EQ(s.chart->ThumbnailJobs().semaphore.Count(), ThumbnailJobSet::kWorkers);
}

// The real thumbnail builder on its workers (also run under the thread sanitizer).
TEST(StatusChartThumbnailTest, ComposesCachesAndShowsTheScene)
{
    // Passing false keeps the real builder, so this test needs a real background picture under the
    // name block 2 refers to.
    ChartStage s(kDrawArea, false);
    s.h.WriteSolid(u"bg_b", 64, 48, 0xFF2060A0);
    ASSERT_TRUE(s.OpenChart());
    s.SettleThumbnails();
    const ThumbnailEntry& entry = s.chart->Thumbnails()[1];
    ASSERT_EQ(entry.state.load(), kThumbnailDone);
    EXPECT_EQ(entry.image.Width(), 16);
    EXPECT_EQ(entry.image.Height(), 12);
    // Alpha is masked out and only the colour compared. Reducing a picture of one colour must give
    // that colour again.
    EXPECT_EQ(PixelAt(entry.image, 8, 6) & 0xFFFFFF, 0x2060A0u);
    EXPECT_TRUE(platform::FileExists(s.h.Game() / u"cache/chart_thumb0_1"));
    // With the pointer on block 2 it is drawn undimmed, so the screen can be compared with the
    // same colour.
    s.h.PointAt(32, 28);
    s.h.Frame();
    EXPECT_EQ(PixelAt(s.h.main, 30, 26) & 0xFFFFFF, 0x2060A0u);
}

TEST(StatusChartThumbnailTest, WorkersEndBeforeThePageChangesOrGoesAway)
{
    ChartStage s;
    for (size_t i : {0u, 1u, 2u, 3u, 4u}) s.Block(0, i).flags = kChartReached;
    ASSERT_TRUE(s.OpenChart());
    // The delay keeps workers busy when the page changes. The function captures nothing, so it
    // touches only the entry it is given.
    s.chart->ThumbnailJobs().build = [](ThumbnailEntry& entry) {
        platform::SleepMilliseconds(20);
        return entry.image.CreateFilled(16, 12, kThumb);
    };
    s.h.Frame();
    s.h.Frame();
    // Workers write into the entries of the old page, and switching replaces that list. They must
    // therefore have ended first, which the full slot count below confirms.
    s.Choose(DataChart::kCodePageButton + 1);   // waits for the running workers
    ASSERT_EQ(s.chart->Thumbnails().size(), 1u);
    EXPECT_EQ(s.chart->ThumbnailJobs().semaphore.Count(), ThumbnailJobSet::kWorkers);
    s.Choose(DataChart::kCodePageButton + 0);
    // The check is the destruction itself: the stage goes away while a worker may still be writing
    // to its entry.
    s.h.Frame();   // workers running as the screen is destroyed
}

} // namespace
