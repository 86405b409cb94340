#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "base/TextEntry.h"

namespace {

using Lines = std::deque<std::u16string>;

struct Caret {
    int32_t line, column;
};

struct Case {
    const char* name;
    bool vertical;
    Lines lines;
    Caret caret;
    void (*op)();
    Lines wantLines;
    Caret wantCaret;
    bool wantDirty = true;
};

void TypeA() { TextEntryInsertChar(u'a'); }
void TypeLatinSmallYDiaeresis() { TextEntryInsertChar(u'\u00FF'); }
void TypeFirstAbove() { TextEntryInsertChar(u'\u0100'); }
void TypeKana() { TextEntryInsertChar(u'あ'); }

struct ActiveEntry : ::testing::Test {
    TextEntry entry;
    void SetUp() override { SetActiveTextEntry(&entry); }
    void TearDown() override { SetActiveTextEntry(nullptr); }

    void Run(const Case& c)
    {
        entry = TextEntry{};
        entry.vertical = c.vertical ? 1 : 0;
        entry.lines = c.lines;
        entry.caretLine = c.caret.line;
        entry.caretColumn = c.caret.column;
        c.op();
        EXPECT_EQ(entry.lines, c.wantLines) << c.name;
        EXPECT_EQ(entry.caretLine, c.wantCaret.line) << c.name;
        EXPECT_EQ(entry.caretColumn, c.wantCaret.column) << c.name;
        EXPECT_EQ(entry.dirty != 0, c.wantDirty) << c.name;
    }
};

} // namespace

TEST_F(ActiveEntry, Moves)
{
    const Case cases[] = {
        {"left", false, {u"abc"}, {0, 2}, TextEntryMoveLeft, {u"abc"}, {0, 1}},
        {"left at start", false, {u"abc"}, {0, 0}, TextEntryMoveLeft, {u"abc"}, {0, 0}},
        {"right", false, {u"abc"}, {0, 2}, TextEntryMoveRight, {u"abc"}, {0, 3}},
        {"right at end", false, {u"abc"}, {0, 3}, TextEntryMoveRight, {u"abc"}, {0, 3}},
        {"up clamps column", false, {u"ab", u"cdefg"}, {1, 5}, TextEntryMoveUp, {u"ab", u"cdefg"}, {0, 2}},
        {"up at first line", false, {u"ab"}, {0, 1}, TextEntryMoveUp, {u"ab"}, {0, 1}},
        {"down clamps column", false, {u"abcd", u"x"}, {0, 4}, TextEntryMoveDown, {u"abcd", u"x"}, {1, 1}},
        {"down at last line", false, {u"ab", u"cd"}, {1, 1}, TextEntryMoveDown, {u"ab", u"cd"}, {1, 1}},
        {"down without lines", false, {}, {0, 0}, TextEntryMoveDown, {}, {0, 0}},
        {"right without lines", false, {}, {0, 0}, TextEntryMoveRight, {}, {0, 0}},
        {"vertical left: next line", true, {u"abcd", u"x"}, {0, 3}, TextEntryMoveLeft, {u"abcd", u"x"}, {1, 1}},
        {"vertical left at last line", true, {u"ab", u"cd"}, {1, 2}, TextEntryMoveLeft, {u"ab", u"cd"}, {1, 2}},
        {"vertical right: previous line", true, {u"ab", u"xyz"}, {1, 3}, TextEntryMoveRight, {u"ab", u"xyz"}, {0, 2}},
        {"vertical right at first line", true, {u"ab"}, {0, 1}, TextEntryMoveRight, {u"ab"}, {0, 1}},
        {"vertical up", true, {u"ab"}, {0, 1}, TextEntryMoveUp, {u"ab"}, {0, 0}},
        {"vertical up at start", true, {u"ab"}, {0, 0}, TextEntryMoveUp, {u"ab"}, {0, 0}},
        {"vertical down", true, {u"ab"}, {0, 1}, TextEntryMoveDown, {u"ab"}, {0, 2}},
        {"vertical down at end", true, {u"ab"}, {0, 2}, TextEntryMoveDown, {u"ab"}, {0, 2}},
        {"vertical left without lines", true, {}, {0, 0}, TextEntryMoveLeft, {}, {0, 0}},
    };
    for (const auto& c : cases) Run(c);
}

