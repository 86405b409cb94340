#pragma once
// A worker thread handle: one body run on its own thread, an end that can be
// polled without blocking (a zero-time wait), and a join. The handle is
// owned by one thread (the one that starts, polls and joins it).
#include <functional>
#include <memory>
#include <thread>

#include "platform/Sync.h"

namespace platform {

class Thread {
public:
    Thread() = default;
    ~Thread() { Join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False while an earlier body still runs or the thread cannot be made;
    // else joins the earlier thread and runs body on a new one.
    bool Start(std::function<void()> body)
    {
        if (IsRunning()) return false;
        Join();
        ended_ = std::make_shared<Event>(true, false);
        try {
            thread_ = std::thread([body = std::move(body), ended = ended_] {
                body();
                ended->Set();
            });
        } catch (...) {
            ended_->Set();
            return false;
        }
        return true;
    }
    // A thread was started and has not been joined.
    bool Exists() const { return thread_.joinable(); }
    // Started and its body has not returned yet (never blocks).
    bool IsRunning() const { return thread_.joinable() && !ended_->IsSet(); }
    // Waits without a limit for the body to end; nothing when none was started.
    void Join()
    {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
    std::shared_ptr<Event> ended_;
};

} // namespace platform
