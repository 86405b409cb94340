#include "base/Csv.h"

#include <cmath>
#include <cstring>

#include "platform/Text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digit counts and exponents stop growing here, so absurd input cannot
// overflow them; the power of ten is already far outside a double's range.
constexpr int64_t kCountLimit = 1000000000;

} // namespace

double ParseCsvNumber(const char*& cursor, const char* end)
{
    const char* p = cursor;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    double sign = 1.0;
    if (p < end && (*p == '+' || *p == '-')) {
        if (*p == '-') sign = -1.0;
        ++p;
    }
    double mantissa = 0.0;
    while (p < end && IsDigit(*p)) mantissa = mantissa * 10.0 + double(*p++ - '0');
    int64_t fractionDigits = 0;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && IsDigit(*p)) {
            mantissa = mantissa * 10.0 + double(*p++ - '0');
            if (fractionDigits < kCountLimit) ++fractionDigits;
        }
    }
    int64_t exponent = 0;
    int64_t exponentSign = 1;
    if (p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) {
            if (*p == '-') exponentSign = -1;
            ++p;
        }
        for (; p < end && IsDigit(*p); ++p)
            if (exponent < kCountLimit) exponent = exponent * 10 + (*p - '0');
    }
    cursor = p;
    return sign * mantissa * std::pow(10.0, double(exponent * exponentSign - fractionDigits));
}

double ParseCsvNumber(const char*& cursor)
{
    return ParseCsvNumber(cursor, cursor + std::strlen(cursor));
}

bool ParseCsvLine(std::string_view line, CsvRow& row)
{
    if (line.empty()) return false;
    row.clear();
    const char* p = line.data();
    const char* const end = p + line.size();
    const auto nextComma = [end](const char* from) {
        const char* c = from;
        while (c < end && *c != ',') ++c;
        return c;
    };
    while (p < end) {
        CsvCell cell;
        const char* stop = p;   // where the search for the cell's closing ',' starts
        if (*p == '"') {
            const char* q = p + 1;
            while (q < end && *q != '"') ++q;
            cell.kind = CsvCell::kText;
            cell.text.assign(p + 1, q);
            stop = q;
        } else if (*p != ',') {
            const char* q = p;
            const double value = ParseCsvNumber(q, end);
            if (q == end || *q == ',') {
                cell.kind = CsvCell::kNumber;
                cell.number = value;
                stop = q;
            } else {
                stop = nextComma(p);
                cell.kind = CsvCell::kText;
                cell.text.assign(p, stop);
            }
        }
        if (cell.kind == CsvCell::kText) {
            if (EqualsNoCase(cell.text, "true")) cell.kind = CsvCell::kTrue;
            else if (EqualsNoCase(cell.text, "false")) cell.kind = CsvCell::kFalse;
        }
        row.push_back(std::move(cell));
        p = nextComma(stop);
        if (p < end) ++p;   // past the ','; a trailing ',' adds no cell
    }
    return true;
}

bool ReadCsvRow(const char*& cursor, CsvRow& row)
{
    if (!cursor) return false;
    while (*cursor) {
        const char* lineEnd = cursor;
        while (*lineEnd && *lineEnd != '\r' && *lineEnd != '\n') ++lineEnd;
        const std::string_view line(cursor, size_t(lineEnd - cursor));
        cursor = lineEnd;
        while (*cursor == '\r' || *cursor == '\n') ++cursor;
        if (ParseCsvLine(line, row)) return true;
    }
    return false;
}
