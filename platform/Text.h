#pragma once
// Engine text is UTF-16 (char16_t). Narrow text is code page 932 unless it is
// named UTF-8; conversions go through the platform layer.
#include <cstdint>
#include <string>
#include <string_view>

// Code page numbers as stored and passed around by the engine.
constexpr uint32_t kCodePageAnsi = 0;     // the system code page: 932 here
constexpr uint32_t kCodePage932 = 932;
constexpr uint32_t kCodePageUtf8 = 65001;

// Whole-text conversions. Invalid input gives false and leaves out untouched.
bool WideFromCodePage(uint32_t codePage, std::string_view text, std::u16string& out);
bool CodePageFromWide(uint32_t codePage, std::u16string_view text, std::string& out);

// Convenience forms; undecodable input yields what converts up to the fault.
std::u16string WideFromAnsi(std::string_view cp932);
std::string AnsiFromWide(std::u16string_view text);
std::u16string WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::u16string_view text);

// The engine's conversion entry points.
// ToWide: the whole text into out (no terminator); returns the converted length
// counting a terminator, 0 on failure (out untouched).
int ToWide(uint32_t codePage, const char* text, std::u16string& out);
// ToAnsi: the same into the system code page.
int ToAnsi(const char16_t* text, std::string& out);
// ToUtf8: length units of text (-1: up to the terminator) into a 256-byte buffer
// with terminator; null when it does not fit or does not convert.
const char* ToUtf8(int length, const char16_t* text, char (&buffer)[256]);

// Length of a zero-terminated UTF-16 string.
size_t WideLength(const char16_t* s);

// ASCII case folding, as the engine's name matching uses.
char16_t ToLowerAscii(char16_t c);
std::u16string ToLowerAscii(std::u16string_view s);
std::string ToLowerAscii(std::string_view s);
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Literal narrow ASCII into UTF-16 (for building texts from plain literals).
std::u16string WideFromAscii(std::string_view ascii);

// Parse a decimal integer prefix like the C runtime's wtoi (blanks, sign, digits; wraps).
int32_t WideToInt(std::u16string_view s);
