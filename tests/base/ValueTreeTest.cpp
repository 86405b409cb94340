#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "platform/Text.h"
#include "base/ValueTree.h"
#include "support/TestSupport.h"
#include "tools/lib/Dumps.h"

namespace {

// The canonical dump of a document, or "FAIL" when it does not parse.
std::string Dump(std::string_view text)
{
    ValueDocument doc;
    if (!doc.LoadText(text)) return doc.Root() ? "FAIL with tree" : "FAIL";
    return DumpValueTree(doc.Root());
}

std::string Nested(int depth)
{
    std::string s = "{ a: ";
    for (int i = 0; i < depth; ++i) s += "[";
    for (int i = 0; i < depth; ++i) s += "]";
    return s + " }";
}

} // namespace

TEST(ValueTree, DocumentsGiveTrees)
{
    struct Case {
        const char* text;
        const char* dump;
    };
    const Case cases[] = {
        {"{}", "$ object 0\n"},
        {"{ a: 1 b: 2 }", "$ object 2\n$.a number 1\n$.b number 2\n"},
        {"{ \"a\": 1, }", "$ object 1\n$.a number 1\n"},
        {"{ 'x y': 'z' }", "$ object 1\n$[\"x y\"] string \"z\"\n"},
        {"{ a: True b: FALSE c: null d: nULL }",
         "$ object 4\n$.a bool true\n$.b bool false\n$.c null\n$.d null\n"},
        {"{ s: \"a\\\"b\" }", "$ object 1\n$.s string \"a\\\"b\"\n"},   // the backslash stays
        {"{ s: \"\\u0041z\" }", "$ object 1\n$.s string \"\\u0041z\"\n"},
        {"{ s: \"ab\" + \"cd\" + 'e' }", "$ object 1\n$.s string \"abcde\"\n"},
        {"{ n: 10 / 4 }", "$ object 1\n$.n number 2.5\n"},
        {"{ n: 7 % 3 }", "$ object 1\n$.n number 1\n"},
        {"{ n: 7.5 % 2 }", "$ object 1\n$.n number 1.5\n"},
        {"{ n: - 5 }", "$ object 1\n$.n number -5\n"},
        {"{ n: 2 + 3 * 4 - 1 }", "$ object 1\n$.n number 13\n"},
        {"{ n: (2 + 3) * 4 }", "$ object 1\n$.n number 20\n"},
        {"{ n: 10 - 2 - 3 }", "$ object 1\n$.n number 5\n"},
        {"{ n: 0x1F }", "$ object 1\n$.n number 31\n"},
        {"{ n: -0Xff }", "$ object 1\n$.n number -255\n"},
        {"{ n: 1e3 }", "$ object 1\n$.n number 1000\n"},
        {"{ n: 1.5e-1 }", "$ object 1\n$.n number 0.15\n"},
        {"{ n: 2E+2 }", "$ object 1\n$.n number 200\n"},
        {"{ n: 5. }", "$ object 1\n$.n number 5\n"},
        {"{ n: 1 / 0 }", "$ object 1\n$.n number inf\n"},
        {"{ l: [1, 2 3,] e: [] }",
         "$ object 2\n$.l array 3\n$.l[0] number 1\n$.l[1] number 2\n$.l[2] number 3\n$.e array 0\n"},
        {"{ l: [1 -2] }", "$ object 1\n$.l array 1\n$.l[0] number -1\n"},   // an expression, not two items
        {"{ o: { p: { q: \"deep\" } } }",
         "$ object 1\n$.o object 1\n$.o.p object 1\n$.o.p.q string \"deep\"\n"},
        {"{ l: [{ a: 1 }, [true]] }",
         "$ object 1\n$.l array 2\n$.l[0] object 1\n$.l[0].a number 1\n$.l[1] array 1\n$.l[1][0] bool true\n"},
        {"; head\n{ a: 1 ; trailing\n ; more\n b: 2 }", "$ object 2\n$.a number 1\n$.b number 2\n"},
        {"{ a: 1 } ; a comment at the very end", "$ object 1\n$.a number 1\n"},
        {"{ a: 1 } whatever follows", "$ object 1\n$.a number 1\n"},
        {"{ a: 1 a: 2 }", "$ object 2\n$.a number 1\n$.a number 2\n"},
        {"{ a}b: 1 }", "$ object 1\n$.a}b number 1\n"},   // "}" does not end a bare name
        {"{ : 1 }", "$ object 1\n$[\"\"] number 1\n"},
        {"{\r\n\tname:\t\"\xE6\x97\xA5\xE6\x9C\xAC\"\r\n}", "$ object 1\n$.name string \"日本\"\n"},
        {"{ t: truex: 1 }", "$ object 2\n$.t bool true\n$.x number 1\n"},   // only the first four bytes are compared
    };
    for (const Case& c : cases) EXPECT_EQ(Dump(c.text), c.dump) << c.text;
}

