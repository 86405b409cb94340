/*
 * Exercises the game database through a real game folder: a document that names CSV tables and a
 * document of achievements, both read through the process-wide resource manager. The fixture
 * writes these files afresh for each test and hands the database a recorder for unlock notices.
 * Tests change cells directly in the loaded value tree, then write the tree to bytes, read it back
 * or reset it, and look at the same cells again. Saved parts carry no table names, so they fit
 * only a database loaded with tables of the same shape. A refused part must leave the tables as
 * they were.
 */
#include <gtest/gtest.h>

#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/CoreTestSupport.h"
#include "core/DataBase.h"
#include "support/ByteBuilder.h"

namespace {

struct NoticeRecorder : IAchievementNotice {
    std::vector<std::u16string> shown;
    void ShowAchievement(std::u16string_view name) override { shown.emplace_back(name); }
};

// A game folder with a database document over two CSV tables and an
// achievement document, all anm resources.
class DataBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sets cover a table in each of "common" and "private", a name that climbs out of the
        // folder, and a top-level member that is a plain number instead of a set.
        dir.Write(u"anm/vars.txt", std::string_view(R"({
            common: { stats: "stats" }
            private: { flags: "flags" bad: "../outside" }
            other: 1
        })"));
        dir.Write(u"anm/stats.csv", std::string_view("name,a,b,c\nhp,1,2,3\nmp,4,5,6\n"));
        dir.Write(u"anm/flags.csv", std::string_view("name,x,y\nf1,10,20\nf2,30,40\n"));
        dir.Write(u"anm/achieve.txt", std::string_view(R"({
            first: { name: "はじめて" }
            second: { name: "Second" unlock: true }
        })"));
        // The resource manager is shared by the whole process, so it is reset before the first
        // load; the tests reuse the same resource names in different folders.
        ProcessWide<CResourceManager>::Reset();
        db.notice = &notice;
    }
    void TearDown() override { ProcessWide<CResourceManager>::Reset(); }

    std::vector<uint8_t> Cells(const char* set) const
    {
        ByteWriter out;
        db.WriteTableCells(out, set);
        return out.Take();
    }
    std::vector<uint8_t> Achievements() const
    {
        ByteWriter out;
        db.WriteAchievements(out);
        return out.Take();
    }
    // Returns a pointer into the loaded tree, so a test can write a cell as well as read it, or
    // null when the node found is not a number. Row and cell count from zero without the header
    // row and the name column: "stats" row 1, cell 2 is the 6 of "mp,4,5,6". Fetch it again after
    // anything that may rebuild the table.
    double* Cell(const char* set, const char* table, int32_t row, int32_t cell)
    {
        ValueNode* t = db.FindTable(set, table);
        ValueNode* c = GetValueChildAt(GetValueChildAt(FindValueChild(t, "data"), row), cell);
        return c && c->type == kValueNumber ? &c->value.number : nullptr;
    }

    // Declaration order matters: cd is built from the path of dir, and db, which points at notice,
    // is destroyed before it.
    TempDir dir;
    ScopedCurrentDir cd{dir.path()};
    NoticeRecorder notice;
    UDataBase db;
};

} // namespace

TEST_F(DataBaseTest, TablesComeFromTheCsvFiles)
{
    LogCapture log;
    ASSERT_TRUE(db.LoadVariableDatabase(u"vars"));
    ValueNode* stats = db.FindTable("common", "stats");
    ASSERT_NE(stats, nullptr);
    // The first header cell only heads the name column, so "name,a,b,c" gives three column names
    // in "x". The first cell of each later row goes to "y".
    EXPECT_EQ(GetValueChildCount(FindValueChild(stats, "x")), 3);
    EXPECT_STREQ(GetValueChildAt(FindValueChild(stats, "y"), 1)->value.text, "mp");
    ASSERT_NE(Cell("common", "stats", 1, 2), nullptr);
    EXPECT_EQ(*Cell("common", "stats", 1, 2), 6.0);
    // A CSV name that leads out of the game folder is refused and stays a string.
    EXPECT_EQ(FindValueChild(db.FindSet("private"), "bad")->type, kValueString);
    EXPECT_EQ(log.Count(u"CSVの名前が不正です : ../outside"), 1u);
    // No document: no tables, still a success.
    UDataBase none;
    // A missing document counts as a game without a database, while a null name is a failed call.
    EXPECT_TRUE(none.LoadVariableDatabase(u"missing"));
    EXPECT_EQ(none.FindSet("common"), nullptr);
    EXPECT_FALSE(none.LoadVariableDatabase(nullptr));
}

