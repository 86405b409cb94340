#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "base/Expression.h"

namespace {

// Parses one expression; the top value when the parse succeeds and leaves an
// integer constant there, nothing otherwise.
std::optional<int32_t> Evaluate(std::u16string_view text)
{
    UExpression e;
    e.SetText(text);
    if (!e.Parse() || e.Values().empty() || e.Values().back().code != kTokenConstant) return std::nullopt;
    return e.Values().back().value;
}

struct Case {
    const char16_t* text;
    int32_t value;
};

} // namespace

TEST(Expression, Values)
{
    const Case cases[] = {
        {u"800-100", 700},
        {u"2+3*4", 14},
        {u"(2+3)*4", 20},
        {u"7/2", 3},
        {u"-7%3", -1},
        {u"-7/2", -3},
        {u"0x1F", 31},
        {u"0XfF", 255},
        {u"012", 12},
        {u"- 5", -5},
        {u"+5", 5},
        {u"2--3", 5},
        {u"2-+3", -1},
        {u"10-2-3", 5},             // left to right
        {u"100/10/5", 2},
        {u"1<2==1", 1},             // (1<2)==1
        {u"1|2<3", 0},              // the bar binds tighter: (1|2)<3 is 3<3
        {u"6&3|8", 10},             // same level, left to right
        {u"1+1&3", 2},              // (1+1)&3
        {u"2<3&&3<2", 0},
        {u"2<3||3<2", 1},
        {u"0||0&&1", 0},
        {u"1||0&&0", 1},            // && binds tighter than ||
        {u"5!=5", 0},
        {u"5>=5", 1},
        {u"4<=3", 0},
        {u"3>2", 1},
        {u"7&&2", 1},
        {u"1+=5", 5},               // plain evaluation: an assignment gives the right value
        {u"1+=2<3", 1},             // same level: the assignment applies first, then 2<3
        {u"9=4", 4},
        {u" 1 /* note */ + // rest\n 2", 3},
        {u"\t1\r\n+2", 3},
        {u"((3))", 3},
        {u"", 0},                   // nothing at all: no value
    };
    for (const Case& c : cases) {
        const auto v = Evaluate(c.text);
        if (std::u16string_view(c.text).empty()) {
            EXPECT_FALSE(v.has_value());
            continue;
        }
        ASSERT_TRUE(v.has_value()) << testing::PrintToString(std::u16string(c.text));
        EXPECT_EQ(*v, c.value) << testing::PrintToString(std::u16string(c.text));
    }
}

TEST(Expression, WrapsInsteadOfTrapping)
{
    EXPECT_EQ(Evaluate(u"2147483647+1"), INT32_MIN);
    EXPECT_EQ(Evaluate(u"0-2147483647-2"), INT32_MAX);
    EXPECT_EQ(Evaluate(u"65536*65536"), 0);
    EXPECT_EQ(Evaluate(u"-2147483648/-1"), INT32_MIN);
    EXPECT_EQ(Evaluate(u"-2147483648%-1"), 0);
    EXPECT_EQ(Evaluate(u"4294967297"), 1);      // constants are 32-bit
    EXPECT_EQ(Evaluate(u"0x100000002"), 2);
    EXPECT_EQ(Evaluate(u"-2147483648"), INT32_MIN);
}

TEST(Expression, Failures)
{
    const char16_t* failing[] = {
        u"1 2",      // two numbers in a row
        u"1+",       // trailing binary operator
        u"*3",
        u"7/0",
        u"7%0",
        u"1)",
        u"1 ? 2",
        u"(1+2",     // unclosed: "(" is applied like "=" and lacks a left side
    };
    for (const char16_t* text : failing) EXPECT_FALSE(Evaluate(text).has_value()) << testing::PrintToString(std::u16string(text));

    UExpression e;
    e.SetText(u"1+7/0");
    EXPECT_FALSE(e.Parse());
    EXPECT_TRUE(e.EvaluationFailed());
    e.ClearStacks();
    e.SetText(u"1 2");
    EXPECT_FALSE(e.Parse());
    EXPECT_FALSE(e.EvaluationFailed());
    EXPECT_EQ(e.Position(), 3);   // just after the token it could not use
}

