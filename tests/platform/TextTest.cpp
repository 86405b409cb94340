#include <gtest/gtest.h>

#include "platform/Text.h"

// The mappings that tell CP932 from plain Shift_JIS.
TEST(CodePage932, WindowsMappings)
{
    struct Case {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"\x5c", u"\\"},          // backslash, not the yen sign
        {"\x81\x60", u"\uFF5E"},  // fullwidth tilde, not the wave dash
        {"\x87\x40", u"\u2460"},  // NEC extension: circled one
        {"\x82\xa0\x83\x41", u"あア"},
        {"\xb1", u"\uFF71"},      // half-width katakana
    };
    for (const auto& c : cases) {
        std::u16string w;
        ASSERT_TRUE(WideFromCodePage(kCodePage932, c.bytes, w));
        EXPECT_EQ(w, c.text);
        std::string back;
        ASSERT_TRUE(CodePageFromWide(kCodePage932, c.text, back));
        EXPECT_EQ(back, c.bytes);
    }
}

TEST(CodePage932, FailuresLeaveOutputAlone)
{
    std::u16string w = u"keep";
    EXPECT_FALSE(WideFromCodePage(kCodePage932, "\x82", w));   // truncated lead byte
    EXPECT_EQ(w, u"keep");
    EXPECT_EQ(ToWide(kCodePage932, "\x82", w), 0);
    EXPECT_EQ(w, u"keep");
    EXPECT_EQ(ToWide(kCodePage932, "ab", w), 3);   // length with terminator
    EXPECT_EQ(w, u"ab");
    // Lenient forms keep what converted before the fault.
    EXPECT_EQ(WideFromAnsi("ab\x82"), u"ab");
}

TEST(CodePage932, Utf8Buffer)
{
    char buf[256];
    ASSERT_NE(ToUtf8(-1, u"日本", buf), nullptr);
    EXPECT_STREQ(buf, "\xe6\x97\xa5\xe6\x9c\xac");
    std::u16string big(100, u'あ');   // 300 bytes in UTF-8: too long for the buffer
    EXPECT_EQ(ToUtf8(-1, big.c_str(), buf), nullptr);
    EXPECT_EQ(Utf8FromWide(u"\U0001F600"), "\xf0\x9f\x98\x80");
    EXPECT_EQ(WideFromUtf8("\xf0\x9f\x98\x80"), u"\U0001F600");
}

TEST(TextHelpers, CaseAndIntegers)
{
    EXPECT_TRUE(EqualsNoCase(u"Graphics.VKA", u"graphics.vka"));
    EXPECT_FALSE(EqualsNoCase(u"a", u"ab"));
    EXPECT_LT(CompareNoCase(u"abc", u"ABD"), 0);
    EXPECT_EQ(WideToInt(u"  -12x"), -12);
    EXPECT_EQ(WideToInt(u"+7"), 7);
    EXPECT_EQ(WideToInt(u"x"), 0);
}
