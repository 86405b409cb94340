/*
 * Keeps one process-wide message queue, the procedure of each window and a table of held keys.
 * Posted messages and translated platform events share the queue; a loop takes them out with
 * PeekMessage or GetMessage and passes them to DispatchMessage, which updates the key table and
 * calls the window's procedure. SendMessage skips the queue and the key table and calls the
 * procedure at once.
 */
#include "platform/Messages.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/WindowSystem.h"

namespace platform {
namespace {

struct QueueState {
    // Recursive because Pump calls the event source with the lock held, and a source that posts a
    // message takes it again on the same thread.
    std::recursive_mutex lock;
    std::deque<Message> queue;
    std::map<WindowHandle, WindowProc> procs;
    Message current;
    EventPump pump;
};

QueueState& State()
{
    static QueueState* s = new QueueState; // outlives exit-time objects
    return *s;
}

// The caller holds the lock. New events go behind what is already queued.
void Pump(QueueState& s)
{
    std::vector<Message> events;
    if (s.pump) s.pump(events);
    else GetWindowSystem().PumpEvents(events);
    for (auto& m : events) s.queue.push_back(m);
}

} // namespace

void SetWindowProcedure(WindowHandle window, WindowProc proc)
{
    auto& s = State();
    std::lock_guard<std::recursive_mutex> l(s.lock);
    s.procs[window] = proc;
}

WindowProc GetWindowProcedure(WindowHandle window)
{
    auto& s = State();
    std::lock_guard<std::recursive_mutex> l(s.lock);
    auto it = s.procs.find(window);
    return it == s.procs.end() ? nullptr : it->second;
}

// A null window removes no messages, so a queued WM_QUIT, which belongs to no window, stays.
void ForgetWindowProcedure(WindowHandle window)
{
    auto& s = State();
    std::lock_guard<std::recursive_mutex> l(s.lock);
    s.procs.erase(window);
    // Messages for a window that is gone are dropped.
    std::erase_if(s.queue, [&](const Message& m) { return window && m.window == window; });
}

LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    if (!window) return 0;
    if (message == WM_CLOSE) GetWindowSystem().DestroyWindow(window);
    // Alt+F4 is the close command, which asks the window to close.
    const bool altF4 = message == WM_SYSKEYDOWN && LoWord(wParam) == VK_F4 && (uint32_t(lParam) & kKeyContextBit);
    // Each step goes back through the window's own procedure, which can therefore stop the closing
    // at WM_SYSCOMMAND or at WM_CLOSE.
    if (altF4) SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The low four bits of the command are masked off: 0xF063 still counts as SC_CLOSE (0xF060).
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) SendMessage(window, WM_CLOSE, 0, 0);
    return 0;
}

bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    auto& s = State();
    std::lock_guard<std::recursive_mutex> l(s.lock);
    s.queue.push_back(Message{window, message, wParam, lParam, 0});
    return true;
}

LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    WindowProc proc = GetWindowProcedure(window);
    if (!proc) return 0;
    auto& s = State();
    Message saved;
    {
        std::lock_guard<std::recursive_mutex> l(s.lock);
        saved = s.current;
        s.current = Message{window, message, wParam, lParam, 0};
    }
    // Runs without the lock, so other threads can go on posting. The saved message is put back
    // afterwards, which keeps CurrentMessage right for an outer call when sends nest.
    const LResult r = proc(window, message, wParam, lParam);
    std::lock_guard<std::recursive_mutex> l(s.lock);
    s.current = saved;
    return r;
}

// The cast through uint32_t keeps the code in 32 bits: -1 travels as 0xFFFFFFFF.
void PostQuitMessage(int32_t exitCode) { PostMessage(nullptr, WM_QUIT, WParam(uint32_t(exitCode)), 0); }

bool PeekMessage(Message& out, bool remove)
{
    auto& s = State();
    std::lock_guard<std::recursive_mutex> l(s.lock);
    // The platform is asked only when nothing is queued, so waiting messages go out before newer
    // events.
    if (s.queue.empty()) Pump(s);
    if (s.queue.empty()) return false;
    out = s.queue.front();
    if (remove) s.queue.pop_front();
    return true;
}

bool GetMessage(Message& out)
{
    while (!PeekMessage(out, true)) SleepMilliseconds(1);
    // The WM_QUIT message is still stored in out, with the exit code in its wParam.
    return out.message != WM_QUIT;
}

namespace {

std::atomic<uint8_t>* KeyTable()
{
    // Static storage starts at zero, so every key begins released. The atomics let IsKeyDown work
    // without the queue lock.
    static std::atomic<uint8_t> table[256];
    return table;
}

void TrackKeyState(const Message& msg)
{
    switch (msg.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: SetKeyDown(uint32_t(msg.wParam & 0xFF), true); break;
    case WM_KEYUP: case WM_SYSKEYUP: SetKeyDown(uint32_t(msg.wParam & 0xFF), false); break;
    case WM_LBUTTONDOWN: SetKeyDown(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetKeyDown(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: SetKeyDown(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetKeyDown(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: SetKeyDown(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKeyDown(VK_MBUTTON, false); break;
    default: break;
    }
}

} // namespace

bool IsKeyDown(uint32_t virtualKey) { return virtualKey < 256 && KeyTable()[virtualKey].load() != 0; }

void SetKeyDown(uint32_t virtualKey, bool down)
{
    if (virtualKey < 256) KeyTable()[virtualKey].store(down ? 1 : 0);
}

void ResetKeyState()
{
    for (uint32_t k = 0; k < 256; ++k) KeyTable()[k].store(0);
}

LResult DispatchMessage(const Message& msg)
{
    if (msg.message == WM_IME_COMPOSITION) ActivateNextImeComposition();
    // Done before the procedure lookup: the procedure sees the new state, and a message without a
    // procedure still counts.
    TrackKeyState(msg);
    WindowProc proc = GetWindowProcedure(msg.window);
    if (!proc) return 0;
    auto& s = State();
    Message saved;
    {
        std::lock_guard<std::recursive_mutex> l(s.lock);
        saved = s.current;
        s.current = msg;
    }
    const LResult r = proc(msg.window, msg.message, msg.wParam, msg.lParam);
    std::lock_guard<std::recursive_mutex> l(s.lock);
    s.current = saved;
    return r;
}

void RemoveMessages(uint32_t first, uint32_t last)
{
    auto& s = State();
    std::lock_guard<std::recursive_mutex> l(s.lock);
    // Fetches waiting platform events first, so that those in the range are dropped too instead of
    // arriving later.
    Pump(s);
    std::erase_if(s.queue, [&](const Message& m) { return m.message >= first && m.message <= last; });
}

// Refers to the shared slot, whose contents change with each nested send or dispatch; copy it to
// keep it.
const Message& CurrentMessage()
{
    return State().current;
}

EventPump SetEventPump(EventPump pump)
{
    auto& s = State();
    std::lock_guard<std::recursive_mutex> l(s.lock);
    EventPump old = std::move(s.pump);
    s.pump = std::move(pump);
    return old;
}

// Window procedures, the event source and the key table stay as they are.
void ResetMessageQueueForTest()
{
    auto& s = State();
    std::lock_guard<std::recursive_mutex> l(s.lock);
    s.queue.clear();
    s.current = Message{};
}

} // namespace platform
