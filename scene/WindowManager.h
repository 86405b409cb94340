#pragma once
// The process-wide registry of the in-game windows. It owns them, finds them
// by window id and broadcasts every per-frame, drawing and save operation to
// all of them in registration order (the game's order is "mesg", "game",
// "info"); only the hover query runs backwards, so a window registered later
// wins when two report a button under the cursor.
//
// Save data: the system data holds the hold part (one byte per window), a
// save slot the state part (one int32 hide word per window), both in
// registration order. A part is checked against the bytes that remain before
// anything is applied, so a short part leaves every window as it was.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ByteStream.h"
#include "scene/WindowFramework.h"

class CMessageWindow;
class CGameMenu;
class CInformationWindow;

class UWindowManager {
public:
    UWindowManager() = default;
    ~UWindowManager();
    UWindowManager(const UWindowManager&) = delete;
    UWindowManager& operator=(const UWindowManager&) = delete;

    // Deletes every window.
    void ClearAll();
    // Loads the window under its id name (the load's result is not looked
    // at) and registers it; null (nothing registered) for a null window or
    // an id already taken.
    IWindowWithSystemButtons* Register(const char* idName, std::unique_ptr<IWindowWithSystemButtons> window);
    CMessageWindow* CreateMessageWindow();
    CGameMenu* CreateGameMenu();
    CInformationWindow* CreateInformationWindow();

    IWindowWithSystemButtons* FindByName(const char* name) const { return FindById(MakeWindowId(name)); }
    IWindowWithSystemButtons* FindById(uint32_t id) const;

    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags);
    bool SaveHold(ByteWriter& out);
    bool LoadHold(ByteReader& in);
    bool SaveState(ByteWriter& out);
    bool LoadState(ByteReader& in);
    void ShowAll(bool on);
    void DrawIncremental(UDIB& main, UDIB& backup);
    void Update(uint8_t& redraw);
    // Only the visible windows.
    void UpdateButtons(UDIB& main, UDIB& backup);
    void DrawButtons(UDIB& target, int32_t x, int32_t y, DrawFlags flags);
    // From the last registered window to the first, the first button found.
    int32_t HoveredButton() const;
    // Unknown ids are ignored.
    void ToggleHold(uint32_t id);
    void Place(bool fourByThree);
    void AfterPlace();

    size_t Count() const { return windows_.size(); }
    IWindowWithSystemButtons* At(size_t i) const { return windows_[i].get(); }

private:
    std::vector<std::unique_ptr<IWindowWithSystemButtons>> windows_;
    std::map<uint32_t, IWindowWithSystemButtons*> byId_;
};

// The one window manager, created on first use (tests reset it through
// ProcessWide<UWindowManager>).
UWindowManager& GetWindowManager();