TEST_F(DataBaseTest, CsvProblemsAreLoggedAndTheTableStillLoads)
{
    LogCapture log;
    // The header sets a width of four cells. The first row has five and the second three, which
    // makes two count messages. Positions in the messages are row, then column, with the header as
    // row 0 and the name column as column 0, so the 5 is at (2,0), the x at (2,1) and the 7 at
    // (0,2).
    ValueNode* table = UDataBase::TableFromCsv("n,a,7,c\nr1,1,2,3,4\n5,x,2\n", "t", u"t.csv");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(log.Count(u"CSV't.csv'のセルの数が合いません"), 2u);
    EXPECT_EQ(log.Count(u"CSV't.csv'の項目名に文字以外が指定されています(2,0)"), 1u);
    EXPECT_EQ(log.Count(u"CSV't.csv'のセルに数字以外が指定されています(2,1)"), 1u);
    // Rows are cut or padded to the header's width; a bad cell is 0.
    const ValueNode* data = FindValueChild(table, "data");
    EXPECT_EQ(GetValueChildCount(GetValueChildAt(data, 0)), 3);
    EXPECT_EQ(GetValueChildCount(GetValueChildAt(data, 1)), 3);
    EXPECT_EQ(GetValueChildAt(GetValueChildAt(data, 1), 0)->value.number, 0.0);
    EXPECT_STREQ(GetValueChildAt(FindValueChild(table, "y"), 1)->value.text, "5");
    EXPECT_EQ(log.Count(u"CSV't.csv'で列名に文字以外が指定されています(0,2)"), 1u);
    EXPECT_STREQ(GetValueChildAt(FindValueChild(table, "x"), 1)->value.text, "7");
    // The table belongs to the caller and is not attached to a database, so it is freed here.
    FreeValue(table);
}

TEST_F(DataBaseTest, NumbersOutsideTheIntegerRangeNameColumnsSafely)
{
    // Names made of numbers too large for an integer, or of no number at all
    // (zero times infinity), are clamped instead of converted out of range.
    ValueNode* table = UDataBase::TableFromCsv("n,1e300,-1e300,0e400\n1e30,1,2,3\n", "t", u"t.csv");
    ASSERT_NE(table, nullptr);
    const ValueNode* xs = FindValueChild(table, "x");
    // The limits are those of a signed 64-bit integer, and the value that is not a number becomes
    // 0. The row name 1e30 goes through the same clamping.
    EXPECT_STREQ(GetValueChildAt(xs, 0)->value.text, "9223372036854775807");
    EXPECT_STREQ(GetValueChildAt(xs, 1)->value.text, "-9223372036854775808");
    EXPECT_STREQ(GetValueChildAt(xs, 2)->value.text, "0");
    EXPECT_STREQ(GetValueChildAt(FindValueChild(table, "y"), 0)->value.text, "9223372036854775807");
    FreeValue(table);
}

TEST_F(DataBaseTest, NewGameResetsOnlyPrivateTables)
{
    ASSERT_TRUE(db.LoadVariableDatabase(u"vars"));
    db.variableDbLoaded = true;
    *Cell("common", "stats", 0, 0) = 99;
    *Cell("private", "flags", 1, 1) = 77;
    // The reset brings back the CSV value, 40 in place of 77, and the string member "bad" in the
    // same set does not make it fail.
    EXPECT_TRUE(db.ResetPrivateTables());
    EXPECT_EQ(*Cell("common", "stats", 0, 0), 99.0);
    EXPECT_EQ(*Cell("private", "flags", 1, 1), 40.0);
}