TEST(ValueTree, BadDocumentsFail)
{
    const std::string longToken(255, 'n');
    const std::string failing[] = {
        "",
        "[1]",
        "a: 1",
        "{ a: 1",
        "{ a 1 }",
        "{ a: trueish }",
        "{ a: +5 }",
        "{ a: .5 }",
        "{ a: 0x }",
        "{ a: \"s\" - \"t\" }",
        "{ a: \"s\" + 1 }",
        "{ a: 2 * \"t\" }",
        "{ a: (1 + 2 }",
        "{ a: [1, 2 }",
        "{ a: \"unclosed }",
        "{ a: 1,, b: 2 }",
        "{ a: 1 b",
        "{ " + longToken + ": 1 }",
        "{ a: \"" + longToken + "\" }",
        "{ a: 1 ; the closing brace is commented out }",
    };
    for (const std::string& text : failing) EXPECT_EQ(Dump(text), "FAIL") << text;
    // 254 bytes is still a token.
    EXPECT_NE(Dump("{ " + std::string(254, 'n') + ": 1 }"), "FAIL");

    ValueParseError error;
    ValueDocument doc;
    EXPECT_FALSE(doc.LoadText("{\n a: 1\n b: ?\n}", &error));
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(error.reason, "unexpected character");
}

TEST(ValueTree, NestingIsBounded)
{
    EXPECT_NE(Dump(Nested(kValueMaxDepth - 1)), "FAIL");
    EXPECT_EQ(Dump(Nested(100000)), "FAIL");
    EXPECT_EQ(Dump("{ a: " + std::string(100000, '(') + "1" + std::string(100000, ')') + " }"), "FAIL");
    ValueParseError error;
    ValueDocument doc;
    EXPECT_FALSE(doc.LoadText(Nested(kValueMaxDepth + 1), &error));
    EXPECT_TRUE(error.tooDeep);
}

TEST(ValueTree, LoadResourceKeepsOrReplacesTheTree)
{
    ResetLogForTest();
    TempDir dir;
    ScopedCurrentDir cd(dir.path());
    // Documents are anm resources: loose files under "anm", named without extension.
    dir.Write(u"anm/good.txt", std::string_view("{ a: 1 }"));
    dir.Write(u"anm/bad.txt", std::string_view("{ a: "));
    dir.Write(u"anm/deep.txt", Nested(1000));
    dir.Write(u"anm/nul.txt", std::string_view("{ a: 1 }\0garbage", 16));
    ProcessWide<CResourceManager>::Reset();

    ValueDocument doc;
    ASSERT_TRUE(doc.LoadResource(u"good"));
    EXPECT_EQ(GetValueInt(FindValueChild(doc.root, "a")), 1);
    // Unreadable: false and the old tree stays.
    EXPECT_FALSE(doc.LoadResource(u"missing"));
    EXPECT_FALSE(doc.LoadResource(nullptr));
    ASSERT_NE(doc.root, nullptr);
    // A failed parse leaves no tree; a good document afterwards works.
    EXPECT_FALSE(doc.LoadResource(u"bad"));
    EXPECT_EQ(doc.root, nullptr);
    {
        // A document nested too deeply fails with a log line.
        const std::u16string logPath = dir / u"vkxx.log";
        GetLog()->Open(logPath.c_str());
        GetLog()->SetLevel(1);
        EXPECT_FALSE(doc.LoadResource(u"deep"));
        const auto bytes = ReadBytes(logPath);
        std::u16string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
        EXPECT_NE(text.find(u"ValueDocument::LoadResource : 入れ子が深すぎます : deep\n"), std::u16string::npos);
        ResetLogForTest();
    }
    ASSERT_TRUE(doc.LoadResource(std::u16string(u"good")));
    EXPECT_TRUE(doc.LoadResource(u"nul"));   // the text ends at a 0 byte
    ProcessWide<CResourceManager>::Reset();
}

