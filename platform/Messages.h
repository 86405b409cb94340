#pragma once
// The engine's window messages: the codes and parameter layouts of the classic
// desktop window messages, a per-thread queue with Post (queued) and Send
// (synchronous), and the loop primitives Peek, Get and Dispatch. Platform
// events (SDL) are translated into these before the window procedure sees them.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace platform {

using WParam = uint64_t;
using LParam = int64_t;
using LResult = int64_t;
using WindowProc = LResult (*)(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

struct Message {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    // Extra information of the message: pen and touch input that the platform
    // turned into mouse messages carries kPenTouchSignature in the top 24 bits.
    uint32_t extraInfo = 0;
    friend bool operator==(const Message&, const Message&) = default;
};

// Message codes.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
constexpr uint32_t WM_COPYDATA = 0x004A;
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr uint32_t WM_NCMOUSEMOVE = 0x00A0;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_IME_STARTCOMPOSITION = 0x010D;
constexpr uint32_t WM_IME_ENDCOMPOSITION = 0x010E;
constexpr uint32_t WM_IME_COMPOSITION = 0x010F;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_MOUSEFIRST = 0x0200;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
constexpr uint32_t WM_XBUTTONUP = 0x020C;
constexpr uint32_t WM_TOUCH = 0x0240;
constexpr uint32_t WM_IME_SETCONTEXT = 0x0281;
constexpr uint32_t WM_IME_NOTIFY = 0x0282;
// The engine's own messages.
constexpr uint32_t WM_APP_TOGGLE_SCREEN_MODE = 0x8000;
constexpr uint32_t WM_APP_TOGGLE_FOUR_THREE = 0x8001;
constexpr uint32_t WM_APP_TOUCH_GESTURE = 0x9000;

// WM_ACTIVATE (low word of wParam).
constexpr uint32_t WA_INACTIVE = 0, WA_ACTIVE = 1;
// Mouse key state in wParam of the mouse messages.
constexpr uint32_t MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10,
                   MK_XBUTTON1 = 0x20, MK_XBUTTON2 = 0x40;
constexpr int32_t WHEEL_DELTA = 120;
// WM_CLOSE wParam: non-zero closes without asking.
// WM_SYSCOMMAND commands.
constexpr uint32_t SC_SIZE = 0xF000, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060, SC_KEYMENU = 0xF100, SC_SCREENSAVE = 0xF140,
                   SC_MONITORPOWER = 0xF170;
// WM_IME_COMPOSITION lParam parts.
constexpr uint32_t GCS_COMPSTR = 0x0008, GCS_COMPATTR = 0x0010, GCS_CURSORPOS = 0x0080, GCS_RESULTSTR = 0x0800;
// WM_IME_NOTIFY commands.
constexpr uint32_t IMN_OPENSTATUSWINDOW = 0x0002, IMN_OPENCANDIDATE = 0x0005, IMN_PRIVATE = 0x000E;
// Key message lParam bits.
constexpr uint32_t kKeyExtendedBit = 1u << 24, kKeyContextBit = 1u << 29, kKeyPreviousBit = 1u << 30,
                   kKeyTransitionBit = 1u << 31;
// Mouse messages made from pen or touch input: extraInfo & 0xFFFFFF00.
constexpr uint32_t kPenTouchSignature = 0xFF515700;

// Virtual-key codes.
constexpr uint32_t VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                   VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
                   VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
                   VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
                   VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A,
                   VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F4 = 0x73,
                   VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
                   VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
                   VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
                   VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2;

// Show commands.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5,
              SW_MINIMIZE = 6, SW_RESTORE = 9, SW_SHOWDEFAULT = 10;

// Window styles the engine uses: captioned window and full-screen pop-up.
constexpr uint32_t WS_POPUP = 0x80000000, WS_CLIPCHILDREN = 0x02000000, WS_CAPTION = 0x00C00000,
                   WS_SYSMENU = 0x00080000, WS_MINIMIZEBOX = 0x00020000, WS_THICKFRAME = 0x00040000;

inline uint16_t LoWord(uint64_t v) { return uint16_t(v & 0xFFFF); }
inline uint16_t HiWord(uint64_t v) { return uint16_t((v >> 16) & 0xFFFF); }
inline LParam MakeLParam(int32_t lo, int32_t hi) { return LParam(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16)); }
// Coordinates of a mouse message (signed 16-bit, as the classic macros read them).
inline int32_t XFromLParam(LParam l) { return int16_t(uint16_t(l & 0xFFFF)); }
inline int32_t YFromLParam(LParam l) { return int16_t(uint16_t((l >> 16) & 0xFFFF)); }

// Where a window's messages go (set when the window is created).
void SetWindowProcedure(WindowHandle window, WindowProc proc);
WindowProc GetWindowProcedure(WindowHandle window);
void ForgetWindowProcedure(WindowHandle window);

// The default handling: WM_CLOSE destroys the window (through DestroyWindow of
// the window system), Alt+F4 and SC_CLOSE send WM_CLOSE, everything else returns 0.
LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// Queues a message for the window (to the loop's Peek/Get).
bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Calls the window's procedure at once and returns its result (0 without one).
LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Queues WM_QUIT with the exit code.
void PostQuitMessage(int32_t exitCode);

// Peeks at the queue (filling it first from the platform's events). With
// remove the message is taken off the queue.
bool PeekMessage(Message& out, bool remove);
// Takes the next message, waiting for one; false when it is WM_QUIT.
bool GetMessage(Message& out);
// Nothing to translate here: characters come through the text-input path.
inline void TranslateMessage(const Message&) {}
// Hands the message to its window's procedure (the current message is set for
// the time of the call); a message without a window is dropped.
LResult DispatchMessage(const Message& msg);
// Drops queued messages in the range [first, last] (mouse messages, say).
void RemoveMessages(uint32_t first, uint32_t last);
// The message being dispatched (its extra information is read by the touch test).
const Message& CurrentMessage();

// Where queued messages come from besides Post: the window system's pump adds
// translated platform events. Tests put in their own source.
using EventPump = std::function<void(std::vector<Message>& out)>;
EventPump SetEventPump(EventPump pump);
// Clears the queue and the current message (tests).
void ResetMessageQueueForTest();

// Mouse buttons as virtual keys of the key state.
constexpr uint32_t VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04;
// Whether a key or mouse button is held, as the messages dispatched so far
// tell it: each key and button message updates the state as it is
// dispatched, so injected input (tests, replays) counts like real input.
bool IsKeyDown(uint32_t virtualKey);
// Sets one key's state directly (tests); ResetKeyState releases every key.
void SetKeyDown(uint32_t virtualKey, bool down);
void ResetKeyState();

} // namespace platform
