#pragma once
// The process-wide screen-state flags: word 0 holds the overlay, skip, auto
// and replay bits and, in bits 4 to 7, the id of the open system screen (a
// multiple of 16); word 1 is a saved copy of word 0 that choices and modes
// restore. A screen is open exactly when the low byte of word 0 exceeds 15.
#include <cstdint>

struct ScreenStateFlags {
    static constexpr uint32_t kOverlay = 0x1;   // windows hidden, the scene shown plain
    static constexpr uint32_t kSkip = 0x2;
    static constexpr uint32_t kAuto = 0x4;
    static constexpr uint32_t kReplay = 0x8;    // a scene replay or museum sub-screen runs
    static constexpr uint32_t kScreenIdBits = 0xF0;

    uint32_t word0 = 0;
    uint32_t word1 = 0;

    bool IsOverlay() const { return (word0 & kOverlay) != 0; }
    int32_t OpenScreenId() const { return int32_t(word0 & kScreenIdBits); }
    bool IsScreenOpen() const { return (word0 & 0xFFu) > 15; }
    void SetScreenId(int32_t id) { word0 |= uint32_t(id) & kScreenIdBits; }
    void ClearScreenId() { word0 &= ~kScreenIdBits; }
};

// Created on first use; tests reset it through ProcessWide<ScreenStateFlags>.
ScreenStateFlags& GetScreenStateFlags();
