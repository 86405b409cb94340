/*
 * Checks the CSV reader at three levels: one number under a cursor, one line split into cells, and
 * rows taken one after another from a text. Expected cells are built by small helpers and compared
 * field by field. The number and row functions move the caller's pointer, so the tests check where
 * it stops as well as the value returned. Input that yields no row must leave the caller's row as
 * it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/Csv.h"

namespace {

struct Cell {
    int32_t kind;
    double number;
    std::string text;
};

// The helpers pin the fields a kind does not use: a number carries an empty text, the other kinds
// carry number 0. A parser that left stray values there would fail.
Cell Num(double v) { return {CsvCell::kNumber, v, ""}; }
Cell Text(std::string s) { return {CsvCell::kText, 0, std::move(s)}; }
Cell True(std::string s) { return {CsvCell::kTrue, 0, std::move(s)}; }
Cell False(std::string s) { return {CsvCell::kFalse, 0, std::move(s)}; }
Cell Empty() { return {CsvCell::kEmpty, 0, ""}; }

void ExpectRow(const CsvRow& row, const std::vector<Cell>& want, const std::string& what)
{
    // Indexing below relies on equal sizes. A failed ASSERT leaves just this helper, so the
    // calling test goes on to its next check.
    ASSERT_EQ(row.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(row[i].kind, want[i].kind) << what << " cell " << i;
        // Tolerates a few units in the last place, so 1.5E-1 need not match the literal 0.15 bit
        // for bit.
        EXPECT_DOUBLE_EQ(row[i].number, want[i].number) << what << " cell " << i;
        EXPECT_EQ(row[i].text, want[i].text) << what << " cell " << i;
    }
}

} // namespace

TEST(Csv, LineCells)
{
    // A lone sign still makes a number cell of value 0, and an exponent mark without digits is
    // swallowed: "1e" is 1 and "2e+" is 2, not text.
    const struct {
        std::string line;
        std::vector<Cell> cells;
    } cases[] = {
        {"1, 2.5,\"a,b\",true,,x", {Num(1), Num(2.5), Text("a,b"), True("true"), Empty(), Text("x")}},
        {"12abc", {Text("12abc")}},
        {" 7", {Num(7)}},
        {"1,-", {Num(1), Num(0)}},
        {"7 ,x y", {Text("7 "), Text("x y")}},           // blanks belong to a text cell
        {"  name", {Text("  name")}},
        {"FALSE,\"True\",truex", {False("FALSE"), True("True"), Text("truex")}},
        {"\"open", {Text("open")}},                      // no closing quote: the rest of the line
        {"\"a\"b,c", {Text("a"), Text("c")}},            // after the quote, on to the next ','
        {"\"\",1", {Text(""), Num(1)}},
        {"1,", {Num(1)}},                                // a trailing ',' adds no cell
        {",", {Empty()}},
        {",,3", {Empty(), Empty(), Num(3)}},
        {"1e3,1.5E-1,+4,-0.5,.5,3.,\t2", {Num(1000), Num(0.15), Num(4), Num(-0.5), Num(0.5), Num(3), Num(2)}},
        {"1e,2e+", {Num(1), Num(2)}},
        {"\x82\xa0,x", {Text("\x82\xa0"), Text("x")}},  // code page 932 text passes through
    };
    for (const auto& c : cases) {
        CsvRow row{CsvCell{}};   // emptied before the cells are appended
        ASSERT_TRUE(ParseCsvLine(c.line, row)) << c.line;
        ExpectRow(row, c.cells, c.line);
    }
}

TEST(Csv, EmptyLineLeavesRowAlone)
{
    CsvRow row;
    row.push_back(CsvCell{CsvCell::kNumber, 5, ""});
    EXPECT_FALSE(ParseCsvLine("", row));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].number, 5);
}

TEST(Csv, NumberCursor)
{
    const char* text = " \t-12.5e1xyz";
    const char* p = text;
    EXPECT_DOUBLE_EQ(ParseCsvNumber(p), -125);
    // Two blanks plus the seven characters of "-12.5e1" give 9, so the cursor rests on 'x'.
    EXPECT_EQ(p, text + 9);

    const char* none = "abc";
    p = none;
    // Zero alone is ambiguous; the unmoved cursor is what tells "no number" from a real 0.
    EXPECT_EQ(ParseCsvNumber(p), 0);
    EXPECT_EQ(p, none);

    // The bounded form stops at its end even inside a run of digits.
    const char* digits = "123456";
    p = digits;
    EXPECT_EQ(ParseCsvNumber(p, digits + 3), 123);
    EXPECT_EQ(p, digits + 3);

    // An absurd exponent saturates instead of overflowing.
    const char* huge = "1e99999999999999999999999";
    p = huge;
    EXPECT_EQ(ParseCsvNumber(p), std::numeric_limits<double>::infinity());
    // The surplus exponent digits are consumed too, leaving the cursor on the terminator.
    EXPECT_EQ(*p, 0);
}

TEST(Csv, RowsWhateverTheLineBreaks)
{
    const char* texts[] = {
        "a,1\r\nb,2\r\n",
        "a,1\nb,2",
        "\r\n\n\r\na,1\r\n\r\n\nb,2\n\n",
    };
    for (const char* text : texts) {
        const char* cursor = text;
        // The row is reused between reads, so the second read must replace the first row's cells.
        CsvRow row;
        ASSERT_TRUE(ReadCsvRow(cursor, row)) << text;
        ExpectRow(row, {Text("a"), Num(1)}, text);
        ASSERT_TRUE(ReadCsvRow(cursor, row)) << text;
        ExpectRow(row, {Text("b"), Num(2)}, text);
        EXPECT_FALSE(ReadCsvRow(cursor, row)) << text;
        // Trailing line breaks are skipped as well, even though no row follows them.
        EXPECT_EQ(*cursor, 0);
        ExpectRow(row, {Text("b"), Num(2)}, text);   // untouched at the end
    }
    const char* empty = "";
    CsvRow row;
    EXPECT_FALSE(ReadCsvRow(empty, row));
    const char* null = nullptr;
    EXPECT_FALSE(ReadCsvRow(null, row));
}
