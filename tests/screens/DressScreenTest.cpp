#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/SystemParameter.h"
#include "screens/DressScreen.h"
#include "tests/screens/SceneScreenSupport.h"

namespace {

constexpr uint32_t kBase = 0xFF202080, kBase2 = 0xFF208020;
constexpr uint32_t kCell[5] = {0xFF000010, 0xFF000011, 0xFF000012, 0xFF000013, 0xFF000014};
constexpr uint32_t kVariant0 = 0xFFC00000, kVariant1 = 0xFF00C0C0;

// Page 0: targets at (0, 10) and (6, 10), modes along y 20, common states
// along y 30, back at (58, 0). Dress page: entries at (6k, 10), levels at
// (6j, 20). Character 1's table: item 0 (levels 1, 2), item 1 (levels 1 to
// 3), item 2 with a dress button that does not exist, item 7 outside the
// wear list, an entry of one number.
constexpr char kLayout[] = "[dress screen]\n"
                           "base = dbase\n"
                           "base2 = dbase2\n"
                           "target0 = bt, 5, 0, 10\n"
                           "target1 = bt, 5, 6, 10\n"
                           "mode0 = bt, 5, 0, 20\n"
                           "mode1 = bt, 5, 6, 20\n"
                           "mode2 = bt, 5, 12, 20\n"
                           "ngng convert table = 0, 1, 2, 40\n"
                           "common state0 = bt, 5, 0, 30\n"
                           "common state1 = bt, 5, 6, 30\n"
                           "common state2 = bt, 5, 12, 30\n"
                           "back button = bt, 5, 58, 0\n"
                           "whole body pos = 40, 30\n"
                           "dress01 = bt, 5\n"
                           "dress02 = bt, 5\n"
                           "level1 = bt, 5\n"
                           "level2 = bt, 5\n"
                           "level3 = bt, 5\n"
                           "dress pos = 0, 10\n"
                           "dress space = 6, 0\n"
                           "level pos = 0, 20\n"
                           "level space = 6, 0\n"
                           "show bu = 1\n"
                           "ch01 dress01 = 0, 1, 1, 2\n"
                           "ch01 dress02 = 1, 2, 1, 2, 3\n"
                           "ch01 dress03 = 2, 9\n"
                           "ch01 dress04 = 7, 1\n"
                           "ch01 dress05 = 3\n"
                           "ch02 dress01 = 1, 1, 1\n";

Point Entry(int32_t k) { return Point{6 * k + 1, 11}; }
Point Level(int32_t j) { return Point{6 * j + 1, 21}; }

struct DressScreenTest : ::testing::Test {
    SceneStage stage;
    ScreenHarness h{64, 48};
    UDress* screen = nullptr;

