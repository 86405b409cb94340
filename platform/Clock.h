#pragma once
// Time services: a wrapping 32-bit millisecond counter, a high-resolution
// counter, sleeping and the local calendar time. Tests put in their own clock.
#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 0, month = 0, day = 0;  // month 1..12
    int dayOfWeek = 0;                 // 0 Sunday
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t Milliseconds() = 0;        // wraps after 2^32 ms
    virtual uint64_t Counter() = 0;             // high-resolution ticks
    virtual uint64_t CounterFrequency() = 0;    // ticks a second
    virtual void Sleep(uint32_t ms) = 0;
    virtual LocalTime Now() = 0;
};

// The clock in use (the system clock unless a test put another in place).
Clock& GetClock();
// Puts a clock in place; null restores the system clock. Not owned.
void SetClock(Clock* clock);

inline uint32_t GetMilliseconds() { return GetClock().Milliseconds(); }
inline uint64_t QueryCounter() { return GetClock().Counter(); }
inline uint64_t QueryCounterFrequency() { return GetClock().CounterFrequency(); }
inline void SleepMilliseconds(uint32_t ms) { GetClock().Sleep(ms); }
inline LocalTime GetLocalTime() { return GetClock().Now(); }

// A clock that moves only when told to (Sleep advances it).
class ManualClock : public Clock {
public:
    uint32_t Milliseconds() override { return uint32_t(micros_ / 1000); }
    uint64_t Counter() override { return micros_; }
    uint64_t CounterFrequency() override { return 1000000; }
    void Sleep(uint32_t ms) override { Advance(ms); }
    LocalTime Now() override;
    void Advance(uint32_t ms) { micros_ += uint64_t(ms) * 1000; }
    void AdvanceMicros(uint64_t us) { micros_ += us; }
    void SetMilliseconds(uint32_t ms) { micros_ = uint64_t(ms) * 1000; }
    LocalTime base{2026, 12, 31, 4, 9, 0, 0, 0};

private:
    uint64_t micros_ = 0;
};

// Installs a clock for the lifetime of a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) { SetClock(&c); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace platform
