#pragma once
// Process-wide objects: created on first use, destroyed at exit, and
// replaceable or resettable by tests so that no test sees another's leftovers.
#include <memory>
#include <mutex>

template <class T>
class ProcessWide {
public:
    // The instance, created on first use.
    static T& Get()
    {
        std::lock_guard<std::recursive_mutex> lock(Mutex());
        auto& slot = Slot();
        if (!slot) slot = std::make_unique<T>();
        return *slot;
    }
    // Puts a replacement in place (null: the next Get builds a fresh one).
    static void Replace(std::unique_ptr<T> next)
    {
        std::lock_guard<std::recursive_mutex> lock(Mutex());
        Slot() = std::move(next);
    }
    static void Reset() { Replace(nullptr); }
    static bool Exists()
    {
        std::lock_guard<std::recursive_mutex> lock(Mutex());
        return Slot() != nullptr;
    }

private:
    static std::unique_ptr<T>& Slot()
    {
        static std::unique_ptr<T> slot;
        return slot;
    }
    static std::recursive_mutex& Mutex()
    {
        static std::recursive_mutex m;
        return m;
    }
};
