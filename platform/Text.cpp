/*
 * Converts between narrow text and UTF-16, and does ASCII-only case folding, comparison and
 * integer parsing. WideFromCodePage and CodePageFromWide pass true to the platform codec and
 * report failure, and ToWide, ToAnsi and ToUtf8 are built on them. The four convenience forms pass
 * false, ignore the result and return whatever was put into the output. Nothing is kept here
 * between calls, so the functions need no particular order.
 */
#include "platform/Text.h"

#include "platform/CodePage.h"

bool WideFromCodePage(uint32_t codePage, std::string_view text, std::u16string& out)
{
    // Decoding into a temporary keeps a partial result out of out on failure. It also lets text be
    // a view into out, which changes only once decoding has finished.
    std::u16string tmp;
    if (!platform::DecodeCodePage(codePage == kCodePageAnsi ? kCodePage932 : codePage, text, tmp, true)) return false;
    out = std::move(tmp);
    return true;
}

bool CodePageFromWide(uint32_t codePage, std::u16string_view text, std::string& out)
{
    std::string tmp;
    if (!platform::EncodeCodePage(codePage == kCodePageAnsi ? kCodePage932 : codePage, text, tmp, true)) return false;
    out = std::move(tmp);
    return true;
}

std::u16string WideFromAnsi(std::string_view cp932)
{
    std::u16string out;
    platform::DecodeCodePage(kCodePage932, cp932, out, false);
    return out;
}

std::string AnsiFromWide(std::u16string_view text)
{
    std::string out;
    platform::EncodeCodePage(kCodePage932, text, out, false);
    return out;
}

std::u16string WideFromUtf8(std::string_view utf8)
{
    std::u16string out;
    platform::DecodeCodePage(kCodePageUtf8, utf8, out, false);
    return out;
}

std::string Utf8FromWide(std::u16string_view text)
{
    std::string out;
    platform::EncodeCodePage(kCodePageUtf8, text, out, false);
    return out;
}

int ToWide(uint32_t codePage, const char* text, std::u16string& out)
{
    if (!text) return 0;
    if (!WideFromCodePage(codePage, text, out)) return 0;
    // The added 1 stands for a terminator, so an empty text gives 1 and 0 is left to mean failure;
    // "abc" gives 4.
    return int(out.size()) + 1;
}

int ToAnsi(const char16_t* text, std::string& out)
{
    if (!text) return 0;
    if (!CodePageFromWide(kCodePageAnsi, std::u16string_view(text, WideLength(text)), out)) return 0;
    return int(out.size()) + 1;
}

const char* ToUtf8(int length, const char16_t* text, char (&buffer)[256])
{
    if (!text) return nullptr;
    // With a length of 0 or more exactly that many units are read, zeros included, so the caller
    // must supply them all.
    std::u16string_view view = length < 0 ? std::u16string_view(text, WideLength(text)) : std::u16string_view(text, size_t(length));
    std::string out;
    if (!CodePageFromWide(kCodePageUtf8, view, out)) return nullptr;
    // At most 255 bytes fit beside the terminator; a longer result leaves the buffer untouched
    // instead of being cut.
    if (out.size() + 1 > sizeof buffer) return nullptr;
    out.copy(buffer, out.size());
    buffer[out.size()] = 0;
    return buffer;
}

size_t WideLength(const char16_t* s)
{
    if (!s) return 0;
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

char16_t ToLowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

std::u16string ToLowerAscii(std::u16string_view s)
{
    std::u16string r(s);
    for (auto& c : r) c = ToLowerAscii(c);
    return r;
}

std::string ToLowerAscii(std::string_view s)
{
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return r;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = ToLowerAscii(a[i]), y = ToLowerAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // The shorter text sorts first when it is a prefix of the other: "ab" against "ABC" gives -1.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::u16string WideFromAscii(std::string_view ascii)
{
    std::u16string r;
    r.reserve(ascii.size());
    // Going through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (unsigned char c : ascii) r.push_back(char16_t(c));
    return r;
}

int32_t WideToInt(std::u16string_view s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n' || s[i] == u'\r' || s[i] == u'\v' || s[i] == u'\f')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
    // Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined:
    // "4294967295" gives -1. Parsing stops at the first non-digit, so "-12x" gives -12, and a text
    // without digits gives 0.
    uint32_t v = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') v = v * 10u + uint32_t(s[i++] - u'0');
    return int32_t(neg ? 0u - v : v);
}