TEST_F(DataBaseTest, CellsRoundTripAndBadPartsAreRefused)
{
    ASSERT_TRUE(db.LoadVariableDatabase(u"vars"));
    *Cell("common", "stats", 1, 0) = -3.5;
    const auto bytes = Cells("common");
    ByteBuilder expected;
    // Layout: the member count of the set, then for each table its row count, its column count and
    // its cells as doubles, row by row.
    expected.i32(1).i32(2).i32(3).f64(1).f64(2).f64(3).f64(-3.5).f64(5).f64(6);
    EXPECT_EQ(bytes, expected.data());
    // "private" counts two members, of which one is a table.
    EXPECT_EQ(Cells("private"), ByteBuilder().i32(2).i32(2).i32(2).f64(10).f64(20).f64(30).f64(40).data());

    *Cell("common", "stats", 1, 0) = 0;
    // The cell was zeroed after the bytes were taken, so -3.5 can only come back from them.
    ByteReader in(bytes);
    ASSERT_TRUE(db.ReadTableCells(in, "common"));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(*Cell("common", "stats", 1, 0), -3.5);

    *Cell("common", "stats", 1, 0) = 8;
    // The live cell holds 8 while the bytes hold -3.5, so a cut part applied even partly would
    // show up as a changed state.
    ExpectTruncationsRefused(bytes, [&](ByteReader& r) { return db.ReadTableCells(r, "common"); },
                             [&] { return Cells("common"); });
    // Counts that differ from the loaded tables refuse the part.
    for (auto bad : {ByteBuilder().i32(2).i32(2).i32(3), ByteBuilder().i32(1).i32(3).i32(3), ByteBuilder().i32(1).i32(2).i32(4),
                     ByteBuilder().i32(-1)}) {
        // The loaded set has one member of two rows and three columns; the parts claim two
        // members, three rows, four columns and a negative count. The filling keeps them from
        // simply ending after the counts.
        bad.fill(64);
        ByteReader r(bad.data());
        EXPECT_FALSE(db.ReadTableCells(r, "common"));
        EXPECT_EQ(*Cell("common", "stats", 1, 0), 8.0);
    }
}

TEST_F(DataBaseTest, AchievementsUnlockOnceAndRoundTrip)
{
    ASSERT_TRUE(db.LoadAchievementDb(u"achieve"));
    EXPECT_FALSE(db.IsAchievementUnlocked(u"second"));   // overwritten with false at load
    db.UnlockAchievement(u"first");
    db.UnlockAchievement(u"first");
    db.UnlockAchievement(u"unknown");
    // Only the first unlock of a known identifier gives a notice, and it carries the display name,
    // not the identifier.
    EXPECT_EQ(notice.shown, std::vector<std::u16string>{u"はじめて"});
    const auto bytes = Achievements();
    // Layout: the number of achievements, then for each the length of its identifier, its letters
    // without a terminator, and 1 or 0 for unlocked.
    EXPECT_EQ(bytes, ByteBuilder().i32(2).i32(5).str("first").i32(1).i32(6).str("second").i32(0).data());

    UDataBase other;
    ASSERT_TRUE(other.LoadAchievementDb(u"achieve"));
    ByteReader in(bytes);
    ASSERT_TRUE(other.ReadAchievements(in));
    EXPECT_TRUE(other.IsAchievementUnlocked(u"first"));
    EXPECT_FALSE(other.IsAchievementUnlocked(u"second"));

    // An identifier no longer in the document is skipped.
    const auto stale = ByteBuilder().i32(2).i32(4).str("gone").i32(1).i32(6).str("second").i32(1).take();
    ByteReader s(stale);
    // Skipping must still consume the whole entry for "gone", or the reader would not stand at the
    // start of "second".
    ASSERT_TRUE(other.ReadAchievements(s));
    EXPECT_TRUE(other.IsAchievementUnlocked(u"second"));

    ExpectTruncationsRefused(bytes, [&](ByteReader& r) { return db.ReadAchievements(r); }, [&] { return Achievements(); });
    // The length claims 0x7FFFFFF0 bytes where only nine follow, so it has to be checked against
    // what is left.
    const auto hostile = ByteBuilder().i32(1).i32(0x7FFFFFF0).str("first").i32(1).take();
    ByteReader h(hostile);
    EXPECT_FALSE(db.ReadAchievements(h));

    // Without a document nothing is written or read.
    UDataBase none;
    EXPECT_TRUE(ByteWriter().Data().empty());
    ByteWriter empty;
    none.WriteAchievements(empty);
    EXPECT_TRUE(empty.Data().empty());
    ByteReader anything(bytes);
    EXPECT_TRUE(none.ReadAchievements(anything));
    // Success without moving the reader leaves the bytes for whatever reads next.
    EXPECT_EQ(anything.Position(), 0u);
}
