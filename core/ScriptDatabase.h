#pragma once
// The view of the variable databases that the script machine and the
// expression interpreter bind their cell references through. The databases
// (table sets "common" and "private" of numeric tables) implement it; the
// cells they hand out must stay where they are while the script runs.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct ValueNode;

class IScriptDbTable {
public:
    virtual ~IScriptDbTable() = default;
    // Position of a name among the elements of the table's list "x"
    // (axis 'x') or "y" (axis 'y'); -1 when it is not there.
    virtual int32_t NamePosition(char axis, std::string_view nameUtf8) const = 0;
    // Element y of entry x of the table's "data" when it is a number, else null.
    virtual double* Cell(int32_t x, int32_t y) = 0;
};

class IScriptDatabase {
public:
    virtual ~IScriptDatabase() = default;
    // The first table named `tableUtf8` in the set `set` ("common" or
    // "private"); null when the set or the table is missing.
    virtual IScriptDbTable* FindTable(std::string_view set, std::string_view tableUtf8) = 0;
};

// The databases as a value tree (the variable database document once its
// tables are read): the root's members "common" and "private" are the sets;
// each table is an object member with "name", lists "x" and "y" and "data",
// an array of entries, each an array of numbers.
class ValueTreeScriptDatabase : public IScriptDatabase {
public:
    explicit ValueTreeScriptDatabase(ValueNode* root = nullptr);
    ~ValueTreeScriptDatabase() override;
    void SetRoot(ValueNode* root);
    IScriptDbTable* FindTable(std::string_view set, std::string_view tableUtf8) override;

private:
    class Table;
    ValueNode* root_;
    std::vector<std::unique_ptr<Table>> tables_;   // handed-out views, kept while the root stays
};
