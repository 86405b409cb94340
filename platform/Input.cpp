/*
 * Holds touch records and input-method state between the code that produces them and the code that
 * reads them later. Touch records are stored under a number and can be read repeatedly until they
 * are closed or dropped. Compositions wait in a queue, and each activation makes the oldest one
 * current. The open flag and the position are atomics that share one change counter.
 */
#include "platform/Input.h"

#include <SDL.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

#include "platform/Messages.h"

namespace platform {
namespace {

struct TouchStore {
    std::mutex lock;
    std::map<uint64_t, std::vector<TouchInput>> records;
    // Handles count up from 1, so the map's first entry is the oldest one.
    uint64_t next = 1;
    int32_t forced = -1;   // -1: ask SDL
    int32_t forcedMaximum = 0;
};
TouchStore& Touches()
{
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static TouchStore* s = new TouchStore;
    return *s;
}

} // namespace

uint64_t StoreTouchInputs(std::vector<TouchInput> inputs)
{
    auto& s = Touches();
    std::lock_guard<std::mutex> l(s.lock);
    // Handles that nobody closed are dropped once many have piled up.
    if (s.records.size() > 256) s.records.erase(s.records.begin());
    const uint64_t h = s.next++;
    s.records[h] = std::move(inputs);
    return h;
}

bool GetTouchInputInfo(uint64_t handle, uint32_t count, TouchInput* out)
{
    auto& s = Touches();
    std::lock_guard<std::mutex> l(s.lock);
    auto it = s.records.find(handle);
    if (it == s.records.end() || !out) return false;
    // Slots past the stored records are blanked: a count of 3 with 2 records leaves out[2] all
    // zero. Reading does not free the records.
    for (uint32_t i = 0; i < count; ++i) out[i] = i < it->second.size() ? it->second[i] : TouchInput{};
    return true;
}

bool CloseTouchInputHandle(uint64_t handle)
{
    auto& s = Touches();
    std::lock_guard<std::mutex> l(s.lock);
    return s.records.erase(handle) != 0;
}

bool HaveTouchInput()
{
    auto& s = Touches();
    {
        std::lock_guard<std::mutex> l(s.lock);
        if (s.forced >= 0) return s.forced != 0;
    }
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumTouchDevices() > 0;
}

int32_t MaximumTouches()
{
    auto& s = Touches();
    {
        // The scope releases the lock before HaveTouchInput takes the same non-recursive mutex,
        // which would otherwise deadlock.
        std::lock_guard<std::mutex> l(s.lock);
        if (s.forced >= 0) return s.forced ? s.forcedMaximum : 0;
    }
    // SDL does not say how many points a device tracks; ten is what touch
    // screens commonly report.
    return HaveTouchInput() ? 10 : 0;
}

void SetTouchSupportForTest(bool present, int32_t maximum)
{
    auto& s = Touches();
    std::lock_guard<std::mutex> l(s.lock);
    s.forced = present ? 1 : 0;
    s.forcedMaximum = maximum;
}

namespace {
struct ImeState {
    std::mutex lock;
    ImeComposition current;
    std::deque<ImeComposition> pending;
};
ImeState& Ime()
{
    static ImeState* s = new ImeState;
    return *s;
}
} // namespace

ImeComposition& GetImeComposition() { return Ime().current; }

void QueueImeComposition(ImeComposition composition)
{
    auto& s = Ime();
    std::lock_guard<std::mutex> l(s.lock);
    if (s.pending.size() > 256) s.pending.pop_front();
    s.pending.push_back(std::move(composition));
}

void ActivateNextImeComposition()
{
    auto& s = Ime();
    std::lock_guard<std::mutex> l(s.lock);
    // With nothing queued, the previous composition stays current.
    if (s.pending.empty()) return;
    s.current = std::move(s.pending.front());
    s.pending.pop_front();
}

int32_t ImeCompositionLength(uint32_t part)
{
    const auto& c = GetImeComposition();
    switch (part) {
    // Each UTF-16 unit is two bytes, so a three-unit string gives 6.
    case GCS_RESULTSTR: return int32_t(c.result.size() * 2);
    case GCS_COMPSTR: return int32_t(c.composition.size() * 2);
    case GCS_COMPATTR: return int32_t(c.attributes.size());
    case GCS_CURSORPOS: return c.cursor;
    default: return 0;
    }
}

namespace {
std::atomic<bool> gImeOpen{false};
std::atomic<int32_t> gImeX{0}, gImeY{0};
std::atomic<uint32_t> gImeGeneration{0};
} // namespace

void SetInputMethodOpen(bool open)
{
    gImeOpen = open;
    // Counted after the value is stored, so a reader that sees the new count also finds the new
    // value. Setting the same value again counts too.
    ++gImeGeneration;
}
bool IsInputMethodOpen() { return gImeOpen; }
void SetInputMethodPosition(int32_t x, int32_t y)
{
    gImeX = x;
    gImeY = y;
    ++gImeGeneration;
}
uint32_t InputMethodGeneration() { return gImeGeneration; }
void GetInputMethodPosition(int32_t& x, int32_t& y)
{
    x = gImeX;
    y = gImeY;
}

} // namespace platform
