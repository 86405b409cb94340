#pragma once
// CCGViewWindow: one event picture of the CG gallery shown full screen, built
// as layers from the gallery entry, with a panel over it: previous and next
// arrows, toggles for cut-ins and the hair variant, an exit button and the
// position and total of the picture within its gallery page. A click outside
// the panel shows the next picture. The museum opens it from its CG page and
// closes it when a command gives a negative result.
//
// Layout: configuration section "cg viewer". The own image is the panel; the
// window stands at "panel pos".
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Geometry.h"
#include "scene/WindowFramework.h"

// The layer a gallery name stands for.
struct CGLayerSpec {
    int32_t type = 0;
    std::u16string name;
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const CGLayerSpec&, const CGLayerSpec&) = default;
};

// Names beginning with the bust prefix are bust-ups "name,x[,y]"; "name:C"
// (or "c") is a cut-in and "name:other" an image; else a name whose trailing
// digits follow a "c" that is not its first character is a cut-in, the rest
// images.
CGLayerSpec CGLayerFor(std::u16string_view text, std::u16string_view bustPrefix);

class CCGViewWindow : public IWindowWithSystemButtons {
public:
    enum Command : int32_t {
        kRedraw = -2,
        kPanel = 0,
        kPrevious = 1,
        kNext = 2,
        kCutIn = 3,
        kHair = 4,
        kExit = 5,
    };

    // Reads the layout the first time, then opens (group, index); false
    // when the gallery has no unlocked picture there, or it has no names.
    bool Open(int32_t group, int32_t index);
    // Each frame while open: the layers' update, the hover of the buttons and
    // the redraw of what changed.
    void Input(UDIB& target);
    // Runs the pending command on a decision; negative closes the viewer.
    int32_t ShowCGCommand();
    // The layers of the current gallery entry.
    void RebuildCGView();

    bool Load(const std::u16string& name) override;
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    void DrawIncremental(UDIB& main, UDIB& backup) override
    {
        (void)main;
        (void)backup;
    }
    void Place(bool fourByThree) override { (void)fourByThree; }

    int32_t command = kRedraw;
    int32_t CurrentNumber() const { return currentNumber_; }
    int32_t Total() const { return total_; }

private:
    bool ReadLayout();
    void SetButtonCells(int32_t s);
    // The panel image with its two numbers, without the scene below.
    void DrawPanel(UDIB& target);
    void DrawPanelButtons(UDIB& target);
    void DrawNumber(UDIB& target, int32_t value, Point first, Point step);

    bool loaded_ = false;
    int32_t group_ = 0, index_ = 0;
    int32_t figures_ = 2;
    std::u16string bustPrefix_;
    UDIB buttons_[5];   // prev arrow, next arrow, cut_in, hair, exit
    UDIB number_;
    int32_t total_ = 0;
    int32_t currentNumber_ = 0;
    Point panelPos_{}, nowPos_{}, nowSpace_{}, allPos_{}, allSpace_{};
};
