#pragma once
// CMapMode: the map of game state 7, laid out by configuration section
// "map phase". The player picks a place (and, where several characters
// stand, one of them), skips the turn with "next time", or reaches the
// system functions through eight more buttons.
//
// Two set-ups, chosen once by the configuration: with a map information file
// ("outsource") places, time zones and character icons come from the file
// and a place with several icons opens a small choice of them; without it
// places, characters and their positions come from the configuration and a
// bit-set variable per place says who stands there.
//
// Selections: -1 nothing, -2 redraw on the next update, 0 to 127 a place
// (the hit-table value) or, while the choices are open, an icon of the opened
// place, 999 + i button i (999 "next time", 1000 to 1007 the system buttons).
#include <cstdint>
#include <vector>

#include "modes/MapInformation.h"
#include "modes/ModeProtocol.h"
#include "scene/DateDisplay.h"

class CMapMode : public IMapMode {
public:
    enum : int32_t {
        kNextTime = 999,
        kButtonCount = 9,
    };
    struct ChoiceRect {
        int32_t x = 0, y = 0, width = 0, height = 0;   // empty: the icon has no position
    };
    struct PlaceState {
        uint8_t enabled = 0;
        int32_t* variable = nullptr;   // bit set of the characters there
    };
    struct Character {
        UDIB image;
        uint32_t mask = 0;
    };

    using IExtraSystemMode::Update;

    // The first successful entry reads the layout (and the file); every entry
    // selects the time zone, reads hit table, base set and frame, and draws
    // the map. False when any of those that must load does not.
    bool Enter(UDIB& target) override;
    // Finds what is under the pointer and redraws when it changed, with
    // "check" for a button now hovered.
    void Update(UDIB& target) override;
    void Redraw(UDIB& target, bool full) override;
    // Acts on the selection (the core calls it below 1000): true when a
    // result was stored or the turn skipped and the mode may end.
    bool Commit() override;
    void CloseChoiceList() override { CloseChoices(); }
    void OpenChoices();
    void CloseChoices();

    // Tests: the state as the protocol sees it.
    bool ChoicesOpen() const { return choicesOpen_ != 0; }
    int32_t OpenedPlace() const { return openedPlace_; }
    const std::vector<ChoiceRect>& ChoiceRects() const { return choiceRects_; }
    const std::vector<UDIB>& Buttons() const { return buttons_; }
    const UEXMapConfiguration& MapInformation() const { return information_; }
    const std::vector<std::vector<Point>>& IconBlocks() const { return iconBlocks_; }

private:
    bool SetUp();
    bool SetUpButtons();
    void SetUpFromConfiguration();
    bool LoadBaseSet();
    int32_t PlaceCount() const;
    int32_t HitAt(int32_t x, int32_t y) const;
    // The whole picture for selection s: buttons hovered (with "check") from
    // an update, all back to cell 0 from a redraw.
    void DrawMap(UDIB& target, int32_t s, bool fromUpdate);
    void ComposeBase(UDIB& target, int32_t s);
    void DrawFilePlace(UDIB& target, int32_t place);
    void DrawConfiguredPlace(UDIB& target, int32_t place);
    void DrawChoices(UDIB& target, int32_t s);
    void DrawOverlays(UDIB& target);
    void StoreResult(int32_t value) { information_.StoreResult(value); }

    bool setUp_ = false;
    DateDisplay date_;
    UDIB frame_;
    UDIB hitTable_;
    UDIB baseOver_;
    UDIB baseOn_;
    std::vector<UDIB> buttons_;
    std::vector<UDIB> buttonMasks_;
    std::vector<UDIB> placeImages_;
    bool displayedWithIcon_ = false;
    bool forcedSelection_ = false;
    int32_t choicesOpen_ = 0;
    int32_t openedPlace_ = -1;
    std::vector<ChoiceRect> choiceRects_;
    UEXMapConfiguration information_;
    std::vector<Point> placeBasePositions_;
    std::vector<PlaceState> placeStates_;
    std::vector<Character> characters_;
    std::vector<std::vector<Point>> iconBlocks_;   // block k - 1: the k positions for k characters
};
