/*
 * Compiles and runs expression texts against a small script, with two "@" variables and one "#"
 * variable, and a 3 x 3 table of numbers. A text becomes a program through Compile and gives its
 * value through Run, or Evaluate does both in one step. Programs refer to variables and cells
 * instead of copying them, so tests change those between runs and check them afterwards through
 * the fixture. The last test swaps the small table for one read from a document and shows script
 * and interpreter working on the same cell.
 */
#include <gtest/gtest.h>

#include "base/Log.h"
#include "platform/Text.h"
#include "base/ValueTree.h"
#include "core/FakeScriptDb.h"
#include "core/Interpreter.h"
#include "core/Script.h"
#include "support/TestSupport.h"
#include "tools/lib/ScriptAssembler.h"

namespace {

// Holds what the interpreter is attached to. The script and the database are declared before the
// interpreter and so are destroyed after it.
struct InterpreterTest : ::testing::Test {
    MessageBoxRecorder boxes;
    CScript script;
    FakeDb db = FakeDb::OneTable();
    UInterpreter interpreter;
    void SetUp() override
    {
        ResetLogForTest();
        std::vector<uint8_t> image;
        std::string error;
        // The directives register the variables that the expressions name. An expression with any
        // other variable does not compile.
        ASSERT_TRUE(AssembleScript(".global @a\n.global @b\n.game #g\nboot:\n yield\n", image, error)) << error;
        ASSERT_TRUE(script.InitFromBytes(image));
        interpreter.Attach(&script, &db);
    }
    // Only for names declared in SetUp: an unknown name gives a null pointer, which is
    // dereferenced here.
    int32_t& Var(const char16_t* name) { return *script.ReferVariable(name); }
    // Refers to the number the interpreter itself reads and writes. The indices are not checked
    // and must lie within 0 to 2.
    double& Cell(int x, int y) { return db.sets["common"]["tbl"].data[size_t(x)][size_t(y)]; }
    int32_t CompileRun(const char16_t* text)
    {
        auto program = interpreter.Compile(text);
        EXPECT_NE(program, nullptr) << std::string(Utf8FromWide(text));
        // A text that failed to compile is run as a null program, which gives 0, so the test goes
        // on after the recorded failure.
        return interpreter.Run(program.get());
    }
};

} // namespace

