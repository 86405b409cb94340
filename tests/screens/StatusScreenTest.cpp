/*
 * Drives a status screen through a harness that stands in for the game: the fixture writes
 * configuration, script, pictures and a layout document, and each test then opens the screen,
 * moves the pointer and reads back pixels, hit codes and page state. Pictures are mostly flat
 * colours, so one pixel tells which of them was drawn. The order of calls matters, because files
 * must be written before the screen is opened, and a frame must run before the hit code reflects
 * the pointer. The achievement tests also go through the databases in the shared system parameter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "screens/DataAchievement.h"
#include "screens/DataChart.h"
#include "screens/DataInventory.h"
#include "screens/StatusScreen.h"
#include "tests/screens/StatusTestSupport.h"

namespace {

// The lock and unlock colours must equal the ones written in the achievement page text below,
// since the tests compare both pixels and row data with them.
constexpr uint32_t kSnapshot = 0xFF101010;
constexpr uint32_t kBase = 0xFF203040;
constexpr uint32_t kButton = 0xFF606060;
constexpr uint32_t kButtonHover = 0xFFE0E0E0;
constexpr uint32_t kBar = 0xFFC08040;
constexpr uint32_t kLock = 0xFF808080;
constexpr uint32_t kUnlock = 0xFFFFFFFF;

// Mode buttons 1 to 4 and 125 along the top, 8 x 8 each, 10 pixels apart.
constexpr int32_t kButtonNumbers[] = {1, 2, 3, 4, 125};
int32_t ButtonX(size_t i) { return int32_t(i) * 10; }

// The bar picture written by SetUp is 40 pixels tall, so the bar covers y 8 to 47. With max_no 4
// the visible rows start at y 10, 19, 28 and 37.
const char* const kAchievementPage = R"(achievement: {
        "scroll bar": { name: "bar" x: 56 y: 8 width: 4 max_no: 4 }
        font: { size: 12 }
        name: { x: 0 y: 10 interval: { x: 0 y: 9 } }
        notes: { x: 20 y: 10 interval: { x: 0 y: 9 } }
        color: { lock: 0xFF808080 unlock: 0xFFFFFFFF }
    })";
// One slot for each kind of condition: one that compiles because the script declares @have, one
// naming an undeclared variable, and one with no condition at all.
const char* const kInventoryPage = R"(inventory: {
        base: "inv_base"
        slot: [ { name: "slot_a" pos: [0, 20] condition: "@have" }
                { name: "slot_b" pos: [10, 20] condition: "@nosuch + 1" }
                { name: "slot_c" pos: [20, 20] } ]
    })";
const char* const kChartPage = R"(chart: { button: [ { name: "page0" max_state: 4 } ] thumb_ratio: 0.25 })";

// Wraps page members in a complete document, so the argument is bare member text without outer
// braces. Index 4, for example, yields number 125 with the picture mb4 at [40, 0].
std::string Layout(const std::string& pages)
{
    std::string buttons;
    for (size_t i = 0; i < std::size(kButtonNumbers); ++i)
        buttons += "{ no: " + std::to_string(kButtonNumbers[i]) + " name: \"mb" + std::to_string(i) +
                   "\" max_state: 2 pos: [" + std::to_string(ButtonX(i)) + ", 0] } ";
    return "{ \"mode button\": [ " + buttons + "] base: \"status_base\" layout: { " + pages + " } }";
}

// A status screen with an achievement list, an inventory and a chart page
// (and a member of no known kind, skipped).
struct StatusScreenTest : ::testing::Test {
    StatusStage s;

    void SetUp() override
    {
        s.h.Config("[status screen]\nlayout = status\n");
        // @have has to be declared here, or the condition of slot_a would not compile and the slot
        // could not be told apart from slot_b.
        s.h.LoadScript(".global @have\nboot:\n yield\n");
        s.h.snapshot.CreateFilled(64, 48, kSnapshot);
        s.h.WriteSolid(u"status_base", 64, 4, kBase);
        for (size_t i = 0; i < std::size(kButtonNumbers); ++i) {
            // Builds the same names as Layout does with to_string. The single added character
            // limits this to indexes 0 to 9.
            const std::u16string name = u"mb" + std::u16string(1, char16_t(u'0' + i));
            s.h.WriteCells(name, 8, 8, {kButton, kButtonHover});
            s.h.WriteHitTable(name + u"_hit", HitTableBuilder(8, 8, 1));
        }
        s.h.WriteSolid(u"bar", 4, 40, kBar);
        s.h.WriteSolid(u"inv_base", 64, 4, 0xFF000080);
        s.h.WriteSolid(u"slot_a", 8, 8, 0xFF00FF00);
        s.h.WriteSolid(u"slot_b", 8, 8, 0xFFFF0000);
        s.h.WriteSolid(u"slot_c", 8, 8, 0xFF0000FF);
        s.h.WriteCells(u"page0", 8, 8, {0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444});
        WriteLayout(std::string(kAchievementPage) + " other: { } " + kInventoryPage + " " + kChartPage);
    }
    // Replaces the whole document, so a test can call it again before opening to get pages of its
    // own.
    void WriteLayout(const std::string& pages) { s.Document(u"status", Layout(pages)); }
    // Ten achievements: the second secret and locked, the third secret and unlocked.
    void WriteAchievements(int count = 10)
    {
        std::string text = "{ ";
        for (int i = 0; i < count; ++i) {
            text += "a" + std::to_string(i) + ": { name: \"Name" + std::to_string(i) + "\" notes: \"Notes" +
                    std::to_string(i) + "\"" + (i == 1 || i == 2 ? " secret: true" : "") + " } ";
        }
        s.Document(u"ach", text + "}");
        UDataBase& db = GetSystemParameter().databases;
        // Needs the document written just above. A failed assertion here leaves this helper but
        // not the calling test, which would carry on.
        ASSERT_TRUE(db.LoadAchievementDb(u"ach"));
        // With a count of 3 or more, a2 exists and is the one unlocked entry, so the list holds
        // both colours.
        db.UnlockAchievement(u"a2");
    }
    // The frame between pointing and deciding is what turns the position into a hit code. Button 1
    // is pressed at (13, 3), inside its span of x 10 to 17.
    void Click(size_t button)
    {
        s.h.PointAt(ButtonX(button) + 3, 3);
        s.h.Frame();
        s.h.Decide();
    }
};

TEST_F(StatusScreenTest, PagesInDocumentOrderAndTheCodeTable)
{
    struct Case {
        size_t button;
        size_t page;   // current afterwards
        bool closed;
    };
    // Numbers 1 to 3 choose pages 0 to 2. Index 3 carries number 4, one more than there are pages,
    // so page 0 stays; index 4 carries 125 and closes the screen.
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 0, false}, {4, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        StatusStage& s = this->s;
        ASSERT_TRUE(s.Open());
        ASSERT_EQ(s.status->Pages().size(), 3u);
        EXPECT_NE(dynamic_cast<DataAchievement*>(s.status->Pages()[0].get()), nullptr);
        EXPECT_NE(dynamic_cast<DataInventory*>(s.status->Pages()[1].get()), nullptr);
        EXPECT_NE(dynamic_cast<DataChart*>(s.status->Pages()[2].get()), nullptr);
        s.h.Frame();
        Click(c.button);
        EXPECT_EQ(s.h.hostCalls, c.closed ? std::vector<std::string>{"closed"} : std::vector<std::string>{});
        // Also holds after closing: the current page is kept while the screen is shut.
        EXPECT_EQ(s.status->CurrentPage(), s.status->Pages()[c.page].get());
        if (!c.closed) {
            // Code 4 reaches the page, which leaves it as it is.
            EXPECT_EQ(s.HitCode(), kButtonNumbers[c.button]);
            s.h.Cancel();
        }
        EXPECT_EQ(s.h.OpenScreenId(), 0);
        // Each opening comes back to the page shown last: start from the first.
        s.h.PointAt(3, 3);
        ASSERT_TRUE(s.Open());
        s.h.Frame();
        s.h.Decide();
        s.h.Cancel();
        // The cancel just above recorded another "closed", which would otherwise show up in the
        // next case's host calls.
        s.h.ClearRecords();
    }
}

TEST_F(StatusScreenTest, DrawsBaseButtonsAndPageWithoutHoverSound)
{
    WriteAchievements();
    // The pointer rests on a button before the screen opens, so the first draw already shows the
    // hover cell, and the test can check that this makes no sound.
    s.h.PointAt(ButtonX(1) + 3, 3);
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.h.OpenScreenId(), kScreenStatus);
    EXPECT_EQ(s.HitCode(), kHitRedraw);
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), 2);
    // x 50 lies to the right of the last button, which ends at x 47, so the base shows through.
    EXPECT_EQ(PixelAt(s.h.main, 50, 2), kBase);
    EXPECT_EQ(PixelAt(s.h.main, ButtonX(0) + 3, 3), kButton);
    EXPECT_EQ(PixelAt(s.h.main, ButtonX(1) + 3, 3), kButtonHover);
    // The thumb is 40 x 4 / 10 = 16 pixels long and covers y 8 to 23 at the top of the list, so y
    // 10 hits it and y 30 does not.
    EXPECT_EQ(PixelAt(s.h.main, 57, 10), kBar);     // the thumb: 4 of 10 rows
    EXPECT_NE(PixelAt(s.h.main, 57, 30), kBar);
    // The rows' text in the lock and the unlock colour.
    int locked = 0, unlocked = 0;
    // The scan starts below the buttons and stops left of the bar, so matching pixels can come
    // from the row text.
    for (int32_t y = 8; y < 48; ++y)
        for (int32_t x = 0; x < 56; ++x) {
            locked += PixelAt(s.h.main, x, y) == kLock;
            unlocked += PixelAt(s.h.main, x, y) == kUnlock;
        }
    EXPECT_GT(locked, 0);
    EXPECT_GT(unlocked, 0);
    EXPECT_EQ(GetSystemParameter().redrawAll, 1);
    EXPECT_EQ(s.h.SoundCount(screen_sound::kCheck), 0u);

    // A new page is drawn one frame after it was chosen.
    s.h.Decide();
    // Deciding changes the current page at once; the next frame still reports the forced redraw,
    // and the one after it shows the new page.
    EXPECT_EQ(s.status->CurrentPage(), s.status->Pages()[1].get());
    s.h.Frame();
    EXPECT_EQ(s.HitCode(), kHitRedraw);
    s.h.Frame();
    EXPECT_EQ(PixelAt(s.h.main, 50, 2), 0xFF000080u);   // the inventory's base over the frame
}

TEST_F(StatusScreenTest, OpeningFailsWithoutItsLayoutAndRetriesAfresh)
{
    s.h.Config("[status screen]\nlayout = missing\n");
    EXPECT_FALSE(s.Open());
    EXPECT_EQ(s.h.OpenScreenId(), 0);
    EXPECT_EQ(s.h.registry.Current(), nullptr);

    // The fourth mode button's picture is missing: nothing of the first three is kept.
    s.h.Config("[status screen]\nlayout = status\n");
    s.h.Game().Write(u"graphics/mb3.bmp", std::string_view("not a picture"));
    // The file was written straight into the game folder, so the resource manager is reset by
    // hand, as Document does after its own writes.
    ProcessWide<CResourceManager>::Reset();
    EXPECT_FALSE(s.Open());
    EXPECT_TRUE(s.status->ModeButtons().empty());
    EXPECT_TRUE(s.status->Pages().empty());
    EXPECT_FALSE(s.status->IsLoaded());

    s.h.WriteCells(u"mb3", 8, 8, {kButton, kButtonHover});
    ASSERT_TRUE(s.Open());
    // Exactly five, not eight: the three buttons read before the failure must not be left in front
    // of the new ones.
    EXPECT_EQ(s.status->ModeButtons().size(), std::size(kButtonNumbers));
    EXPECT_EQ(s.status->Pages().size(), 3u);
    EXPECT_EQ(s.status->ModeButtons()[4].number, 125);
}

TEST_F(StatusScreenTest, PagesThatFailToLoadAreNotMade)
{
    // This chart has no button list and fails to load. The pages around it must still be made, and
    // the opening succeeds with two.
    WriteLayout(std::string(kAchievementPage) + R"( chart: { thumb_ratio: 0.25 } )" + kInventoryPage);
    ASSERT_TRUE(s.Open());
    ASSERT_EQ(s.status->Pages().size(), 2u);
    EXPECT_EQ(s.Find<DataChart>(), nullptr);

    StatusStage none;
    none.h.Config("[status screen]\nlayout = status\n");
    // An unknown member and an empty chart give no page, and here the opening itself fails.
    none.Document(u"status", R"({ layout: { other: { } chart: { } } })");
    EXPECT_FALSE(none.Open());
    EXPECT_EQ(none.h.OpenScreenId(), 0);
}

TEST_F(StatusScreenTest, SecretAchievementsStayHiddenUntilUnlocked)
{
    WriteAchievements();
    ASSERT_TRUE(s.Open());
    const DataAchievement* page = s.Find<DataAchievement>();
    ASSERT_NE(page, nullptr);
    // The rows can be read right after opening, without a frame. Entry 1 is secret and locked, so
    // placeholders replace both of its texts; entry 2 is secret too, but unlocking it brings back
    // its real name.
    const auto rows = page->VisibleRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, u"Name0");
    EXPECT_EQ(rows[0].notes, u"Notes0");
    EXPECT_EQ(rows[0].color, kLock);
    EXPECT_EQ(rows[1].name, u"？？？");
    EXPECT_EQ(rows[1].notes, u"？？？？？");
    EXPECT_EQ(rows[1].color, kLock);
    EXPECT_EQ(rows[2].name, u"Name2");
    EXPECT_EQ(rows[2].color, kUnlock);
    EXPECT_EQ(rows[3].name, u"Name3");
    EXPECT_EQ(page->ScrollBar().totalRows, 10);
    EXPECT_EQ(page->ScrollBar().thumbLength, 16);   // 4 of 10 rows of a 40-pixel bar
}

TEST_F(StatusScreenTest, DraggingTheScrollBarStaysWithinTheList)
{
    WriteAchievements();
    ASSERT_TRUE(s.Open());
    s.h.Frame();
    const DataAchievement* page = s.Find<DataAchievement>();
    ASSERT_NE(page, nullptr);
    // Row = floor(10 x (y - 8) / 40) - 2, kept within 0 and 10 - 4.
    struct Case {
        int32_t y;
        int32_t row;
        int32_t thumb;
    };
    // For y 28, 10 x 20 / 40 = 5, less 2 gives row 3, and the thumb sits at 3 x 40 / 10 = 12. For
    // y 47 the result 9 - 2 = 7 is cut to 6, which puts the thumb at 24, flush with the end of the
    // bar.
    const Case cases[] = {{28, 3, 12}, {8, 0, 0}, {9, 0, 0}, {47, 6, 24}, {40, 6, 24}, {36, 5, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // The scrolled code is reported when the row really changes. Going from y 8 to y 9 stays
        // on row 0, so that case expects no code.
        const int32_t before = page->ScrollBar().firstRow;
        // x 55 is one pixel left of the bar picture and still grabs it, while x 40 further down
        // does not.
        s.h.PointAt(55, c.y);
        s.HoldConfirm(true);
        s.h.Frame();
        EXPECT_EQ(page->ScrollBar().firstRow, c.row);
        EXPECT_EQ(page->ScrollBar().thumbOffset, c.thumb);
        EXPECT_EQ(s.HitCode(), before != c.row ? DataAchievement::kCodeScrolled : kHitNone);
        s.HoldConfirm(false);
        s.h.Frame();
    }
    // Released, or outside the bar, the pointer scrolls nothing.
    s.h.PointAt(55, 8);
    s.h.Frame();
    // Row 5 is left over from the last case, y 36.
    EXPECT_EQ(page->ScrollBar().firstRow, 5);
    s.HoldConfirm(true);
    s.h.PointAt(40, 8);
    s.h.Frame();
    EXPECT_EQ(page->ScrollBar().firstRow, 5);
    EXPECT_EQ(page->VisibleRows()[0].name, u"Name5");

    // The wheel moves one row and stops at both ends.
    for (int i = 0; i < 3; ++i) s.h.Wheel(0.05f);
    EXPECT_EQ(page->ScrollBar().firstRow, 6);
    EXPECT_EQ(s.HitCode(), kHitRedraw);
    for (int i = 0; i < 8; ++i) s.h.Wheel(-0.05f);
    EXPECT_EQ(page->ScrollBar().firstRow, 0);

    // Each opening starts at the top.
    s.h.Wheel(0.05f);
    s.h.Cancel();
    ASSERT_TRUE(s.Open());
    // The same page pointer is used again, which relies on the pages outliving a close and a
    // second opening.
    EXPECT_EQ(page->ScrollBar().firstRow, 0);
}

TEST_F(StatusScreenTest, AListThatFitsDoesNotScroll)
{
    // Three rows in four places would put the last first row at 3 - 4 = -1, so the lower bound of
    // 0 has to win wherever the bar is pressed.
    WriteAchievements(3);
    ASSERT_TRUE(s.Open());
    s.h.Frame();
    const DataAchievement* page = s.Find<DataAchievement>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ScrollBar().thumbLength, 40);
    s.HoldConfirm(true);
    for (int32_t y : {47, 30, 8}) {
        s.h.PointAt(55, y);
        s.h.Frame();
        EXPECT_EQ(page->ScrollBar().firstRow, 0);
        EXPECT_EQ(page->ScrollBar().thumbOffset, 0);
    }
    s.h.Wheel(0.05f);
    EXPECT_EQ(page->ScrollBar().firstRow, 0);
    EXPECT_EQ(page->VisibleRows().size(), 3u);
}

TEST_F(StatusScreenTest, WithoutAScrollBarImageNothingIsDragged)
{
    WriteAchievements();
    WriteLayout(R"(achievement: { "scroll bar": { name: "nobar" x: 56 y: 8 width: 40 max_no: 4 } })");
    ASSERT_TRUE(s.Open());
    s.h.Frame();
    const DataAchievement* page = s.Find<DataAchievement>();
    ASSERT_NE(page, nullptr);
    // The wheel works without the picture. Row 2 is chosen because a drag at y 8 would bring the
    // list back to row 0 and so be noticed.
    s.h.Wheel(0.05f);
    s.h.Wheel(0.05f);
    EXPECT_EQ(page->ScrollBar().firstRow, 2);
    s.HoldConfirm(true);
    s.h.PointAt(56, 8);
    s.h.Frame();
    EXPECT_EQ(page->ScrollBar().firstRow, 2);
    EXPECT_NE(s.HitCode(), DataAchievement::kCodeScrolled);
}

TEST_F(StatusScreenTest, InventorySlotsFollowTheirConditions)
{
    ASSERT_TRUE(s.Open());
    s.h.Frame();
    Click(1);
    // Two frames: the first after a page change does not show the page yet, the second draws it.
    s.h.Frame();
    s.h.Frame();
    const DataInventory* page = s.Find<DataInventory>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->SlotCount(), 3u);
    EXPECT_EQ(s.h.log.Count(u"DataInventory : 条件式をコンパイルできません : @nosuch + 1\n"), 1u);
    EXPECT_EQ(PixelAt(s.h.main, 2, 22), kSnapshot);
    EXPECT_FALSE(page->SlotShown(0));

    // Shown at the next redraw once the condition holds; the slot whose
    // condition does not compile and the one without a condition never are.
    s.h.Variable(u"@have") = 1;
    // The slot's state follows the variable at once, before anything is redrawn.
    EXPECT_TRUE(page->SlotShown(0));
    // The pointer has not moved since the click, so a wheel step is sent to bring about the
    // redraw.
    s.h.Wheel(0.05f);
    s.h.Frame();
    EXPECT_EQ(PixelAt(s.h.main, 2, 22), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(s.h.main, 12, 22), kSnapshot);
    EXPECT_EQ(PixelAt(s.h.main, 22, 22), kSnapshot);
    EXPECT_EQ(PixelAt(s.h.main, 2, 2), 0xFF000080u);
}

} // namespace
