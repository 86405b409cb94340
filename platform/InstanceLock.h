#pragma once
// One running instance per game: a lock file named after the game's instance
// name, and a local socket through which a second instance asks the first to
// bring its window to the front.
#include <string>

namespace platform {

class InstanceLock {
public:
    enum Result { kFailed = -1, kFirst = 0, kAlreadyRunning = 1 };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock for the name. When another process holds it, that process
    // is asked to raise its window (best effort) and kAlreadyRunning is returned.
    Result Acquire(const std::u16string& name);
    void Release();
    bool IsHeld() const { return lockFd_ >= 0; }
    // True when a second instance asked for the window since the last call.
    bool PollRaiseRequest();

    // The file names used for a name: unsafe characters replaced, so that the
    // name never leaves the lock folder.
    static std::string SanitizedName(const std::u16string& name);
    static std::string LockFolder();

private:
    int lockFd_ = -1;
    int listenFd_ = -1;
    std::string lockPath_;
    std::string socketPath_;
};

// The process-wide lock of the running game, polled by the window system.
InstanceLock& GetInstanceLock();

} // namespace platform
