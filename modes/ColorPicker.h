#pragma once
// The colour panel of the scene editor's free messages: a choice of the
// colour being edited (two targets: text and edge), four bars dragged with
// the pointer (red, green, blue, alpha) with a minimum and a maximum button
// each, and a close button. It writes the owner's colours through the two
// references the owner gives it.
//
// Hit codes (pixels of the "hit" table): 0, 1 the targets; 2 + 2k, 3 + 2k
// bar k to its minimum or maximum; 100 + k bar k; 125 close.
#include <cstdint>
#include <vector>

#include "base/DIB.h"
#include "platform/Geometry.h"

struct ValueNode;

struct ColorBar {
    UDIB bar;
    UDIB min;
    UDIB max;
    double value = 0.0;   // 0 to 1
};

class ColorPicker {
public:
    static constexpr int32_t kMaxBars = 4;
    static constexpr int32_t kBarCode = 100;
    static constexpr int32_t kClose = 125;

    // The layout node "color_picker"; false without a non-empty "color_bar".
    bool Load(const ValueNode* node);
    // Places the panel (kept on the screen) and opens it.
    void Open(int32_t y, int32_t x);
    void SelectTarget(int32_t index);
    // Hit test at the pointer (code := the pixel there when it has one) and,
    // while the decide key is held on a bar, the drag. True while one of the
    // layout's bars is under the pointer.
    bool DragBar(int32_t cursorY, int32_t& code, int32_t cursorX);
    // Cells of the buttons for a hover code; true when one changed.
    bool Hover(int32_t code);
    void Draw(UDIB& target);
    // Acts on a click: true while the picker stays open (code := -2 after an
    // action); false for codes it does not handle (also a target without a
    // radio position and a bar the layout does not have).
    bool Command(int32_t& code);
    // Channel k of the current colour := floor(v x 255), v clamped to 0..1.
    void SetChannel(double value, int32_t bar);
    // The owner's colours (either may be null).
    void SetTargets(uint32_t* first, uint32_t* second);

    bool IsOpen() const { return open; }
    int32_t CurrentTarget() const { return currentTarget; }

    bool open = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t currentTarget = 0;
    uint32_t* targets[2] = {nullptr, nullptr};
    uint32_t* current = nullptr;
    UDIB base;
    UDIB hit;
    UDIB radioButton;
    UDIB close;
    std::vector<Point> targetPositions;
    std::vector<ColorBar> bars;
};
