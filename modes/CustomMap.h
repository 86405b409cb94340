#pragma once
// UCustomMap: the selection screen of game state 9, built by the script from
// button layers before it enters the mode. It draws nothing of its own: each
// frame it finds the button under the pointer among the layers, and a
// decision writes the result (and, when configured, the chosen layer's
// position) into script variables. Configuration section "custom map phase".
//
// The selection is the position of the chosen layer in the layer list, every
// node counted; 0 means nothing chosen, so a button that is the very first
// layer can be hovered but never chosen.
#include <cstdint>
#include <vector>

#include "modes/ModeProtocol.h"
#include "scene/ObjectBase.h"

class UCustomMap : public IVKXXObjectBasic, public ICustomMap {
public:
    using IVKXXObjectBasic::Draw;

    // The variables and the table once per run; every entry clears the
    // selection. False while "result" names no variable.
    bool Setup();
    bool Setup(UDIB& target) override
    {
        (void)target;
        return Setup();
    }
    // The last button layer under the pointer: its value into the result
    // variable at once, its position into the selection.
    void Hover(UDIB& main, UDIB& backup) override;
    void Draw(UDIB& target) override { (void)target; }
    // False while nothing is chosen; else the result (through the table when
    // there is one, -1 beyond its end) and the position are stored.
    bool Commit() override;

    int32_t Selection() const { return selection_; }

private:
    bool setUp_ = false;
    int32_t* resultVariable_ = nullptr;
    int32_t* selectVariable_ = nullptr;
    std::vector<int32_t> resultTable_;
    int32_t selection_ = 0;
};
