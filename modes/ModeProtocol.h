#pragma once
// What the core asks of the map mode (game state 7) and the custom map (game
// state 9). Both are built later; until then the core holds no mode and
// entering either state fails. The core alone moves the game state: a mode
// only reports what was decided.
#include <cstdint>

#include "modes/ExtraMode.h"

class UDIB;

// The map: an extra mode whose selections below 1000 are places and times
// (Commit takes them into the script's variables) and 1000 to 1007 the
// system actions of its own buttons.
class IMapMode : public IExtraSystemMode {
public:
    enum : int32_t {
        kQuickSave = 1000,
        kQuickLoad = 1001,
        kSave = 1002,
        kLoad = 1003,
        kConfig = 1004,
        kStatus = 1005,
        kLog = 1006,
        kDress = 1007,
    };
    // True when the selection completed the map's decision.
    virtual bool Commit() = 0;
    // 'B': closes the open choice list, if any.
    virtual void CloseChoiceList() = 0;
};

// The custom map: a picture drawn over the scene with choices the pointer
// hovers and the decide action commits.
class ICustomMap {
public:
    virtual ~ICustomMap() = default;
    // Builds the map over target; false when its layout does not load.
    virtual bool Setup(UDIB& target) = 0;
    virtual void Hover(UDIB& main, UDIB& backup) = 0;
    virtual void Draw(UDIB& target) = 0;
    // True when the hovered choice was taken.
    virtual bool Commit() = 0;
};