TEST_F(InterpreterTest, ArithmeticAndPrecedence)
{
    // Some rules differ from C++: a leading zero does not mean octal ("012+0" is 12), overflow
    // wraps to INT32_MIN, and of two values separated by a comma the first is the result.
    struct Case {
        const char16_t* text;
        int32_t value;
    } cases[] = {
        {u"800-100", 700}, {u"2+3*4", 14}, {u"(2+3)*4", 20}, {u"7/2", 3}, {u"-7%3", -1}, {u"0x1F+0", 31},
        {u"012+0", 12}, {u"1<2==1", 1}, {u"3>2&&2>1", 1}, {u"0||0", 0}, {u"2147483647+1", INT32_MIN},
        {u"-2147483648/-1", INT32_MIN}, {u"5, 9", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(CompileRun(c.text), c.value) << std::string(Utf8FromWide(c.text));
}

TEST_F(InterpreterTest, VariablesAndAssignments)
{
    Var(u"@a") = 4;
    // "#g" still has its starting value 0, so this is 4 * 10 + 0.
    EXPECT_EQ(CompileRun(u"@a * 10 + #g"), 40);
    EXPECT_EQ(CompileRun(u"0 + -@a"), 4);   // the unary minus negates numbers only
    EXPECT_EQ(CompileRun(u"@b = 7"), 0);    // assignments push nothing
    EXPECT_EQ(Var(u"@b"), 7);
    CompileRun(u"@b += 3");
    CompileRun(u"#g -= 2");
    EXPECT_EQ(Var(u"@b"), 10);
    EXPECT_EQ(Var(u"#g"), -2);
    CompileRun(u"@a |= 3");
    EXPECT_EQ(Var(u"@a"), 7);
    CompileRun(u"@a &= 6");
    EXPECT_EQ(Var(u"@a"), 6);
    // An add-assignment and a comparison share a level: the assignment comes first.
    EXPECT_EQ(CompileRun(u"@a += 1 == 7"), 0);
    // The variable went from 6 to 7, yet the result above is 0: the comparison does not see the
    // stored 7, or it would have given 1.
    EXPECT_EQ(Var(u"@a"), 7);
    // A chain of "=" reads 0 where the inner assignment left nothing.
    CompileRun(u"@a = @b = 5");
    EXPECT_EQ(Var(u"@b"), 5);
    EXPECT_EQ(Var(u"@a"), 0);
    // A program is compiled once and runs against the current values.
    auto program = interpreter.Compile(u"@a + 1");
    Var(u"@a") = 41;
    EXPECT_EQ(interpreter.Run(program.get()), 42);
    Var(u"@a") = 1;
    EXPECT_EQ(interpreter.Run(program.get()), 2);
}

TEST_F(InterpreterTest, ALoneValueRunsToItsValue)
{
    // A condition written as one value gives that value, not 0.
    Var(u"@a") = 9;
    Cell(1, 0) = 2.75;
    EXPECT_EQ(CompileRun(u"@a"), 9);
    EXPECT_EQ(CompileRun(u"(@a)"), 9);
    EXPECT_EQ(CompileRun(u"5"), 5);
    EXPECT_EQ(CompileRun(u"-5"), -5);
    EXPECT_EQ(CompileRun(u"$@tbl[1,0]"), 2);
    EXPECT_EQ(interpreter.Compile(u"@nosuch"), nullptr);
}

TEST_F(InterpreterTest, DatabaseCells)
{
    EXPECT_EQ(CompileRun(u"$@tbl[2, 1] + 0"), 21);
    // 'b' is position 1 in the x list and q position 1 in the y list, so the cell is 10 + 1. Names
    // work with or without quotes.
    EXPECT_EQ(CompileRun(u"$@tbl['b', q] + 0"), 11);
    EXPECT_EQ(CompileRun(u"$@tbl[2] + 0"), 2);   // one index: x 0, y the index
    CompileRun(u"$@tbl[1,1] = 7");
    EXPECT_EQ(Cell(1, 1), 7.0);
    CompileRun(u"$@tbl[1,1] += 2");
    CompileRun(u"$@tbl[1,2] -= 20");
    EXPECT_EQ(Cell(1, 1), 9.0);
    // 12 - 20: cells hold negative numbers as they are when written by "-=".
    EXPECT_EQ(Cell(1, 2), -8.0);
    Cell(0, 0) = 2.7;
    EXPECT_EQ(CompileRun(u"$@tbl[0,0] + 0"), 2);
    Cell(0, 1) = -1;
    CompileRun(u"$@tbl[0,1] |= 0");
    EXPECT_EQ(Cell(0, 1), 4294967295.0);   // kept as an unsigned number
    // Bit 31 set by "|=" reads back as the same bits.
    CompileRun(u"$@tbl[0,1] = 0");
    CompileRun(u"$@tbl[0,1] |= 0x80000000");
    EXPECT_EQ(Cell(0, 1), 2147483648.0);
    // The cell is 2147483648, above INT32_MAX. A plain saturating read would give 0x7FFFFFFF, and
    // the test for bit 31 would fail.
    EXPECT_EQ(CompileRun(u"($@tbl[0,1] & 0x80000000) != 0"), 1);
    Cell(0, 1) = 1e12;   // far out of range: saturates
    EXPECT_EQ(CompileRun(u"$@tbl[0,1] + 0"), INT32_MAX);
    Cell(0, 1) = 4294967295.0;
    CompileRun(u"$@tbl[0,2] &= 3");
    EXPECT_EQ(Cell(0, 2), 2.0);
    // The unsigned values those store keep all 32 bits through further ones.
    CompileRun(u"$@tbl[0,1] |= 0");
    EXPECT_EQ(Cell(0, 1), 4294967295.0);
    // 2147483652 is 2^31 + 4, so the mask 0x80000000 must leave 2^31.
    Cell(0, 2) = 2147483652.0;   // bits 31 and 2
    CompileRun(u"$@tbl[0,2] &= 0x80000000");
    EXPECT_EQ(Cell(0, 2), 2147483648.0);
    int32_t v = 0;
    // Evaluate has to keep bit 31 just as a compiled program does: 2^31 | 1 is 2147483649.
    ASSERT_TRUE(interpreter.Evaluate(u"$@tbl[0,2] |= 1", v));
    EXPECT_EQ(Cell(0, 2), 2147483649.0);
}

TEST_F(InterpreterTest, RunStopsOnDivisionByZero)
{
    Var(u"@a") = 3;
    EXPECT_EQ(CompileRun(u"@a = 10 / 0"), 0);
    // The run ends at the division, before the assignment is reached, so the old value stays.
    EXPECT_EQ(Var(u"@a"), 3);
    EXPECT_EQ(CompileRun(u"1 + 5 % 0"), 0);
    EXPECT_EQ(interpreter.Run(nullptr), 0);
}

TEST_F(InterpreterTest, CompileFailures)
{
    // Names and indices are resolved while compiling, so 'zz', the table "other", the absent
    // private set and cell [9,9] fail here and not in Run. In a script's own cell references an
    // unknown name counts as 0 instead.
    for (const char16_t* text : {u"", u"1 2", u"1 +", u"@nope = 1", u"$@tbl['zz', 1] = 1", u"$@other[0,0] + 1",
                                 u"$#tbl[0,0] + 1", u"$@tbl[9,9] + 1", u"(1", u"1)"}) {
        EXPECT_EQ(interpreter.Compile(text), nullptr) << std::string(Utf8FromWide(text));
    }
    EXPECT_EQ(interpreter.Compile(static_cast<const char16_t*>(nullptr)), nullptr);
}

TEST_F(InterpreterTest, AssigningToAConstantShowsErrorAndGoesOn)
{
    EXPECT_EQ(CompileRun(u"5 = 3"), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"error");
    EXPECT_EQ(boxes.boxes[0].caption, u"");
}

TEST_F(InterpreterTest, DirectEvaluationAndCache)
{
    int32_t v = 0;
    Var(u"@a") = 5;
    ASSERT_TRUE(interpreter.Evaluate(u"@a * 2 + $@tbl[1,0]", v));
    EXPECT_EQ(v, 20);
    ASSERT_TRUE(interpreter.Evaluate(u"@b = 9", v));
    EXPECT_EQ(Var(u"@b"), 9);
    // Evaluate reports the division by zero through its return value, where Run can only give 0.
    EXPECT_FALSE(interpreter.Evaluate(u"1 / 0", v));

    CompiledCommandCache cache;
    EXPECT_EQ(cache.Find(3), nullptr);
    // The cache has to keep the program, since nothing else holds it after this line. Find then
    // returns the same pointer for the same number.
    const InterpreterProgram* p = cache.Store(3, interpreter.Compile(u"@a += 1"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(cache.Find(3), p);
    interpreter.Run(cache.Find(3));
    EXPECT_EQ(Var(u"@a"), 6);
}

TEST(ValueTreeScriptDatabase, TablesOfTheDocumentBindAndCompile)
{
    MessageBoxRecorder boxes;
    ValueDocument doc;
    // Tables are found by their "name" field and not by the keys t1 and t2. The first table has
    // another name, so the search has to go past it.
    ASSERT_TRUE(doc.LoadText("{ common: { t1: { name: \"other\" data: [[5]] }\n"
                             "  t2: { name: \"tbl\" x: [\"a\" \"b\"] y: [\"p\" \"q\"] data: [[1 2] [3 4]] } }\n"
                             "  private: { t: { name: \"tbl\" x: [] y: [] data: [[9 \"text\"]] } } }"));
    ValueTreeScriptDatabase db(doc.Root());
    IScriptDbTable* t = db.FindTable("common", "tbl");
    ASSERT_NE(t, nullptr);
    // A second lookup must return the same object, because bound scripts and compiled programs
    // keep pointers to its cells.
    EXPECT_EQ(t, db.FindTable("common", "tbl"));
    EXPECT_EQ(t->NamePosition('y', "q"), 1);
    EXPECT_EQ(t->NamePosition('x', "q"), -1);
    ASSERT_NE(t->Cell(1, 0), nullptr);
    EXPECT_EQ(*t->Cell(1, 0), 3.0);
    EXPECT_EQ(t->Cell(2, 0), nullptr);
    IScriptDbTable* p = db.FindTable("private", "tbl");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Cell(0, 1), nullptr);   // not a number
    EXPECT_EQ(db.FindTable("private", "nope"), nullptr);
    EXPECT_EQ(db.FindTable("none", "tbl"), nullptr);

    CScript script;
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(AssembleScript("boot:\n inc t1 $@tbl[\"b\",1]\n yield\n", image, error)) << error;
    ASSERT_TRUE(script.InitFromBytes(image));
    script.BindDbCells(&db);
    const uint8_t* operands;
    EXPECT_EQ(script.Fetch(&operands), 65);
    // "b" is position 1, so the instruction raised cell (1, 1) from 4 to 5.
    EXPECT_EQ(*t->Cell(1, 1), 5.0);
    UInterpreter interpreter;
    interpreter.Attach(&script, &db);
    auto program = interpreter.Compile(u"$@tbl['b', 'q'] * 2");
    // The interpreter reads the cell the script has just changed: 5 * 2.
    EXPECT_EQ(interpreter.Run(program.get()), 10);
}