TEST(ValueTree, BuildingAndFreeing)
{
    ValueNode* root = NewValue(nullptr, kValueObject);
    ASSERT_NE(root, nullptr);
    ValueNode* list = AddNewValue(kValueArray, "list", root);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(AddNewStringValue("x", nullptr, list), nullptr);
    EXPECT_EQ(AddNewStringValue("y", "named", list), nullptr);   // named node into an array
    EXPECT_EQ(AddNewValue(kValueNull, nullptr, root), nullptr);   // unnamed node into an object
    ValueNode* n = NewNumberValue(2.5, "n");
    EXPECT_EQ(AppendValueChild(n, nullptr), 1);
    EXPECT_EQ(AppendValueChild(nullptr, root), 1);
    EXPECT_EQ(AppendValueChild(n, list), 2);
    EXPECT_EQ(AppendValueChild(n, n), 1);
    EXPECT_EQ(AppendValueChild(n, root), 0);
    EXPECT_NE(AppendValueChildOrFree(NewBoolValue("b", 1), root), nullptr);
    EXPECT_EQ(DumpValueTree(root), "$ object 3\n$.list array 1\n$.list[0] string \"x\"\n$.n number 2.5\n$.b bool true\n");

    // Lookups.
    EXPECT_EQ(FindValueChild(root, "n"), n);
    EXPECT_EQ(FindValueChild(root, "N"), nullptr);
    EXPECT_EQ(FindValueChild(nullptr, "n"), nullptr);
    EXPECT_EQ(FindValueChild(n, "n"), nullptr);
    EXPECT_EQ(GetValueChildAt(root, 1), n);
    EXPECT_EQ(GetValueChildAt(root, 3), nullptr);
    EXPECT_EQ(GetValueChildAt(root, -1), nullptr);
    EXPECT_EQ(FindValueChildOfType(root, nullptr, kValueNumber), n);
    EXPECT_EQ(FindValueChildOfType(root, "list", kValueNumber), nullptr);
    EXPECT_EQ(FindValueChildOfType(list, nullptr, kValueString), GetValueChildAt(list, 0));
    EXPECT_EQ(GetValueChildCount(root), 3);
    EXPECT_EQ(GetValueChildCount(n), 0);
    EXPECT_EQ(GetValueChildCount(nullptr), 0);

    // Changing a type releases the old value.
    SetValueType(list, kValueString);
    EXPECT_EQ(list->value.text, nullptr);
    EXPECT_EQ(SetValueString("abc", list->value.text), 0);
    EXPECT_EQ(AppendValueString(list->value.text, "def"), 0);
    EXPECT_EQ(AppendValueString(list->value.text, nullptr), 1);
    EXPECT_STREQ(list->value.text, "abcdef");
    SetValueType(list, kValueString);   // same type: kept
    EXPECT_STREQ(list->value.text, "abcdef");

    // Removing a first child keeps the parent's list right.
    EXPECT_TRUE(RemoveValueChild(root, root->value.child));
    EXPECT_EQ(root->value.child, n);
    EXPECT_EQ(n->prev, nullptr);
    EXPECT_FALSE(RemoveValueChild(root, root));
    // Freeing a middle node links its neighbours.
    ValueNode* b = n->next;
    ValueNode* c = AddNewValue(kValueNull, "c", root);
    ValueNode* mid = b;
    FreeValue(mid);
    EXPECT_EQ(mid, nullptr);
    EXPECT_EQ(n->next, c);
    EXPECT_EQ(c->prev, n);
    FreeValue(root);
    EXPECT_EQ(root, nullptr);
    FreeValue(root);   // null: nothing
}

