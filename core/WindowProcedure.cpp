/*
 * Turns the messages of the main window into calls on the game core, and switches between
 * windowed, full-screen and 4:3 display. MainWndProc picks the handler; most input ends as a
 * PushButton code, while editing keys and committed input-method text can go to an active text
 * entry instead. Mouse drags and touches span several messages, so their start points and ids live
 * in one shared tracking record. The core is fetched anew for each message and may be null, as it
 * is after WM_DESTROY.
 */
#include "core/WindowProcedure.h"

#include <cmath>

#include "base/Log.h"
#include "base/MainWindow.h"
#include "base/TextEntry.h"
#include "core/Entry.h"
#include "core/IVKXXCore.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "media/SoundDevice.h"
#include "platform/Input.h"

using namespace platform;

namespace {

// What has to survive from one message to the next. A touch id of 0 means that no finger is
// tracked; lastMouseSet stays false until a first move has given a position to measure from.
struct InputTracking {
    int32_t gestureX = 0, gestureY = 0;
    uint32_t primaryTouch = 0, secondTouch = 0;
    int32_t touchStartX = 0, touchStartY = 0;
    int32_t lastMouseX = 0, lastMouseY = 0;
    bool lastMouseSet = false;
};

InputTracking& Tracking()
{
    static InputTracking t;
    return t;
}

bool GesturesOn() { return GetSystemParameter().mouseGesture != 0; }

// Alt+Enter and the 4:3 toggle are refused while a message is typed out or a
// timed wait runs, and while the script runs unless a system screen is open.
bool ScreenTogglesRefused()
{
    const int32_t state = GetSystemParameter().gameState;
    return state == 2 || state == 4 || (state == 0 && !GetScreenStateFlags().IsScreenOpen());
}

// Without a display type a full-screen resolution is tried first, and OnDisplayChange then does
// the switch from the size packed into lParam: width in the low word, height in the high one. For
// 1920 by 1080 that is 1080 * 65536 + 1920 = 70780800.
void ToggleScreenMode(WindowHandle window)
{
    if (ScreenTogglesRefused()) return;
    const bool windowedNow = GetSystemParameter().screenMode == 0;
    MainWindow* mw = GetMainWindow();
    if (mw->DisplayType() != 0) {
        if (windowedNow)
            SwitchToFullScreen(SW_SHOW);
        else
            SwitchToWindowed(SW_RESTORE);
        return;
    }
    if (WindowDoesNotFit()) return;
    int32_t monitorWidth = 0, monitorHeight = 0;
    if (TryFullScreenResolution(windowedNow, monitorWidth, monitorHeight)) return;
    SendMessage(window, WM_DISPLAYCHANGE, 32, LParam(int64_t(monitorHeight) * 65536 + monitorWidth));
}

void ToggleFourThree(IVKXXCore* core)
{
    if (ScreenTogglesRefused()) return;
    if (core && core->IsFading()) return;
    ToggleFourThreeView();
}

void OnDisplayChange(LParam lParam)
{
    int32_t outerWidth = 0, outerHeight = 0;
    GameWindowOuterSize(outerWidth, outerHeight);
    const int32_t width = LoWord(uint64_t(lParam)), height = HiWord(uint64_t(lParam));
    // Both sides must be strictly larger than the window with its frame: an outer size of 1296 by
    // 759 goes full screen on a 1280 by 720 monitor and windowed on a 1920 by 1080 one.
    if (width > outerWidth && height > outerHeight) {
        SwitchToWindowed(SW_RESTORE);
        WindowDoesNotFit() = 0;
    } else {
        SwitchToFullScreen(SW_SHOW);
    }
}

void OnKeyDown(WindowHandle window, IVKXXCore* core, uint32_t key)
{
    if (key == VK_ESCAPE) {
        // The wParam of 0 makes MainWndProc ask the core to confirm. Coming before the text-entry
        // check, Escape works during typing too.
        SendMessage(window, WM_CLOSE, 0, 0);
        return;
    }
    if (!core) return;
    // While text is being entered, keys outside this list are swallowed, so that typing an H or a
    // space does not also trigger a game action below.
    if (GetActiveTextEntry()) {
        switch (key) {
        case VK_BACK: case VK_RETURN: case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_DELETE:
            core->InputKey(char16_t(key));
            break;
        default: break;
        }
        return;
    }
    switch (key) {
    case VK_BACK: core->PushButton(u'Q'); return;
    case VK_TAB: core->PushButton(u'B'); return;
    case VK_RETURN: case VK_SPACE: core->PushButton(u'A'); return;
    case VK_SHIFT: core->PushButton(u'X'); return;
    case VK_CONTROL: core->PushButton(u'C'); return;
    case VK_PRIOR: core->PushButton(u'<'); return;
    case VK_NEXT: core->PushButton(u'>'); return;
    case VK_LEFT: core->PushButton(u'L'); return;
    case VK_UP: core->PushButton(u'U'); return;
    case VK_RIGHT: core->PushButton(u'R'); return;
    case VK_DOWN: core->PushButton(u'D'); return;
    case 'H': case 'I': case 'V': core->PushButton(char16_t(key)); return;
    case 'S': SendMessage(window, WM_APP_TOGGLE_FOUR_THREE, 0, 0); return;
    case VK_F11: return;   // places the debug monitor's windows; there is no monitor here
    case VK_F12: core->DeveloperReport(); return;
    default: break;
    }
    // The last range ends at F9. Numpad and function keys are passed as raw virtual-key codes, so
    // numpad 1 arrives as 0x61 and not as '1'.
    if ((key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) || (key >= VK_F1 && key <= VK_F1 + 8))
        core->PushButton(char16_t(key));
}

LResult OnSysKeyDown(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    const uint32_t key = LoWord(wParam);
    if (key == VK_RETURN && (uint64_t(lParam) & kKeyContextBit)) {
        SendMessage(window, WM_APP_TOGGLE_SCREEN_MODE, 0, 0);
        return 0;
    }
    if (key == VK_F4) return DefWindowProc(window, message, wParam, lParam);
    // F10 snapshots the buffers for the debug monitor, which does not exist
    // here; every other system key is swallowed (no menu activation).
    return 0;
}

// One message may carry several parts, so each flag is tested by itself, and committed characters
// are inserted before the new unfinished text is stored. Without a core or an active entry the
// text is dropped, but attributes and cursor are still taken over. Returns the length of the last
// part handled, or 0 if there was none.
LResult OnImeComposition(IVKXXCore* core, LParam lParam)
{
    ::ImeComposition& record = ::GetImeComposition();
    ResetImeComposition();
    record.position = 1;   // composing
    const platform::ImeComposition& from = platform::GetImeComposition();
    const uint32_t parts = uint32_t(lParam);
    int32_t last = 0;
    if (parts & GCS_RESULTSTR) {
        last = ImeCompositionLength(GCS_RESULTSTR);
        if (last > 0 && core && GetActiveTextEntry())
            for (char16_t c : from.result) InsertTypedCharacter(c);
    }
    if (parts & GCS_COMPSTR) {
        last = ImeCompositionLength(GCS_COMPSTR);
        if (last > 0 && core && GetActiveTextEntry()) record.text = from.composition;
    }
    if (parts & GCS_COMPATTR) {
        last = ImeCompositionLength(GCS_COMPATTR);
        record.attributes.assign(from.attributes.begin(), from.attributes.end());
        record.attributes.resize(size_t(last > 0 ? last : 0));
    }
    if (parts & GCS_CURSORPOS) {
        last = ImeCompositionLength(GCS_CURSORPOS);
        record.cursor = from.cursor;
    }
    return last;
}

// With gestures on, a button already held changes the click: middle in game state 1 gives 'Q',
// otherwise right gives 'C'. The middle button is tested first, so it wins when both are held in
// that state.
void OnLeftButtonDown(IVKXXCore* core, WParam wParam)
{
    // Fingers are handled through WM_TOUCH; the mouse messages that the system derives from them
    // would act a second time.
    if (IsPenOrTouchMessage() || !core) return;
    char16_t code = u'A';
    if (GesturesOn()) {
        if ((wParam & MK_MBUTTON) && GetSystemParameter().gameState == 1)
            code = u'Q';
        else if (wParam & MK_RBUTTON)
            code = u'C';
    }
    core->PushButton(code);
}

void OnMouseMove(IVKXXCore* core, LParam lParam)
{
    InputTracking& t = Tracking();
    const int32_t x = LoWord(uint64_t(lParam)), y = HiWord(uint64_t(lParam));
    // The first move only sets the reference point, so the core sees a movement of (0, 0) and not
    // a jump.
    if (!t.lastMouseSet) {
        t.lastMouseX = x;
        t.lastMouseY = y;
        t.lastMouseSet = true;
    }
    GetSystemParameter().UpdateCursorPosition();
    if (core) core->MouseMoved(x - t.lastMouseX, y - t.lastMouseY);
    t.lastMouseX = x;
    t.lastMouseY = y;
}

} // namespace

