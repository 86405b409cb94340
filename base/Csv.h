#pragma once
// Comma-separated rows of the variable tables. Lines are narrow text (code
// page 932); cells are numbers, booleans, texts or empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CsvCell {
    enum : int32_t { kEmpty = 0, kText = 1, kTrue = 2, kFalse = 3, kNumber = 4 };

    int32_t kind = kEmpty;
    double number = 0.0;
    std::string text;   // the cell's text (kept for true and false too)
};

using CsvRow = std::vector<CsvCell>;

// Reads the next non-blank line of a zero-terminated text into row and moves
// the cursor past it and the line breaks that follow. False at the end of the
// text (row untouched).
bool ReadCsvRow(const char*& cursor, CsvRow& row);

// Parses one line (without line break) into row. False for an empty line (row
// untouched); otherwise row holds the line's cells and the result is true.
bool ParseCsvLine(std::string_view line, CsvRow& row);

// Reads a decimal number: blanks and tabs, an optional sign, digits, an
// optional fraction and an optional exponent. The cursor stays behind the last
// character used (where it was, after the blanks, when there is no number).
// The bounded form never reads at or past end.
double ParseCsvNumber(const char*& cursor, const char* end);
double ParseCsvNumber(const char*& cursor);   // zero-terminated text
