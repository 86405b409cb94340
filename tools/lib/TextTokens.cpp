/*
 * Turns one line of text into word and string tokens, and turns UTF-16 text back into a quoted
 * literal that the tokenizer reads to the same units. Strings are held as UTF-16 while the line is
 * UTF-8, so code points pass through the UTF-8 helpers and surrogate pairs are split or joined on
 * the way. Numbers stay plain words here; ParseInt is a separate step on a word's text.
 */
#include "tools/lib/TextTokens.h"

int HexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

bool DecodeUtf8(std::string_view s, size_t& i, uint32_t& cp)
{
    const auto c = uint8_t(s[i]);
    // The lead byte's high bits give the number of continuation bytes; -1 covers a stray
    // continuation byte or a lead of F8 and above. The caller must pass i inside s.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // A multi-byte sequence must end inside s, so its last index i + extra has to be below the
    // size; a single byte needs no such test.
    if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) return false;
    // The mask strips the length bits: 0x1F, 0x0F or 0x07 for one, two or three continuation
    // bytes. E2 82 AC starts as 2, then becomes 0x82 and 0x20AC.
    cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto d = uint8_t(s[i + size_t(k)]);
        if ((d & 0xC0) != 0x80) return false;
        cp = cp << 6 | (d & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp <= 0x10FFFF;
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6), out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18), out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
    }
}

// A quoted literal for a UTF-16 text.
std::string Quote(std::u16string_view s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'"' || c == u'\\') {
            out += '\\', out += char(c);
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            // Joins a valid pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra step below skips the low half.
            AppendUtf8(out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000)) {
            // A lone surrogate has no valid UTF-8 form, so it goes out as four hex digits, high
            // nibble first; Tokenize restores the same unit.
            out += "\\u";
            for (int k = 12; k >= 0; k -= 4) out += hex[(c >> k) & 15];
        } else {
            AppendUtf8(out, c);
        }
    }
    return out + "\"";
}

// Tokens are appended without clearing the vector, and those found before an error stay in it.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error)
{
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == ';') {
            break;
        } else if (c == '"') {
            Token t;
            t.kind = Token::String;
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    error = "unterminated string";
                    return false;
                }
                if (line[i] == '"') {
                    ++i;
                    break;
                }
                if (line[i] == '\\') {
                    if (i + 1 >= line.size()) {
                        error = "unterminated string";
                        return false;
                    }
                    const char e = line[i + 1];
                    i += 2;
                    if (e == 'n') t.value += u'\n';
                    else if (e == 't') t.value += u'\t';
                    else if (e == '"' || e == '\\') t.value += char16_t(e);
                    else if (e == 'u') {
                        // i already points past the "u", so all four digits must lie in i to i +
                        // 3.
                        if (i + 4 > line.size()) {
                            error = "bad \\u escape";
                            return false;
                        }
                        uint32_t v = 0;
                        for (int k = 0; k < 4; ++k) {
                            const int d = HexDigit(line[i + size_t(k)]);
                            if (d < 0) {
                                error = "bad \\u escape";
                                return false;
                            }
                            v = v << 4 | uint32_t(d);
                        }
                        i += 4;
                        // The unit is stored as it is, so a surrogate half written as an escape
                        // survives.
                        t.value += char16_t(v);
                    } else {
                        error = std::string("unknown escape \\") + e;
                        return false;
                    }
                    continue;
                }
                uint32_t cp;
                if (!DecodeUtf8(line, i, cp)) {
                    error = "text is not UTF-8";
                    return false;
                }
                if (cp >= 0x10000) {
                    // Splits into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose top ten
                    // bits give D83D and low ten DE00.
                    t.value += char16_t(0xD800 + ((cp - 0x10000) >> 10));
                    t.value += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
                } else {
                    t.value += char16_t(cp);
                }
            }
            tokens.push_back(std::move(t));
        } else {
            // A word runs to the next blank; double quotes inside it (cell
            // references) keep blanks and ';' as part of it.
            Token t;
            bool quoted = false;
            while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ';'))) {
                if (line[i] == '"') quoted = !quoted;
                // The quotes stay in the text and backslashes have no special meaning here: a"b
                // c";d yields the word a"b c" and then a comment.
                t.text += line[i++];
            }
            tokens.push_back(std::move(t));
        }
    }
    return true;
}

std::optional<int32_t> ParseInt(std::string_view s)
{
    bool negative = false;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i >= s.size()) return std::nullopt;
    int base = 10;
    // Needs at least one digit after the prefix; a bare "0x" stays decimal and fails at the "x".
    if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) base = 16, i += 2;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const int d = HexDigit(s[i]);
        if (d < 0 || d >= base) return std::nullopt;
        v = v * uint64_t(base) + uint64_t(d);
        // Checked after each digit, so v stays within 32 bits and the next multiplication cannot
        // overflow 64.
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    if (negative) {
        // The magnitude may reach 0x80000000, giving the lowest int32_t; without a sign,
        // 0xFFFFFFFF gives -1.
        if (v > 0x80000000ull) return std::nullopt;
        return int32_t(uint32_t(0u - uint32_t(v)));
    }
    return int32_t(uint32_t(v));
}

