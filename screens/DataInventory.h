#pragma once
// The status screen's inventory page: a base picture and item slots, each
// shown while its condition (an expression over script variables and
// database cells, compiled once) holds.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/DIB.h"
#include "core/Interpreter.h"
#include "screens/StatusPage.h"

class DataInventory : public status::UDataBase {
public:
    struct Slot {
        UDIB image;
        // Null when the condition is missing or does not compile: never shown.
        std::unique_ptr<InterpreterProgram> condition;
    };

    bool Load(const ValueNode* layout) override;
    void Activate() override {}
    void Update(int32_t&, Point) override {}
    // The base, then every slot whose condition holds now, in slot order.
    void Draw(UDIB& target) override;
    bool Decide(int32_t&) override { return false; }
    void Wheel(float) override {}
    bool IsCapturing() const override { return false; }

    // Whether slot i shows now.
    bool SlotShown(size_t i) const;
    size_t SlotCount() const { return slots_.size(); }

private:
    UDIB base_;
    std::vector<Slot> slots_;
};
