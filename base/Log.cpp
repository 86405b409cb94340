#include "base/Log.h"

#include <cstdlib>
#include <vector>

#include "platform/Clock.h"

namespace {

// The long date as the Japanese locale writes it.
std::u16string LongDate(const platform::LocalTime& t)
{
    return FormatText(u"%d年%d月%d日", t.year, t.month, t.day);
}

ULog*& Instance()
{
    static ULog* log = nullptr;
    return log;
}

std::mutex& InstanceLock()
{
    static std::mutex* m = new std::mutex; // never destroyed
    return *m;
}

} // namespace

void ULog::Open(const char16_t* fileName)
{
    if (!fileName || !*fileName) return;
    std::lock_guard<std::recursive_mutex> l(lock_);
    platform::File f;
    if (!f.Open(fileName, platform::File::Mode::Write)) return;
    file_ = std::move(f);
    const char16_t bom = 0xFEFF;
    WriteText(std::u16string_view(&bom, 1));
    // The banner is a level-0 message like any other.
    if (0 <= Level() && WriteTimeStamp()) {
        WriteText(FormatText(u"===== [%s] =====\n", LongDate(platform::GetLocalTime())));
        file_.Flush();
    }
    fileName_ = fileName;
}

void ULog::SetLevel(int32_t level)
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    level_ = level;
    if (0 > level_ || !file_.IsOpen()) return;
    if (!WriteTimeStamp()) return;
    WriteText(u"output log level : ");
    WriteText(level == 0 ? u"critical\n" : level == 1 ? u"warning\n" : level == 2 ? u"debug\n" : u"unknown\n");
    file_.Flush();
}

void ULog::WriteMessage(int32_t level, std::u16string text, bool stamp)
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    if (level > level_ || !file_.IsOpen()) return;
    if (stamp && !WriteTimeStamp()) return;
    if (text.size() > kMessageUnits - 1) text.resize(kMessageUnits - 1);
    WriteText(text);
    file_.Flush();
}

void ULog::ShowMessage(platform::WindowHandle owner, std::u16string_view caption, std::u16string text)
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    if (text.size() > kMessageUnits - 1) text.resize(kMessageUnits - 1);
    if (file_.IsOpen() && WriteTimeStamp()) {
        WriteText(text);
        file_.Flush();
    }
    platform::ShowMessageBox(owner, text, std::u16string(caption), platform::kMbIconInformation);
}

bool ULog::WriteTimeStamp()
{
    const platform::LocalTime t = platform::GetLocalTime();
    WriteText(FormatText(u"%02d:%02d:%02d.%03d ", t.hour, t.minute, t.second, t.millisecond));
    return true;
}

void ULog::WriteText(std::u16string_view text)
{
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = char(text[i] & 0xFF);
        bytes[2 * i + 1] = char(text[i] >> 8);
    }
    if (!file_.Write(bytes.data(), bytes.size()))
        platform::ShowMessageBox(nullptr, u"The log file could not be written.", u"debug monitor", platform::kMbIconInformation);
}

void ULog::Teardown()
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    file_.Close();
    fileName_.clear();
}

ULog* GetLog()
{
    std::lock_guard<std::mutex> l(InstanceLock());
    ULog*& log = Instance();
    if (!log) {
        // Deliberately never deleted: the lock must outlive every object that
        // may still log while the program exits.
        log = new ULog;
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit(DestroyLog);
        }
    }
    return log;
}

void DestroyLog()
{
    std::lock_guard<std::mutex> l(InstanceLock());
    if (Instance()) Instance()->Teardown();
}

void ResetLogForTest()
{
    std::lock_guard<std::mutex> l(InstanceLock());
    ULog*& log = Instance();
    if (log) log->Teardown();
    // The old object stays allocated (and reachable): another thread may still
    // hold its pointer.
    static std::vector<ULog*>* retired = new std::vector<ULog*>;
    if (log) retired->push_back(log);
    log = new ULog;
}
