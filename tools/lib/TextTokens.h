#pragma once
// The tokens of the tools' line-based text forms: blank-separated words and
// double-quoted strings (escapes \" \\ \n \t \uXXXX, UTF-8 otherwise), ";"
// starting a comment; and the quoting that gives such a string back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Token {
    enum Kind { Word, String } kind = Word;
    std::string text;        // a word as written
    std::u16string value;    // a string's decoded text
};

// One line into tokens; false with the reason in error.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error);
// A quoted literal for a UTF-16 text (lone surrogates and controls as \u escapes).
std::string Quote(std::u16string_view s);
// Decimal or 0x hexadecimal with an optional sign, 32 bits (unsigned
// hexadecimal values wrap into the signed range).
std::optional<int32_t> ParseInt(std::string_view s);
// The value of a hexadecimal digit (either case); -1 for any other character.
int HexDigit(char c);
// One code point of UTF-8 at i (moved past it); false when it is not UTF-8.
bool DecodeUtf8(std::string_view s, size_t& i, uint32_t& cp);
void AppendUtf8(std::string& out, uint32_t cp);
