/*
 * Keeps two value trees: variable tables built from CSV files, and achievements with their unlock
 * flags. Loading replaces the CSV names in the variable tree with tables that hold both starting
 * and current values. Saving writes just the current cells and the flags. Reading a save back
 * first parses it into a staged copy and then applies it, so a damaged save changes nothing. Cells
 * are matched by position and achievements by identifier, so the databases have to be loaded
 * before a save is read.
 */
#include "core/DataBase.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "base/Csv.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "platform/Text.h"
#include "platform/FileSystem.h"

namespace {

// Achievement identifiers longer than this many bytes are cut on reading.
constexpr size_t kIdentifierKeep = 259;

// A number as decimal text; values outside the 64-bit range are clamped and
// a NaN is 0, since converting them would be undefined.
std::string NumberText(double v)
{
    // This test has to come first: a NaN compares false with both limits and would reach the cast.
    if (std::isnan(v)) return "0";
    // As a double this limit rounds up to 2 to the power 63, one more than INT64_MAX, so >=
    // catches the first value the cast could not hold.
    if (v >= 9223372036854775807.0) return std::to_string(INT64_MAX);
    if (v <= -9223372036854775808.0) return std::to_string(INT64_MIN);
    // The fraction is cut off toward zero, so 3.9 becomes "3" and -0.5 becomes "0".
    return std::to_string(int64_t(v));
}

// Lets a heading be a number: 12.0 becomes "12". Other cells are converted from the ANSI code page
// to UTF-8, the encoding in which the lookups compare names.
std::string CellName(const CsvCell& cell)
{
    return cell.kind == CsvCell::kNumber ? NumberText(cell.number) : Utf8FromWide(WideFromAnsi(cell.text));
}

bool IsContainer(const ValueNode* node, int32_t type)
{
    return node && node->type == type;
}

// The "data" array of a table, or null.
ValueNode* DataOf(const ValueNode* table)
{
    return IsContainer(table, kValueObject) ? FindValueChildOfType(table, "data", kValueArray) : nullptr;
}

// The first row speaks for the whole table, which holds because TableFromCsv gives its rows equal
// length. No table, no rows or a first row that is not an array gives 0.
int32_t RowLength(const ValueNode* data)
{
    const ValueNode* first = data ? data->value.child : nullptr;
    return IsContainer(first, kValueArray) ? GetValueChildCount(first) : 0;
}

// Reads a missing cell or one of another type as 0, so writers can ask for a cell past the end of
// a short row.
double CellValue(const ValueNode* cell)
{
    if (!cell) return 0.0;
    if (cell->type == kValueNumber) return cell->value.number;
    if (cell->type == kValueBool) return cell->value.integer;
    return 0.0;
}

// GetHandle fills in the size, so it has to run before the read that uses it.
bool ReadResourceText(const char16_t* name, std::vector<uint8_t>& bytes)
{
    int64_t size = 0;
    ResourceHandle handle = GetResourceManager().GetHandle(name, size);
    return ReadHandleToBuffer(handle, size, bytes);
}

} // namespace

