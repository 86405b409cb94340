#pragma once
// The core's map from screen id to system screen, and the screen open now.
// The registry owns its screens; one object may stand under two ids (the
// save and load screens share one) and is destroyed once.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "screens/SystemScreen.h"

class ScreenRegistry {
public:
    ScreenRegistry() = default;
    ScreenRegistry(const ScreenRegistry&) = delete;
    ScreenRegistry& operator=(const ScreenRegistry&) = delete;
    ~ScreenRegistry() { Clear(); }

    // Takes the screen under a free id; false for a null screen or an id in
    // use (the screen is then destroyed).
    bool Register(int32_t id, std::unique_ptr<ISystemScreen> screen);
    // A further id for a screen the registry already owns; false for an id
    // in use or a screen it does not own.
    bool Register(int32_t id, ISystemScreen& registered);
    ISystemScreen* Find(int32_t id) const;

    // The screen the core updates and passes the actions to (null: none).
    ISystemScreen* Current() const { return current_; }
    void SetCurrent(ISystemScreen* screen) { current_ = screen; }

    // Moves from the current screen to the one under id, handing on the same
    // three images and reopening it with id. Nothing when id is the open
    // screen's; a missing screen is reported in a message box and nothing
    // changes.
    void SwitchTo(int32_t id);
    // No screen current; the screen id cleared from the flags.
    void CloseCurrent();
    // Destroys every screen once and forgets every id.
    void Clear();

private:
    bool Owns(const ISystemScreen* screen) const;

    ISystemScreen* current_ = nullptr;
    std::map<int32_t, ISystemScreen*> screens_;
    std::vector<std::unique_ptr<ISystemScreen>> owned_;
};
