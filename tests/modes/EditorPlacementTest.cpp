/*
 * Checks how the scene editor names and finds pictures, reads and changes the dress state, and
 * rewrites or swaps backgrounds. The variant search takes its lookup as a callable, so one test
 * counts the names asked of a fixed set while another runs it on registered pictures and reads the
 * log. The dress tests share a fixture; the others build their state themselves, with a
 * ScreenHarness where pictures, config or a log are needed.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "base/DIB.h"
#include "core/SystemParameter.h"
#include "modes/EditorPlacement.h"
#include "modes/SceneEditor.h"
#include "scene/ObjectManager.h"
#include "scene/ThumbnailBuilder.h"
#include "support/ScreenHarness.h"

namespace {

TEST(EditorPlacementTest, PictureNamesFollowTheSwitches)
{
    // In order: two-digit character, view letter, ngng digit, two-digit wear id, under-wear digit,
    // pose letter, two-digit last number. The body name stops after the pose letter.
    EXPECT_EQ(FormatBustupName(1, u'a', 0, 3, 1, u'b', 12), u"bu01a0031b12");
    EXPECT_EQ(FormatBustupName(12, u'm', 5, 10, 2, u'a', 0), u"bu12m5102a00");
    EXPECT_EQ(FormatBustupBodyName(3, u'u', 5, 0, 1, u'c'), u"bu03u5001c");
}

// The right and bottom edges are outside: {4, 6, 3, 2} holds x 4 to 6 and y 6 to 7, and a width of
// 0 holds nothing.
TEST(EditorPlacementTest, BoxesHoldTheirOwnPixelsOnly)
{
    // Here box.x + 100 no longer fits an int32_t, yet the point kFar + 4 must count as inside, so
    // the check cannot rest on a 32-bit sum of origin and size.
    constexpr int32_t kFar = std::numeric_limits<int32_t>::max() - 5;
    struct Case {
        DIBRect box;
        int32_t x, y;
        bool held;
    } const cases[] = {
        {{4, 6, 3, 2}, 4, 6, true},          {{4, 6, 3, 2}, 6, 7, true},   {{4, 6, 3, 2}, 7, 6, false},
        {{4, 6, 3, 2}, 4, 8, false},         {{4, 6, 3, 2}, 3, 6, false},  {{4, 6, 0, 2}, 4, 6, false},
        {{kFar, 0, 100, 4}, kFar + 4, 1, true}, {{0, kFar, 4, 100}, 1, kFar + 4, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxHolds(c.box, c.x, c.y), c.held) << c.box.x << "," << c.box.y << " " << c.x << "," << c.y;
}

// A probe over a fixed set of names that records what it was asked.
struct ProbeSet {
    std::set<std::u16string> present;
    std::vector<std::u16string> asked;
    // The callable keeps a pointer to this object, so the ProbeSet must outlive it. Hits, misses
    // and repeats are all recorded, in order.
    PictureProbe Probe()
    {
        return [this](const std::u16string& name) {
            asked.push_back(name);
            return present.count(name) > 0;
        };
    }
};

// The search has two stages. With ngng digit 5 it tries under-wear digits 1 to 3 in the current
// pose, then in the first two pose letters; the first hit settles both. Then it walks the ngng
// table from ngngIndex. In "current pose missing", 5021b, 5022b and 5023b miss, 5021a misses and
// 5022a hits, then ngng digits 0, 1 and 2 miss and 4 hits: 9 probes, ngng index 3.
TEST(EditorPlacementTest, VariantSearchOrder)
{
    // Results are indexes into this table, not digits: index 3 means digit 4. A walk off the end
    // gives 4, the table's size, with found still true.
    const std::vector<int32_t> ngng = {0, 1, 2, 4};
    struct Case {
        const char* what;
        std::set<std::u16string> present;
        std::u16string_view letters;
        int32_t pose, ngngFrom;
        bool found;
        int32_t outPose, outUnderWear, outNgng;
        size_t probes;
    } const cases[] = {
        {"first under-wear of the current pose, ngng from the current index",
         {u"bu01a5021b", u"bu01a1021b"}, u"abc", 1, 0, true, 1, 0, 1, 1 + 2},
        {"second under-wear", {u"bu01a5022b", u"bu01a2022b"}, u"abc", 1, 2, true, 1, 1, 2, 2 + 1},
        {"current pose missing: pose a", {u"bu01a5022a", u"bu01a4022a"}, u"abc", 1, 0, true, 0, 1, 3, 3 + 2 + 4},
        {"then pose b", {u"bu01a5021b"}, u"abc", 2, 1, true, 1, 0, 4, 3 + 3 + 1 + 3},
        {"no ngng value has it: one past the table", {u"bu01a5021c"}, u"abc", 2, 0, true, 2, 0, 4, 1 + 4},
        {"neither a nor b: not found, no third letter", {u"bu01a5021c"}, u"abc", 0, 0, false, 0, 0, 0, 9},
        {"one pose letter: b is not offered", {u"bu01a5021b"}, u"a", 0, 0, false, 0, 0, 0, 6},
        {"pose outside the letters starts at a", {u"bu01a5021a", u"bu01a0021a"}, u"abc", 7, 0, true, 0, 0, 0, 1 + 1},
        {"the fall-back poses are the first two letters", {u"bu01a5021y", u"bu01a0021y"}, u"xyz", 2, 0, true, 1, 0, 0,
         3 + 3 + 1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeSet probe{c.present, {}};
        BustupVariantQuery q;
        q.character = 1;
        q.view = u'a';
        q.wearId = 2;
        q.poseLetters = c.letters;
        q.pose = c.pose;
        q.underWearCount = 3;
        q.ngngTable = &ngng;
        q.ngngIndex = c.ngngFrom;
        const BustupVariant v = SearchBustupVariant(q, probe.Probe());
        EXPECT_EQ(v.found, c.found);
        if (c.found) {
            EXPECT_EQ(v.pose, c.outPose);
            EXPECT_EQ(v.underWear, c.outUnderWear);
            EXPECT_EQ(v.ngngIndex, c.outNgng);
        }
        // The count exposes lookups that the result hides. With pose a current and nothing found
        // it is 9, because a is tried again as the first fall-back.
        EXPECT_EQ(probe.asked.size(), c.probes);
        if (!c.found) {
            for (const std::u16string& name : probe.asked) EXPECT_NE(name.back(), u'c');
        }
    }
}

// The probes go to the resource manager, which logs each miss once.
TEST(EditorPlacementTest, ProbesLogEveryMiss)
{
    ScreenHarness h;
    h.WriteSolid(u"bu02u5003a", 4, 4, 0xFF808080);
    h.WriteSolid(u"bu02u0003a", 4, 4, 0xFF808080);
    const std::vector<int32_t> ngng = {1, 0};
    BustupVariantQuery q;
    q.character = 2;
    q.view = u'u';
    q.wearId = 0;
    q.poseLetters = u"ab";
    q.pose = 0;
    q.underWearCount = 3;
    q.ngngTable = &ngng;
    // Under-wear digits 1 and 2 miss and 3 hits (index 2); then ngng digit 1 misses and 0 hits
    // (index 1). Those are the three logged misses.
    const BustupVariant v = SearchBustupVariant(q, IsPictureRegistered);
    EXPECT_TRUE(v.found);
    EXPECT_EQ(v.underWear, 2);
    EXPECT_EQ(v.ngngIndex, 1);
    EXPECT_EQ(h.log.Count(u"CResourceManager::Search : 指定された素材は登録されていません : "), 3u);
    EXPECT_EQ(h.log.Count(u"bu02u5001a"), 1u);
    EXPECT_EQ(h.log.Count(u"bu02u1003a"), 1u);
}

// A value missing from the table gives 0, just like a match at the first entry, so the result
// alone cannot tell them apart.
TEST(EditorPlacementTest, NgngIndexOfFirstEqualEntry)
{
    const std::vector<int32_t> table = {0, 3, 1, 3};
    EXPECT_EQ(NgngIndexOf(table, 3), 1);
    EXPECT_EQ(NgngIndexOf(table, 1), 2);
    EXPECT_EQ(NgngIndexOf(table, 9), 0);
    EXPECT_EQ(NgngIndexOf({}, 0), 0);
}

struct EditorDressTest : ::testing::Test {
    CSystemParameter sp;
    const std::vector<int32_t> table = {0, 1, 2, 4};
    // Character 0 has three items, character 1 an empty list, and higher characters lie outside
    // the table.
    void SetUp() override { sp.wearTable = {std::vector<WearItem>(3), {}}; }
    std::vector<WearItem>& Items() { return sp.wearTable[0]; }
};

// A nonzero worn value in item 0 overrides the item's own and is stored one higher: 5 means value
// 4, found at index 3. The item's own value is stored as it is.
TEST_F(EditorDressTest, CurrentNgngIndexFromTheDressState)
{
    struct Case {
        const char* what;
        int32_t dressCharacter;
        uint8_t worn0, worn2, nude2;
        int32_t character, wear, expected;
    } const cases[] = {
        {"the item's own worn value", 0, 0, 2, 0, 0, 2, 2},
        {"item 0 worn wins, minus 1", 0, 5, 2, 0, 0, 2, 3},
        {"a nude item gives 0", 0, 0, 2, 1, 0, 2, 0},
        {"a wear id outside the list gives 0", 0, 0, 2, 0, 0, 3, 0},
        {"common dress mode", 3, 5, 2, 0, 0, 2, 2},
        {"no wear list", 3, 0, 0, 0, 1, 0, 0},
        {"character outside the table", 0, 0, 0, 0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sp.dressCharacter = c.dressCharacter;
        Items()[0].worn = c.worn0;
        Items()[2].worn = c.worn2;
        Items()[2].nude = c.nude2;
        EXPECT_EQ(CurrentNgngIndex(sp, table, c.character, c.wear), c.expected);
    }
}

// Index 3 picks table value 4, stored as 4 in the item itself but as 5 in dressCharacter. The
// added 1 keeps table value 0 distinct from an unset 0. An index outside the table, such as the 4
// SearchBustupVariant can return, changes nothing.
TEST_F(EditorDressTest, SetDressChoiceWritesOneByte)
{
    struct Case {
        const char* what;
        int32_t dressCharacter;
        uint8_t worn0, nude2;
        int32_t character, wear, index;
        bool wearOnly;
        int32_t outDress;
        uint8_t out0, out2;
    } const cases[] = {
        {"the item itself", 0, 0, 0, 0, 2, 3, true, 0, 0, 4},
        {"item 0 worn: item 0 gets the value plus 1", 0, 1, 0, 0, 2, 2, true, 0, 3, 0},
        {"a nude item: item 0", 0, 0, 1, 0, 2, 1, true, 0, 2, 0},
        {"wear id beyond the list: item 0", 0, 0, 0, 0, 9, 1, true, 0, 2, 0},
        {"common dress mode", 2, 0, 0, 0, 2, 3, false, 5, 0, 0},
        {"common dress mode, wear table only", 2, 0, 0, 0, 2, 3, true, 2, 0, 4},
        {"index outside the table", 0, 0, 0, 0, 2, 4, true, 0, 0, 0},
        {"negative index", 0, 0, 0, 0, 2, -1, true, 0, 0, 0},
        {"character without wear list", 0, 0, 0, 1, 0, 1, true, 0, 0, 0},
        {"character outside the table", 0, 0, 0, 7, 0, 1, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sp.dressCharacter = c.dressCharacter;
        // A worn value left in item 0 by the previous case would redirect this case's write.
        Items() = std::vector<WearItem>(3);
        Items()[0].worn = c.worn0;
        Items()[2].nude = c.nude2;
        SetDressChoice(sp, c.character, table, c.wear, c.index, c.wearOnly);
        EXPECT_EQ(sp.dressCharacter, c.outDress);
        EXPECT_EQ(Items()[0].worn, c.out0);
        EXPECT_EQ(Items()[2].worn, c.out2);
        EXPECT_EQ(Items()[1].worn, 0);
    }
}

// The entry is a regular expression, a comma and a replacement: bg01_day splits into groups bg01
// and day and becomes bg01s_day. A pattern that does not compile leaves the name alone and logs
// one line.
TEST(EditorPlacementTest, SfxBackgroundRewrite)
{
    struct Case {
        const char* what;
        const char* config;
        const char16_t* name;
        const char16_t* expected;
        size_t logged;
    } const cases[] = {
        {"group replacement", "[main window]\nsfx bg = ^(bg\\d+)_(\\w+)$, $1s_$2\n", u"bg01_day", u"bg01s_day", 0},
        {"every match", "[main window]\nsfx bg = a, o\n", u"banana", u"bonono", 0},
        {"no match", "[main window]\nsfx bg = ^ev, $&x\n", u"bg01", u"bg01", 0},
        {"one entry only", "[main window]\nsfx bg = bg\n", u"bg01", u"bg01", 0},
        {"no key", "[main window]\n", u"bg01", u"bg01", 0},
        {"invalid pattern", "[main window]\nsfx bg = (bg, x\n", u"bg01", u"bg01", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenHarness h;
        h.Config(c.config);
        std::u16string name = c.name;
        BustupSceneEditor::RewriteBackgroundName(name);
        EXPECT_EQ(name, c.expected);
        EXPECT_EQ(h.log.Count(u"BustupSceneEditor::RewriteBackgroundName : "), c.logged);
    }
}

TEST(EditorPlacementTest, BackgroundAndCGLayers)
{
    ScreenHarness h;
    h.Config("[bu color adjustment]\nnight = *FF404080\n");
    for (const char16_t* name : {u"day", u"night", u"cg01", u"cg01a", u"cg01b"}) h.WriteSolid(name, 8, 8, 0xFF102030);
    CVKXXObjectManagerBasic layers;
    ASSERT_NE(layers.CreateLayer(kLayerBase, u"day", 0, 0, 0), nullptr);

    std::vector<ThumbnailLayerSpec> cg = {{u"cg01", kLayerBase, 0, 0}, {u"cg01a", kLayerParts, 3, 4},
                                          {u"cg01b", kLayerParts, 5, 6}};
    BustupSceneEditor::ApplyEventCGLayers(&layers, cg);
    LayerNode* base = layers.GetLayerNode(0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->name, u"cg01");
    ASSERT_NE(base->children, nullptr);
    std::vector<std::u16string> children;
    // The children form a ring closed by their manager, so the walk ends on returning to
    // base->children, not at null.
    for (LayerNode* n = UDIBNodeManager::Head(base->children); n != base->children; n = n->next)
        children.push_back(n->name);
    EXPECT_EQ(children.size(), 2u);
    uint32_t colour = 0;
    EXPECT_EQ(layers.ColourOp(colour), 0);

    // The new background must also drop the event CG's parts, or they would remain as children of
    // the new base.
    BustupSceneEditor::ApplyBackgroundByName(&layers, u"night");
    base = layers.GetLayerNode(0);
    EXPECT_EQ(base->name, u"night");
    EXPECT_TRUE(base->children == nullptr || UDIBNodeManager::Head(base->children) == base->children);
    EXPECT_NE(layers.ColourOp(colour), 0);
    EXPECT_EQ(colour, 0xFF404080u);

    // No colour is configured for day, so applying it has to clear the one night set.
    BustupSceneEditor::ApplyBackgroundByName(&layers, u"day");
    EXPECT_EQ(layers.GetLayerNode(0)->name, u"day");
    EXPECT_EQ(layers.ColourOp(colour), 0);
}

} // namespace
