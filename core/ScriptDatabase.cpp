/*
 * Serves the script's variable tables straight from a value tree, without copying them. FindTable
 * walks a set's members and wraps the matching node in a Table view, which then looks up names and
 * hands out pointers to the numbers inside the tree. The views and the cell pointers depend on the
 * nodes staying in place.
 */
#include "core/ScriptDatabase.h"

#include <string>

#include "base/ValueTree.h"

class ValueTreeScriptDatabase::Table : public IScriptDbTable {
public:
    explicit Table(ValueNode* node) : node_(node) {}
    ValueNode* Node() const { return node_; }

    // Elements that are not strings still count towards the position, so "hp" in the list [3,
    // "hp"] is found at 1.
    int32_t NamePosition(char axis, std::string_view name) const override
    {
        const ValueNode* list = FindValueChildOfType(node_, axis == 'x' ? "x" : "y", kValueArray);
        int32_t i = 0;
        for (const ValueNode* e = list ? list->value.child : nullptr; e; e = e->next, ++i)
            if (e->type == kValueString && e->value.text && std::string_view(e->value.text) == name) return i;
        return -1;
    }

    double* Cell(int32_t x, int32_t y) override
    {
        const ValueNode* data = FindValueChildOfType(node_, "data", kValueArray);
        const ValueNode* entry = x >= 0 ? GetValueChildAt(data, x) : nullptr;
        if (!entry || entry->type != kValueArray) return nullptr;
        ValueNode* cell = y >= 0 ? GetValueChildAt(entry, y) : nullptr;
        return cell && cell->type == kValueNumber ? &cell->value.number : nullptr;
    }

private:
    ValueNode* node_;
};

ValueTreeScriptDatabase::ValueTreeScriptDatabase(ValueNode* root) : root_(root) {}

ValueTreeScriptDatabase::~ValueTreeScriptDatabase() = default;

// Drops the views of the old tree, so table pointers obtained from FindTable before this call are
// no longer valid.
void ValueTreeScriptDatabase::SetRoot(ValueNode* root)
{
    root_ = root;
    tables_.clear();
}

IScriptDbTable* ValueTreeScriptDatabase::FindTable(std::string_view set, std::string_view tableUtf8)
{
    const ValueNode* tables = FindValueChildOfType(root_, std::string(set).c_str(), kValueObject);
    for (ValueNode* t = tables ? tables->value.child : nullptr; t; t = t->next) {
        if (t->type != kValueObject) continue;
        const ValueNode* name = FindValueChildOfType(t, "name", kValueString);
        if (!name || !name->value.text || std::string_view(name->value.text) != tableUtf8) continue;
        // One view per node: a repeated lookup returns the same pointer instead of adding another
        // view.
        for (const auto& view : tables_)
            if (view->Node() == t) return view.get();
        tables_.push_back(std::make_unique<Table>(t));
        return tables_.back().get();
    }
    return nullptr;
}
