/*
 * Waits on an event in short real-time slices, checking the limit on GetMilliseconds and the
 * optional abandon event between them.
 */
#include "platform/TimedWait.h"

#include <algorithm>

#include "platform/Clock.h"

namespace platform {

namespace {

bool Wait(Event& event, uint32_t ms, Event* abandon)
{
    if (ms == kInfinite && !abandon) return event.Wait(kInfinite);
    const uint32_t start = GetMilliseconds();
    for (;;) {
        // The zero wait still reports an event that is already set, and consumes an auto-reset
        // one.
        if (abandon && abandon->IsSet()) return event.Wait(0);
        // Unsigned subtraction survives a wrap of the clock: 0xFFFFFFF0 to 0x10 is 32 ms.
        const uint32_t elapsed = GetMilliseconds() - start;
        if (ms != kInfinite && elapsed >= ms) return event.Wait(0);
        // Real-time slices of at most 10 ms, then the clock is read again.
        if (event.Wait(ms == kInfinite ? 10 : std::min<uint32_t>(ms - elapsed, 10))) return true;
    }
}

} // namespace

bool WaitEventFor(Event& event, uint32_t ms) { return Wait(event, ms, nullptr); }
bool WaitEventFor(Event& event, uint32_t ms, Event& abandon) { return Wait(event, ms, &abandon); }

} // namespace platform
