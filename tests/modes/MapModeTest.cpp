/*
 * Drives CMapMode and UCustomMap on a 64 x 48 screen with solid pictures, so a single pixel tells
 * which overlay or icon was drawn. In MapTest, Configure writes the settings, Enter loads them, At
 * moves the pointer and runs an Update, and Commit acts on the selection left by it; Configure
 * must therefore come before Enter. CustomMapTest uses three overlapping button layers, where
 * Hover already writes a value and Commit may replace it from a table. Results come back through
 * script variables, mainly @res.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SystemParameter.h"
#include "modes/CustomMap.h"
#include "modes/MapMode.h"
#include "scene/LayerObjects.h"
#include "scene/ObjectManager.h"
#include "support/ScreenHarness.h"
#include "tools/lib/MapInfo.h"

namespace {

constexpr uint32_t kBase = 0xFF000080, kOver = 0xFF008000, kOn = 0xFF800000;
constexpr uint32_t kIcon = 0xFFFFFF00, kIconLower = 0xFF00FFFF;
constexpr int32_t kNothing = 200;

// Places 0, 1, 2 at x = 0, 20, 40 (10 x 10); code 5 is in the table but no
// place; "next time" at (40, 30), "qsave button" at (50, 30).
constexpr char kInformation[] = R"(timezone "@time"
zone 1
zone 2
icon "ic_a"
icon "ic_b"
place 0 0
  pos 2 2
place 20 0
  pos 0 0
  pos 2 2
  pos 4 4
place 40 0
  pos 1 1
choice "@a1" "@b1"
stage 10 1:1 3:1
choice "@a2" "@b2"
stage 10 2:2 3:2
choice "@a3" "@b3"
stage 10 2:1 0:0
result "@res"
)";

// With a file the places, icons and results come from mapinfo.dat, so the text ends early; without
// one they are spelled out as keys. The pictures and buttons are common to both forms.
std::string MapConfig(bool withFile, int32_t nextCells, bool forced, int32_t maxCharacters = 2)
{
    std::string text = "[map phase]\n"
                       "hit table = map_hit\nbase = map_base\nbase over = map_over\nbase on = map_on\n"
                       "qsave button = b_qsave, 2, 50, 30\n";
    text += "next time = b_next, " + std::to_string(nextCells) + ", 40, 30\n";
    if (forced) text += "forsed selection = 1\n";
    if (withFile) return text + "outsource = mapinfo.dat\n";
    return text + "plase0 base pos = 0, 0\nplase1 base pos = 20, 0\nplase2 base pos = 40, 0\n"
                  "place name pos = 0, 0\nplase0 state = @s0\nplase1 state = @s1\n"
                  "ch0 = c0\nch0 mask = 1\nch1 = c1\nch1 mask = 3\nch2 = c2\nch2 mask = 4\n"
                  "max characters = " + std::to_string(maxCharacters) + "\n"
                  "icon1/1 pos = 1, 1\nicon1/2 pos = 2, 2\nicon2/2 pos = 6, 6\nresult0 = @res\n";
}

struct MapTest : ::testing::Test {
    ScreenHarness h;
    CMapMode map;

    void SetUp() override
    {
        h.LoadScript(".global @time\n.global @res\n.global @s0\n.global @s1\n"
                     ".global @a1\n.global @b1\n.global @a2\n.global @b2\n.global @a3\n.global @b3\n"
                     "boot:\n yield\n");
        h.Variable(u"@time") = 1;
        h.WriteSolid(u"map_base", 64, 48, kBase);
        h.WriteSolid(u"map_over", 64, 48, kOver);
        h.WriteSolid(u"map_on", 64, 48, kOn);
        HitTableBuilder table(64, 48, kNothing);
        for (uint8_t code : {0, 1, 2}) table.Fill(20 * code, 0, 10, 10, code);
        table.Fill(0, 20, 10, 10, 5);
        h.WriteHitTable(u"map_hit", table);
        h.WriteCells(u"ic_a", 4, 4, {kIcon, kIconLower});
        h.WriteCells(u"ic_b", 4, 4, {kIcon, kIconLower});
        for (const char16_t* c : {u"c0", u"c1", u"c2"}) h.WriteSolid(c, 2, 2, 0xFFFFFFFF);
        HitTableBuilder mask(8, 8, 1);
        h.WriteHitTable(u"b_next_hit", mask);
        h.WriteHitTable(u"b_qsave_hit", mask);
        h.WriteCells(u"b_qsave", 8, 8, {0xFF101010, 0xFF202020});
        std::vector<uint8_t> bytes;
        std::string error;
        // Stage items are place:icon, one per zone. Zone 1 gives place index 0 choice 1, index 1
        // choices 2 and 3, and index 2 nothing; zone 2 puts choices 1 and 2 at index 2 and choice
        // 3 nowhere.
        ASSERT_TRUE(BuildMapInfo(kInformation, bytes, error)) << error;
        h.WriteFile(u"mapinfo.dat", bytes);
        h.main.CreateFilled(64, 48, 0);
    }
    // Writes b_next with as many cells as the configuration names. The count matters: a fourth
    // cell is the disabled look used while choices are open.
    void Configure(bool withFile, int32_t nextCells = 4, bool forced = false, int32_t maxCharacters = 2)
    {
        h.Config(MapConfig(withFile, nextCells, forced, maxCharacters));
        std::vector<uint32_t> cells(size_t(nextCells), 0xFF303030);
        h.WriteCells(u"b_next", 8, 8, cells);
    }
    // Returns the selection after one Update, which may also redraw h.main. It is a place or
    // button code, or an index into the icons while choices are open.
    int32_t At(int32_t x, int32_t y)
    {
        h.PointAt(x, y);
        map.Update(h.main);
        return map.Selection();
    }
};

TEST_F(MapTest, EnterFailsWithoutWhatMustLoad)
{
    // Each case appends a second line for a key set above it, so the later line has to win. The
    // picture of the "no mask" case exists, but none with _hit added to its name does.
    struct Case {
        const char* name;
        std::string config;
    } cases[] = {
        {"no file", MapConfig(true, 4, false) + "outsource = missing.dat\n"},
        {"no hit table", MapConfig(false, 4, false) + "hit table = nothing\n"},
        {"no overlay", MapConfig(false, 4, false) + "base on = nothing\n"},
        {"no mask", MapConfig(false, 4, false) + "next time = b_qsave_hit_none, 1, 0, 0\n"},
    };
    h.WriteCells(u"b_next", 8, 8, {0xFF303030});
    h.WriteSolid(u"b_qsave_hit_none", 8, 8, 0xFF303030);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.Config(c.config);
        CMapMode fresh;
        EXPECT_FALSE(fresh.Enter(h.main));
    }
    // Outside every time zone.
    Configure(true);
    h.Variable(u"@time") = 7;
    EXPECT_FALSE(map.Enter(h.main));
}

TEST_F(MapTest, HoverFindsPlacesButtonsAndNothing)
{
    Configure(true);
    ASSERT_TRUE(map.Enter(h.main));
    EXPECT_EQ(PixelAt(h.main, 5, 5), kBase);
    EXPECT_EQ(h.Variable(u"@res"), -1);
    // The sound counts are running totals, so the order of the cases matters: each of the two
    // buttons adds one, places and empty ground none.
    const struct {
        int32_t x, y, selection;
        uint32_t placeZero;   // how place 0 looks then
        size_t checks;
    } cases[] = {
        {5, 5, 0, kOver, 0},   // place 0 highlighted; its icon at (2, 2)
        {44, 34, CMapMode::kNextTime, kBase, 1},
        {54, 34, IMapMode::kQuickSave, kBase, 2},
        {60, 45, -1, kBase, 2},
        {5, 25, 5, kBase, 2},   // in the table, yet no place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(At(c.x, c.y), c.selection);
        EXPECT_EQ(PixelAt(h.main, 8, 8), c.placeZero);
        EXPECT_EQ(h.SoundCount(screen_sound::kCheck), c.checks);
    }
    At(5, 5);
    EXPECT_EQ(PixelAt(h.main, 3, 3), kIcon);
    // No change, no redraw.
    h.main.CreateFilled(64, 48, 0);
    EXPECT_EQ(At(6, 6), 0);
    EXPECT_EQ(PixelAt(h.main, 8, 8), 0u);
    map.Redraw(h.main, true);
    EXPECT_EQ(PixelAt(h.main, 8, 8), kOver);
}

TEST_F(MapTest, CommitWithTheFile)
{
    // Here done is what Commit returns and opens tells whether it left the choice list open.
    // Forced selection takes a lone icon at once, storing choice 1, but two icons still need the
    // list. With a file, "next time" finishes and leaves @res at -1.
    const struct {
        const char* name;
        bool forced;
        int32_t x, y;
        bool done, opens;
        int32_t result;
    } cases[] = {
        {"one icon forced", true, 5, 5, true, false, 1},
        {"one icon", false, 5, 5, false, true, -1},
        {"two icons forced", true, 25, 5, false, true, -1},
        {"no icons", false, 45, 5, false, false, -1},
        {"no place", false, 5, 25, true, false, -1},
        {"next time", false, 44, 34, true, false, -1},
        {"nothing", false, 60, 45, false, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(true, 4, c.forced);
        CMapMode fresh;
        ASSERT_TRUE(fresh.Enter(h.main));
        h.PointAt(c.x, c.y);
        fresh.Update(h.main);
        EXPECT_EQ(fresh.Commit(), c.done);
        EXPECT_EQ(fresh.ChoicesOpen(), c.opens);
        EXPECT_EQ(h.Variable(u"@res"), c.result);
    }
}

TEST_F(MapTest, ChoicesPickAnIconAndOnlyAnIcon)
{
    Configure(true, 3);
    ASSERT_TRUE(map.Enter(h.main));
    At(25, 5);
    EXPECT_FALSE(map.Commit());
    ASSERT_TRUE(map.ChoicesOpen());
    // Opening the list drops the place selection. The value -2 differs from the -1 of an empty
    // spot and stands until the next Update, whose results index the icon list.
    EXPECT_EQ(map.Selection(), -2);
    EXPECT_EQ(map.OpenedPlace(), 1);
    // Two icons take positions 1 and 2: (22, 2) and (24, 4), one cell of 4 x 8.
    ASSERT_EQ(map.ChoiceRects().size(), 2u);
    EXPECT_EQ(At(23, 3), 0);
    EXPECT_EQ(PixelAt(h.main, 8, 8), kBase);   // "base on" for the opened place only
    // (29, 9) is the last pixel of place 1 and clear of both icons, so it shows the overlay alone.
    EXPECT_EQ(PixelAt(h.main, 29, 9), kOn);
    EXPECT_EQ(PixelAt(h.main, 23, 3), kIcon);
    EXPECT_EQ(At(25, 5), 1);   // the later rectangle wins where they overlap
    // A three-cell "next time" stays hittable, but decides nothing here.
    EXPECT_EQ(At(44, 34), CMapMode::kNextTime);
    EXPECT_FALSE(map.Commit());
    EXPECT_EQ(h.Variable(u"@res"), -1);
    EXPECT_TRUE(map.ChoicesOpen());
    // The second icon there is choice 3.
    At(25, 5);
    // Index 1 is translated into the choice's own number: place 1 holds choices 2 and 3, so @res
    // becomes 3.
    EXPECT_TRUE(map.Commit());
    EXPECT_EQ(h.Variable(u"@res"), 3);
    EXPECT_EQ(map.MapInformation().CurrentZone(), -1);
}

TEST_F(MapTest, OpenChoicesDisableAFourCellNextTimeAndCancelCloses)
{
    Configure(true, 4);
    ASSERT_TRUE(map.Enter(h.main));
    At(25, 5);
    map.Commit();
    // Cell index 3 is the disabled look, and in that state the button cannot be selected. Closing
    // the list brings back cell 0.
    EXPECT_EQ(map.Buttons()[0].currentCell, 3u);
    EXPECT_EQ(At(44, 34), -1);
    map.CloseChoiceList();
    EXPECT_FALSE(map.ChoicesOpen());
    EXPECT_EQ(map.Selection(), -2);
    EXPECT_EQ(map.Buttons()[0].currentCell, 0u);
    EXPECT_EQ(At(44, 34), CMapMode::kNextTime);
}

TEST_F(MapTest, IconsWithoutAPositionGetNoRectangle)
{
    // In the second zone both icons stand at place 2, which has one position.
    Configure(true);
    h.Variable(u"@time") = 2;
    ASSERT_TRUE(map.Enter(h.main));
    At(45, 5);
    EXPECT_FALSE(map.Commit());
    ASSERT_TRUE(map.ChoicesOpen());
    // A pair starts at position index 1, which this place lacks. The rectangles stay in the list
    // but are empty, so even (41, 1), the place's one position, hits nothing.
    for (const auto& r : map.ChoiceRects()) EXPECT_EQ(r.width * r.height, 0);
    EXPECT_EQ(At(41, 1), -1);
}

TEST_F(MapTest, WithoutTheFile)
{
    Configure(false);
    h.Variable(u"@s0") = 1;   // bit 0: characters 0 and 1 (mask 3) match, one position
    ASSERT_TRUE(map.Enter(h.main));
    EXPECT_EQ(At(5, 5), 0);
    EXPECT_EQ(PixelAt(h.main, 1, 1), 0xFFFFFFFFu);
    // The 2 x 2 picture at (1, 1) ends at (2, 2); white at (3, 3) would mean that one was also
    // drawn at (2, 2).
    EXPECT_EQ(PixelAt(h.main, 3, 3), kOver);
    const struct {
        int32_t x, y, result;
    } cases[] = {{25, 5, 1}, {5, 25, 5}, {44, 34, CMapMode::kNextTime}};
    // Without a file Commit finishes at once and stores the selection itself, be it a place, a
    // code with no place or "next time".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        ASSERT_TRUE(map.Enter(h.main));
        EXPECT_EQ(h.Variable(u"@res"), -1);
        At(c.x, c.y);
        EXPECT_TRUE(map.Commit());
        EXPECT_EQ(h.Variable(u"@res"), c.result);
    }
}

TEST_F(MapTest, NegativeMaxCharactersBuildsNoBlocks)
{
    Configure(false, 4, false, -3);
    h.Variable(u"@s0") = 1;
    ASSERT_TRUE(map.Enter(h.main));
    // A limit of -3 leaves no blocks although @s0 matches two characters, so (1, 1) shows the
    // overlay where the test above finds white.
    EXPECT_TRUE(map.IconBlocks().empty());
    EXPECT_EQ(At(5, 5), 0);
    EXPECT_EQ(PixelAt(h.main, 1, 1), kOver);
}

// ---- Custom map ----

struct CustomMapTest : ::testing::Test {
    ScreenHarness h;
    UCustomMap custom;

    void SetUp() override
    {
        h.LoadScript(".global @res\n.global @sel\nboot:\n yield\n");
        for (const char16_t* name : {u"btnA", u"btnB", u"btnC"}) {
            h.WriteCells(name, 8, 8, {0xFF808080});
            h.WriteSolid(std::u16string(name) + u"_hit", 8, 8, 0xFF000000);
        }
        // The object manager is reached through a global call, so layers left from another test
        // would shift the positions checked here.
        GetObjectManager().Clear();
    }
    // Positions follow the order of creation. Each 8 x 8 button lies 4 further right and down, so
    // btnA and btnB share x and y from 4 to 7.
    void Layers()
    {
        CVKXXObjectManagerBasic& layers = GetObjectManager();
        ASSERT_NE(layers.CreateLayer(kLayerButton, u"btnA", 0, 0, 0), nullptr);
        ASSERT_NE(layers.CreateLayer(kLayerButton, u"btnB", 4, 4, 0), nullptr);
        ASSERT_NE(layers.CreateLayer(kLayerButton, u"btnC", 8, 8, 0), nullptr);
    }
    void HoverAt(int32_t x, int32_t y)
    {
        h.PointAt(x, y);
        custom.Hover(h.main, h.backdrop);
    }
};

TEST_F(CustomMapTest, LastHitWinsAndTheTableMapsPositions)
{
    h.Config("[button object]\nbtnA = 7, 1\nbtnB = 9, 1\nbtnC = 11, 1\n"
             "[custom map phase]\nresult = @res\nselect object = @sel\nresult table = 10, 20\n");
    Layers();
    ASSERT_TRUE(custom.Setup());
    // Here position is the layer's index and hovered the button's own value, which Hover writes to
    // @res. Commit then looks the position up in the table 10, 20: position 1 gives 20, while 2 is
    // past the end and gives -1.
    const struct {
        int32_t x, y, position, hovered, result;
    } cases[] = {
        {5, 5, 1, 9, 20},    // A and B: B is later
        {9, 9, 2, 11, -1},   // beyond the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        HoverAt(c.x, c.y);
        EXPECT_EQ(custom.Selection(), c.position);
        EXPECT_EQ(h.Variable(u"@res"), c.hovered);
        EXPECT_TRUE(custom.Commit());
        EXPECT_EQ(h.Variable(u"@res"), c.result);
        EXPECT_EQ(h.Variable(u"@sel"), c.position);
    }
    // The first layer is hovered but never chosen; off every button the
    // selection goes back to 0 and the value stays.
    h.Variable(u"@sel") = 0;
    HoverAt(1, 1);
    EXPECT_EQ(h.Variable(u"@res"), 7);
    // Position 0 also stands for no selection, so btnA can show its value 7 but Commit refuses it.
    EXPECT_FALSE(custom.Commit());
    HoverAt(40, 40);
    EXPECT_EQ(custom.Selection(), 0);
    EXPECT_EQ(h.Variable(u"@res"), 7);
    EXPECT_EQ(h.Variable(u"@sel"), 0);
}

TEST_F(CustomMapTest, WithoutTableTheButtonValueStays)
{
    h.Config("[button object]\nbtnA = 7, 1\nbtnB = 9, 1\nbtnC = 11, 1\n[custom map phase]\nresult = @res\n");
    Layers();
    ASSERT_TRUE(custom.Setup());
    HoverAt(5, 5);
    // btnB lies over btnA at (5, 5), and its 9 from Hover survives Commit. With no "select object"
    // key, @sel is left alone.
    EXPECT_TRUE(custom.Commit());
    EXPECT_EQ(h.Variable(u"@res"), 9);
    EXPECT_EQ(h.Variable(u"@sel"), 0);
}

TEST_F(CustomMapTest, SetupNeedsTheResultVariable)
{
    h.Config("[custom map phase]\nresult = @none\n");
    // The script does not declare @none, and without a result variable Setup fails.
    EXPECT_FALSE(custom.Setup());
}

} // namespace
