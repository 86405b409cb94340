#pragma once
// The flags of the overlay, skip, auto and replay, with the id of the open
// system screen in bits 4 to 7 of word 0. Word 1 keeps word 0 across a choice
// or a stored state ("store flags").
#include <cstdint>

struct ScreenStateFlags {
    uint32_t word[2] = {0, 0};

    static constexpr uint32_t kOverlay = 1u << 0;
    static constexpr uint32_t kSkip = 1u << 1;
    static constexpr uint32_t kAuto = 1u << 2;
    static constexpr uint32_t kReplay = 1u << 3;

    bool Overlay() const { return word[0] & kOverlay; }
    bool Skip() const { return word[0] & kSkip; }
    bool Auto() const { return word[0] & kAuto; }
    bool Replay() const { return word[0] & kReplay; }
    // The id of the open screen (16 to 112), 0 when none is open.
    uint32_t OpenScreenId() const { return word[0] & 0xF0u; }
    // A low byte above 15: a system screen is open.
    bool IsScreenOpen() const { return (word[0] & 0xFFu) > 15; }
    void SetOpenScreenId(uint32_t id) { word[0] = (word[0] & ~0xF0u) | (id & 0xF0u); }
    void Set(uint32_t bit, bool on) { word[0] = on ? word[0] | bit : word[0] & ~bit; }
};

// The process-wide flags, zero at start (tests reset them through
// ProcessWide<ScreenStateFlags>).
ScreenStateFlags& GetScreenStateFlags();