    void SetUp() override
    {
        h.Config(kLayout);
        h.WriteSolid(u"dbase", 64, 4, kBase);
        h.WriteSolid(u"dbase2", 64, 4, kBase2);
        h.WriteCells(u"bt", 4, 4, {kCell[0], kCell[1], kCell[2], kCell[3], kCell[4]});
        h.LoadScript(".global @shown1\n.global @shown2\n.register 100 @shown1\n.register 101 @shown2\nboot:\n yield\n");
        h.Variable(u"@shown1") = 1;
        CSystemParameter& sp = GetSystemParameter();
        sp.wearTable.assign(2, std::vector<WearItem>(3));
        for (auto& items : sp.wearTable)
            for (WearItem& w : items) w.unlocked = 1;
    }
    void OpenScreen(int32_t page, bool byScript = false)
    {
        h.registry.CloseCurrent();
        h.registry.Clear();
        auto owned = std::make_unique<UDress>();
        screen = owned.get();
        h.registry.Register(kScreenDress, std::move(owned));
        ASSERT_TRUE(h.Open(kScreenDress, page, byScript));
        ASSERT_TRUE(h.Frame());
    }
    int32_t CodeAt(Point p)
    {
        h.PointAt(p.x, p.y);
        EXPECT_TRUE(h.Frame());
        return screen->GetHitCode();
    }
    void DecideAt(Point p)
    {
        CodeAt(p);
        h.Decide();
        h.Frame();
    }
    WearItem& Wear(int32_t item) { return GetSystemParameter().wearTable[0][size_t(item)]; }
};

TEST_F(DressScreenTest, DressTablesKeepOnlyUsableEntries)
{
    OpenScreen(1);
    ASSERT_EQ(screen->DressTables().size(), 2u);
    const auto& ch1 = screen->DressTables()[0];
    ASSERT_EQ(ch1.size(), 4u);   // the one-number entry is skipped
    EXPECT_EQ(ch1[1].levels.size(), 3u);
    EXPECT_EQ(screen->ConvertTable(), (std::vector<int32_t>{0, 1, 2, -1}));
    EXPECT_EQ(screen->GetPage(), 1);
    EXPECT_EQ(PixelAt(h.main, 0, 0), kBase2);
    EXPECT_EQ(CodeAt(Entry(2)), kHitNone);   // no such dress button
    EXPECT_EQ(CodeAt(Entry(3)), kHitNone);   // item outside the wear list
    EXPECT_EQ(CodeAt(Point{59, 1}), kResultClose);
}

// Deciding dresses and levels on character 1's page: the writes into the
// wear table, and the cells that show them.
TEST_F(DressScreenTest, DecideWritesTheWornBytes)
{
    struct Case {
        const char* what;
        int32_t entry;       // chosen first (-1: as opened, item 1)
        uint8_t unlocked1;   // item 1
        Point pointer;
        int32_t code;
        uint8_t worn0, worn1;
        uint32_t cellOfEntry1;
    } const cases[] = {
        {"item 0 chosen", 0, 1, Entry(0), kHitNone, 1, 0, kCell[1]},
        {"back to item 1", 0, 1, Entry(1), 1, 0, 0, kCell[3]},
        {"level of item 0 counts from 1", 0, 1, Level(1), 65, 2, 0, kCell[1]},
        {"level of item 1", -1, 1, Level(2), 66, 0, 2, kCell[3]},
        {"a locked item offers no level", -1, 0, Level(2), kHitNone, 0, 0, kCell[4]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (WearItem& w : GetSystemParameter().wearTable[0]) w.worn = 0;
        Wear(1).unlocked = c.unlocked1;
        OpenScreen(1);
        if (c.entry >= 0) DecideAt(Entry(c.entry));
        EXPECT_EQ(CodeAt(c.pointer), c.code);
        h.Decide();
        h.PointAt(0, 47);
        h.Frame();
        EXPECT_EQ(Wear(0).worn, c.worn0);
        EXPECT_EQ(Wear(1).worn, c.worn1);
        EXPECT_EQ(PixelAt(h.main, Entry(1).x, Entry(1).y), c.cellOfEntry1);
    }
}

TEST_F(DressScreenTest, WholeBodyPictureTriesHigherLevelsUpToFive)
{
    h.WriteSolid(u"co014011", 8, 10, kVariant1);
    OpenScreen(1);
    struct Case {
        uint8_t worn;
        int32_t shown;   // register 100
        const char16_t* found;
    } const cases[] = {{2, 1, u"co014011"}, {4, 1, u"co014011"}, {5, 1, u""}, {2, 0, u""}};
    for (const Case& c : cases) {
        Wear(1).worn = c.worn;
        h.Variable(u"@shown1") = c.shown;
        screen->ComposeWholeBody(0, 1, 0);
        EXPECT_EQ(screen->WholeBodyName(), c.found);
    }
    Wear(1).worn = 2;
    h.Variable(u"@shown1") = 1;
    screen->ComposeWholeBody(0, 1, 0);
    EXPECT_EQ(screen->WholeBody().offsetX, 36);   // centred on (40, 30)
    EXPECT_EQ(screen->WholeBody().offsetY, 25);
    // A character without its register draws nothing.
    screen->ComposeWholeBody(5, 1, 0);
    EXPECT_TRUE(screen->WholeBodyName().empty());
    screen->ComposeWholeBody(0, 1, 4);   // an explicit variant
    EXPECT_TRUE(screen->WholeBodyName().empty());
}

TEST_F(DressScreenTest, ThePageOfTheOpener)
{
    struct Case {
        int32_t page, opened;
    } const cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {9, 0}, {-4, 0}};
    for (const Case& c : cases) {
        OpenScreen(c.page, true);
        EXPECT_EQ(screen->GetPage(), c.opened) << c.page;
        EXPECT_EQ(PixelAt(h.main, 0, 0), c.opened ? kBase2 : kBase);
    }
}

TEST_F(DressScreenTest, ModeMenuPicksCharactersAndCommonStates)
{
    OpenScreen(0);
    EXPECT_EQ(CodeAt(Point{7, 11}), 1);
    EXPECT_EQ(CodeAt(Point{1, 31}), kHitNone);   // common states only in common mode
    EXPECT_EQ(CodeAt(Point{13, 21}), kHitNone);  // mode 2 is the current page
    DecideAt(Point{7, 21});
    EXPECT_EQ(GetSystemParameter().dressCharacter, 1);
    EXPECT_EQ(CodeAt(Point{7, 11}), kHitNone);
    EXPECT_EQ(CodeAt(Point{7, 31}), 1);
    DecideAt(Point{7, 31});
    EXPECT_EQ(GetSystemParameter().dressCharacter, 2);
    EXPECT_EQ(PixelAt(h.main, 7, 31), kCell[3]);
    DecideAt(Point{1, 21});
    EXPECT_EQ(GetSystemParameter().dressCharacter, 0);
    DecideAt(Point{7, 11});
    EXPECT_EQ(screen->GetPage(), 2);
    h.Cancel();
    EXPECT_EQ(screen->GetPage(), 0);
    EXPECT_EQ(h.OpenScreenId(), kScreenDress);
    h.Cancel();
    EXPECT_EQ(h.OpenScreenId(), 0);
}

TEST_F(DressScreenTest, WheelMovesTheFocusOnlyWithFreeSightOn)
{
    OpenScreen(0);
    CSystemParameter& sp = GetSystemParameter();
    sp.freeSightValue = 0.5f;
    sp.viewMode = 1;
    h.Wheel(0.05f);
    EXPECT_FLOAT_EQ(sp.freeSightValue, 0.5f);
    sp.freeSightMode = 1;
    h.Wheel(0.05f);
    EXPECT_FLOAT_EQ(sp.freeSightValue, 0.55f);
    EXPECT_EQ(sp.viewMode, 3);
}

// The free-sight control on the mode menu, its codes from 100: a view
// button sets the view mode, dragging the meter sets free mode and moves the
// focus, and hovering plays "check" once, however often the picture is
// redrawn under a pointer that stays on the same element.
TEST_F(DressScreenTest, ViewControlOnTheMenu)
{
    h.Config(std::string(kLayout) + "enable view control = 1\n"
                                    "[free-sight screen]\n"
                                    "meter region = 40, 10, 44, 30\n"
                                    "knob = bt, 5, 40, 10\n"
                                    "face button = bt, 5, 50, 10\n"
                                    "bust button = bt, 5, 50, 16\n"
                                    "hip button = bt, 5, 50, 22\n");
    CSystemParameter& sp = GetSystemParameter();
    sp.viewMode = 1;
    sp.freeSightValue = 0.0f;
    OpenScreen(0);
    EXPECT_EQ(PixelAt(h.main, 51, 17), kCell[3]);   // bust: the current mode
    EXPECT_EQ(CodeAt(Point{51, 11}), UDress::kControlFirst + CFreeSightControl::kFace);
    EXPECT_EQ(PixelAt(h.main, 51, 11), kCell[2]);
    h.Decide();
    h.Frame();
    EXPECT_EQ(sp.viewMode, 0);
    EXPECT_EQ(h.OpenScreenId(), kScreenDress);

    h.ClearRecords();
    EXPECT_EQ(CodeAt(Point{42, 20}), UDress::kControlFirst + CFreeSightControl::kMeter);
    EXPECT_EQ(h.SoundCount(u"check"), 1u);
    h.HoldConfirm(true);
    for (const int32_t y : {15, 25, 30}) {
        EXPECT_EQ(CodeAt(Point{42, y}), UDress::kControlFirst + CFreeSightControl::kMeter);
        EXPECT_FLOAT_EQ(sp.freeSightValue, float(y - 10) / 20.0f);
        EXPECT_EQ(sp.viewMode, 3);
    }
    EXPECT_EQ(h.SoundCount(u"check"), 1u);
    h.HoldConfirm(false);
    h.Decide();
    EXPECT_EQ(h.OpenScreenId(), kScreenDress);
    EXPECT_EQ(sp.viewMode, 3);
}

// With "show common button" the dress page keeps the characters (84 + c)
// and the modes (80 + k) of the menu: another character opens its page, the
// open one and mode 0 (this page) give nothing, mode 1 and 2 go back to the
// menu in common mode or not.
TEST_F(DressScreenTest, CommonButtonsOnTheDressPage)
{
    std::string layout = kLayout;
    for (const char* from : {"target0 = bt, 5, 0, 10", "target1 = bt, 5, 6, 10", "mode0 = bt, 5, 0, 20",
                             "mode1 = bt, 5, 6, 20", "mode2 = bt, 5, 12, 20"}) {
        std::string to = from;
        to.replace(to.rfind(", ") + 2, 2, from[0] == 't' ? "40" : "34");
        layout.replace(layout.find(from), std::string(from).size(), to);
    }
    h.Config(layout + "show common button = 1\n");
    CSystemParameter& sp = GetSystemParameter();
    sp.dressCharacter = 0;
    OpenScreen(1);
    EXPECT_EQ(PixelAt(h.main, 1, 41), kCell[3]);   // the open character
    EXPECT_EQ(PixelAt(h.main, 1, 35), kCell[3]);   // mode 0: this page
    EXPECT_EQ(CodeAt(Point{1, 41}), UDress::kPageTargetFirst);
    h.Decide();
    h.Frame();
    EXPECT_EQ(screen->GetPage(), 1);
    EXPECT_EQ(CodeAt(Point{1, 35}), kHitNone);
    EXPECT_EQ(CodeAt(Point{7, 41}), UDress::kPageTargetFirst + 1);
    EXPECT_EQ(PixelAt(h.main, 7, 41), kCell[2]);
    h.Decide();
    h.Frame();
    EXPECT_EQ(screen->GetPage(), 2);
    EXPECT_EQ(PixelAt(h.main, 7, 41), kCell[3]);
    EXPECT_EQ(PixelAt(h.main, 1, 41), kCell[1]);

    struct Case {
        int32_t mode, character;
    } const cases[] = {{1, 1}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        OpenScreen(2);
        EXPECT_EQ(CodeAt(Point{6 * c.mode + 1, 35}), UDress::kModeFirst + c.mode);
        h.Decide();
        h.Frame();
        EXPECT_EQ(screen->GetPage(), 0);
        EXPECT_EQ(sp.dressCharacter, c.character);
        EXPECT_EQ(PixelAt(h.main, 0, 0), kBase);
        EXPECT_EQ(h.OpenScreenId(), kScreenDress);
    }
}

bool Shows(const UDIB& image, uint32_t colour)
{
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            if (PixelAt(image, x, y) == colour) return true;
    return false;
}

// The program's scene with a real bust-up: a new level on the dress page
// dresses it anew, and the mode menu shows it behind the frame.
TEST_F(DressScreenTest, ChangedDressShowsInTheBustupBehindTheFrame)
{
    h.WriteSolid(u"st01f0001a", 8, 8, kVariant0);
    h.WriteSolid(u"st01f1001a", 8, 8, kVariant1);
    CVKXXObjectManagerBasic::SetBustupFactory([] { return std::make_unique<CBustupObject>(); });
    ASSERT_NE(GetObjectManager().CreateLayer(kLayerBustup, u"st01f0001a01", 0, 0, 0), nullptr);
    OpenScreen(0);
    EXPECT_TRUE(Shows(h.main, kVariant0));

    DecideAt(Point{1, 11});   // character 1
    EXPECT_FALSE(Shows(h.main, kVariant0));   // hidden behind the dress page
    DecideAt(Entry(0));                       // item 0
    DecideAt(Level(1));                       // its level 1: variant 1
    EXPECT_EQ(Wear(0).worn, 2);
    h.Cancel();
    h.Frame();
    EXPECT_EQ(screen->GetPage(), 0);
    EXPECT_TRUE(Shows(h.main, kVariant1));
    EXPECT_FALSE(Shows(h.main, kVariant0));
}

// Without "show bu" the menu shows the scene without its bust-ups; leaving
// the screen gives them back.
TEST_F(DressScreenTest, WithoutShowBuTheBustupsComeBackOnLeaving)
{
    std::string layout = kLayout;
    layout.replace(layout.find("show bu = 1"), 11, "show bu = 0");
    h.Config(layout);
    h.WriteSolid(u"st01f0001a", 8, 8, kVariant0);
    CVKXXObjectManagerBasic::SetBustupFactory([] { return std::make_unique<CBustupObject>(); });
    ASSERT_NE(GetObjectManager().CreateLayer(kLayerBustup, u"st01f0001a01", 0, 0, 0), nullptr);
    OpenScreen(0);
    EXPECT_FALSE(Shows(h.main, kVariant0));
    EXPECT_EQ(GetObjectManager().GetLayerNode(0)->state, -1);
    h.Cancel();
    EXPECT_EQ(h.OpenScreenId(), 0);
    EXPECT_EQ(GetObjectManager().GetLayerNode(0)->state, 0);
}

} // namespace
