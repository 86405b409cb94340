/*
 * Assembles short script texts into file images, loads them into a machine and checks its state
 * after each stop. Fetch runs the instructions the machine handles itself, such as arithmetic,
 * jumps and calls, and returns when one is to be handed to the caller or when something fails. The
 * result is that instruction's number (65 for yield, 1 for exit, 29 for msg) or one of the kFetch
 * codes. Other tests alter the image or a saved state byte by byte and expect the load to be
 * refused. Database cells have to be bound after loading and before the first Fetch that uses
 * them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>

#include "base/Digest.h"
#include "base/Log.h"
#include "core/FakeScriptDb.h"
#include "core/Script.h"
#include "support/ByteBuilder.h"
#include "support/TestSupport.h"
#include "tools/lib/ScriptAssembler.h"

namespace {

// Records a failure when the text does not assemble, but still returns, so a caller goes on with
// whatever bytes there are. With complement set, every byte of the image is inverted.
std::vector<uint8_t> Assemble(std::string_view text, bool complement = false)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(AssembleScript(text, bytes, error, complement)) << error;
    return bytes;
}

// For tests that need only the result and not the operand bytes.
int32_t Fetch(CScript& s)
{
    const uint8_t* operands = nullptr;
    return s.Fetch(&operands);
}

struct ScriptTest : ::testing::Test {
    MessageBoxRecorder boxes;
    CScript script;
    void SetUp() override { ResetLogForTest(); }
    // Works once per machine, since a loaded machine refuses a second image. Tests that need
    // several machines make their own.
    bool Load(std::string_view text, bool complement = false) { return script.InitFromBytes(Assemble(text, complement)); }
    // Looks for a part of the text in any box shown so far, so earlier boxes count too.
    bool BoxSaid(std::u16string_view text) const
    {
        for (const auto& b : boxes.boxes)
            if (b.text.find(text) != std::u16string::npos) return true;
        return false;
    }
};

struct OpCase {
    const char* op;
    int32_t a, b, expected;
};

// Results wrap to 32 bits (65536 * 65536 is 0), division rounds towards zero, and division or
// remainder by 0 gives 0. Shift counts use their low five bits: 33 shifts by 1, 32 by 0 and -1 by
// 31.
const OpCase kBinaryCases[] = {
    {"gt", 3, 2, 1}, {"gt", 2, 3, 0}, {"lt", 2, 3, 1}, {"lt", 3, 3, 0}, {"ge", 3, 3, 1}, {"ge", 2, 3, 0},
    {"le", 4, 3, 0}, {"le", -4, 3, 1}, {"ne", 1, 2, 1}, {"ne", 2, 2, 0}, {"eq", 5, 5, 1}, {"eq", 5, -5, 0},
    {"or", 5, 2, 7}, {"and", 6, 3, 2}, {"xor", 6, 3, 5},
    {"add", 2, 3, 5}, {"add", INT_MAX, 1, INT_MIN}, {"sub", 5, 7, -2}, {"sub", INT_MIN, 1, INT_MAX},
    {"mul", 6, -7, -42}, {"mul", 65536, 65536, 0},
    {"div", -7, 2, -3}, {"mod", -7, 2, -1}, {"mod", 7, -2, 1},
    {"div", INT_MIN, -1, INT_MIN}, {"mod", INT_MIN, -1, 0}, {"div", 5, 0, 0}, {"mod", 5, 0, 0},
    {"shl", 1, 33, 2}, {"shl", -1, 31, INT_MIN}, {"shr", -8, 1, -4}, {"shr", -8, -1, -1}, {"shr", 8, 32, 8},
};

// Where the two operands of a case are kept: constant, "@", "#", local,
// temporary and database cell operands.
struct Place {
    // Null means that the values are written into the instruction as constants.
    const char* a;
    const char* b;
};
const Place kPlaces[] = {
    {nullptr, nullptr}, {"@a", "@b"}, {"#a", "#b"}, {"l3", "l4"}, {"t4", "t5"}, {"$@tbl[0,0]", "$@tbl[0,1]"},
};

// For {"add", 2, 3} kept in "@a" and "@b" the lines are "set t9 @a 2", "set t9 @b 3" and "add t1
// @a @b". Register t9 takes the unwanted results of the sets, so no place may use t9.
std::string CaseScript(const OpCase& c, const Place& p)
{
    std::string s = "boot:\n";
    std::string a = std::to_string(c.a), b = std::to_string(c.b);
    if (p.a) {
        s += std::string("    set t9 ") + p.a + " " + a + "\n" + "    set t9 " + p.b + " " + b + "\n";
        // Only after the values have gone into the set lines may the operand names replace them.
        a = p.a, b = p.b;
    }
    return s + "    " + c.op + " t1 " + a + " " + b + "\n    yield\n";
}

} // namespace

TEST_F(ScriptTest, BinaryOperationsOnEveryOperandKind)
{
    for (const auto& place : kPlaces) {
        for (const auto& c : kBinaryCases) {
            // Each case gets a new machine and a new database, so no value from an earlier case
            // can hide a failed store.
            CScript s;
            ASSERT_TRUE(s.InitFromBytes(Assemble(CaseScript(c, place))));
            FakeDb db = FakeDb::OneTable();
            s.BindDbCells(&db);
            EXPECT_EQ(Fetch(s), 65);
            EXPECT_EQ(s.Temporaries()[1], c.expected) << c.op << " " << c.a << " " << c.b << " in " << (place.a ? place.a : "constants");
        }
    }
}

// Set, inc and dec change their second operand and put the new value into the first. In the t3
// case the add reads t3 back as 6, which proves that the operand itself changed and not just the
// result. Negating INT_MIN and raising INT_MAX both wrap.
TEST_F(ScriptTest, UnaryAndAssignmentOperations)
{
    struct Case {
        const char* code;
        int32_t t1;
        int32_t t2;
    } cases[] = {
        {"neg t1 5", -5, 0},
        {"neg t1 -2147483648", INT_MIN, 0},
        {"not t1 0", -1, 0},
        {"set t1 @a 9\n inc t2 @a", 9, 10},
        {"set t1 #a 2147483647\n inc t2 #a", INT_MAX, INT_MIN},
        {"set t1 l2 0\n dec t2 l2", 0, -1},
        {"set t1 t3 7\n dec t2 t3\n add t1 t3 0", 6, 6},
        {"set t1 $@tbl[1,\"q\"] 4\n inc t2 $@tbl[1,\"q\"]", 4, 5},
    };
    for (const auto& c : cases) {
        CScript s;
        ASSERT_TRUE(s.InitFromBytes(Assemble(std::string("boot:\n ") + c.code + "\n yield\n")));
        FakeDb db = FakeDb::OneTable();
        s.BindDbCells(&db);
        EXPECT_EQ(Fetch(s), 65) << c.code;
        EXPECT_EQ(s.Temporaries()[1], c.t1) << c.code;
        EXPECT_EQ(s.Temporaries()[2], c.t2) << c.code;
    }
}

TEST_F(ScriptTest, CellsReadAsFloorAndStoreReals)
{
    FakeDb db = FakeDb::OneTable();
    auto& t = db.sets["common"]["tbl"];
    t.data[0][0] = 2.7;
    t.data[0][1] = -2.5;
    ASSERT_TRUE(Load("boot:\n add t1 $@tbl[0,0] 0\n add t2 $@tbl[0,1] 0\n inc t3 $@tbl[0,1]\n yield\n"));
    script.BindDbCells(&db);
    EXPECT_EQ(Fetch(script), 65);
    // Reading 2.7 gives 2 and reading -2.5 gives -3, so cells round down and not towards zero.
    EXPECT_EQ(script.Temporaries()[1], 2);
    EXPECT_EQ(script.Temporaries()[2], -3);
    // The cell goes from -2.5 to -1.5 and keeps its fraction, while the result is the new value
    // rounded down, -2.
    EXPECT_EQ(script.Temporaries()[3], -2);
    EXPECT_DOUBLE_EQ(t.data[0][1], -1.5);
    // Numbers too large for 32 bits stop at the limits, and a value that is not a number becomes
    // 0.
    EXPECT_EQ(CellToInt(1e300), INT_MAX);
    EXPECT_EQ(CellToInt(-1e300), INT_MIN);
    EXPECT_EQ(CellToInt(std::nan("")), 0);
}

TEST_F(ScriptTest, BindingCellsByNumberAndName)
{
    FakeDb db = FakeDb::OneTable();
    db.sets["private"]["tbl"] = db.sets["common"]["tbl"];
    // The two sets differ in this cell only, so the 99 read below shows that "$#" refers to the
    // private set and "$@" to the common one.
    db.sets["private"]["tbl"].data[2][1] = 99;
    ASSERT_TRUE(Load(".cell \"$@tbl[2,\\\"q\\\"]\"\n.cell \"$#tbl[2,\\\"q\\\"]\"\n.cell \"$@tbl[\\\"zz\\\",1]\"\n"
                     ".cell \"$@nope[0,0]\"\n.cell \"$@other[0,0]\"\n.cell \"$@tbl[7,7]\"\nboot:\n yield\n"));
    // Binding succeeds even though some references find no cell.
    EXPECT_TRUE(script.BindDbCells(&db));
    const auto& cells = script.Cells();
    ASSERT_EQ(cells.size(), 6u);
    // Compares addresses: a bound cell is the number in the table itself, so a script's writes
    // reach the database.
    EXPECT_EQ(cells[0], &db.sets["common"]["tbl"].data[2][1]);
    EXPECT_EQ(*cells[1], 99);
    EXPECT_EQ(cells[2], &db.sets["common"]["tbl"].data[0][1]);   // a name not in the list counts as 0
    // Unbound references share one dummy cell.
    EXPECT_EQ(cells[3], cells[4]);
    EXPECT_EQ(cells[3], cells[5]);
    *cells[3] = 5;
    EXPECT_EQ(*cells[4], 5);
    EXPECT_TRUE(script.BindDbCells(nullptr));
    // Without a database every reference goes to the dummy. These two pointed to different tables
    // before, so equal pointers show that both were bound again.
    EXPECT_EQ(cells[0], cells[1]);
}

// Each reference ends before its closing bracket, and the last one also before its second index.
// The binding has to stop at the end of the text and not read on into the next one.
TEST_F(ScriptTest, CutCellReferencesBindWithinTheirText)
{
    FakeDb db = FakeDb::OneTable();
    ASSERT_TRUE(Load(".cell \"$@tbl[\"\n.cell \"$@tbl[2\"\n.cell \"$@tbl[\\\"c\\\"\"\n.cell \"$@tbl[1,\"\nboot:\n yield\n"));
    EXPECT_TRUE(script.BindDbCells(&db));
    // A missing index reads as 0, as the end of the text would in a number.
    auto& t = db.sets["common"]["tbl"];
    const auto& cells = script.Cells();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], &t.data[0][0]);
    // The single index is x and the absent y reads as 0, so this is cell (2, 0).
    EXPECT_EQ(cells[1], &t.data[2][0]);
    EXPECT_EQ(cells[2], &t.data[2][0]);
    EXPECT_EQ(cells[3], &t.data[1][0]);
}

TEST_F(ScriptTest, ConditionalJumpsTestTemporaryZero)
{
    // The set instruction puts the value into t0, the register both jumps test. A taken jump stops
    // at yield (65), and one not taken falls through to exit (1). The -1 shows that any value
    // other than 0 counts, not just positive ones.
    for (auto [value, jz, jnz] : {std::tuple{-1, false, true}, {0, true, false}, {5, false, true}}) {
        for (const char* op : {"jz", "jnz"}) {
            CScript s;
            ASSERT_TRUE(s.InitFromBytes(Assemble("boot:\n set t1 t0 " + std::to_string(value) + "\n " + op +
                                                 " taken\n exit\ntaken:\n yield\n")));
            const bool taken = std::string(op) == "jz" ? jz : jnz;
            EXPECT_EQ(Fetch(s), taken ? 65 : 1) << op << " " << value;
        }
    }
}

TEST_F(ScriptTest, PlainAndComplementedFilesRunAlike)
{
    const std::string text = "boot:\n add t1 3 4\n msg \"hello\"\n yield\n";
    const auto plain = Assemble(text);
    const auto complemented = Assemble(text, true);
    ASSERT_EQ(plain.size(), complemented.size());
    // The inversion yields an int, so it is cut back to a byte before the comparison.
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(uint8_t(~plain[i]), complemented[i]);
    CScript a, b;
    ASSERT_TRUE(a.InitFromBytes(plain));
    ASSERT_TRUE(b.InitFromBytes(complemented));
    EXPECT_FALSE(a.WasComplemented());
    EXPECT_TRUE(b.WasComplemented());
    for (CScript* s : {&a, &b}) {
        EXPECT_EQ(Fetch(*s), 29);
        // The addition ran within the same Fetch, before the message was handed over.
        EXPECT_EQ(s->Temporaries()[1], 7);
        EXPECT_EQ(std::u16string(s->GetText(s->CurrentMessage().text)), u"hello");
        EXPECT_EQ(Fetch(*s), 65);
    }
    // The digest covers the code as stored.
    const auto code = a.StoredCodeBytes();
    // The bytes come back in the form of the file, so those of the inverted script are the inverse
    // of the plain ones, although both machines run alike.
    const auto stored = b.StoredCodeBytes();
    ASSERT_EQ(code.size(), stored.size());
    for (size_t i = 0; i < code.size(); ++i) EXPECT_EQ(uint8_t(~code[i]), stored[i]);
}

TEST_F(ScriptTest, MagicIsTheFirstFourteenBytes)
{
    auto bytes = Assemble("boot:\n yield\n");
    // Bytes 14 and 15 lie behind the checked magic, so changing them must not matter.
    bytes[14] = 'x';
    bytes[15] = 'y';
    EXPECT_TRUE(script.InitFromBytes(bytes));
    for (size_t i : {size_t(0), size_t(8), size_t(13)}) {
        for (bool complement : {false, true}) {
            auto bad = Assemble("boot:\n yield\n", complement);
            // One flipped bit at the start, middle or end of the magic is enough for a refusal, in
            // the plain and in the inverted form.
            bad[i] ^= 0x01;
            CScript s;
            EXPECT_FALSE(s.InitFromBytes(bad)) << i;
        }
    }
    CScript empty;
    EXPECT_FALSE(empty.InitFromBytes({}));
    EXPECT_FALSE(script.InitFromBytes(bytes));   // already loaded
}

TEST_F(ScriptTest, HostileHeadersAreRefused)
{
    // Each kind of table gets an entry, so a change to any descriptor touches data that is really
    // there.
    const auto good = Assemble(".global @a\n.game #b\n.cell \"$@t[0,0]\"\n.register 1 @a\n.string \"s\"\n.name \"n\"\n"
                               ".text \"t\"\nboot:\n msg \"t\"\n yield\n");
    {
        CScript s;
        ASSERT_TRUE(s.InitFromBytes(good));
    }
    // Every shorter file lies partly outside itself.
    for (size_t n = 0; n < good.size(); ++n) {
        CScript s;
        EXPECT_FALSE(s.InitFromBytes(std::vector<uint8_t>(good.begin(), good.begin() + long(n)))) << n;
    }
    // Reads a 32-bit little-endian field. The top byte is made unsigned before the shift, since a
    // set bit 7 would not fit a signed int.
    auto field = [&](size_t at) { return good[at] | good[at + 1] << 8 | good[at + 2] << 16 | uint32_t(good[at + 3]) << 24; };
    struct Mutation {
        size_t at;
        uint32_t value;
    };
    std::vector<Mutation> mutations = {
        {44, field(44) + 1}, {48, field(48) + 1}, {40, uint32_t(good.size())}, {16, 0xFFFFFFFF}, {52, 0x80000000},
        {20, 1u << 25},
    };
    for (size_t t = 0; t < 7; ++t) {
        // Seven descriptors of 16 bytes start at offset 56. The first field is where a table's
        // entries start, the second their size, the third where its pool starts.
        const size_t d = 56 + 16 * t;
        // Start + size then comes to the file size + 1, the smallest overrun, so a check that is
        // off by one fails here.
        mutations.push_back({d, uint32_t(good.size()) - field(d + 4) + 1});   // entries one past the end
        mutations.push_back({d + 4, uint32_t(good.size()) - field(d) + 1});   // size one past the end
        mutations.push_back({d + 8, uint32_t(good.size()) + 1});              // pool outside
    }
    for (const auto& m : mutations) {
        ByteBuilder b;
        b.bytes(good).patch32(m.at, m.value);
        CScript s;
        EXPECT_FALSE(s.InitFromBytes(b.take())) << "offset " << m.at;
    }
    // Register keys that end exactly at the end of the file load; one more does not.
    const uint32_t fit = uint32_t(good.size() - 168) / 8;
    // The header ends at 56 + 7 * 16 = 168 and each register key takes 8 bytes. The division
    // rounds down, so "fit" is the largest number of keys the rest of the file can hold.
    for (uint32_t n : {fit, fit + 1}) {
        ByteBuilder b;
        b.bytes(good).patch32(40, n);
        CScript s;
        EXPECT_EQ(s.InitFromBytes(b.take()), n == fit) << n;
    }
    // A text that starts in the last byte, or runs to the end of the file
    // without its terminator.
    for (uint32_t back : {1u, 2u}) {
        ByteBuilder b;
        // 152 is 56 + 6 * 16, the last of the seven descriptors, and + 8 is its pool field.
        b.bytes(good).patch32(152 + 8, uint32_t(good.size()) - back);
        CScript s;
        EXPECT_FALSE(s.InitFromBytes(b.take())) << back;
    }
}

TEST_F(ScriptTest, CallsReturnsAndFrameLimits)
{
    // A call takes two slots at the start of the caller's locals, for the return offset and the
    // caller's label. The callee's locals begin right behind them, so a caller passes arguments in
    // l2 and up and finds results there.
    ASSERT_TRUE(Load(".locals 6\nboot:\n mark boot\n set t9 l2 42\n call sub\n yield\n"
                     "sub:\n mark sub\n add t1 l0 0\n set t9 l1 7\n ret\n"));
    EXPECT_EQ(Fetch(script), 56);
    EXPECT_EQ(Fetch(script), 56);   // inside sub
    EXPECT_EQ(script.FrameBase(), 2);
    EXPECT_EQ(script.Locals()[1], script.FindLabel(u"boot"));   // caller's label
    EXPECT_EQ(Fetch(script), 65);
    EXPECT_EQ(script.Temporaries()[1], 42);   // callee's local 0 is the caller's local 2
    // The callee's l1 is slot 2 + 1 of the whole array, and the value stays there after the
    // return.
    EXPECT_EQ(script.Locals()[3], 7);
    EXPECT_EQ(script.FrameBase(), 0);
    // "mark sub" had changed the current label. The return brings back the one saved by the call.
    EXPECT_EQ(std::u16string(script.CurrentLabelName()), u"boot");
}

TEST_F(ScriptTest, CallStoresTheReturnOffset)
{
    ASSERT_TRUE(Load("boot:\n call sub\nback:\n yield\nsub:\n yield\n"));
    EXPECT_EQ(Fetch(script), 65);
    EXPECT_EQ(script.Locals()[0], script.LabelOffset(script.FindLabel(u"back")));
    // No mark has run yet, so there is no current label and -1 is saved in its place.
    EXPECT_EQ(script.Locals()[1], -1);
    // The yield has been passed, and it is one byte long.
    EXPECT_EQ(script.Pc(), script.LabelOffset(script.FindLabel(u"sub")) + 1);
}

TEST_F(ScriptTest, StackOverflowAndUnderflowArePassedOver)
{
    // Four local slots: two nested calls fit, the third overflows and is
    // skipped; the innermost callee has no locals left.
    ASSERT_TRUE(Load(".locals 4\nboot:\n call a\n yield\na:\n call b\n ret\nb:\n call c\n add t1 l0 0\n ret\nc:\n exit\n"));
    // The two calls that fit use slots 0 to 3, so l0 of the innermost callee would be slot 4,
    // outside the array. Skipping the third call leads straight to the add that reads it.
    EXPECT_EQ(Fetch(script), kFetchBadOperand);
    EXPECT_TRUE(BoxSaid(u"stack overflow !\n"));
    EXPECT_EQ(script.FrameBase(), 4);
    // The failed add has been passed, so the next Fetch goes on behind it.
    EXPECT_EQ(Fetch(script), 65);   // ret, ret, then yield
    EXPECT_EQ(script.FrameBase(), 0);

    CScript s;
    ASSERT_TRUE(s.InitFromBytes(Assemble("boot:\n ret\n yield\n")));
    // A return without a call shows its message and is then passed over.
    EXPECT_EQ(Fetch(s), 65);
    EXPECT_TRUE(BoxSaid(u"stack underflow !\n"));
}

TEST_F(ScriptTest, OptionKindsRegisterAndTake)
{
    // Before each option l1 holds its kind and l2 a number for it. For kind -1 that number (7)
    // goes into register 1000, which is "@sel". For the third option it is the tag (9) by which
    // DoOptionType finds it.
    ASSERT_TRUE(Load(".global @sel\n.register 1000 @sel\n.counters 2\nboot:\n"
                     " set t9 l1 -1\n set t9 l2 7\n option 0 0 \"first\"\n"
                     " set t9 l1 -2\n set t9 l2 8\n option 1 1234 \"second\"\n choice 5\n"
                     " set t9 l1 3\n set t9 l2 9\n option 1 there \"third\"\n choice 6\n"
                     " yield\nthere:\n exit\n"));
    EXPECT_EQ(Fetch(script), 52);
    EXPECT_EQ(script.ChoiceValue(), 5);
    ASSERT_EQ(script.Options().size(), 2u);
    EXPECT_EQ(script.FirstOptionType(), -1);
    EXPECT_EQ(script.Options()[0].target, 7);
    EXPECT_EQ(script.Options()[0].tag, 0);
    EXPECT_EQ(script.Options()[1].target, 1234);
    EXPECT_EQ(std::u16string(script.OptionText(1)), u"second");
    EXPECT_EQ(script.OptionText(2), nullptr);
    const int32_t pc = script.Pc();
    EXPECT_EQ(script.DoOption(0), 0);
    EXPECT_EQ(*script.ReferVariable(u"@sel"), 7);   // kind -1: the register, no jump
    EXPECT_EQ(script.Pc(), pc);
    // Taking one option clears the whole list, including those not taken.
    EXPECT_TRUE(script.Options().empty());
    EXPECT_EQ(script.OptionCounter(0), 1);

    EXPECT_EQ(Fetch(script), 52);
    EXPECT_EQ(script.DoOptionType(1), -1);   // no such tag: kept
    EXPECT_EQ(script.Options().size(), 1u);
    // The argument is the position in the current list. This option uses counter 1, which is still
    // 0, while counter 0 already stands at 1.
    EXPECT_EQ(script.IsOptionRead(0), 0);
    EXPECT_EQ(script.DoOptionType(9), 0);
    EXPECT_EQ(Fetch(script), 1);   // jumped to "there"
    // The list was emptied by the option taken above, so position 0 no longer exists.
    EXPECT_EQ(script.DoOption(0), -1);
}

TEST_F(ScriptTest, OptionWithoutItsTextIsRefused)
{
    // Such an option could never be loaded back from a save slot.
    ASSERT_TRUE(Load(".counters 1\nboot:\n set t9 l1 0\n set t9 l2 0\n option 0 boot 99\n yield\n"));
    // The file has no text number 99, so the option is turned away when it is registered.
    EXPECT_EQ(Fetch(script), kFetchBadOperand);
    EXPECT_TRUE(script.Options().empty());
}

TEST_F(ScriptTest, OptionCounterSaturates)
{
    ASSERT_TRUE(Load(".counters 1\nboot:\n set t9 l1 0\n set t9 l2 0\n option 0 boot \"x\"\n choice 0\n"));
    // Each option taken jumps back to boot, which registers it again for the next round.
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(Fetch(script), 52);
        ASSERT_EQ(script.DoOption(0), 0);
    }
    // After 300 rounds the one-byte counter has stopped at 255. With a wrap it would be 300 - 256
    // = 44.
    EXPECT_EQ(script.OptionCounter(0), 255);
}

TEST_F(ScriptTest, HistoryRingKeepsTheLastFifty)
{
    std::string text = "boot:\n";
    for (int i = 0; i < 51; ++i) text += " msg \"m" + std::to_string(i) + "\"\n";
    ASSERT_TRUE(Load(text + " yield\n"));
    EXPECT_EQ(script.HistoryCount(), 0);
    for (int i = 0; i < 51; ++i) {
        ASSERT_EQ(Fetch(script), 29);
        if (i == 0) {
            EXPECT_EQ(script.HistoryCount(), 1);
        }
    }
    // The 51st message pushes out the first, so position 0 is now "m1" and position 49 is "m50".
    EXPECT_EQ(script.HistoryCount(), 50);
    EXPECT_EQ(std::u16string(script.GetText(script.HistoryMessage(0).text)), u"m1");
    EXPECT_EQ(std::u16string(script.GetText(script.HistoryMessage(49).text)), u"m50");
    // A position outside the ring gives a message whose text is -1.
    EXPECT_EQ(script.HistoryMessage(50).text, -1);
    EXPECT_EQ(script.CurrentMessage().text, 50);
}

TEST_F(ScriptTest, MessageFieldsAndHandOffOrder)
{
    ASSERT_TRUE(Load("boot:\n msg \"t\" \"n\" { \"v1\" \"v2\" } \"face\"\n bgm.play 10 \"song\"\n voice \"a\" \"b\"\n"
                     " scene 3\n choice 4\n wait 2 0\n quit\n"));
    const uint8_t* operands = nullptr;
    EXPECT_EQ(script.Fetch(&operands), 29);
    ASSERT_NE(operands, nullptr);
    EXPECT_EQ(operands[0], 3);   // k
    // A copy, so the later calls of Fetch cannot change what is compared.
    const ScriptMessage m = script.CurrentMessage();
    EXPECT_EQ(std::u16string(script.GetText(m.text)), u"t");
    EXPECT_EQ(std::u16string(script.GetName(m.name)), u"n");
    EXPECT_EQ(m.voiceCount, 2);
    ASSERT_EQ(m.voices.size(), 2u);
    EXPECT_EQ(std::u16string(script.GetString(m.voices[1])), u"v2");
    EXPECT_EQ(std::u16string(script.GetString(m.face)), u"face");
    EXPECT_EQ(script.Fetch(&operands), 44);
    EXPECT_EQ(script.Argument(1), 10);
    // String operands arrive as numbers that GetString turns into text.
    EXPECT_EQ(std::u16string(script.GetString(script.Argument(2))), u"song");
    EXPECT_EQ(script.Argument(-100), 0);
    EXPECT_EQ(script.Fetch(&operands), 62);
    EXPECT_EQ(operands[0], 2);
    EXPECT_EQ(script.Fetch(&operands), 54);
    EXPECT_EQ(script.Fetch(&operands), 52);
    EXPECT_EQ(script.Fetch(&operands), 53);
    EXPECT_EQ(script.Argument(1), 2);
    const int32_t pc = script.Pc();
    EXPECT_EQ(script.Fetch(&operands), 2);   // quit stays on its instruction
    EXPECT_EQ(script.Fetch(&operands), 2);
    EXPECT_EQ(script.Pc(), pc);
}

TEST_F(ScriptTest, EndResetsToBootAndKeepsGlobals)
{
    // Boot is deliberately not the first label, so the check of the position below proves that the
    // reset looks the label up and does not simply go to offset 0.
    ASSERT_TRUE(Load("start:\n exit\nboot:\n inc t1 @g\n inc t1 #h\n end\n"));
    EXPECT_EQ(Fetch(script), 0);
    EXPECT_EQ(script.GlobalVars()[0], 1);
    EXPECT_EQ(script.GameVars()[0], 0);   // "#" variables are cleared by the reset
    EXPECT_EQ(script.Pc(), script.LabelOffset(script.FindLabel(u"boot")));
    EXPECT_EQ(script.LabelJump(u"start"), 0);
    EXPECT_EQ(Fetch(script), 1);
    // A missing label is reported by a message box and the return value.
    EXPECT_EQ(script.LabelJump(u"missing"), -1);
    EXPECT_TRUE(BoxSaid(u"指定されたlabelは登録されていません : missing\n"));
}

TEST_F(ScriptTest, FatalResultsInsteadOfLoopsOrOverruns)
{
    struct Case {
        const char* text;
        int32_t result;
    } cases[] = {
        {"boot:\n .bytes 66\n", kFetchUnknownOpcode},
        {"boot:\n add t1 raw(257,0) 1\n", kFetchBadOperand},
        {"boot:\n add t99 1 1\n", kFetchBadOperand},
        {"boot:\n add t1 l99 1\n", kFetchBadOperand},
        {"boot:\n add t1 @nope 1\n.globals 0\n", kFetchBadOperand},
        {"boot:\n set t1 5 5\n", kFetchBadOperand},
        {"boot:\n goto 77\n", kFetchBadOperand},
        {"boot:\n .bytes 29 4 0 0 0 0 0 0\n", kFetchBadOperand},
        {"boot:\n .bytes 29 2 0 0 0 0 0 0 0 0 255 255 255 127\n", kFetchBadOperand},
        {"boot:\n .bytes 62 1 0 0 0\n", kFetchBadOperand},
        {"boot:\n .bytes 21 0 1 0 0 0\n", kFetchBadOperand},
        {"boot:\n .bytes 52 1\n", kFetchBadOperand},
        {"", kFetchOutOfRange},
        {".label boot 1000\n yield\n", kFetchOutOfRange},
        {"boot:\n jmp 5000\n", kFetchOutOfRange},
        {"boot:\n jmp boot\n", kFetchStepLimit},
    };
    for (const auto& c : cases) {
        CScript s;
        // All of these files load, for the code is not checked until it runs. The faults have to
        // show up as results of Fetch.
        ASSERT_TRUE(s.InitFromBytes(Assemble(c.text))) << c.text;
        // Ends the script that jumps to itself after 10000 steps, and no other case comes near
        // that number.
        s.SetStepLimit(10000);
        EXPECT_EQ(Fetch(s), c.result) << c.text;
    }
    // A byte 1 other than 0 turns a binary operation into a no-op.
    ASSERT_TRUE(Load("boot:\n .bytes 21 1 1 0 0 0 0 1 5 0 0 0 0 1 5 0 0 0\n yield\n"));
    // Although nothing is computed, the operands are still passed over, or the yield behind them
    // would not be found.
    EXPECT_EQ(Fetch(script), 65);
    EXPECT_EQ(script.Temporaries()[1], 0);
}

TEST_F(ScriptTest, SkipMarkAndLabelMarkers)
{
    ASSERT_TRUE(Load("boot:\n skipmark.on later\n yield\n skipmark early\n yield\nlater:\n mark later\n yield\nearly:\n yield\n"));
    EXPECT_EQ(Fetch(script), 65);
    EXPECT_TRUE(script.IsSkipMarkActive());
    // Jumps to the label of the first skip mark. The second skipmark is never run, because the
    // machine is still at the yield before it.
    script.JumpToSkipMark();
    EXPECT_EQ(Fetch(script), 56);
    // Reaching the marked label switches the skip mark off and sets it back to 0.
    EXPECT_FALSE(script.IsSkipMarkActive());
    EXPECT_EQ(script.SkipMark(), 0);
    EXPECT_EQ(std::u16string(script.CurrentLabelName()), u"later");
    // A label number that does not exist gives the name "none" and not a null pointer.
    EXPECT_EQ(std::u16string(script.GetLabelName(99)), u"none");
}

TEST_F(ScriptTest, VariablesAndRegistersByName)
{
    ASSERT_TRUE(Load(".global @a\n.global @b\n.game #c\n.register 5 #c\n.register 6 258 9\nboot:\n yield\n"));
    ASSERT_NE(script.ReferVariable(u"@b"), nullptr);
    // These lookups return the address of the variable's slot, so a caller can write through them.
    EXPECT_EQ(script.ReferVariable(u"@b"), &script.GlobalVars()[1]);
    EXPECT_EQ(script.ReferVariable(u"#c"), &script.GameVars()[0]);
    EXPECT_EQ(script.ReferRegister(5), &script.GameVars()[0]);
    EXPECT_EQ(script.ReferRegister(6), nullptr);   // index outside
    EXPECT_EQ(script.ReferRegister(7), nullptr);
    EXPECT_EQ(script.ReferVariable(u"@zz"), nullptr);
    EXPECT_EQ(script.ReferVariable(u""), nullptr);
    EXPECT_EQ(script.ReferVariable(nullptr), nullptr);
}

TEST_F(ScriptTest, SlotPartRoundTripAndValidation)
{
    // Leaves the machine with one option, one message, an active skip mark and a choice, so each
    // block of the saved state has something to hold.
    const std::string text = ".counters 1\n.text \"o\"\nboot:\n inc t1 #g\n set t9 l1 0\n set t9 l2 3\n"
                             " option 0 boot \"o\"\n msg \"hi\"\n skipmark.on here\n choice 2\nhere:\n yield\n";
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(Fetch(script), 29);
    EXPECT_EQ(Fetch(script), 52);
    std::stringstream slot;
    ASSERT_TRUE(script.WriteSlotPart(slot));
    const std::string bytes = slot.str();
    // In order: two numbers, then arrays of 32, 16 and 1 values, each behind its count, three
    // history numbers with 50 ring entries, the option count with one option of 24 bytes, two more
    // numbers and a final byte, 465 in all.
    EXPECT_EQ(bytes.size(), 4 + 4 + (4 + 4 * 32) + (4 + 4 * 16) + (4 + 4) + 12 + 200 + 4 + 24 + 4 + 4 + 1);

    CScript other;
    ASSERT_TRUE(other.InitFromBytes(Assemble(text)));
    std::stringstream in(bytes);
    ASSERT_TRUE(other.ReadSlotPart(in));
    EXPECT_EQ(other.Pc(), script.Pc());
    EXPECT_EQ(other.GameVars()[0], 1);
    EXPECT_EQ(other.Options().size(), 1u);
    EXPECT_EQ(other.Options()[0].reserved0, 0xFFFF);
    EXPECT_EQ(other.ChoiceValue(), 2);
    EXPECT_TRUE(other.IsSkipMarkActive());
    EXPECT_EQ(other.HistoryCount(), 1);
    EXPECT_EQ(other.CurrentMessage().text, script.CurrentMessage().text);

    // Mismatched counts, and fields out of range, refuse the slot and leave
    // the machine as it was.
    CScript fewer;
    // 31 locals against the 32 saved ones: the array lengths have to match exactly.
    ASSERT_TRUE(fewer.InitFromBytes(Assemble(".locals 31\n" + text)));
    std::stringstream in2(bytes);
    EXPECT_FALSE(fewer.ReadSlotPart(in2));
    struct Patch {
        size_t at;
        int32_t value;
    };
    // 8 + 132 + 68 + 8 = 216, the offset of the history block. The option count follows 212 bytes
    // later, at 428. Both change with the number of "#" variables in the text.
    const size_t history = 8 + 4 + 128 + 4 + 64 + 4 + 4;
    const size_t optionsAt = history + 12 + 200;
    for (const Patch& p : {Patch{0, -1}, Patch{0, 100000}, Patch{4, 33}, Patch{history + 4, 50},
                           Patch{history + 12, 99999}, Patch{optionsAt, -1}, Patch{optionsAt + 8, 1},
                           Patch{optionsAt + 24, 7}}) {
        std::string bad = bytes;
        // Overwrites four bytes, lowest first, in the byte order the state is saved in.
        for (int k = 0; k < 4; ++k) bad[p.at + size_t(k)] = char(uint32_t(p.value) >> (8 * k));
        CScript s;
        ASSERT_TRUE(s.InitFromBytes(Assemble(text)));
        const int32_t pc = s.Pc();
        std::stringstream bin(bad);
        EXPECT_FALSE(s.ReadSlotPart(bin)) << p.at;
        // All values have to be checked before the first one is taken over, or a refusal would
        // leave the machine half changed.
        EXPECT_EQ(s.Pc(), pc);
        EXPECT_EQ(s.HistoryCount(), 0);
    }
    // Every length short of the full one has to fail, even when only the last byte is absent.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::stringstream cut(bytes.substr(0, n));
        ASSERT_FALSE(other.ReadSlotPart(cut)) << n;
    }
}

TEST_F(ScriptTest, GlobalPartRoundTripAndMismatch)
{
    const std::string text = ".counters 3\n.readflags 4\n.global @a\nboot:\n inc t1 @a\n yield\n";
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(Fetch(script), 65);
    script.MarkTextRead(2);
    // The file declares four flags, so number 9 has no place. The size below shows that the table
    // did not grow for it.
    script.MarkTextRead(9);
    std::stringstream out;
    ASSERT_TRUE(script.WriteGlobalPart(out));
    // Three blocks, each behind its count: 3 one-byte counters, 4 one-byte read flags and one
    // 4-byte variable.
    EXPECT_EQ(out.str().size(), 4 + 3 + 4 + 4 + 4 + 4u);
    CScript other;
    ASSERT_TRUE(other.InitFromBytes(Assemble(text)));
    // Taken before the read. Loading has to write into the existing slots, as pointers like this
    // one may be held elsewhere.
    int32_t* a = other.ReferVariable(u"@a");
    std::stringstream in(out.str());
    ASSERT_TRUE(other.ReadGlobalPart(in));
    EXPECT_TRUE(other.IsTextRead(2));
    EXPECT_FALSE(other.IsTextRead(1));
    EXPECT_EQ(*a, 1);   // the slot keeps its address
    CScript foreign;
    // The second directive replaces the first, so five flags stand against the four saved and the
    // read is refused.
    ASSERT_TRUE(foreign.InitFromBytes(Assemble(text + ".readflags 5\n")));
    std::stringstream in2(out.str());
    EXPECT_FALSE(foreign.ReadGlobalPart(in2));
}

TEST_F(ScriptTest, InitReadsTheFileInTheWorkingFolder)
{
    TempDir dir;
    // Declared after the folder and therefore undone before it, so the old working folder is back
    // when the temporary one goes.
    ScopedCurrentDir cd(dir.path());
    CScript missing;
    EXPECT_FALSE(missing.Init());
    // Stored inverted, so a digest taken over the decoded bytes would differ from the one taken
    // over the file.
    dir.Write(u"vkxx.dat", Assemble("boot:\n msg \"x\"\n yield\n", true));
    ASSERT_TRUE(script.Init());
    EXPECT_EQ(Fetch(script), 29);
    // The digest is the one of the code range as stored in the file.
    char fromFile[32], fromMachine[32];
    ASSERT_TRUE(DigestScriptRange(script.CodeSize(), fromFile, script.CodeOffset()));
    ASSERT_TRUE(script.CodeDigest(fromMachine));
    // The digest is 32 characters without a terminator, so the length has to be given.
    EXPECT_EQ(std::string(fromFile, 32), std::string(fromMachine, 32));
    EXPECT_FALSE(missing.CodeDigest(fromMachine));
}