// Turns the header into "x", the first cell of the later rows into "y", and the numbers into both
// "init" and "data". A header ",a,b" and a row "p,1,2" give x = a, b; y = p; and 1, 2 in both
// blocks. The caller owns the returned table, which is null if its frame could not be built.
ValueNode* UDataBase::TableFromCsv(std::string_view text, const char* memberName, std::u16string_view fileName)
{
    ValueNode* table = NewValue(memberName, kValueObject);
    if (!table) return nullptr;
    // FindTable looks a table up by this string, not by the node's own name.
    AddNewStringValue(memberName, "name", table);
    ValueNode* xs = AddNewValue(kValueArray, "x", table);
    ValueNode* ys = AddNewValue(kValueArray, "y", table);
    ValueNode* init = AddNewValue(kValueArray, "init", table);
    ValueNode* data = AddNewValue(kValueArray, "data", table);
    if (!xs || !ys || !init || !data) {
        FreeValue(table);
        return nullptr;
    }
    // The row reader walks a plain pointer to the terminating null, which a string_view does not
    // promise, so the text is copied.
    const std::string copy(text);
    const char* cursor = copy.c_str();
    CsvRow row;
    int32_t rowIndex = 0;
    size_t columns = 0;
    while (ReadCsvRow(cursor, row)) {
        if (rowIndex == 0) {
            // Cell 0 of the header is the corner above the row names and is skipped.
            for (size_t c = 1; c < row.size(); ++c) {
                // A heading spelled as true or false arrives as its own cell kind and is still
                // accepted as a name. A number is logged but used all the same.
                if (row[c].kind != CsvCell::kText && row[c].kind != CsvCell::kTrue && row[c].kind != CsvCell::kFalse)
                    LogWrite(1, u"CSV'%s'で列名に文字以外が指定されています(%d,%d)\n", fileName, rowIndex, int32_t(c));
                AddNewStringValue(CellName(row[c]).c_str(), nullptr, xs);
            }
            // A header of 4 cells gives 3 columns. The test for an empty row keeps 0 - 1 from
            // wrapping to a huge count.
            columns = row.empty() ? 0 : row.size() - 1;
        } else {
            if (row[0].kind != CsvCell::kText && row[0].kind != CsvCell::kTrue && row[0].kind != CsvCell::kFalse)
                LogWrite(1, u"CSV'%s'の項目名に文字以外が指定されています(%d,%d)\n", fileName, rowIndex, 0);
            AddNewStringValue(CellName(row[0]).c_str(), nullptr, ys);
            if (row.size() != columns + 1)
                LogWrite(1, u"CSV'%s'のセルの数が合いません(%d,%d)\n", fileName, rowIndex, int32_t(row.size()));
            // Every row gets as many cells as the header names: missing cells
            // are 0, surplus cells are dropped, so the cells part can store a
            // plain rows-by-cells block.
            ValueNode* initRow = AddNewValue(kValueArray, nullptr, init);
            ValueNode* dataRow = AddNewValue(kValueArray, nullptr, data);
            for (size_t c = 1; c <= columns; ++c) {
                double v = 0.0;
                if (c < row.size()) {
                    // A cell that is not a number is logged and stays 0, so the table keeps its
                    // shape.
                    if (row[c].kind == CsvCell::kNumber) v = row[c].number;
                    else LogWrite(1, u"CSV'%s'のセルに数字以外が指定されています(%d,%d)\n", fileName, rowIndex, int32_t(c));
                }
                // The two blocks get separate nodes, so play can change "data" while "init" keeps
                // the values ResetPrivateTables copies back.
                AppendValueChildOrFree(NewNumberValue(v, nullptr), initRow);
                AppendValueChildOrFree(NewNumberValue(v, nullptr), dataRow);
            }
        }
        ++rowIndex;
    }
    return table;
}

