#pragma once
// Events and semaphores in the shape the engine's threads use them, on the
// C++ library (locks are std::recursive_mutex / std::mutex directly).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// A manual- or auto-reset event.
class Event {
public:
    explicit Event(bool manualReset = false, bool initial = false) : manual_(manualReset), set_(initial) {}
    void Set()
    {
        std::lock_guard<std::mutex> l(m_);
        set_ = true;
        if (manual_) cv_.notify_all(); else cv_.notify_one();
    }
    void Reset()
    {
        std::lock_guard<std::mutex> l(m_);
        set_ = false;
    }
    // True when the event was set within the time (kInfinite: no limit).
    bool Wait(uint32_t ms = kInfinite)
    {
        std::unique_lock<std::mutex> l(m_);
        auto ready = [&] { return set_; };
        if (ms == kInfinite) cv_.wait(l, ready);
        else if (!cv_.wait_for(l, std::chrono::milliseconds(ms), ready)) return false;
        if (!manual_) set_ = false;
        return true;
    }
    bool IsSet()
    {
        std::lock_guard<std::mutex> l(m_);
        return set_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool manual_;
    bool set_;
};

// A counting semaphore with a maximum count and timed waits.
class Semaphore {
public:
    Semaphore(int32_t initial, int32_t maximum) : count_(initial), max_(maximum) {}
    bool Acquire(uint32_t ms = kInfinite)
    {
        std::unique_lock<std::mutex> l(m_);
        auto ready = [&] { return count_ > 0; };
        if (ms == kInfinite) cv_.wait(l, ready);
        else if (!cv_.wait_for(l, std::chrono::milliseconds(ms), ready)) return false;
        --count_;
        return true;
    }
    bool TryAcquire() { return Acquire(0); }
    // False (count unchanged) when releasing would pass the maximum.
    bool Release(int32_t n = 1)
    {
        std::lock_guard<std::mutex> l(m_);
        if (count_ + n > max_) return false;
        count_ += n;
        cv_.notify_all();
        return true;
    }
    int32_t Count()
    {
        std::lock_guard<std::mutex> l(m_);
        return count_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int32_t count_;
    int32_t max_;
};

} // namespace platform
