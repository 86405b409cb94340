#pragma once
// CTitleMode: the title menu of game state 6, laid out by configuration
// section "title phase". An 8-bit hit table gives the code of the button
// under the pointer: 1 start, 2 load, 4 config, 5 quit, 6 special (only with
// "use special mode", and only while its condition holds). 0 and 3 never
// select anything; other codes are reported as they are and mean nothing to
// the core. Each button's cell 0 is its normal look and cell 1 its look
// under the pointer.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Interpreter.h"
#include "modes/ExtraMode.h"

// What a decision on the title asks the core to do.
enum class TitleChoice {
    None,
    Start,     // new game from label "demo"
    Load,      // the load screen
    Config,    // the configuration screen
    Quit,      // the quit confirmation
    Special,   // new game from label "special_mode"
};

class CTitleMode : public IExtraSystemMode {
public:
    enum Button : int32_t {
        kStart = 1,
        kLoad = 2,
        kConfig = 4,
        kQuit = 5,
        kSpecial = 6,
        kButtonSlots = 7,
    };

    using IExtraSystemMode::Update;

    // The first successful entry reads the layout; every entry re-evaluates
    // the special button, draws the menu and starts "bgm name" (0.5 s
    // crossfade, looping). False, drawing nothing, when "base" or
    // "hit table" does not load; the next entry then tries again.
    bool Enter(UDIB& target) override;
    // Finds the button under the pointer and redraws the buttons whose look
    // changes over the background, with "check" for the one now hovered.
    // Does nothing but clear the selection while a system screen is open.
    void Update(UDIB& target) override;
    void Redraw(UDIB& target, bool full) override;

    // The selection as a decision. Special is given only for code 6 while
    // "use special mode" is on and its condition holds; every other code
    // outside the four buttons decides nothing.
    TitleChoice Decision();
    bool UsesSpecialMode() const { return useSpecialMode_; }
    // Tests: the images as loaded.
    const UDIB& HitTable() const { return hitTable_; }
    const std::vector<UDIB>& Buttons() const { return buttons_; }

private:
    bool LoadLayout();
    // True without a condition.
    bool SpecialConditionHolds();
    void DrawButton(UDIB& target, const UDIB& button) const;

    UDIB hitTable_;
    std::vector<UDIB> buttons_;   // by code; 0 and 3 stay empty
    bool useSpecialMode_ = false;
    std::unique_ptr<InterpreterProgram> specialCondition_;
};
