/*
 * Runs CSystemParameter against a temporary game folder: the fixture writes a configuration and
 * its documents, and the tests load them, change settings and save and restore the state.
 * LoadConfiguration comes first wherever tables are used, because it sizes the wear lists and
 * loads the databases. Play then moves the object away from its defaults, so that a value lost in
 * a round trip shows up. The state is written as a system part, a slot part and a smaller dress
 * part, and a reader has to refuse a bad part without changing anything. The log, the resource
 * manager and the configuration store are shared by the whole process, so the fixture resets them
 * around every test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/Config.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/CoreTestSupport.h"
#include "core/SystemParameter.h"
#include "platform/FileSystem.h"
#include "support/ByteBuilder.h"
#include "tools/lib/ScriptAssembler.h"

namespace {

// The two zeros under [main window] do not arrive as zeros: ConfigurationKeysAreApplied expects a
// mask ratio of 5 and a forced anime level of 1. The wear numbers, lists and positions are also
// traced by the tests below, so a change here moves their expected values and the expected bytes
// of the saved parts.
constexpr std::string_view kConfig =
    "[log]\nname = game.log\nlevel = Debug\n"
    "[main window]\nwidth = 800\nheight = 600\nmask ratio = 0\nforced anime level = 0\n"
    "db name = vars\nachievement db = achieve\nanchor db = anchors\ncamera pos db = camera\n"
    "chart db = chart\nscene name db = names\n"
    "[default font]\nsize = 16\nwidth = 16\nheight = 18\nline length = 20\neudcfontface = none.ttf\nedge = 1\nshadow = 2\n"
    "[message window]\nbg color = 0x80112233\n"
    "[detailed effect setting]\nx = 1\n"
    "[bustup setting]\nch1 max wear no = 2\nch2 max wear no = 1\nch3 max wear no = 0\n"
    "ch1 displayed wear = 1, 5, -1\nch1 nude = 2\nch2 displayed wear = 1\n"
    "eye pattern = 0x10\neye anime interval = 2.5\n"
    "[free-sight screen]\nmode = 1\nfixed position = 10, 20, 30\nfixed position01a = 7, 8\n"
    "[museum phase]\nmode state = @a\n";

// A game folder with a configuration, its documents and a small script; the
// process-wide stores are fresh for every test.
class SystemParameterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An open log would carry over from an earlier test, and DefaultFontFailuresEndStartUp
        // expects it closed when the configuration has no [log] section.
        ResetLogForTest();
        dir.Write(u"vkxx.cfg", kConfig);
        dir.Write(u"anm/vars.txt", std::string_view("{ common: { t: \"common\" } private: { p: \"private\" } }"));
        dir.Write(u"anm/common.csv", std::string_view("n,a,b\nr,1,2\n"));
        dir.Write(u"anm/private.csv", std::string_view("n,a\nr,5\n"));
        dir.Write(u"anm/achieve.txt", std::string_view("{ win: { name: \"Win\" } }"));
        dir.Write(u"anm/anchors.txt", std::string_view("{ a: [1, 2] zero: [0, 0] side: [0, \"5\"] a: [9, 9] other: 3 }"));
        dir.Write(u"anm/camera.txt", std::string_view("{ c: [3, true] }"));
        dir.Write(u"anm/chart.txt", std::string_view("{ page: [ { block: [ { id: 1 label: \"s\" } ] } ] }"));
        dir.Write(u"anm/names.txt", std::string_view("{ s: \"Scene S\" }"));
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<ConfigStore>::Reset();
        // Created after the files are written and the stores are reset, so nothing from an earlier
        // test's folder is left in them.
        sp = std::make_unique<CSystemParameter>();
        std::vector<uint8_t> image;
        std::string error;
        // The script declares one variable of each kind, @a and #b. Play and the round trips look
        // both up by name, so the declarations must stay.
        ASSERT_TRUE(AssembleScript(".global @a\n.game #b\nboot:\n yield\n", image, error)) << error;
        ASSERT_TRUE(sp->script.InitFromBytes(image));
    }
    void TearDown() override
    {
        // The object is destroyed before the shared stores are reset, the reverse of the order in
        // SetUp.
        sp.reset();
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<ConfigStore>::Reset();
        ResetLogForTest();
    }
    std::vector<uint8_t> SystemPart() const
    {
        ByteWriter out;
        sp->WriteSystemPart(out);
        return out.Take();
    }
    std::vector<uint8_t> SlotPart() const
    {
        ByteWriter out;
        sp->WriteSlotPart(out);
        return out.Take();
    }
    // A game in progress: settings, flags and cells away from their defaults.
    void Play()
    {
        // Loading creates the lists indexed below, so it has to come first. The full reset comes
        // before the assignments because it clears worn marks and puts settings back.
        ASSERT_TRUE(sp->LoadConfiguration());
        sp->ResetUserSettings(true);
        // Exactly 32 characters are copied, without a terminator. The digest opens the system
        // part, and a reader with a different one refuses it.
        std::copy_n("0123456789abcdef0123456789abcdef", 32, sp->scriptDigest);
        sp->lastSlot = 7;
        sp->textSpeed = 0.25f;
        sp->voiceMode = 3;
        sp->optionAutoSelect[1] = 1;
        sp->wearTable[1][1].unlocked = 1;
        sp->wearTable[0][2].worn = 1;
        *sp->script.ReferVariable(u"@a") = 42;
        *sp->script.ReferVariable(u"#b") = 17;
        sp->databases.UnlockAchievement(u"win");
        sp->gameState = 3;
        sp->sceneText = u"第一話";
        sp->viewMode = 2;
        sp->freeSightValue = 0.75f;
        // The private cell goes from 5 to 6 and the second common cell from 2 to -4. Private
        // tables are stored with the slot, common ones with the system part, so one change lands
        // in each.
        sp->scriptDatabase.FindTable("private", "p")->Cell(0, 0)[0] = 6;
        sp->scriptDatabase.FindTable("common", "t")->Cell(0, 1)[0] = -4;
    }

    TempDir dir;
    // Declared after dir because it is built from dir.path(). Members are destroyed in reverse
    // order, so this one goes before the folder does.
    ScopedCurrentDir cd{dir.path()};
    std::unique_ptr<CSystemParameter> sp;
};

} // namespace

TEST_F(SystemParameterTest, ConfigurationKeysAreApplied)
{
    ASSERT_TRUE(sp->LoadConfiguration());
    EXPECT_TRUE(GetLog()->IsOpen());
    EXPECT_EQ(GetLog()->Level(), 2);
    EXPECT_EQ(sp->screenWidth, 800);
    EXPECT_EQ(sp->maskRatio, 5);
    EXPECT_EQ(sp->forcedAnimeLevel, 1u);
    EXPECT_EQ(sp->fontHeight, 18);
    EXPECT_EQ(sp->lineLength, 20);
    EXPECT_EQ(sp->fontEdge, 1);
    EXPECT_EQ(sp->fontShadow, 2);
    // The configuration names neither a weight nor a fontface, so this and the face name below are
    // the built-in defaults.
    EXPECT_EQ(sp->defaultFont.Weight(), 400);
    EXPECT_EQ(sp->defaultFont.FaceName(), u"ＭＳ ゴシック");
    // The holder is the address of a member of sp, not a copy, so it is tied to the lifetime of
    // sp.
    EXPECT_EQ(GetDefaultFontHolder(), &sp->defaultFont);
    // An empty dirty area has the screen size in the first pair and zeros in the second. The first
    // rectangle added then replaces all four values, as (10, 20, 30, 40) does in
    // ResettingSettingsAndWear.
    EXPECT_EQ(sp->DirtyRect(), (Rect{800, 600, 0, 0}));
    EXPECT_TRUE(sp->databases.variableDbLoaded);
    EXPECT_TRUE(sp->databases.achievementDbLoaded);
    EXPECT_NE(sp->ScriptDatabase()->FindTable("common", "t"), nullptr);
    // Named positions: (0, 0) is skipped, (0, 5) kept, the first of two names wins.
    EXPECT_EQ(sp->anchorPositions, (std::map<std::u16string, Point>{{u"a", {1, 2}}, {u"side", {0, 5}}}));
    // Elements are converted to numbers: true counts as 1 here, and the quoted "5" of the anchor
    // named side became 5 above.
    EXPECT_EQ(sp->cameraPositions.at(u"c"), (Point{3, 1}));
    EXPECT_EQ(sp->chart.TotalBlocks(), 1);
    EXPECT_EQ(*sp->sceneNames.FindSceneTitle(u"s"), u"Scene S");
    // Three "max wear no" keys, the walk stops at the 0 of character 3.
    ASSERT_EQ(sp->wearTable.size(), 3u);
    // A maximum of n gives n + 1 items, counted from 0: 2 makes three and 1 makes two. A maximum
    // of 0 still adds a list, but an empty one.
    EXPECT_EQ(sp->wearTable[0].size(), 3u);
    EXPECT_EQ(sp->wearTable[1].size(), 2u);
    EXPECT_EQ(sp->wearTable[2].size(), 0u);
    EXPECT_EQ(sp->eyePattern, 0x10u);
    EXPECT_EQ(sp->eyeAnimeInterval, 2.5f);
    EXPECT_EQ(sp->optionAutoSelect.size(), 2u);
    EXPECT_EQ(sp->mapFlags.size(), 2u);
    // Fixed view positions: a character's own list, else the common one.
    EXPECT_EQ(sp->freeSightMode, 1);
    sp->viewMode = 1;
    // viewMode is the index into the list. Character 1 with letter a has its own list 7, 8, so
    // index 1 gives 8; character 5 has none and takes 20 from the common 10, 20, 30.
    EXPECT_EQ(sp->GetFixedViewPosition(1, u'a'), 8);
    EXPECT_EQ(sp->GetFixedViewPosition(5, u'b'), 20);
    sp->viewMode = 2;
    // Index 2 lies past the end of the character's own two values. The result is -1, not the
    // common list's 30.
    EXPECT_EQ(sp->GetFixedViewPosition(1, u'a'), -1);
    EXPECT_EQ(sp->GetFixedViewPosition(2, u'c'), 30);
}

TEST_F(SystemParameterTest, DefaultFontFailuresEndStartUp)
{
    // A zero size, height or line length is as fatal as a missing eudcfontface, and a fontface key
    // does not make up for the missing one.
    const char* broken[] = {
        "[default font]\nsize = 16\nwidth = 16\nheight = 18\nline length = 20\nfontface = Any\n",   // no eudcfontface
        "[default font]\nsize = 0\nwidth = 16\nheight = 18\nline length = 20\neudcfontface = x\n",
        "[default font]\nsize = 16\nwidth = 16\nheight = 0\nline length = 20\neudcfontface = x\n",
        "[default font]\nsize = 16\nwidth = 16\nheight = 18\nline length = 0\neudcfontface = x\n",
    };
    for (const char* text : broken) {
        dir.Write(u"vkxx.cfg", std::string_view(text));
        // A new object for each text, so no value from an earlier attempt can fill a gap. The
        // configuration store is not reset in between, so LoadConfiguration has to read the file
        // again.
        CSystemParameter fresh;
        EXPECT_FALSE(fresh.LoadConfiguration()) << text;
    }
    platform::RemoveFile(dir / u"vkxx.cfg");
    CSystemParameter none;
    EXPECT_FALSE(none.LoadConfiguration());
    // Without the other sections the defaults stay.
    dir.Write(u"vkxx.cfg", std::string_view("[default font]\nsize = 12\nwidth = 12\nheight = 12\nline length = 9\neudcfontface = x\n"));
    CSystemParameter plain;
    ASSERT_TRUE(plain.LoadConfiguration());
    EXPECT_FALSE(GetLog()->IsOpen());
    EXPECT_TRUE(plain.wearTable.empty());
    // With no wear items there is nothing to divide by, and the share counts as complete.
    EXPECT_EQ(plain.WearUnlockPercentage(), 100.0);
    EXPECT_EQ(plain.maskRatio, 5);
    EXPECT_FALSE(plain.databases.variableDbLoaded);
}

TEST_F(SystemParameterTest, ResettingSettingsAndWear)
{
    ASSERT_TRUE(sp->LoadConfiguration());
    sp->effectLevel = 0;
    sp->autoSpeed = 0.9f;
    sp->lastSlot = 4;
    sp->wearTable[0][2].worn = 1;
    int resets = 0;
    // The hook refers to a local counter, so it may be called only while this test body runs.
    sp->resetVolumes = [&] { ++resets; };
    // With false the settings go back to their defaults, while the last slot and the worn marks
    // stay. The call with true further down also clears and rebuilds the wear flags.
    sp->ResetUserSettings(false);
    EXPECT_EQ(sp->effectLevel, 1);
    EXPECT_EQ(sp->autoSpeed, 0.5f);
    EXPECT_EQ(sp->lastSlot, 4);
    EXPECT_EQ(sp->messageBgColor, 0x80112233u);
    EXPECT_EQ(sp->cutIn, 1);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(sp->wearTable[0][2].worn, 1);
    sp->ResetUserSettings(true);
    const auto& ch1 = sp->wearTable[0];
    // A sum of 2 means that both flags are set: item 0 is open from the start although the
    // configuration does not list it.
    EXPECT_EQ(ch1[0].unlocked + ch1[0].nude, 2);
    EXPECT_EQ(ch1[1].unlocked, 1);   // displayed; 5 and -1 are out of range
    EXPECT_EQ(ch1[2].nude, 1);
    EXPECT_EQ(ch1[2].worn, 0);
    // Character 2 has no "nude" key, which ends the walk after its list.
    EXPECT_EQ(sp->wearTable[1][1].unlocked, 1);
    // Of the 3 + 2 items, items 0 and 1 of both characters are unlocked, which makes 4 of 5. Item
    // 2 of character 1 has just its nude flag, and that does not count.
    EXPECT_DOUBLE_EQ(sp->WearUnlockPercentage(), 100.0 * 4 / 5);

    sp->ResetDirtyRect();
    sp->AddDirtyRect(10, 20, 30, 40);
    EXPECT_EQ(sp->DirtyRect(), (Rect{10, 20, 30, 40}));
    // 0.005 is too small and 0.6 too large; a refused ratio leaves the thumbnail size as it was.
    // 0.5 is still accepted and halves 800 by 600 to 400 by 300.
    EXPECT_FALSE(sp->SetThumbnailRatio(0.005f, 800, 600));
    EXPECT_FALSE(sp->SetThumbnailRatio(0.6f, 800, 600));
    EXPECT_EQ(sp->thumbnailWidth, 0);
    EXPECT_TRUE(sp->SetThumbnailRatio(0.5f, 800, 600));
    EXPECT_EQ(sp->thumbnailWidth, 400);
    EXPECT_EQ(sp->thumbnailHeight, 300);
    sp->allEffects = 1;
    sp->effectBits = 0x4;
    // The argument is a bit number, not a mask: bit 2 is 0x4 and is set, bit 1 is 0x2 and is not,
    // even with allEffects on.
    EXPECT_TRUE(sp->IsEffectBitOn(2));
    EXPECT_FALSE(sp->IsEffectBitOn(1));
    EXPECT_EQ(sp->SystemDataPath(), u"save/common.dat");
    // The slot number is padded with zeros to three characters and the sign takes one of them, so
    // -1 becomes -01.
    EXPECT_EQ(sp->SlotPath(-1), u"save/no-01");
    std::u16string cache;
    ASSERT_TRUE(sp->EnsureCacheFolder(cache, u"a.bin"));
    EXPECT_EQ(cache, u"cache/a.bin");
    // A base folder that is a file: no cache folder, a log line, false.
    LogCapture log;
    sp->baseDirectory = u"vkxx.cfg\\";
    cache.clear();
    EXPECT_FALSE(sp->EnsureCacheFolder(cache, u"a.bin"));
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(log.Count(u"cache用のフォルダが作成できませんでした。"), 1u);
}

TEST_F(SystemParameterTest, NewGameAndUnlockAll)
{
    Play();
    sp->ResetNewGame();
    EXPECT_EQ(sp->gameState, 0);
    EXPECT_EQ(sp->viewMode, 0);
    EXPECT_EQ(sp->newGame, 1);
    // A new game puts the private table back to the 5 of its file, while the common table keeps
    // the -4 from play.
    EXPECT_EQ(*sp->scriptDatabase.FindTable("private", "p")->Cell(0, 0), 5.0);
    EXPECT_EQ(*sp->scriptDatabase.FindTable("common", "t")->Cell(0, 1), -4.0);
    sp->DebugUnlockAll();
    // Unlocking sets every bit of the script's global variable, hence -1.
    EXPECT_EQ(*sp->script.ReferVariable(u"@a"), -1);
    EXPECT_EQ(sp->WearUnlockPercentage(), 100.0);
    EXPECT_EQ(sp->chart.pages[0].blocks[0].flags, kChartReached);
    sp->ClearWearFlags();
    EXPECT_EQ(sp->wearTable[0][2].worn, 0);
}

TEST_F(SystemParameterTest, SystemPartRoundTripsByteForByte)
{
    Play();
    const auto bytes = SystemPart();
    // The expected start of the part, written out by hand to pin the format. After the settings
    // come three wear lists, each a count and its unlocked flags: 3 with 1, 1, 0, then 2 with 1,
    // 1, then 0. Next is one common table of 1 row and 2 columns holding 1 and -4, then one
    // achievement with its name length, name and state. Bytes after this head are covered by the
    // round trip below.
    ByteBuilder head;
    head.str("0123456789abcdef0123456789abcdef").i32(7).i32(0).i32(0).u8(0);
    head.i32(1).i32(0x7FFFFFFF).f32(0.5f).f32(0.25f).u32(0x80112233).i32(-1);
    head.u8(1).u8(1).u8(1).u8(1).u8(0).u8(1).u8(0).u8(1).u8(0).u8(0).u8(3).u8(0).u8(1);
    head.i32(3).i32(3).u8(1).u8(1).u8(0).i32(2).u8(1).u8(1).i32(0);
    head.i32(1).i32(1).i32(2).f64(1).f64(-4);
    head.i32(1).i32(3).str("win").i32(1);
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(head.size())), head.data());

    CSystemParameter other;
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(AssembleScript(".global @a\n.game #b\nboot:\n yield\n", image, error));
    ASSERT_TRUE(other.script.InitFromBytes(image));
    ProcessWide<CResourceManager>::Reset();
    ASSERT_TRUE(other.LoadConfiguration());
    // Without the same digest the second object would refuse the part.
    std::copy_n(sp->scriptDigest, 32, other.scriptDigest);
    ByteReader in(bytes);
    ASSERT_TRUE(other.ReadSystemPart(in));
    EXPECT_TRUE(in.AtEnd());
    ByteWriter again;
    // Writing the part again and comparing bytes covers every stored field, including those not
    // checked by name.
    other.WriteSystemPart(again);
    EXPECT_EQ(again.Data(), bytes);
    EXPECT_EQ(*other.script.ReferVariable(u"@a"), 42);
}

TEST_F(SystemParameterTest, BadSystemPartsLeaveTheStateAlone)
{
    Play();
    // Saved before the state is changed below, so a reader that applies even a piece of it would
    // make the state differ.
    const auto bytes = SystemPart();
    *sp->script.ReferVariable(u"@a") = 9;
    sp->lastSlot = 1;
    // The cells go back to the file's values; a refused part must not bring the stored ones back.
    sp->databases.LoadVariableDatabase(u"vars");
    // scriptDatabase works on the root it is given, so it has to be handed the one just loaded.
    sp->scriptDatabase.SetRoot(sp->databases.variableDb.root);
    // Every cut is refused and nothing changes, the script's variables included.
    ExpectTruncationsRefused(bytes, [&](ByteReader& r) { return sp->ReadSystemPart(r); }, [&] { return SystemPart(); });

    // Another script's digest, or another number of wear lists, is refused.
    auto foreign = bytes;
    foreign[0] ^= 1;
    ByteReader f(foreign);
    EXPECT_FALSE(sp->ReadSystemPart(f));
    // The part holds three lists and the object now has two.
    sp->wearTable.pop_back();
    ByteReader w(bytes);
    EXPECT_FALSE(sp->ReadSystemPart(w));
    EXPECT_EQ(sp->lastSlot, 1);
}

TEST_F(SystemParameterTest, OlderWearListsWithMoreItemsLoad)
{
    Play();
    sp->wearTable[0].push_back(WearItem{1, 0, 0});   // an older configuration had four items
    const auto bytes = SystemPart();
    sp->wearTable[0].pop_back();
    // Cleared after saving, so the 1 expected at the end can come only from the part.
    sp->wearTable[0][1].unlocked = 0;
    ByteReader in(bytes);
    ASSERT_TRUE(sp->ReadSystemPart(in));
    // The stored fourth item has no place in the list but must still be consumed; otherwise
    // everything after it would be read one byte off.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(sp->wearTable[0][1].unlocked, 1);
}

TEST_F(SystemParameterTest, SlotPartRoundTripsAndRollsBackOnFailure)
{
    Play();
    int32_t camera = 11;
    // The camera's bytes are written and read through these two hooks and stand first in the part.
    sp->cameraPart.write = [&](ByteWriter& out) { out.I32(camera); };
    sp->cameraPart.read = [&](ByteReader& in) { return in.I32(camera); };
    const auto bytes = SlotPart();
    // Camera, game state, then the scene text as a count of characters and not bytes: 3 for 第一話.
    // The wear lists hold the worn flags here, so the first reads 0, 0, 1. The last line is the
    // private table, 1 by 1, with the changed cell 6.
    ByteBuilder head;
    head.i32(11).i32(3).i32(3).wstr(u"第一話").u8(0);
    head.f32(0.75f).i32(2).i32(0).i32(3).i32(3).u8(0).u8(0).u8(1).i32(2).u8(0).u8(0).i32(0);
    head.i32(1).i32(1).i32(1).f64(6);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(head.size())), head.data());

    camera = 5;
    sp->gameState = 0;
    sp->sceneText.clear();
    *sp->script.ReferVariable(u"#b") = 1;
    ExpectTruncationsRefused(bytes, [&](ByteReader& r) { return sp->ReadSlotPart(r); }, [&] { return SlotPart(); });
    // A cut after the first four bytes fails when the read hook has already stored 11. Getting 5
    // back means that ReadSlotPart also restores the camera through its hooks.
    EXPECT_EQ(camera, 5);
    ByteReader in(bytes);
    ASSERT_TRUE(sp->ReadSlotPart(in));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(SlotPart(), bytes);
    EXPECT_EQ(sp->sceneText, u"第一話");
    EXPECT_EQ(*sp->script.ReferVariable(u"#b"), 17);

    // A scene text longer than the part is refused before anything is allocated.
    const auto hostile = ByteBuilder().i32(11).i32(0).i32(0x7FFFFFFF).take();
    ByteReader h(hostile);
    EXPECT_FALSE(sp->ReadSlotPart(h));
}

TEST_F(SystemParameterTest, DressStateRoundTrips)
{
    Play();
    ByteWriter out;
    sp->WriteDressState(out);
    const auto bytes = out.Take();
    // Both values are moved away from the saved ones, so the checks after reading prove that they
    // were restored.
    sp->viewMode = 0;
    sp->wearTable[0][2].worn = 0;
    ExpectTruncationsRefused(bytes, [&](ByteReader& r) { return sp->ReadDressState(r); },
                             [&] { ByteWriter w; sp->WriteDressState(w); return w.Take(); });
    ByteReader in(bytes);
    ASSERT_TRUE(sp->ReadDressState(in));
    EXPECT_EQ(sp->viewMode, 2);
    EXPECT_EQ(sp->wearTable[0][2].worn, 1);
    // Four lists against the three in the part: as in the system part, the number of lists has to
    // match.
    sp->wearTable.push_back({});
    ByteReader again(bytes);
    EXPECT_FALSE(sp->ReadDressState(again));
}

TEST(SystemParameterAccessor, CreatedOnFirstUseAndReplaceable)
{
    ProcessWide<CSystemParameter>::Reset();
    // This reference is dead after the next Reset, so the later check asks the accessor again.
    CSystemParameter& a = GetSystemParameter();
    EXPECT_EQ(a.maskRatio, 5);
    EXPECT_EQ(a.cursorX, -1);
    EXPECT_EQ(a.aspectFitEnabled, 1);
    EXPECT_EQ(std::u16string(a.commonFileFormat), u"%ssave\\common.dat");
    a.gameState = 7;
    ProcessWide<CSystemParameter>::Reset();
    EXPECT_EQ(GetSystemParameter().gameState, 0);
    ProcessWide<CSystemParameter>::Reset();
}
