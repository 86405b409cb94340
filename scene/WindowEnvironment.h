#pragma once
// What the in-game windows, the system buttons and the choice window read of
// the core and ask of the players, through hooks the core and the players set
// at start-up: the first word of the core's screen-state flags and the system
// sounds. Unset, the flags read 0 and the sounds are silent.
//
// Also the one way the windows put small changes on the screen: an area of
// the backup screen image is copied back into the main image before the
// changed part is drawn over it.
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/DIB.h"

// Bits of the first word of the screen-state flags.
constexpr uint32_t kScreenOverlay = 1u;   // the windows are hidden, the scene shown plain
constexpr uint32_t kScreenSkip = 2u;
constexpr uint32_t kScreenAuto = 4u;
constexpr uint32_t kScreenReplay = 8u;

// Game states the windows look at.
enum : int32_t {
    kGameStateRunning = 0,
    kGameStateWaiting = 1,    // a message waits for the player
    kGameStateTyping = 2,     // a message is typed out
    kGameStateChoice = 3,
    kGameStateCustomMap = 9,
};

struct WindowEnvironment {
    std::function<uint32_t()> screenFlags;
    std::function<void(std::u16string_view name)> playSystemSound;

    uint32_t ScreenFlags() const { return screenFlags ? screenFlags() : 0; }
    void PlaySystemSound(std::u16string_view name) const
    {
        if (playSystemSound) playSystemSound(name);
    }
};

// The one set of hooks, created on first use (tests reset it through
// ProcessWide<WindowEnvironment>).
WindowEnvironment& GetWindowEnvironment();

// Copies the area (x, y, width, height) of backup into main at the same place.
void RestoreScreenArea(UDIB& main, const UDIB& backup, int32_t x, int32_t y, int32_t width, int32_t height);
// Draws the part (picture coordinates) of a picture whose top-left lands at
// the picture's draw offset plus that part's position, as a whole draw would
// put it; mode and tint as UDIB::Draw.
void DrawPictureArea(UDIB& target, const UDIB& picture, const DIBRect& part, int32_t mode, uint32_t tint = 0);
