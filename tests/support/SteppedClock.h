#pragma once
// A clock for tests with threads: it moves only when the test advances it,
// from any thread without a race. Sleeping yields real time briefly and does
// not move it, so the waits of other threads end only when the test says.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/Clock.h"

class SteppedClock : public platform::Clock {
public:
    uint32_t Milliseconds() override { return uint32_t(micros_.load() / 1000); }
    uint64_t Counter() override { return micros_.load(); }
    uint64_t CounterFrequency() override { return 1000000; }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::microseconds(ms > 0 ? 200 : 0)); }
    platform::LocalTime Now() override { return {}; }
    void Advance(uint32_t ms) { micros_.fetch_add(uint64_t(ms) * 1000); }

private:
    std::atomic<uint64_t> micros_{0};
};

// Polls a condition in real time until it holds; false after a generous
// limit (a fault, not a timing: the condition is expected within milliseconds).
template <class F>
bool WaitUntil(F condition, int limitMs = 20000)
{
    for (int i = 0; i < limitMs; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}
