/*
 * Loads a base picture and a list of slots from the layout tree, compiling each slot's condition
 * once. Draw runs those programs again each time through SlotShown, so the page follows the
 * current script state and keeps no result of its own.
 */
#include "screens/DataInventory.h"

#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/ValueTree.h"
#include "core/SystemParameter.h"

bool DataInventory::Load(const ValueNode* layout)
{
    LoadImageSpecNode(FindValueChild(layout, "base"), base_);
    slots_.clear();
    const ValueNode* list = FindValueChildOfType(layout, "slot", kValueArray);
    // A slot stays in the list even without a condition, so slot indices keep following the order
    // of the layout's array.
    for (const ValueNode* node = list ? list->value.child : nullptr; node; node = node->next) {
        Slot& slot = slots_.emplace_back();
        LoadImageSpecNode(node, slot.image);
        const std::u16string text = status::NodeText(FindValueChild(node, "condition"));
        if (text.empty()) continue;
        slot.condition = GetSystemParameter().interpreter.Compile(std::u16string_view(text));
        if (!slot.condition) LogWrite(1, u"DataInventory : 条件式をコンパイルできません : %s\n", text);
    }
    return true;
}

bool DataInventory::SlotShown(size_t i) const
{
    if (i >= slots_.size() || !slots_[i].condition) return false;
    return GetSystemParameter().interpreter.Run(slots_[i].condition.get()) != 0;
}

void DataInventory::Draw(UDIB& target)
{
    target.Draw(kBlendOwn, 0, 0, base_);
    for (size_t i = 0; i < slots_.size(); ++i)
        if (SlotShown(i)) target.Draw(kBlendOwn, 0, 0, slots_[i].image);
}
