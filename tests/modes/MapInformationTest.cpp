/*
 * Checks how UEXMapConfiguration reads a binary map record, binds its names to script variables
 * and turns the script's values into icons at places. MapBytes holds a record as plain fields and
 * Build writes it out, so a test alters a field of Sample and loads the result. The usual path is
 * LoadFromBytes, values set through Var, SelectTimeZone, then PlaceIcons, IconPosition or
 * StoreResult. Zone and place indexes start at 0 in the calls, while choice numbers, and the place
 * and icon in an entry, start at 1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/GraphicsUtil.h"
#include "base/ImageFixtures.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/CoreTestSupport.h"
#include "core/Script.h"
#include "modes/MapInformation.h"
#include "support/ByteBuilder.h"
#include "support/TestSupport.h"
#include "tools/lib/ScriptAssembler.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The file written byte by byte, independently of the loader and the tool.
struct MapBytes {
    // Holds one entry per time zone, picked by zone index. A choice uses the stage before the
    // first threshold greater than its first variable, or the first stage if that one is already
    // greater, and is hidden when none is greater. With thresholds 0 and 5, the values -4 and 4
    // both give stage 0, and 5 gives none.
    struct Stage {
        int32_t threshold;
        std::vector<uint16_t> entries;
    };
    // The variable named by a is compared with the thresholds; setting the one named by b to 1
    // closes the choice. The index in the list plus 1 is the number reported as the result.
    struct Choice {
        std::string a, b;
        std::vector<Stage> stages;
    };
    // The positions form a triangle: one for a single icon, then two for a pair, and so on. A
    // group of n icons starts at index n * (n - 1) / 2, so a pair starts at 1 and three icons at
    // 3.
    struct Place {
        uint8_t reserved;
        int16_t x, y;
        std::vector<std::pair<int32_t, int32_t>> positions;
    };
    std::string timeVariable = "@time";
    std::vector<int32_t> zones;
    std::vector<std::string> icons;
    std::vector<Place> places;
    std::vector<Choice> choices;
    std::vector<std::string> results;

    // Writes each list behind a one-byte count and each string with a closing zero byte, in the
    // order the loader expects. Nothing is checked here, so tests can also build records that must
    // be refused.
    Bytes Build() const
    {
        ByteBuilder b;
        // Fifteen characters and the zero byte make up the 16 bytes that the magic test alters one
        // at a time.
        b.str("VKX MAP INFO r3").u8(0);
        b.str(timeVariable).u8(0);
        b.u8(uint32_t(zones.size()));
        for (int32_t z : zones) b.i32(z);
        b.u8(uint32_t(icons.size()));
        for (const auto& i : icons) b.str(i).u8(0);
        b.u8(uint32_t(places.size()));
        for (const auto& p : places) {
            b.u8(p.reserved).u16(uint16_t(p.x)).u16(uint16_t(p.y)).u8(uint32_t(p.positions.size()));
            for (const auto& [x, y] : p.positions) b.i32(x).i32(y);
        }
        b.u8(uint32_t(choices.size()));
        for (const auto& c : choices) {
            b.str(c.a).u8(0).str(c.b).u8(0).u8(uint32_t(c.stages.size()));
            for (const auto& s : c.stages) {
                b.i32(s.threshold).u8(uint32_t(s.entries.size()));
                for (uint16_t e : s.entries) b.u16(e);
            }
        }
        b.u8(uint32_t(results.size()));
        for (const auto& r : results) b.str(r).u8(0);
        return b.take();
    }
};

// Packs the icon number into the high byte and the place into the low one; 0 means none in either.
// Entry(2, 1) is 1 << 8 | 2 = 258.
uint16_t Entry(int place, int icon) { return uint16_t(icon << 8 | place); }

// A script with the variables the map files below name.
class MapInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProcessWide<CResourceManager>::Reset();
        SetGraphicsScreenSize(800, 600);
        // The pictures are 1 and 2 pixels wide, so Width() tells which icon was loaded. Rows of 3
        // and 6 bytes are padded to 4 and 8, as the BMP format needs.
        game.Write(u"graphics/ico_a.bmp", BmpFixture(1, 1, 24, {1, 2, 3, 0}).Build());
        game.Write(u"graphics/ico_b.bmp", BmpFixture(2, 1, 24, {4, 5, 6, 7, 8, 9, 0, 0}).Build());
        Bytes image;
        std::string error;
        ASSERT_TRUE(AssembleScript(".global @time\n.global @a1\n.global @b1\n.global @a2\n.global @b2\n"
                                   ".global @answer\n.game #other\nboot:\n end\n",
                                   image, error))
            << error;
        ASSERT_TRUE(script.InitFromBytes(image));
    }
    void TearDown() override { ProcessWide<CResourceManager>::Reset(); }

    // The reference lets a test set the value and also, through its address, check which variable
    // the map bound. The name must be one declared in SetUp.
    int32_t& Var(const char16_t* name) { return *script.ReferVariable(name); }

    // Three zones (10, 20, 30), icons ico_a, ico_b and "null", two places.
    MapBytes Sample() const
    {
        MapBytes m;
        m.zones = {10, 20, 30};
        m.icons = {"ico_a", "ico_b", "null"};
        m.places = {{7, 100, -200, {{0, 0}, {-5, 0}, {5, 0}}}, {0, 300, 400, {{1, 1}}}};
        // Entries run by zone: in the first stage of choice 1, zone 10 gives place 1, zone 20
        // place 2 and zone 30 nowhere. Its second stage mainly serves as an upper bound, because
        // reaching 5 hides the choice.
        m.choices = {{"@a1", "@b1", {{0, {Entry(1, 1), Entry(2, 1), Entry(0, 0)}}, {5, {Entry(2, 2), Entry(2, 2), Entry(1, 2)}}}},
                     {"@a2", "@b2", {{3, {Entry(1, 3), Entry(1, 3), Entry(1, 3)}}}}};
        m.results = {"@answer", "#other"};
        return m;
    }

    // The order of these members matters: cwd enters the folder of game and, being destroyed
    // earlier, leaves it first; map keeps a pointer to script and so comes after it.
    TempDir game;
    ScopedCurrentDir cwd{game.path()};
    LogCapture log;
    CScript script;
    UEXMapConfiguration map{&script};
};

TEST_F(MapInfoTest, LoadsEveryRecordAndRefersItsVariables)
{
    MapBytes m = Sample();
    m.icons[0] = "\x83\x41\x83\x43\x83\x52\x83\x93";   // アイコン in code page 932
    ASSERT_TRUE(map.LoadFromBytes(m.Build().data(), m.Build().size()));
    EXPECT_TRUE(map.IsLoaded());
    EXPECT_EQ(map.TimeZoneVariable(), &Var(u"@time"));
    EXPECT_EQ(map.TimeZones(), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(map.IconNames(), (std::vector<std::u16string>{u"アイコン", u"ico_b", u"null"}));
    ASSERT_EQ(map.PlaceCount(), 2);
    EXPECT_EQ(map.Places()[0].reserved, 7);
    int32_t x = 0, y = 0;
    EXPECT_TRUE(map.PlacePosition(0, x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, -200);   // int16 widened with its sign
    EXPECT_FALSE(map.PlacePosition(2, x, y));
    EXPECT_FALSE(map.PlacePosition(-1, x, y));
    ASSERT_EQ(map.Choices().size(), 2u);
    EXPECT_EQ(map.Choices()[1].variableA, &Var(u"@a2"));
    EXPECT_EQ(map.Choices()[0].stages[1].threshold, 5);
    EXPECT_EQ(map.ResultVariables(), (std::vector<int32_t*>{&Var(u"@answer"), &Var(u"#other")}));
    EXPECT_EQ(map.FirstResultVariable(), &Var(u"@answer"));
    EXPECT_EQ(map.CurrentZone(), -1);
}

TEST_F(MapInfoTest, LoadsFromDiskRelativeToTheWorkingFolderAndIgnoresBytesAfterTheEnd)
{
    Bytes bytes = Sample().Build();
    bytes.push_back(0xEE);
    game.Write(u"data/map.dat", bytes);
    EXPECT_TRUE(map.Load(u"data\\MAP.dat"));
    EXPECT_EQ(map.PlaceCount(), 2);

    UEXMapConfiguration missing{&script};
    EXPECT_FALSE(missing.Load(u"data/none.dat"));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(log.Count(u"UEXMapConfiguration::Load"), 0u);   // a missing file is the caller's to report

    // Twenty bytes hold the 16 of the magic and the first four of "@time", so the file ends inside
    // a name. The map already holds a good load, which shows that a failed one drops the old data
    // as well.
    game.Write(u"data/cut.dat", Bytes(bytes.begin(), bytes.begin() + 20));
    EXPECT_FALSE(map.Load(u"data/cut.dat"));
    EXPECT_FALSE(map.IsLoaded());
    EXPECT_EQ(map.PlaceCount(), 0);
    EXPECT_EQ(log.Count(u"UEXMapConfiguration::Load : マップ情報ファイルを読めません : data/cut.dat : "
                        u"ファイルが途中で終わっています\n"),
              1u);
}

TEST_F(MapInfoTest, RefusesAFileWhoseMagicDiffersInAnyByte)
{
    const Bytes good = Sample().Build();
    // XOR with 0x20 swaps the case of a letter, turns a space into zero and the closing zero into
    // a space. The comparison therefore has to be exact and must include the terminator.
    for (size_t i = 0; i < 16; ++i) {
        Bytes bad = good;
        bad[i] ^= 0x20;
        EXPECT_FALSE(map.LoadFromBytes(bad.data(), bad.size())) << "byte " << i;
        EXPECT_FALSE(map.IsLoaded());
    }
    EXPECT_EQ(log.Count(u"識別子が違います"), 16u);
}

TEST_F(MapInfoTest, RefusesEveryTruncationWithALogLineAndKeepsNothing)
{
    const Bytes good = Sample().Build();
    ASSERT_TRUE(map.LoadFromBytes(good.data(), good.size()));
    // Lengths 0 to size - 1 are tried, which makes exactly good.size() refusals. The call with a
    // null pointer stays after the count so that it cannot change the total.
    for (size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + ptrdiff_t(n));
        EXPECT_FALSE(map.LoadFromBytes(cut.data(), cut.size())) << "cut to " << n;
        EXPECT_FALSE(map.IsLoaded());
        EXPECT_EQ(map.PlaceCount(), 0);
        EXPECT_TRUE(map.Choices().empty());
    }
    EXPECT_EQ(log.Count(u"UEXMapConfiguration::Load : マップ情報ファイルを読めません"), good.size());
    EXPECT_FALSE(map.LoadFromBytes(nullptr, 0));
}

TEST_F(MapInfoTest, RefusesACountOf128OrMore)
{
    struct Case {
        const char* what;
        void (*make)(MapBytes&);
    };
    const Case cases[] = {
        {"zones", [](MapBytes& m) { m.zones.assign(128, 1); }},
        {"icons", [](MapBytes& m) { m.icons.assign(128, "x"); }},
        {"places", [](MapBytes& m) { m.places.assign(128, {}); }},
        {"positions", [](MapBytes& m) { m.places[0].positions.assign(128, {0, 0}); }},
        {"choices", [](MapBytes& m) { m.choices.assign(128, {"@a1", "@b1", {}}); }},
        {"stages", [](MapBytes& m) { m.choices[0].stages.assign(128, {0, {}}); }},
        {"entries", [](MapBytes& m) { m.choices[0].stages[0].entries.assign(128, 0); }},
        {"results", [](MapBytes& m) { m.results.assign(128, "@answer"); }},
    };
    for (const Case& c : cases) {
        MapBytes m = Sample();
        c.make(m);
        const Bytes bytes = m.Build();
        EXPECT_FALSE(map.LoadFromBytes(bytes.data(), bytes.size())) << c.what;
    }
    // One line per case shows that each record was refused for its count and not for some later
    // error.
    EXPECT_EQ(log.Count(u"個数が128以上です"), std::size(cases));
    MapBytes most = Sample();
    most.zones.assign(127, 1);
    const Bytes bytes = most.Build();
    EXPECT_TRUE(map.LoadFromBytes(bytes.data(), bytes.size()));
}

TEST_F(MapInfoTest, ANameHoldsAtMost255Bytes)
{
    MapBytes m = Sample();
    // The limit leaves out the closing zero byte: 255 characters and a terminator load, 256 do
    // not.
    m.icons[1] = std::string(255, 'n');
    Bytes bytes = m.Build();
    ASSERT_TRUE(map.LoadFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(map.IconNames()[1].size(), 255u);
    m.icons[1] = std::string(256, 'n');
    bytes = m.Build();
    EXPECT_FALSE(map.LoadFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(log.Count(u"名前が255バイトを超えています"), 1u);
}

TEST_F(MapInfoTest, PlacesTheChoicesOfTheCurrentZone)
{
    const Bytes bytes = Sample().Build();
    ASSERT_TRUE(map.LoadFromBytes(bytes.data(), bytes.size()));
    Var(u"@answer") = 55;
    Var(u"#other") = 66;

    // Zone 20 (index 1). Choice 1 below its first threshold takes the first
    // stage: place 2, icon 1. Choice 2 below 3 takes its only stage: place 1, "null".
    Var(u"@time") = 20;
    Var(u"@a1") = -4;
    ASSERT_TRUE(map.SelectTimeZone());
    EXPECT_EQ(map.CurrentZone(), 1);
    EXPECT_EQ(Var(u"@answer"), -1);
    EXPECT_EQ(Var(u"#other"), -1);
    ASSERT_EQ(map.PlaceIcons(0).size(), 1u);
    EXPECT_EQ(map.PlaceIcons(0)[0].choice, 2);
    const UDIB& invisible = map.PlaceIcons(0)[0].icon;
    // The name "null" yields a single transparent pixel, although SetUp writes no such picture, so
    // the choice occupies a spot without being seen.
    ASSERT_TRUE(invisible.Is32Bit());
    EXPECT_EQ(invisible.Width(), 1);
    EXPECT_EQ(*invisible.PixelAt(0, 0), 0u);
    ASSERT_EQ(map.PlaceIcons(1).size(), 1u);
    EXPECT_EQ(map.PlaceIcons(1)[0].choice, 1);
    EXPECT_EQ(map.PlaceIcons(1)[0].icon.Width(), 1);

    // Zone 30: choice 1 at 7 takes the stage before the first greater
    // threshold... none is greater, so it is not shown; choice 2 stays.
    Var(u"@time") = 30;
    // The comparison is strict: 5 is not less than the last threshold, 5, so no stage is left for
    // choice 1.
    Var(u"@a1") = 5;
    ASSERT_TRUE(map.SelectTimeZone());
    EXPECT_EQ(map.CurrentZone(), 2);
    EXPECT_EQ(map.PlaceIcons(0).size(), 1u);
    EXPECT_TRUE(map.PlaceIcons(1).empty());

    // Choice 1 between its thresholds takes the first stage: zone 10 puts it
    // at place 1 with choice 2, in file order.
    Var(u"@time") = 10;
    Var(u"@a1") = 4;
    ASSERT_TRUE(map.SelectTimeZone());
    ASSERT_EQ(map.PlaceIcons(0).size(), 2u);
    EXPECT_EQ(map.PlaceIcons(0)[0].choice, 1);
    EXPECT_EQ(map.PlaceIcons(0)[1].choice, 2);
    // Two icons: positions 1 and 2 of the triangle.
    int32_t x = 0, y = 0;
    // The row for two icons starts at 2 * 1 / 2 = 1, so index 0 gives (-5, 0). The result is the
    // offset alone; the place's own x of 100 is not added.
    EXPECT_TRUE(map.IconPosition(0, 2, 0, x, y));
    EXPECT_EQ(x, -5);
    EXPECT_TRUE(map.IconPosition(0, 2, 1, x, y));
    EXPECT_EQ(x, 5);
    EXPECT_FALSE(map.IconPosition(0, 3, 0, x, y));   // the triangle holds two rows only
    EXPECT_FALSE(map.IconPosition(1, 2, 0, x, y));
    EXPECT_FALSE(map.IconPosition(5, 1, 0, x, y));
    EXPECT_EQ(&map.PlaceIcons(9), &map.PlaceIcons(0));   // out of range: the list of place 0

    // A closed choice is skipped yet keeps its number.
    Var(u"@b1") = 1;
    ASSERT_TRUE(map.SelectTimeZone());
    ASSERT_EQ(map.PlaceIcons(0).size(), 1u);
    EXPECT_EQ(map.PlaceIcons(0)[0].choice, 2);

    // Only the first result variable takes the number. Storing also ends the current zone, so
    // SelectTimeZone has to run again before the next round.
    map.StoreResult(2);
    EXPECT_EQ(Var(u"@answer"), 2);
    EXPECT_EQ(Var(u"#other"), -1);
    EXPECT_EQ(map.CurrentZone(), -1);
}

TEST_F(MapInfoTest, ATimeOutsideEveryZoneFailsWithItsValue)
{
    const Bytes bytes = Sample().Build();
    ASSERT_TRUE(map.LoadFromBytes(bytes.data(), bytes.size()));
    // Zones are matched by equal value, not as ranges: 25 lies between 20 and 30 but is neither.
    Var(u"@time") = 25;
    EXPECT_FALSE(map.SelectTimeZone());
    EXPECT_EQ(map.CurrentZone(), -1);
    EXPECT_EQ(log.Count(u"現在は設定されたtime zone外なので処理は中断 : 25\n"), 1u);

    // Zones listed but no such variable: it is never read, and the entry fails.
    MapBytes m = Sample();
    m.timeVariable = "@nothing";
    const Bytes other = m.Build();
    ASSERT_TRUE(map.LoadFromBytes(other.data(), other.size()));
    // An unknown name does not fail the load. It is kept as null, and SelectTimeZone then logs -1
    // in place of a value.
    EXPECT_EQ(map.TimeZoneVariable(), nullptr);
    EXPECT_FALSE(map.SelectTimeZone());
    EXPECT_EQ(log.Count(u"現在は設定されたtime zone外なので処理は中断 : -1\n"), 1u);
}

TEST_F(MapInfoTest, WithoutTimeZonesNothingIsPlacedAndTheVariableIsDropped)
{
    MapBytes m = Sample();
    m.zones.clear();
    const Bytes bytes = m.Build();
    ASSERT_TRUE(map.LoadFromBytes(bytes.data(), bytes.size()));
    // Loading binds the variable even without zones; it is SelectTimeZone that drops it, while
    // still succeeding and resetting the results.
    ASSERT_NE(map.TimeZoneVariable(), nullptr);
    Var(u"@answer") = 3;
    EXPECT_TRUE(map.SelectTimeZone());
    EXPECT_EQ(map.TimeZoneVariable(), nullptr);
    EXPECT_EQ(map.CurrentZone(), -1);
    EXPECT_TRUE(map.PlaceIcons(0).empty());
    EXPECT_TRUE(map.PlaceIcons(1).empty());
    EXPECT_EQ(Var(u"@answer"), -1);
}

TEST_F(MapInfoTest, EntriesOutsideTheFormatPlaceNothingAndBadIconsFail)
{
    struct Case {
        uint16_t entry;
        bool selects;
        size_t placed;   // icons at place 1
    };
    const Case cases[] = {
        {Entry(1, 2), true, 1},
        {Entry(0, 2), true, 0},     // nowhere, the icon still loaded
        {Entry(3, 2), true, 0},     // beyond the place count
        {Entry(200, 0), true, 0},
        {Entry(1, 0), true, 1},     // no icon image: an empty one
        {Entry(1, 4), false, 0},    // beyond the icon list
        {Entry(0, 200), false, 0},  // a negative icon number
    };
    for (const Case& c : cases) {
        MapBytes m = Sample();
        // With one choice, one stage and one entry, zone 10 reads exactly the entry under test, as
        // @a1 is below the threshold of 9.
        m.choices = {{"@a1", "@b1", {{9, {c.entry}}}}};
        const Bytes bytes = m.Build();
        ASSERT_TRUE(map.LoadFromBytes(bytes.data(), bytes.size()));
        Var(u"@time") = 10;
        // The icon number counts even when the place is 0: Entry(0, 200) would go nowhere, yet it
        // fails the whole selection.
        EXPECT_EQ(map.SelectTimeZone(), c.selects) << std::hex << c.entry;
        EXPECT_EQ(map.PlaceIcons(0).size(), c.placed) << std::hex << c.entry;
    }
    EXPECT_EQ(log.Count(u"指定されたicon番号は無効です : 4\n"), 1u);
    // The high byte is read as signed, so 200 becomes 200 - 256 = -56.
    EXPECT_EQ(log.Count(u"指定されたicon番号は無効です : -56\n"), 1u);

    // A stage shorter than the zone index places the choice nowhere.
    MapBytes m = Sample();
    m.choices = {{"@a1", "@b1", {{9, {Entry(1, 1)}}}}};
    const Bytes bytes = m.Build();
    ASSERT_TRUE(map.LoadFromBytes(bytes.data(), bytes.size()));
    Var(u"@time") = 30;
    EXPECT_TRUE(map.SelectTimeZone());
    EXPECT_TRUE(map.PlaceIcons(0).empty());
}

TEST_F(MapInfoTest, AChoiceWithAMissingVariableIsSkippedAndAMissingIconFails)
{
    MapBytes m = Sample();
    m.icons[0] = "no_such_icon";
    m.choices[0].b = "@unknown";
    m.results = {"@unknown", "@answer"};
    Bytes bytes = m.Build();
    ASSERT_TRUE(map.LoadFromBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(map.ResultVariables()[0], nullptr);
    EXPECT_EQ(map.FirstResultVariable(), nullptr);
    Var(u"@time") = 10;
    EXPECT_TRUE(map.SelectTimeZone());   // choice 1 (icon 1) never looked at
    map.StoreResult(4);                  // nothing to write into
    // @answer is bound in the second slot, but StoreResult does not fall back to it; the -1 comes
    // from SelectTimeZone.
    EXPECT_EQ(Var(u"@answer"), -1);

    m.choices[0].b = "@b1";
    bytes = m.Build();
    ASSERT_TRUE(map.LoadFromBytes(bytes.data(), bytes.size()));
    // With its variable bound again, choice 1 asks for icon 1 in zone 10. That picture does not
    // exist, and one missing picture fails the selection.
    EXPECT_FALSE(map.SelectTimeZone());
    UDIB icon;
    EXPECT_TRUE(map.IconImage(2, icon));
    EXPECT_EQ(icon.Width(), 2);
    EXPECT_FALSE(map.IconImage(0, icon));
}

TEST_F(MapInfoTest, ResultVariablesFromTheConfigurationOnlyWithoutAFile)
{
    EXPECT_TRUE(map.AddResultVariable(u"#other", 2));
    // Setting index 2 first fills slots 0 and 1 with null, so indexes may arrive in any order, but
    // FirstResultVariable stays null until index 0 is set.
    EXPECT_EQ(map.ResultVariables(), (std::vector<int32_t*>{nullptr, nullptr, &Var(u"#other")}));
    EXPECT_EQ(map.FirstResultVariable(), nullptr);
    EXPECT_TRUE(map.AddResultVariable(u"@answer", 0));
    EXPECT_FALSE(map.AddResultVariable(u"@unknown", 1));
    EXPECT_FALSE(map.AddResultVariable(nullptr, 1));
    EXPECT_FALSE(map.AddResultVariable(u"@answer", -1));
    map.StoreResult(999);
    EXPECT_EQ(Var(u"@answer"), 999);
    // No places: an empty icon list, and no time zones select at once.
    EXPECT_TRUE(map.PlaceIcons(0).empty());
    EXPECT_TRUE(map.SelectTimeZone());
    EXPECT_EQ(Var(u"@answer"), -1);

    const Bytes bytes = Sample().Build();
    ASSERT_TRUE(map.LoadFromBytes(bytes.data(), bytes.size()));
    // Once a file is loaded its own result list rules, so the same name and index that were
    // accepted above are refused.
    EXPECT_FALSE(map.AddResultVariable(u"@answer", 0));
}

} // namespace