TEST_F(ActiveEntry, Editing)
{
    const Case cases[] = {
        {"backspace at start of first line", false, {u"ab", u"cd"}, {0, 0}, TextEntryBackspace, {u"ab", u"cd"}, {0, 0}},
        {"backspace joins lines", false, {u"ab", u"cd"}, {1, 0}, TextEntryBackspace, {u"abcd"}, {0, 2}},
        {"backspace removes", false, {u"abc"}, {0, 2}, TextEntryBackspace, {u"ac"}, {0, 1}},
        {"backspace clamps column", false, {u"abc"}, {0, 9}, TextEntryBackspace, {u"ab"}, {0, 2}},
        {"backspace clamps line", false, {u"ab", u"cd"}, {5, 0}, TextEntryBackspace, {u"abcd"}, {0, 2}},
        {"backspace without lines", false, {}, {0, 3}, TextEntryBackspace, {}, {0, 3}},
        {"delete at end of last line", false, {u"ab"}, {0, 2}, TextEntryDelete, {u"ab"}, {0, 2}},
        {"delete joins next line", false, {u"ab", u"cd"}, {0, 2}, TextEntryDelete, {u"abcd"}, {0, 2}},
        {"delete removes", false, {u"abc"}, {0, 1}, TextEntryDelete, {u"ac"}, {0, 1}},
        {"delete beyond end clamps", false, {u"ab", u"cd"}, {0, 7}, TextEntryDelete, {u"abcd"}, {0, 2}},
        {"delete clamps line", false, {u"ab", u"cd"}, {4, 0}, TextEntryDelete, {u"ab", u"d"}, {1, 0}},
        {"new line splits", false, {u"abcd", u"z"}, {0, 2}, TextEntryNewLine, {u"ab", u"cd", u"z"}, {1, 0}},
        {"new line at end", false, {u"ab"}, {0, 2}, TextEntryNewLine, {u"ab", u""}, {1, 0}},
        {"new line clamps caret", false, {u"ab"}, {4, 9}, TextEntryNewLine, {u"ab", u""}, {1, 0}},
        {"new line without lines", false, {}, {0, 0}, TextEntryNewLine, {}, {0, 0}},
        {"ASCII is ignored", false, {u"ab"}, {0, 1}, TypeA, {u"ab"}, {0, 1}, false},
        {"below U+0100 is ignored", false, {u"ab"}, {0, 1}, TypeLatinSmallYDiaeresis, {u"ab"}, {0, 1}, false},
        {"U+0100 is typed", false, {u"ab"}, {0, 1}, TypeFirstAbove, {u"a\u0100b"}, {0, 2}},
        {"kana is typed", false, {u"ab"}, {0, 2}, TypeKana, {u"abあ"}, {0, 3}},
        {"typing clamps caret", false, {u"ab"}, {3, 9}, TypeKana, {u"abあ"}, {0, 3}},
        {"typing without lines", false, {}, {0, 0}, TypeKana, {}, {0, 0}},
    };
    for (const auto& c : cases) Run(c);
}

TEST_F(ActiveEntry, PlaceCaret)
{
    const Case cases[] = {
        {"offset into second line", false, {u"abc", u"defgh"}, {0, 6}, TextEntryPlaceCaret, {u"abc", u"defgh"}, {1, 3}},
        {"end of first line stays", false, {u"abc", u"defgh"}, {0, 3}, TextEntryPlaceCaret, {u"abc", u"defgh"}, {0, 3}},
        {"past the text", false, {u"abc", u"defgh"}, {0, 100}, TextEntryPlaceCaret, {u"abc", u"defgh"}, {1, 5}},
        {"line limited first", false, {u"abc", u"defgh"}, {7, 2}, TextEntryPlaceCaret, {u"abc", u"defgh"}, {1, 2}},
        {"without lines", false, {}, {3, 4}, TextEntryPlaceCaret, {}, {0, 0}},
    };
    for (const auto& c : cases) Run(c);
}

TEST(TextEntryOperations, NothingWithoutAnActiveField)
{
    SetActiveTextEntry(nullptr);
    for (void (*op)() : {TextEntryMoveLeft, TextEntryMoveRight, TextEntryMoveUp, TextEntryMoveDown, TextEntryBackspace,
                         TextEntryDelete, TextEntryNewLine, TextEntryPlaceCaret, TypeKana})
        op();
    EXPECT_EQ(GetActiveTextEntry(), nullptr);
}

TEST(ImeCompositionRecord, ResetAndLifetime)
{
    InitImeComposition();
    ImeComposition& ime = GetImeComposition();
    EXPECT_TRUE(ime.text.empty());
    ime.position = 4;
    ime.cursor = 2;
    ime.text = u"かな";
    ime.attributes = {1, 2};
    ResetImeComposition();
    EXPECT_EQ(GetImeComposition().position, 0);
    EXPECT_EQ(GetImeComposition().cursor, 0);
    EXPECT_TRUE(GetImeComposition().text.empty());
    EXPECT_TRUE(GetImeComposition().attributes.empty());

    GetImeComposition().text = u"x";
    FreeImeComposition();
    EXPECT_TRUE(GetImeComposition().text.empty());   // a fresh record after the old one is freed
    FreeImeComposition();
}