TEST(Expression, StopsAtCommaForTheNextItem)
{
    UExpression e;
    const std::u16string_view text = u"1+2, 3*4";
    e.SetText(text);
    ASSERT_TRUE(e.Parse());
    EXPECT_EQ(e.Values().back().value, 3);
    EXPECT_EQ(e.Position(), 4);   // after the comma
    e.ClearStacks();
    ASSERT_TRUE(e.Parse());
    EXPECT_EQ(e.Values().back().value, 12);
    EXPECT_TRUE(e.Operators().empty());
}

TEST(Expression, UnaryMinusOnlyNegatesNumbers)
{
    // A word reads as 0 through TokenValue and is not negated; the minus stays
    // pending for the next number.
    UExpression e;
    e.SetText(u"-@flag");
    ASSERT_TRUE(e.Parse());
    ASSERT_EQ(e.Values().size(), 1u);
    EXPECT_EQ(e.Values().back().code, kTokenVariable);
    EXPECT_EQ(Evaluate(u"-(2+3)"), 1);   // the pending minus reaches the 2
    EXPECT_FALSE(Evaluate(u"true").has_value());   // an identifier, not a constant
}

TEST(Expression, ScansTokens)
{
    struct TokenCase {
        const char16_t* text;
        int32_t code;
        int32_t value;
        int32_t length;
    };
    const TokenCase cases[] = {
        {u"  42", kTokenConstant, 42, 2},
        {u"\"ab c\"", kTokenQuoted, 1, 4},
        {u"\"open", kTokenQuoted, 1, 4},
        {u"abc_1+", kTokenIdentifier, 0, 5},
        {u"_x", kTokenIdentifier, 0, 2},
        {u"@v_1 ", kTokenVariable, 0, 4},
        {u"#w", kTokenVariable, 0, 2},
        {u"日本語+", kTokenWide, 0, 3},
        {u"==", kTokenEqual, 0, 2},
        {u"!=", kTokenNotEqual, 0, 2},
        {u"<=", kTokenLessEqual, 0, 2},
        {u">=", kTokenGreaterEqual, 0, 2},
        {u"+=", kTokenAddAssign, 0, 2},
        {u"-=", kTokenSubAssign, 0, 2},
        {u"&&", kTokenLogicalAnd, 0, 2},
        {u"&=", kTokenAndAssign, 0, 2},
        {u"||", kTokenLogicalOr, 0, 2},
        {u"|=", kTokenOrAssign, 0, 2},
        {u"& ", '&', 0, 1},
        {u"!", '!', 0, 1},
        {u"/* never closed", kTokenEnd, 0, 0},
        {u"// only a comment", kTokenEnd, 0, 0},
        {u"$x[1]", kTokenEnd, 0, 0},
        {u"$@tbl[1", kTokenEnd, 0, 0},
    };
    for (const TokenCase& c : cases) {
        UExpression e;
        e.SetText(c.text);
        ExpressionToken t;
        e.Scan(t);
        EXPECT_EQ(t.code, c.code) << testing::PrintToString(std::u16string(c.text));
        if (c.code == kTokenEnd) continue;
        EXPECT_EQ(t.length, c.length) << testing::PrintToString(std::u16string(c.text));
        if (c.code == kTokenConstant || c.code == kTokenQuoted) {
            EXPECT_EQ(t.value, c.value);
        }
    }
}

TEST(Expression, ScansDatabaseCells)
{
    UExpression e;
    const std::u16string_view text = u"$@items[3, 'red'] $#flags[ name ]";
    e.SetText(text);
    ExpressionToken t;
    e.Scan(t);
    ASSERT_EQ(t.code, kTokenCell);
    EXPECT_EQ(text.substr(size_t(t.value), size_t(t.length)), u"@items");
    EXPECT_EQ(t.x.code, kTokenConstant);
    EXPECT_EQ(t.x.value, 3);
    EXPECT_EQ(t.y.code, kTokenQuoted);
    EXPECT_EQ(text.substr(size_t(t.y.value), size_t(t.y.length)), u"red");
    e.Scan(t);
    ASSERT_EQ(t.code, kTokenCell);
    EXPECT_EQ(text.substr(size_t(t.value), size_t(t.length)), u"#flags");
    EXPECT_EQ(t.x.code, kTokenConstant);   // one index: x is 0
    EXPECT_EQ(t.x.value, 0);
    EXPECT_EQ(t.y.code, kTokenQuoted);
    EXPECT_EQ(text.substr(size_t(t.y.value), size_t(t.y.length)), u"name");
}
