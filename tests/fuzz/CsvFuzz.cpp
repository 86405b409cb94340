// CSV rows and numbers from arbitrary bytes: the row reader over the whole
// text, one line alone, the bounded number reader at every position, and the
// variable table built from the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Csv.h"
#include "base/Number.h"
#include "base/ValueTree.h"
#include "core/DataBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* cursor = text.c_str();
    CsvRow row;
    while (ReadCsvRow(cursor, row)) {
    }
    ParseCsvLine(std::string_view(text).substr(0, text.find('\n')), row);
    for (const char* p = text.data(); p < text.data() + text.size();) {
        const char* before = p;
        (void)TruncateToInt32(ParseCsvNumber(p, text.data() + text.size()));
        if (p <= before) p = before + 1;
    }
    double value = 0;
    (void)ScanDecimalReal(text, value);
    if (ValueNode* table = UDataBase::TableFromCsv(text, "t", u"fuzz.csv")) FreeValue(table);
    return 0;
}