// The angle runs clockwise on the screen because y grows downwards: right 0, down 90, left 180, up
// 270. acos covers only 0 to 180, so a negative dy is mirrored: (0, -20) gives 90, then 270, hence
// 'u'. The early return for short drags also keeps a zero length out of the division.
char16_t GestureCode(char16_t buttonCode, int32_t dx, int32_t dy)
{
    const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
    if (d < 16.0) return buttonCode;
    double angle = std::acos(double(dx) / d) / 3.141592653 * 180.0;
    if (dy < 0) angle = 360.0 - angle;
    const int32_t a = int32_t(std::floor(angle + 0.5));
    if (a >= 135 && a < 225) return u'r';
    if (a >= 225 && a < 315) return u'u';
    if (a >= 45 && a < 135) return u'v';
    return u's';
}

// atan2 gives an angle between -pi and pi: a swipe of (0, -60) gives -pi/2 and so 2. Left lies
// across the jump from pi to -pi, so it is what remains after the three range tests.
int32_t TouchSwipeGesture(int32_t dx, int32_t dy)
{
    const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
    if (d < 48.0) return 0;
    const double a = std::atan2(double(dy), double(dx));
    const double q = 3.14159265358979323846 / 4.0;
    if (a >= -q && a < q) return 5;
    if (a >= -3 * q && a < -q) return 2;
    if (a >= q && a < 3 * q) return 3;
    return 4;
}