// Loads the set list and replaces its CSV names with the tables read from those files. False means
// no file name was given; a list that cannot be loaded leaves the database cleared and still
// returns true.
bool UDataBase::LoadVariableDatabase(const char16_t* fileName)
{
    if (!fileName) return false;
    variableDb.Clear();
    if (!variableDb.LoadResource(fileName)) {
        variableDb.Clear();
        return true;
    }
    for (ValueNode* set = variableDb.root->value.child; set; set = set->next) {
        if (set->type != kValueObject) continue;
        for (ValueNode* member = set->value.child; member; member = member->next) {
            if (member->type != kValueString) continue;
            const std::u16string csvName = WideFromUtf8(member->value.text ? member->value.text : "");
            // A refused name is logged and its string member stays in place. The table functions
            // pass over it, because it is not an object.
            if (!platform::IsSafeRelativeName(csvName)) {
                LogWrite(1, u"UDataBase::LoadVariableDatabase : CSVの名前が不正です : %s\n", csvName);
                continue;
            }
            std::vector<uint8_t> bytes;
            if (!ReadResourceText(csvName.c_str(), bytes)) continue;
            ValueNode* table = TableFromCsv(std::string_view(reinterpret_cast<const char*>(bytes.data())), member->name, csvName);
            if (!table) continue;
            // The table takes the string's place among the set's members.
            table->prev = member->prev;
            table->next = member->next;
            // The first member has no predecessor, so the set's own child pointer has to be moved
            // to the table instead.
            if (member->prev) member->prev->next = table;
            else set->value.child = table;
            if (member->next) member->next->prev = table;
            // Cutting the old member's links keeps FreeValue from reaching its live siblings
            // through them.
            member->prev = member->next = nullptr;
            ValueNode* old = member;
            // The loop variable moves to the table before the old node is freed, because the loop
            // step reads member->next.
            member = table;
            FreeValue(old);
        }
    }
    return true;
}

ValueNode* UDataBase::FindSet(const char* set) const
{
    return FindValueChildOfType(variableDb.root, set, kValueObject);
}

// Compares the "name" string inside the table, byte for byte in UTF-8. The first match wins, and
// an unknown set or name gives null.
ValueNode* UDataBase::FindTable(const char* set, std::string_view nameUtf8) const
{
    for (ValueNode* table = FindSet(set) ? FindSet(set)->value.child : nullptr; table; table = table->next) {
        if (table->type != kValueObject) continue;
        const ValueNode* name = FindValueChildOfType(table, "name", kValueString);
        if (name && name->value.text && nameUtf8 == name->value.text) return table;
    }
    return nullptr;
}

// Copies "init" back over "data" in the "private" set. Without a loaded database there is nothing
// to reset, which counts as success; a loaded one that lacks the set gives false.
bool UDataBase::ResetPrivateTables()
{
    if (!variableDbLoaded) return true;
    ValueNode* set = FindSet("private");
    if (!set) return false;
    for (ValueNode* table = set->value.child; table; table = table->next) {
        ValueNode* data = DataOf(table);
        const ValueNode* init = FindValueChildOfType(table, "init", kValueArray);
        if (!data || !init) continue;
        const ValueNode* from = init->value.child;
        // Both blocks are walked in step and stop at the shorter one, so rows without a starting
        // value keep what they have.
        for (ValueNode* row = data->value.child; row && from; row = row->next, from = from->next) {
            const ValueNode* src = IsContainer(from, kValueArray) ? from->value.child : nullptr;
            for (ValueNode* cell = IsContainer(row, kValueArray) ? row->value.child : nullptr; cell && src;
                 cell = cell->next, src = src->next)
                if (cell->type == kValueNumber) cell->value.number = CellValue(src);
        }
    }
    return true;
}

// Writes the number of members, then rows, cells per row and the cells as doubles for each table.
// A table of 2 rows by 3 cells takes 8 bytes of sizes and 48 of values. ParseTableCells has to
// read in the same order.
void UDataBase::WriteTableCells(ByteWriter& out, const char* set) const
{
    const ValueNode* tables = FindSet(set);
    // Counts the set's members including those without data, which are skipped below. The parser
    // compares against the same count, so the two have to stay alike.
    out.I32(GetValueChildCount(tables));
    for (const ValueNode* table = tables ? tables->value.child : nullptr; table; table = table->next) {
        const ValueNode* data = DataOf(table);
        if (!data) continue;
        const int32_t cells = RowLength(data);
        out.I32(GetValueChildCount(data));
        out.I32(cells);
        for (const ValueNode* row = data->value.child; row; row = row->next) {
            const ValueNode* cell = IsContainer(row, kValueArray) ? row->value.child : nullptr;
            // The inner loop runs on the cell count and not on the row's nodes, so a short row is
            // filled with zeros and the block keeps its stated size.
            for (int32_t c = 0; c < cells; ++c) {
                out.F64(CellValue(cell));
                if (cell) cell = cell->next;
            }
        }
    }
}

