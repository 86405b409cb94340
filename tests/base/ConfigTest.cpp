/*
 * Checks the configuration parser, the store it fills and the getters that turn a value's text
 * into numbers, lists and rectangles. The parsing tests feed code page 932 bytes to the one
 * process-wide store and look the results up by section and key, so the fixture empties that store
 * around each test. The getter tests need no store: they put text straight into a value. Two kinds
 * of failure are kept apart throughout, a file that does not parse and a lookup or conversion that
 * falls back to an empty result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/Config.h"
#include "base/Singleton.h"
#include "support/TestSupport.h"

namespace {

struct ConfigFixture : ::testing::Test {
    void SetUp() override { ProcessWide<ConfigStore>::Reset(); }
    // Sections left behind would be visible to whatever runs next in the same process, as the
    // store outlives the test.
    void TearDown() override { ProcessWide<ConfigStore>::Reset(); }

    bool Parse(std::string_view bytes, ConfigParseError* error = nullptr) { return ParseConfigText(GetConfigStore(), bytes, error); }
    // One value read from a one-section file.
    CFG::UValue Value(std::u16string_view text)
    {
        // No file is parsed here, so the text is neither trimmed nor checked. That allows values a
        // file cannot give, such as the empty text, since "key =" fails to parse.
        CFG::UValue v;
        v.Set(text);
        return v;
    }
};

std::string Show(std::u16string_view s) { return testing::PrintToString(std::u16string(s)); }

} // namespace

TEST_F(ConfigFixture, LinesGiveSectionKeyAndValue)
{
    struct Case {
        const char* file;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    // A section name loses its outer blanks and its closing brackets at the end only, so "[voice]
    // ; note" keeps everything after the first bracket. In a value ";" starts a comment except as
    // the first character: ";x ; y" gives ";x". Further "=" signs directly after the first are
    // skipped, later ones belong to the value. Lines before the first section are ignored even
    // when malformed.
    const Case cases[] = {
        {"[voice]\nkey=value\n", u"voice", u"key", u"value"},
        {"[ voice ]\nkey = value ; comment\n", u"voice", u"key", u"value"},
        {"[voice\nkey = a b\n", u"voice", u"key", u"a b"},
        {"[voice] ; note\nkey = x\n", u"voice] ; note", u"key", u"x"},
        {"\t[\tmain window ]]  \r\n  width\t=\t800-100\t\r\n", u"main window", u"width", u"800-100"},
        {"[s]\nkey = ;\n", u"s", u"key", u";"},
        {"[s]\nkey = ;x ; y\n", u"s", u"key", u";x"},
        {"[s]\nkey == value\n", u"s", u"key", u"value"},
        {"[s]\nkey = = value\n", u"s", u"key", u"value"},
        {"[s]\nkey = a=b\n", u"s", u"key", u"a=b"},
        {"[s]\nmy key = v\n", u"s", u"my key", u"v"},
        {"[s]\nk = v\n", u"s", u"k", u"v"},              // one-byte keys are accepted
        {"[[s]\nkey = v\n", u"[s", u"key", u"v"},        // only blanks are skipped before the name
        {"[s]\nkey = v", u"s", u"key", u"v"},           // no final line break
        {"[\x93\xfa\x96\x7b]\n\x96\xbc\x91\x4f = \x92\x6c\n", u"日本", u"名前", u"値"},
        {"[s]\nkey = \x95\x5c\n", u"s", u"key", u"表"},      // a trail byte that looks like "\"
        {"garbage before\n= also\n[s]\nkey = v\n", u"s", u"key", u"v"},
        {"[s]\n; comment\n   \n\t\nkey = v\n", u"s", u"key", u"v"},
    };
    for (const Case& c : cases) {
        ProcessWide<ConfigStore>::Reset();
        ConfigParseError error;
        ASSERT_TRUE(Parse(c.file, &error)) << c.file << " : " << error.reason;
        const CFG::UValue& v = ConfigValue(c.section, c.key);
        ASSERT_TRUE(v.IsDefined()) << c.file;
        EXPECT_EQ(v.Text(), c.value) << c.file << " -> " << Show(v.Text());
    }
}

TEST_F(ConfigFixture, BadLinesFailTheFile)
{
    // An "=" may stand inside a value but not end it, and "[" may begin a section name but not end
    // it. "[ ]]" fails because nothing is left of the name once blanks and brackets are gone.
    const char* failing[] = {
        "[s]\nkey = x=\n",
        "[s]\nkey =\n",
        "[s]\nkey = \t \n",
        "[s]\nno equals sign\n",
        "[\n",
        "[  \t\n",
        "[]\n",
        "[ ]]\n",
        "[a[\n",
        "[s]\nkey = \x81\n",   // a lead byte without its trail byte
    };
    for (const char* file : failing) {
        ProcessWide<ConfigStore>::Reset();
        EXPECT_FALSE(Parse(file)) << file;
    }
}

TEST_F(ConfigFixture, FailingLineDropsTheCurrentSectionOnly)
{
    ConfigParseError error;
    ASSERT_FALSE(Parse("[a]\nx = 1\n[b]\ny = 2\nbroken\n[c]\nz = 3\n", &error));
    EXPECT_EQ(error.line, 5);
    EXPECT_NE(FindConfigSection(u"a"), nullptr);
    EXPECT_EQ(FindConfigSection(u"b"), nullptr);
    EXPECT_EQ(FindConfigSection(u"c"), nullptr);
    EXPECT_EQ(ConfigValue(u"a", u"x").GetInt(), 1);
}

TEST_F(ConfigFixture, SectionsMergeAndKeysReplace)
{
    // The second "[ s ]" is the same section after trimming: a is replaced by 10, b stays and d is
    // added, which makes three keys.
    ASSERT_TRUE(Parse("[s]\na = 1\nb = 2\n[t]\nc = 3\n[ s ]\na = 10\nd = 4\n"));
    const ConfigSection* s = FindConfigSection(u"s");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Values().size(), 3u);
    EXPECT_EQ(ConfigValue(u"s", u"a").GetInt(), 10);
    EXPECT_EQ(ConfigValue(u"s", u"b").GetInt(), 2);
    EXPECT_EQ(ConfigValue(u"s", u"d").GetInt(), 4);
    // The key comes first here and the section second, the reverse of ConfigValue.
    EXPECT_TRUE(ConfigHasKey(u"c", u"t"));
    EXPECT_FALSE(ConfigHasKey(u"c", u"s"));
    // Case matters in names and keys.
    EXPECT_FALSE(ConfigHasKey(u"A", u"s"));
    EXPECT_EQ(FindConfigSection(u"S"), nullptr);
}

TEST_F(ConfigFixture, TokensAreCutTo255Bytes)
{
    const std::string longKey(300, 'k');
    const std::string longValue(300, 'v');
    // Both keys are longer than 255 bytes or equal up to there: 300 times k, and 255 times k
    // followed by x. Cut to 255 they are the same key, so the second line replaces the first
    // value.
    std::string file = "[s]\n" + longKey + " = " + longValue + "\n" + std::string(255, 'k') + "x = second\n";
    ASSERT_TRUE(Parse(file));
    const ConfigSection& s = GetConfigSection(u"s");
    ASSERT_EQ(s.Values().size(), 1u);   // equal in their first 255 bytes: one key
    EXPECT_EQ(s.Values().begin()->first.size(), 255u);
    EXPECT_EQ(s.Values().begin()->second.Text(), u"second");

    // A cut through a double-byte character drops its lead byte.
    ProcessWide<ConfigStore>::Reset();
    // The character takes bytes 255 and 256, so the cut leaves only its lead byte. That half is
    // dropped without failing the file, unlike a lone lead byte in a short value.
    std::string value(254, 'a');
    value += "\x93\xfa";
    ASSERT_TRUE(Parse("[s]\nkey = " + value + "\n"));
    EXPECT_EQ(ConfigValue(u"s", u"key").Text(), std::u16string(254, u'a'));
    ProcessWide<ConfigStore>::Reset();
    // Now the character ends exactly at byte 253 + 2 = 255 and is kept; only the b is cut off.
    value = std::string(253, 'a') + "\x93\xfa" + "b";
    ASSERT_TRUE(Parse("[s]\nkey = " + value + "\n"));
    EXPECT_EQ(ConfigValue(u"s", u"key").Text(), std::u16string(253, u'a') + u"日");
}

TEST_F(ConfigFixture, ParseEmptiesTheStoreFirst)
{
    ASSERT_TRUE(Parse("[old]\na = 1\n"));
    // Merging works within one file only; a second parse never adds to the first.
    ASSERT_TRUE(Parse("[new]\nb = 2\n"));
    EXPECT_EQ(FindConfigSection(u"old"), nullptr);
    EXPECT_NE(FindConfigSection(u"new"), nullptr);
}

TEST_F(ConfigFixture, ParsesFiles)
{
    TempDir dir;
    const std::u16string path = dir.Write(u"vkxx.cfg", std::string_view("[main window]\r\nwidth = 640\r\n"));
    ASSERT_TRUE(ParseConfigFile(GetConfigStore(), path));
    EXPECT_EQ(ConfigValue(u"main window", u"width").GetInt(), 640);
    ConfigParseError error;
    EXPECT_FALSE(ParseConfigFile(GetConfigStore(), dir / u"missing.cfg", &error));
    EXPECT_EQ(error.line, 0);
}

TEST_F(ConfigFixture, MissingSectionsAndKeysReadAsEmpty)
{
    ASSERT_TRUE(Parse("[s]\na = 1\n"));
    for (const CFG::UValue* v : {&ConfigValue(u"nothing", u"a"), &ConfigValue(u"s", u"b"), &ConfigValue(nullptr, u"a")}) {
        // Every miss gives the same shared object, also for a null section name, so callers can
        // use the result without a null test.
        EXPECT_EQ(v, &CFG::UndefinedValue());
        EXPECT_EQ(v->GetText(), nullptr);
        EXPECT_EQ(v->GetInt(), 0);
        EXPECT_FALSE(v->GetBool());
        EXPECT_EQ(v->AsUnsigned(), 0u);
        EXPECT_EQ(v->AsFloat(), 0.0f);
        // The two list getters differ on failure: the integer list is emptied, the text list keeps
        // what the caller had in it.
        std::vector<int32_t> ints{7};
        EXPECT_FALSE(v->AsIntList(ints));
        EXPECT_TRUE(ints.empty());
        std::vector<std::u16string> texts{u"kept"};
        EXPECT_FALSE(v->AsTextList(texts));
        EXPECT_EQ(texts.size(), 1u);
        int32_t x = 1, y = 1, w = 1, h = 1;
        EXPECT_FALSE(v->AsRect(x, y, w, h));
        // The bitwise or is 0 only when all four are 0, so the failed call has overwritten every
        // 1.
        EXPECT_EQ(x | y | w | h, 0);
        x = y = 1;
        EXPECT_FALSE(v->AsPoint(x, y));
        EXPECT_EQ(x | y, 0);
    }
    // GetConfigSection gives an empty section for an unknown name, where FindConfigSection gives
    // null.
    EXPECT_TRUE(GetConfigSection(u"nothing").Empty());
    // The undefined value ignores Set.
    const_cast<CFG::UUndefinedValue&>(CFG::UndefinedValue()).Set(u"x");
    EXPECT_EQ(CFG::UndefinedValue().GetText(), nullptr);
}

TEST_F(ConfigFixture, StoreOperations)
{
    ConfigStore& store = GetConfigStore();
    EXPECT_EQ(GetOrCreateConfigSection(store, static_cast<const char16_t*>(nullptr)), nullptr);
    ConfigSection* s = GetOrCreateConfigSection(store, u"made");
    EXPECT_EQ(GetOrCreateConfigSection(store, u"made"), s);
    SetConfigValue(s, u"key", u"5");
    SetConfigValue(s, nullptr, u"6");
    SetConfigValue(s, u"other", nullptr);
    // A null key and a null text are both ignored and create no entry, so only "key" is there.
    EXPECT_EQ(s->Values().size(), 1u);
    EXPECT_EQ(ConfigValue(u"made", u"key").GetInt(), 5);
    // A value just created has an empty text, not the null text of the undefined value.
    EXPECT_EQ(s->GetOrCreateValue(u"fresh").GetText(), std::u16string_view(u""));
    std::u16string wide = u"untouched";
    // A failed conversion leaves the output as it was.
    EXPECT_FALSE(ConfigTokenToWide("\x81", wide));
    EXPECT_EQ(wide, u"untouched");
    EXPECT_TRUE(ConfigTokenToWide("ab", wide));
    EXPECT_EQ(wide, u"ab");
    FreeConfigStore();
    EXPECT_EQ(FindConfigSection(u"made"), nullptr);
}

TEST_F(ConfigFixture, IntegerGetters)
{
    struct Case {
        const char16_t* text;
        int32_t value;
    };
    // The text is evaluated as an expression up to the first thing that does not belong to it, so
    // "5 px" gives 5. A division by zero makes the whole result 0: "1+10/0" is 0, not 1.
    const Case cases[] = {
        {u"800-100", 700}, {u"0x20", 32}, {u"true", 0}, {u"1", 1}, {u"3, 4", 3},
        {u"1 2", 1}, {u"10/0", 0}, {u"1+10/0", 0}, {u"-5", -5}, {u"px", 0}, {u"5 px", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(c.text).GetInt(), c.value) << Show(c.text);
    // GetBool goes by the number, so the word "true" counts as 0 and is false.
    EXPECT_FALSE(Value(u"true").GetBool());
    EXPECT_TRUE(Value(u"1").GetBool());
    EXPECT_FALSE(Value(u"0").GetBool());
    EXPECT_EQ(Value(u"").GetInt(), 0);
}

TEST_F(ConfigFixture, UnsignedGetter)
{
    struct Case {
        const char16_t* text;
        uint32_t value;
    };
    // The prefix picks the base: 0x is hexadecimal, a leading 0 octal, so "010" is 8 and "09"
    // stops before the 9. A minus wraps around, "-0x10" being 2^32 - 16, while a number too large
    // stays at the maximum.
    const Case cases[] = {
        {u"0x20", 32}, {u"0XFFFFFFFF", 0xFFFFFFFFu}, {u"010", 8}, {u"09", 0}, {u"42", 42}, {u" 7", 7},
        {u"+7", 7}, {u"-1", 0xFFFFFFFFu}, {u"-0x10", 0xFFFFFFF0u}, {u"0x", 0}, {u"0xg", 0},
        {u"4294967296", 0xFFFFFFFFu}, {u"0x1FFFFFFFF", 0xFFFFFFFFu}, {u"12abc", 12}, {u"abc", 0}, {u"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(c.text).AsUnsigned(), c.value) << Show(c.text);
}

TEST_F(ConfigFixture, RealGetter)
{
    struct Case {
        const char16_t* text;
        float value;
    };
    // The comparison is exact, so "0.1" must give the float nearest to it. An exponent without
    // digits is left out, "1e" being 1, and one too small for the type gives 0.
    const Case cases[] = {
        {u"1.5", 1.5f}, {u"-0.25", -0.25f}, {u" 3", 3.0f}, {u"1e3", 1000.0f}, {u"2.5E-1", 0.25f},
        {u"0.1", 0.1f}, {u".5", 0.5f}, {u"5.", 5.0f}, {u"7x", 7.0f}, {u"1e", 1.0f}, {u"x", 0.0f},
        {u"1e-400", 0.0f}, {u"", 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(c.text).AsFloat(), c.value) << Show(c.text);
    EXPECT_TRUE(std::isinf(Value(u"1e400").AsFloat()));
    EXPECT_TRUE(std::isinf(Value(u"1e39").AsFloat()));   // beyond single precision
}

TEST_F(ConfigFixture, ListGetters)
{
    std::vector<int32_t> ints;
    EXPECT_TRUE(Value(u"1, 2 , 3").AsIntList(ints));
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(Value(u"1 2").AsIntList(ints));
    EXPECT_EQ(ints, (std::vector<int32_t>{1}));
    // An empty item between commas counts as 0 and keeps its place, and every item is an
    // expression, so 2*3 becomes 6. An item not followed by a comma ends the list, as in "1 2"
    // above.
    EXPECT_TRUE(Value(u"1,,2*3, -4").AsIntList(ints));
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 0, 6, -4}));
    EXPECT_TRUE(Value(u"1,").AsIntList(ints));   // a trailing comma adds one empty item and ends
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 0}));
    EXPECT_TRUE(Value(u"1, +").AsIntList(ints));
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 0}));
    EXPECT_FALSE(Value(u"").AsIntList(ints));
    EXPECT_TRUE(ints.empty());

    using Texts = std::vector<std::u16string>;
    Texts texts;
    // Here blanks separate as well as commas, and a run of separators counts once, so positions
    // can differ from those of the integer list. Only a leading comma gives an empty item, a
    // trailing one gives none.
    EXPECT_TRUE(Value(u"a, b,,c").AsTextList(texts));
    EXPECT_EQ(texts, (Texts{u"a", u"b", u"c"}));
    EXPECT_TRUE(Value(u", a").AsTextList(texts));
    EXPECT_EQ(texts, (Texts{u"", u"a"}));
    EXPECT_TRUE(Value(u"a, b,").AsTextList(texts));
    EXPECT_EQ(texts, (Texts{u"a", u"b"}));
    // The items are a, b, c and d; the range starts at position 1 and stops before 3. A range
    // beyond the last item succeeds with an empty list.
    EXPECT_TRUE(Value(u"a\tb c,d").AsTextList(texts, 1, 3));
    EXPECT_EQ(texts, (Texts{u"b", u"c"}));
    EXPECT_TRUE(Value(u"a b").AsTextList(texts, 5, 9));
    EXPECT_TRUE(texts.empty());
    texts = {u"kept"};
    EXPECT_FALSE(Value(u"").AsTextList(texts));
    EXPECT_EQ(texts, (Texts{u"kept"}));
}

TEST_F(ConfigFixture, PointAndRectangleGetters)
{
    int32_t x = 9, y = 9, w = 9, h = 9;
    EXPECT_TRUE(Value(u"10, 20, 30+1, 40").AsRect(x, y, w, h));
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{10, 20, 31, 40}));
    // Failure still writes the outputs: the numbers that were found are stored and the missing
    // ones become 0, so the caller's old values are gone.
    EXPECT_FALSE(Value(u"10, 20").AsRect(x, y, w, h));
    EXPECT_EQ((std::vector<int32_t>{x, y, w, h}), (std::vector<int32_t>{10, 20, 0, 0}));
    EXPECT_TRUE(Value(u"1,2,3,4,5").AsRect(x, y, w, h));
    EXPECT_EQ(h, 4);
    Rect r;
    EXPECT_TRUE(Value(u"10, 20, 30, 40").AsRect(r));
    // A Rect holds edges while the text gives a size, so right is 10 + 30 and bottom 20 + 40.
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 60);

    EXPECT_FALSE(Value(u"5").AsPoint(x, y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(Value(u"5, -6").AsPoint(x, y));
    EXPECT_EQ(y, -6);
    Point p;
    // Numbers beyond the second are ignored, as those beyond the fourth are for a rectangle.
    EXPECT_TRUE(Value(u"3,4,5").AsPoint(p));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
}

TEST_F(ConfigFixture, EvaluateExpressionEndPointer)
{
    const char16_t* text = u"1+2 , 3";
    const char16_t* end = nullptr;
    EXPECT_EQ(EvaluateExpression(text, &end), 3);
    // The blank before the comma is skipped too, so a caller can test *end directly to see whether
    // another item follows.
    EXPECT_EQ(end, text + 4);   // the comma itself
    const char16_t* untouched = text;
    EXPECT_EQ(EvaluateExpression(u"", &untouched), 0);
    // Empty and null text leave the end pointer unwritten, so the caller must set it before the
    // call.
    EXPECT_EQ(untouched, text);
    EXPECT_EQ(EvaluateExpression(nullptr, &untouched), 0);
    EXPECT_EQ(untouched, text);
    EXPECT_EQ(EvaluateExpression(u"4 5", &end), 4);
    EXPECT_EQ(*end, u'5');
}
