#pragma once
// Waits whose time limits are measured on the injectable clock, so a test
// that puts in its own clock decides when a limit runs out. The event is
// still watched in real time, so a signal ends the wait at once.
#include <cstdint>

#include "platform/Sync.h"

namespace platform {

// True when the event was (or became) set before ms passed on the clock.
// kInfinite waits for the event alone.
bool WaitEventFor(Event& event, uint32_t ms);
// The same, giving up (false) as soon as abandon is set.
bool WaitEventFor(Event& event, uint32_t ms, Event& abandon);

} // namespace platform