// Reads without touching the tables. The save has to fit the loaded database exactly: a different
// member count, row count or row length gives false.
bool UDataBase::ParseTableCells(ByteReader& in, const char* set, StagedTableCells& staged) const
{
    const ValueNode* tables = FindSet(set);
    int32_t count;
    if (!in.I32(count) || count != GetValueChildCount(tables)) return false;
    staged.tables.clear();
    for (const ValueNode* table = tables ? tables->value.child : nullptr; table; table = table->next) {
        const ValueNode* data = DataOf(table);
        if (!data) continue;
        int32_t rows, cells;
        if (!in.I32(rows) || !in.I32(cells)) return false;
        if (rows != GetValueChildCount(data) || cells != RowLength(data)) return false;
        // Checked before memory is taken and before the values are read, so the loop below need
        // not test each read.
        if (!in.Fits(size_t(rows), size_t(cells) * 8)) return false;
        std::vector<double> values(size_t(rows) * size_t(cells));
        for (double& v : values) in.F64(v);
        staged.tables.push_back(std::move(values));
    }
    return true;
}

// Relies on the staged blocks being in the order in which ParseTableCells met the tables, so the
// database must not be reloaded between the two.
void UDataBase::ApplyTableCells(const char* set, const StagedTableCells& staged)
{
    const ValueNode* tables = FindSet(set);
    size_t t = 0;
    for (const ValueNode* table = tables ? tables->value.child : nullptr; table && t < staged.tables.size(); table = table->next) {
        ValueNode* data = DataOf(table);
        if (!data) continue;
        // The index moves on just for tables with data, the same ones the parser stored a block
        // for.
        const std::vector<double>& values = staged.tables[t++];
        const size_t cells = size_t(RowLength(data));
        size_t r = 0;
        for (ValueNode* row = data->value.child; row; row = row->next, ++r) {
            size_t c = 0;
            // Values lie row after row: with 3 cells per row, row 1, cell 2 is value 5. Nodes that
            // are not numbers keep their value, but their place in the block is still counted.
            for (ValueNode* cell = IsContainer(row, kValueArray) ? row->value.child : nullptr; cell && c < cells; cell = cell->next, ++c)
                if (cell->type == kValueNumber && r * cells + c < values.size()) cell->value.number = values[r * cells + c];
        }
    }
}

bool UDataBase::ReadTableCells(ByteReader& in, const char* set)
{
    StagedTableCells staged;
    if (!ParseTableCells(in, set, staged)) return false;
    ApplyTableCells(set, staged);
    return true;
}

// Gives the object entries an "unlock" flag of false, whatever the file said. Unlocks come in
// afterwards, from a save or from UnlockAchievement, so loading the database again clears them.
bool UDataBase::LoadAchievementDb(const char16_t* fileName)
{
    if (!fileName) return false;
    if (!achievementDb.LoadResource(fileName)) return false;
    for (ValueNode* item = achievementDb.root->value.child; item; item = item->next) {
        if (item->type != kValueObject) continue;
        ValueNode* unlock = FindValueChild(item, "unlock");
        if (!unlock) unlock = AddNewValue(kValueBool, "unlock", item);
        if (!unlock) continue;
        // The file may hold "unlock" as another type, so the type is set before the integer is
        // written.
        SetValueType(unlock, kValueBool);
        unlock->value.integer = 0;
    }
    return true;
}