// With gestures on, the press only stores a start point and EndMouseGesture decides on release.
// With gestures off the press has already acted, so the release returns without a second push.
void BeginMouseGesture(char16_t code, int32_t x, int32_t y)
{
    if (IsPenOrTouchMessage()) return;
    IVKXXCore* core = CorePointer();
    if (!GesturesOn()) {
        if (core) core->PushButton(code);
        return;
    }
    Tracking().gestureX = x;
    Tracking().gestureY = y;
}

void EndMouseGesture(char16_t code, int32_t x, int32_t y)
{
    if (IsPenOrTouchMessage()) return;
    IVKXXCore* core = CorePointer();
    if (!core || !GesturesOn()) return;
    core->PushButton(GestureCode(code, x - Tracking().gestureX, y - Tracking().gestureY));
}

// Follows at most two fingers; touchState is 0 for none, 1 for one and 3 for two, and a third is
// ignored. Lifting either of two fingers posts gesture 1, a single finger posts its swipe number.
// A finger still down afterwards has no effect, because tracking starts only with a down event.
void ProcessTouchInputs(WindowHandle window, uint32_t count)
{
    InputTracking& t = Tracking();
    CSystemParameter& sp = GetSystemParameter();
    const std::vector<TouchInput>& buffer = TouchBuffer();
    for (uint32_t i = 0; i < count && i < buffer.size(); ++i) {
        const TouchInput& in = buffer[i];
        // Touch coordinates come in hundredths of a pixel: 64050 becomes 640.
        const int32_t x = in.x / 100, y = in.y / 100;
        const bool down = in.flags & TOUCHEVENTF_DOWN, up = in.flags & TOUCHEVENTF_UP;
        if (t.primaryTouch == 0 && down) {
            t.primaryTouch = in.id;
            t.touchStartX = x;
            t.touchStartY = y;
            sp.touchState = 1;
            sp.UpdateCursorFromTouch(x, y);
        } else if (t.primaryTouch != 0 && in.id == t.primaryTouch && up) {
            sp.UpdateCursorFromTouch(x, y);
            const bool hadSecond = t.secondTouch != 0;
            t.primaryTouch = t.secondTouch = 0;
            sp.touchState = 0;
            PostMessage(window, WM_APP_TOUCH_GESTURE,
                        WParam(hadSecond ? 1 : TouchSwipeGesture(x - t.touchStartX, y - t.touchStartY)), 0);
        } else if (t.primaryTouch != 0 && in.id != t.primaryTouch) {
            if (down && t.secondTouch == 0) {
                t.secondTouch = in.id;
                sp.touchState = 3;
            } else if (up && in.id == t.secondTouch) {
                t.primaryTouch = t.secondTouch = 0;
                sp.touchState = 0;
                PostMessage(window, WM_APP_TOUCH_GESTURE, 1, 0);
            }
        }
    }
}

void InputKeyToTextEntry(char16_t key)
{
    TextEntry* entry = GetActiveTextEntry();
    if (!entry) return;
    if (entry->lines.empty()) entry->lines.emplace_back();
    switch (key) {
    case VK_BACK: TextEntryBackspace(); return;
    case VK_RETURN: TextEntryNewLine(); return;
    case VK_LEFT: TextEntryMoveLeft(); return;
    case VK_UP: TextEntryMoveUp(); return;
    case VK_RIGHT: TextEntryMoveRight(); return;
    case VK_DOWN: TextEntryMoveDown(); return;
    case VK_DELETE: TextEntryDelete(); return;
    default: TextEntryInsertChar(key); return;
    }
}

