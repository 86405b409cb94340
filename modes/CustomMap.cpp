/*
 * Turns the pointer's place over the scene's button layers into script variables. Setup looks the
 * variables up, Hover remembers the layer hit, and Commit stores the final result from it.
 */
#include "modes/CustomMap.h"

#include "base/Config.h"
#include "core/SystemParameter.h"
#include "scene/LayerObjects.h"
#include "scene/ObjectManager.h"

namespace {

constexpr char16_t kSection[] = u"custom map phase";

int32_t* ReferNamed(std::u16string_view key)
{
    // A missing or empty name gives null, and the later writes check for that.
    const char16_t* name = ConfigValue(kSection, key).AsText();
    return name && *name ? GetSystemParameter().script.ReferVariable(name) : nullptr;
}

} // namespace

bool UCustomMap::Setup()
{
    if (!setUp_) {
        resultVariable_ = ReferNamed(u"result");
        selectVariable_ = ReferNamed(u"select object");
        resultTable_.clear();
        ConfigValue(kSection, u"result table").AsIntList(resultTable_);
        // Set even when a lookup failed, so later entries do not search again.
        setUp_ = true;
    }
    selection_ = 0;
    return resultVariable_ != nullptr;
}

void UCustomMap::Hover(UDIB& main, UDIB& backup)
{
    (void)main;
    (void)backup;
    selection_ = 0;
    const CSystemParameter& sp = GetSystemParameter();
    LayerNode* end = GetObjectManager().TopSentinel();
    if (!end) return;
    int32_t position = 0;
    // The walk goes on after a hit: the last hit in the list wins.
    for (LayerNode* node = UDIBNodeManager::Head(end); node && node != end; node = node->next, ++position) {
        if (node->type != kLayerButton) continue;
        auto* button = dynamic_cast<CButtonObject*>(node->object.get());
        if (!button || !button->HitTest(sp.cursorX, sp.cursorY)) continue;
        // A provisional result; Commit replaces it when a table is configured.
        if (resultVariable_) *resultVariable_ = button->Value();
        selection_ = position;
    }
}

bool UCustomMap::Commit()
{
    if (selection_ == 0) return false;
    // With the table {10, 20, 30}, selection 2 stores 30 and selection 3 stores -1. Element 0 is
    // never used.
    if (!resultTable_.empty() && resultVariable_)
        *resultVariable_ = size_t(selection_) < resultTable_.size() ? resultTable_[size_t(selection_)] : -1;
    if (selectVariable_) *selectVariable_ = selection_;
    return true;
}