// Writes a count and then, for each achievement, the identifier's byte length, its bytes and a 0
// or 1. Without a database not even the count is written, and ParseAchievements likewise reads
// nothing then.
void UDataBase::WriteAchievements(ByteWriter& out) const
{
    if (!achievementDb.root) return;
    std::vector<const ValueNode*> items;
    // Collected first because the count has to stand before the records.
    for (const ValueNode* item = achievementDb.root->value.child; item; item = item->next)
        if (item->type == kValueObject && item->name && FindValueChild(item, "unlock")) items.push_back(item);
    out.I32(int32_t(items.size()));
    for (const ValueNode* item : items) {
        const std::string_view id(item->name);
        out.I32(int32_t(id.size()));
        out.Bytes(id.data(), id.size());
        out.I32(GetValueBool(FindValueChild(item, "unlock")) ? 1 : 0);
    }
}

// Stages the flags without changing the tree. An identifier of 5 bytes makes a record of 13:
// length, text and flag. A record cut short fails the whole parse.
bool UDataBase::ParseAchievements(ByteReader& in, StagedAchievements& staged) const
{
    staged.flags.clear();
    if (!achievementDb.root) return true;
    int32_t count;
    // Each record takes at least eight bytes.
    if (!in.Count(count, 8)) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t length, value;
        std::vector<uint8_t> id;
        if (!in.Count(length, 1) || !in.Bytes(size_t(length), id) || !in.I32(value)) return false;
        // The cut comes after the full length was read, so the reader still stands at the next
        // record.
        if (id.size() > kIdentifierKeep) id.resize(kIdentifierKeep);
        const std::string name(id.begin(), id.end());
        ValueNode* item = FindValueChildOfType(achievementDb.root, name.c_str(), kValueObject);
        // An identifier the database does not know is passed over, not treated as an error. One
        // with a null byte inside is dropped too, since the lookup stops at that byte and could
        // match a shorter name.
        if (item && name.find('\0') == std::string::npos) staged.flags.emplace_back(item, value == 1);
    }
    return true;
}

// The staged entries point into the achievement tree, so they have to be applied before that tree
// is loaded again.
void UDataBase::ApplyAchievements(const StagedAchievements& staged)
{
    for (const auto& [item, unlocked] : staged.flags) {
        ValueNode* unlock = FindValueChild(item, "unlock");
        if (!unlock) unlock = AddNewValue(kValueBool, "unlock", item);
        if (!unlock) continue;
        SetValueType(unlock, kValueBool);
        unlock->value.integer = unlocked ? 1 : 0;
    }
}

bool UDataBase::ReadAchievements(ByteReader& in)
{
    StagedAchievements staged;
    if (!ParseAchievements(in, staged)) return false;
    ApplyAchievements(staged);
    return true;
}

// Sets the flag and announces it through the notice, if there is one. Unknown identifiers are
// ignored.
void UDataBase::UnlockAchievement(std::u16string_view identifier)
{
    const std::string id = Utf8FromWide(identifier);
    ValueNode* item = FindValueChildOfType(achievementDb.root, id.c_str(), kValueObject);
    if (!item) return;
    ValueNode* unlock = FindValueChild(item, "unlock");
    // Leaving here keeps an achievement already unlocked from being announced again.
    if (unlock && GetValueBool(unlock)) return;
    if (notice) {
        // An entry without a "name" string is announced with empty text, and the unlock still goes
        // ahead.
        const ValueNode* name = FindValueChildOfType(item, "name", kValueString);
        notice->ShowAchievement(WideFromUtf8(name && name->value.text ? name->value.text : ""));
    }
    if (!unlock) unlock = AddNewValue(kValueBool, "unlock", item);
    if (!unlock) return;
    SetValueType(unlock, kValueBool);
    unlock->value.integer = 1;
}

// An unknown identifier counts as not unlocked.
bool UDataBase::IsAchievementUnlocked(std::u16string_view identifier) const
{
    const std::string id = Utf8FromWide(identifier);
    const ValueNode* item = FindValueChildOfType(achievementDb.root, id.c_str(), kValueObject);
    return item && GetValueBool(FindValueChild(item, "unlock"));
}