// Kept apart from InputKeyToTextEntry because characters and key codes overlap: '.' is 0x2E, the
// value of VK_DELETE, and '%' is that of VK_LEFT, so committed text sent through that switch would
// delete or move the caret.
void InsertTypedCharacter(char16_t c)
{
    TextEntry* entry = GetActiveTextEntry();
    if (!entry) return;
    if (entry->lines.empty()) entry->lines.emplace_back();
    TextEntryInsertChar(c);
}

void ResetWindowProcedureState() { Tracking() = InputTracking(); }

LResult MainWndProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    IVKXXCore* core = CorePointer();
    switch (message) {
    case WM_CREATE: return 0;   // the window has no size or maximise commands to remove here
    case WM_DESTROY:
        if (core) {
            core->Release();
            delete core;
            // Messages that still arrive after this find a null core, which the handlers check for
            // before using it.
            CorePointer() = nullptr;
        }
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        GetMainWindow()->SetActive(LoWord(wParam) != WA_INACTIVE);
        GetSoundDevice().SetWindowActive(LoWord(wParam) != WA_INACTIVE);
        GetSystemParameter().UpdateCursorPosition();
        return 0;
    case WM_PAINT:
        if (core) core->Draw(nullptr);
        return 0;
    case WM_CLOSE:
        // A non-zero wParam skips the question: the default procedure destroys the window, as it
        // does when there is no core. Otherwise the window stays and the core asks.
        if (wParam || !core) return DefWindowProc(window, message, wParam, lParam);
        core->ConfirmQuit();
        return 0;
    case WM_COPYDATA: return 0;   // debug-monitor commands: there is no monitor here
    case WM_DISPLAYCHANGE: OnDisplayChange(lParam); return 0;
    case WM_KEYDOWN: OnKeyDown(window, core, LoWord(wParam)); return 0;
    case WM_SYSKEYDOWN: return OnSysKeyDown(window, message, wParam, lParam);
    case WM_IME_STARTCOMPOSITION: ResetImeComposition(); return 0;
    case WM_IME_COMPOSITION: return OnImeComposition(core, lParam);
    case WM_SYSCOMMAND: {
        // The system uses the low four bits of the command itself, so they are masked off before
        // comparing.
        const uint32_t command = uint32_t(wParam) & 0xFFF0u;
        // Alt+C copies the backlog for the debug monitor, which does not exist here.
        if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) return 0;
        return DefWindowProc(window, message, wParam, lParam);
    }
    case WM_NCMOUSEMOVE: case WM_MOUSEMOVE: OnMouseMove(core, lParam); return 0;
    case WM_LBUTTONDOWN: OnLeftButtonDown(core, wParam); return 0;
    case WM_RBUTTONDOWN: BeginMouseGesture(u'B', XFromLParam(lParam), YFromLParam(lParam)); return 0;
    case WM_RBUTTONUP: EndMouseGesture(u'B', XFromLParam(lParam), YFromLParam(lParam)); return 0;
    case WM_MBUTTONDOWN: BeginMouseGesture(u'Z', XFromLParam(lParam), YFromLParam(lParam)); return 0;
    case WM_MBUTTONUP: EndMouseGesture(u'Z', XFromLParam(lParam), YFromLParam(lParam)); return 0;
    case WM_MOUSEWHEEL:
        // The wheel delta is the signed high word: 0xFF88 is -120, a turn towards the user, and
        // gives '>'.
        if (core) core->PushButton(int16_t(HiWord(wParam)) < 0 ? u'>' : u'<');
        return 0;
    case WM_TOUCH: {
        uint32_t count = uint32_t(TouchBuffer().size());
        if (count && HaveTouchFunctions() &&
            ReadTouchInputs(count, uint64_t(lParam), LoWord(wParam), TouchBuffer().data())) {
            ProcessTouchInputs(window, count);
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    }
    // An lParam of 0 clears the show flags, so the input method does not display its own windows.
    case WM_IME_SETCONTEXT: return DefWindowProc(window, message, wParam, 0);
    case WM_IME_NOTIFY:
        if (wParam == IMN_OPENSTATUSWINDOW || wParam == IMN_OPENCANDIDATE || wParam == IMN_PRIVATE) return 0;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_APP_TOGGLE_SCREEN_MODE: ToggleScreenMode(window); return 0;
    case WM_APP_TOGGLE_FOUR_THREE: ToggleFourThree(core); return 0;
    case WM_APP_TOUCH_GESTURE:
        if (core) core->TouchGesture(int32_t(wParam));
        return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
