#include "base/Log.h"

#include <cstdlib>
#include <vector>

#include "platform/Clock.h"
#include "platform/SystemError.h"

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

// A time stamp has room for this many units with its terminator.
constexpr size_t kStampUnits = 16;

// Cuts a message to the log's limit, never keeping half of a surrogate pair.
void CutToMessageSize(std::u16string& text)
{
    if (text.size() <= ULog::kMessageUnits - 1) return;
    size_t keep = ULog::kMessageUnits - 1;
    if (text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
    text.resize(keep);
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
    // The banner is a level-0 message like any other, stamp included.
    WriteMessage(0, FormatText(u"===== [%s] =====\n", LongDate(platform::GetLocalTime())), true);
    fileName_ = fileName;
}

void ULog::SetLevel(int32_t level)
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    level_ = level;
    WriteMessage(0, u"output log level : ", true);
    WriteMessage(0, level == 0 ? u"critical\n" : level == 1 ? u"warning\n" : level == 2 ? u"debug\n" : u"unknown\n", false);
}

void ULog::WriteMessage(int32_t level, std::u16string text, bool stamp)
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    if (level > level_ || !file_.IsOpen()) return;
    if (stamp && !WriteTimeStamp()) return;
    CutToMessageSize(text);
    WriteText(text);
    file_.Flush();
}

void ULog::ShowMessage(platform::WindowHandle owner, std::u16string_view caption, std::u16string text)
{
    std::lock_guard<std::recursive_mutex> l(lock_);
    CutToMessageSize(text);
    if (file_.IsOpen() && WriteTimeStamp()) {
        WriteText(text);
        file_.Flush();
    }
    platform::ShowMessageBox(owner, text, std::u16string(caption), platform::kMbIconInformation);
}

bool ULog::WriteTimeStamp()
{
    const platform::LocalTime t = platform::GetLocalTime();
    const std::u16string stamp = FormatText(u"%02d:%02d:%02d.%03d ", t.hour, t.minute, t.second, t.millisecond);
    // A time that does not fit the stamp is a formatting failure.
    if (stamp.size() > kStampUnits - 1) return false;
    WriteText(stamp);
    return true;
}

// A failed write shows the system's error text and the log goes on; callers
// hold the lock and have checked that the file is open. A box that itself logs
// and fails again is not reported a second time, so nothing recurses.
void ULog::WriteText(std::u16string_view text)
{
    static thread_local bool reporting = false;
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = char(text[i] & 0xFF);
        bytes[2 * i + 1] = char(text[i] >> 8);
    }
    platform::ClearLastError();
    if (!file_.Write(bytes.data(), bytes.size()) && !reporting) {
        reporting = true;
        platform::ShowMessageBox(nullptr, platform::LastErrorText(), u"debug monitor", platform::kMbIconInformation);
        reporting = false;
    }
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
