#pragma once
// The engine's one text log: a UTF-16LE file with a byte-order mark, a level
// threshold (0 critical, 1 warning, 2 debug), a time stamp on each line and a
// message-box variant for failures the player must see.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "base/Format.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

class ULog {
public:
    // A formatted message holds at most this many units with its terminator;
    // longer messages are cut.
    static constexpr size_t kMessageUnits = 1024;

    ULog() = default;
    ULog(const ULog&) = delete;
    ULog& operator=(const ULog&) = delete;

    // Creates (replacing) the log file and writes the mark and the banner.
    // A null or empty name does nothing; a failure leaves the log closed.
    void Open(const char16_t* fileName);
    void SetLevel(int32_t level);
    int32_t Level() const { return level_.load(std::memory_order_relaxed); }
    bool IsOpen() const { return file_.IsOpen(); }
    const std::u16string& FileName() const { return fileName_; }

    template <class... Args>
    void Write(int32_t level, std::u16string_view format, const Args&... args)
    {
        if (level > Level()) return;
        WriteMessage(level, FormatText(format, args...), true);
    }
    template <class... Args>
    void WriteNoStamp(int32_t level, std::u16string_view format, const Args&... args)
    {
        if (level > Level()) return;
        WriteMessage(level, FormatText(format, args...), false);
    }
    // Writes to the file whatever the level, then shows the message in a box
    // (information icon) while holding the lock.
    template <class... Args>
    void WriteAndShow(platform::WindowHandle owner, std::u16string_view caption, std::u16string_view format, const Args&... args)
    {
        ShowMessage(owner, caption, FormatText(format, args...));
    }

    // Already-formatted text (cut to the message limit).
    void WriteMessage(int32_t level, std::u16string text, bool stamp);
    void ShowMessage(platform::WindowHandle owner, std::u16string_view caption, std::u16string text);

    // Closes the file and clears the name; later writes do nothing.
    void Teardown();

private:
    bool WriteTimeStamp();
    void WriteText(std::u16string_view text);

    platform::File file_;
    std::atomic<int32_t> level_{0};
    std::recursive_mutex lock_;
    std::u16string fileName_;
};

// The process-wide log, built on first use; it outlives every other exit-time
// object, so a write during teardown is a no-op.
ULog* GetLog();
// Closes the process-wide log (registered to run at exit).
void DestroyLog();
// Tests: a fresh, closed log in place of the process-wide one.
void ResetLogForTest();

// The engine's shorthand for GetLog()->Write.
template <class... Args>
inline void LogWrite(int32_t level, std::u16string_view format, const Args&... args)
{
    GetLog()->Write(level, format, args...);
}
