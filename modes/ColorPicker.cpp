/*
 * Edits one of two caller-owned ARGB colours in place through bars, minimum and maximum buttons
 * and a target switch. Load fills images and bars from a layout node, SetTargets hands over the
 * colour pointers, and SelectTarget picks one and reads its channels back into the bars as
 * fractions. DragBar turns the pointer into a hit code, which Hover uses for the button cells and
 * Command for the action; drags and buttons both write through SetChannel. The pointers are kept,
 * so the colours must outlive their use here.
 */
#include "modes/ColorPicker.h"

#include <algorithm>
#include <cmath>

#include "base/GraphicsUtil.h"
#include "base/ValueTree.h"
#include "modes/ScreenRect.h"
#include "screens/ConfirmKey.h"
#include "screens/HitTable.h"

namespace {

// Bit position of bar k's channel in an ARGB colour: red, green, blue, alpha.
constexpr int32_t kShift[ColorPicker::kMaxBars] = {16, 8, 0, 24};

} // namespace

bool ColorPicker::Load(const ValueNode* node)
{
    LoadImageSpecNode(FindValueChild(node, "base"), base);
    LoadImageSpecNode(FindValueChild(node, "hit"), hit);
    LoadImageSpecNode(FindValueChild(node, "radio_button"), radioButton);
    LoadImageSpecNode(FindValueChild(node, "close"), close);
    targetPositions.clear();
    if (const ValueNode* list = FindValueChildOfType(node, "target", kValueArray))
        for (const ValueNode* p = list->value.child; p; p = p->next)
            targetPositions.push_back(Point{GetValueInt(GetValueChildAt(p, 0)), GetValueInt(GetValueChildAt(p, 1))});
    bars.clear();
    // Read last: a false result leaves the images and target places loaded but no bars.
    const ValueNode* list = FindValueChildOfType(node, "color_bar", kValueArray);
    if (!list || !list->value.child) return false;
    // Bars beyond the fourth have no channel.
    for (const ValueNode* b = list->value.child; b && bars.size() < size_t(kMaxBars); b = b->next) {
        ColorBar& bar = bars.emplace_back();
        LoadImageSpecNode(FindValueChild(b, "bar"), bar.bar);
        LoadImageSpecNode(FindValueChild(b, "min"), bar.min);
        LoadImageSpecNode(FindValueChild(b, "max"), bar.max);
    }
    return true;
}

void ColorPicker::Open(int32_t atY, int32_t atX)
{
    // The size comes from the base image, so Load has to run first.
    DIBRect box{atX, atY, base.Width(), base.Height()};
    KeepRectOnScreen(box);
    x = box.x;
    y = box.y;
    open = true;
}

void ColorPicker::SetTargets(uint32_t* first, uint32_t* second)
{
    targets[0] = first;
    targets[1] = second;
    // The bars keep their values here; SelectTarget is what reads the new colour into them.
    current = targets[std::clamp(currentTarget, 0, 1)];
}

void ColorPicker::SelectTarget(int32_t index)
{
    currentTarget = std::clamp(index, 0, 1);
    current = targets[currentTarget];
    if (size_t(currentTarget) < targetPositions.size()) {
        radioButton.offsetX = targetPositions[size_t(currentTarget)].x;
        radioButton.offsetY = targetPositions[size_t(currentTarget)].y;
    }
    if (!current) return;
    // An alpha byte of 0x80 becomes 128 / 255, about 0.502. Load stops at four bars, which keeps k
    // inside kShift.
    for (size_t k = 0; k < bars.size(); ++k)
        bars[k].value = double((*current >> kShift[k]) & 255u) / 255.0;
}

void ColorPicker::SetChannel(double value, int32_t bar)
{
    if (!current || bar < 0 || bar >= kMaxBars) return;
    value = std::clamp(value, 0.0, 1.0);
    // Rounds down: 0.5 gives 127, and only 1.0 gives 255.
    const uint32_t channel = uint32_t(std::floor(value * 255.0)) & 255u;
    const int32_t shift = kShift[bar];
    *current = (*current & ~(255u << shift)) | channel << shift;
}

bool ColorPicker::DragBar(int32_t cursorY, int32_t& code, int32_t cursorX)
{
    const int32_t c = ReadHitTable(hit, cursorX - x, cursorY - y);
    // Off the panel's coded pixels the caller's code stays as it was.
    if (c >= 0) code = c;
    // Only codes of existing bars are bars: close (125) and codes of bars the
    // layout does not have are not dragged.
    const int32_t k = c - kBarCode;
    if (c < kBarCode || k >= int32_t(bars.size())) return false;
    if (!IsConfirmKeyDown()) return true;
    ColorBar& bar = bars[size_t(k)];
    // One less than the width, so that the last pixel column gives exactly 1.0: a bar 101 wide at
    // offset 20 puts panel column 70 at 0.5.
    const int32_t span = bar.bar.Width() - 1;
    if (span <= 0) return true;
    const double v = std::clamp(double(cursorX - x - bar.bar.offsetX) / double(span), 0.0, 1.0);
    if (v != bar.value) {
        bar.value = v;
        SetChannel(v, k);
    }
    return true;
}

bool ColorPicker::Hover(int32_t code)
{
    bool changed = false;
    // The |= runs SetCell for every image, even after one has already changed.
    auto show = [&changed](UDIB& image, bool on) { changed |= image.SetCell(on ? 1u : 0u); };
    for (size_t k = 0; k < bars.size(); ++k) {
        show(bars[k].min, code == 2 + 2 * int32_t(k));
        show(bars[k].max, code == 3 + 2 * int32_t(k));
    }
    show(close, code == kClose);
    return changed;
}

void ColorPicker::Draw(UDIB& target)
{
    target.Draw(kBlendOwn, x, y, base);
    target.Draw(kBlendOwn, x, y, radioButton);
    target.Draw(kBlendOwn, x, y, close);
    for (ColorBar& bar : bars) {
        // A copy of the cell is cut to the value, so a bar 200 wide at 0.25 shows its left 50
        // pixels.
        DIBRect part = bar.bar.cell;
        part.width = int32_t(std::floor(double(bar.bar.Width()) * bar.value));
        if (part.width > 0) target.Draw(kBlendOwn, x, y, bar.bar, &part);
        target.Draw(kBlendOwn, x, y, bar.min);
        target.Draw(kBlendOwn, x, y, bar.max);
    }
}

bool ColorPicker::Command(int32_t& code)
{
    const int32_t c = code;
    if (c == 0 || c == 1) {
        // A target without a place for the radio button is no choice.
        if (size_t(c) >= targetPositions.size()) return false;
        SelectTarget(c);
    } else if (c >= 2 && c < 2 + 2 * int32_t(bars.size())) {
        // Code 5 gives k = 1 with remainder 1, so the second bar goes to 1.0.
        const int32_t k = (c - 2) / 2;
        const double v = (c - 2) % 2 == 0 ? 0.0 : 1.0;
        bars[size_t(k)].value = v;
        SetChannel(v, k);
    } else if (c == kClose) {
        open = false;
    } else {
        return false;
    }
    // Closing also passes here: the result is false as for an unhandled code, but code is -2.
    code = -2;
    return open;
}
