/*
 * Supplies the program's time from the system, or from a replacement clock held in one atomic
 * pointer, where null stands for the system clock. Callers fetch the clock at each use, so a
 * replacement takes effect at the next call.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

class SystemClock : public Clock {
public:
    uint32_t Milliseconds() override
    {
        using namespace std::chrono;
        // The steady clock ignores changes to the calendar time; the cast keeps the low 32 bits,
        // which makes the counter wrap.
        return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    uint64_t Counter() override
    {
        using namespace std::chrono;
        return uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
    }
    uint64_t CounterFrequency() override { return 1000000000ull; }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    LocalTime Now() override
    {
        using namespace std::chrono;
        // Seconds and milliseconds come from this one reading, so they belong to the same instant.
        const auto now = system_clock::now();
        const std::time_t t = system_clock::to_time_t(now);
        std::tm tm{};
        localtime_r(&t, &tm);
        LocalTime r;
        r.year = tm.tm_year + 1900;
        r.month = tm.tm_mon + 1;
        r.day = tm.tm_mday;
        r.dayOfWeek = tm.tm_wday;
        r.hour = tm.tm_hour;
        r.minute = tm.tm_min;
        r.second = tm.tm_sec;
        r.millisecond = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
        return r;
    }
};

SystemClock& System()
{
    static SystemClock* c = new SystemClock; // never destroyed: usable during exit
    return *c;
}

std::atomic<Clock*> g_clock{nullptr};

} // namespace

Clock& GetClock()
{
    // Acquire pairs with the release in SetClock, so a thread that sees the pointer also sees the
    // clock fully built.
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : System();
}

void SetClock(Clock* clock) { g_clock.store(clock, std::memory_order_release); }

LocalTime ManualClock::Now()
{
    LocalTime t = base;
    uint64_t ms = micros_ / 1000;
    t.millisecond = int(ms % 1000);
    // Adds the elapsed seconds to the base's time of day: 3661250 ms after 9:00:00 is
    // 10:01:01.250. The date stays the base's.
    uint64_t s = ms / 1000 + uint64_t(base.second) + uint64_t(base.minute) * 60 + uint64_t(base.hour) * 3600;
    t.second = int(s % 60);
    t.minute = int(s / 60 % 60);
    t.hour = int(s / 3600 % 24);
    return t;
}

} // namespace platform
