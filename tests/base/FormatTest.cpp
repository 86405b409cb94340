/*
 * Pins down the printf-style conversions of FormatText by comparing its wide output with exact
 * text, including mismatched and missing arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Format.h"
#include "platform/Text.h"

TEST(FormatText, WindowsMeaningOfConversions)
{
    const std::string narrow = "abc";
    const std::u16string wide = u"日本";
    // In a wide format %s takes wide text and %S narrow text; the prefixes h, l and w on the next
    // line state the width outright.
    EXPECT_EQ(FormatText(u"[%s|%S]", wide, narrow), u"[日本|abc]");
    EXPECT_EQ(FormatText(u"[%hs|%ls|%ws]", "n", u"w", u"x"), u"[n|w|x]");
    EXPECT_EQ(FormatText(u"%c%C", char16_t(u'あ'), 'A'), u"あA");
    // Narrow text is code page 932.
    EXPECT_EQ(FormatText(u"%S", std::string("\x82\xa0")), u"あ");
    EXPECT_EQ(FormatText(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
}

TEST(FormatText, NumbersWidthsAndLengths)
{
    // Short length prefixes cut the value: %hd keeps 16 bits, so 70000 - 65536 = 4464, and %hhu
    // keeps 8, so 511 - 256 = 255.
    struct Case {
        std::u16string got, want;
    } cases[] = {
        {FormatText(u"%02d:%02d:%02d.%03d ", 4, 9, 7, 5), u"04:09:07.005 "},
        {FormatText(u"%5d|%-5d|%05d", 42, 42, -42), u"   42|42   |-0042"},
        {FormatText(u"%u %x %X %o", 4294967295u, 255, 255, 8), u"4294967295 ff FF 10"},
        {FormatText(u"%d", int64_t(0x100000001)), u"1"},   // plain %d reads 32 bits
        {FormatText(u"%I64d %lld", int64_t(0x100000001), int64_t(-5)), u"4294967297 -5"},
        {FormatText(u"%hd %hhu", 70000, 511), u"4464 255"},
        {FormatText(u"%.2f %g", 3.14159, 0.5), u"3.14 0.5"},
        {FormatText(u"%*d|%-*s|%.2s", 4, 7, 3, u"a", u"wxyz"), u"   7|a  |wx"},
        {FormatText(u"100%% %q"), u"100% %q"},
        {FormatText(u"%d %d", 1), u"1 0"},     // a missing argument reads as 0
        {FormatText(u"%s", 12), u"(null)"},     // a number is no text
        {FormatText(u"tail %"), u"tail %"},
    };
    // The wanted text is added in UTF-8 to tell which row failed.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << Utf8FromWide(c.want);
}