TEST(ValueTree, Conversions)
{
    ValueDocument doc;
    ASSERT_TRUE(doc.LoadText("{ s: '12.9' neg: '-3.7e0' num: -3.7 big: 1e20 t: true f: false z: 0 half: 0.5 "
                             "st: 'TRUE' sf: 'yes' nil: null o: {} w: 'w' long: '" + std::string(254, 'x') + "' }"));
    const auto at = [&](const char* name) { return FindValueChild(doc.root, name); };
    EXPECT_EQ(GetValueInt(at("s")), 12);
    EXPECT_EQ(ValueToInt(at("neg")), -3);
    EXPECT_EQ(GetValueInt(at("num")), -3);
    EXPECT_EQ(GetValueInt(at("big")), INT32_MAX);
    EXPECT_EQ(GetValueInt(at("t")), 1);
    EXPECT_EQ(GetValueInt(at("nil")), 0);
    EXPECT_EQ(GetValueInt(at("o")), 0);
    EXPECT_EQ(GetValueInt(nullptr), 0);
    ValueNode* inf = NewNumberValue(-INFINITY, "i");
    ValueNode* nan = NewNumberValue(NAN, "n");
    EXPECT_EQ(GetValueInt(inf), 0);
    EXPECT_EQ(GetValueInt(nan), 0);

    EXPECT_TRUE(GetValueBool(at("t")));
    EXPECT_FALSE(GetValueBool(at("f")));
    EXPECT_FALSE(GetValueBool(at("z")));
    EXPECT_TRUE(GetValueBool(at("half")));
    EXPECT_TRUE(GetValueBool(at("st")));
    EXPECT_FALSE(GetValueBool(at("sf")));
    EXPECT_FALSE(GetValueBool(at("nil")));
    ValueNode* two = NewBoolValue("two", 2);
    EXPECT_FALSE(GetValueBool(two));
    EXPECT_EQ(GetValueInt(two), 2);

    EXPECT_EQ(std::u16string(ValueToText(at("half"))), u"0.500000");
    EXPECT_EQ(std::u16string(ValueToText(at("num"))), u"-3.700000");
    EXPECT_EQ(std::u16string(ValueToText(at("t"))), u"true");
    EXPECT_EQ(std::u16string(ValueToText(at("f"))), u"false");
    EXPECT_EQ(std::u16string(ValueToText(at("w"))), u"w");
    EXPECT_EQ(WideLength(ValueToText(at("long"))), 254u);
    EXPECT_EQ(ValueToText(at("nil")), nullptr);
    EXPECT_EQ(ValueToText(at("o")), nullptr);
    ValueNode* fits = NewStringValue("s", std::string(255, 'y').c_str());
    ValueNode* over = NewStringValue("s", std::string(300, 'y').c_str());
    EXPECT_EQ(WideLength(ValueToText(fits)), 255u);
    EXPECT_EQ(ValueToText(over), nullptr);
    ValueNode* huge = NewNumberValue(1e300, "h");
    EXPECT_EQ(ValueToText(huge), nullptr);   // more than 255 digits

    EXPECT_EQ(CompareValueText("a", "a"), 0);
    EXPECT_LT(CompareValueText("a", "b"), 0);
    EXPECT_EQ(CompareValueText(nullptr, "a"), 1);
    EXPECT_EQ(CompareValueText("a", nullptr), 1);
    for (ValueNode* node : {inf, nan, two, fits, over, huge}) FreeValue(node);
}
