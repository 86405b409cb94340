/*
 * Turns SDL events into Win32-style window messages, appended to the caller's vector in the order
 * a window would receive them. Translate picks the case and passes keys, mouse buttons and fingers
 * to helpers. Held buttons, an open composition and the primary finger are remembered between
 * calls, so one translator must see the events in their original order. Touch records and
 * composition text do not fit in a message: they are stored first, and the message then announces
 * them. Window handles and geometry come from callbacks that may be empty, giving a null handle
 * and zero geometry.
 */
#include "platform/SdlEvents.h"

#include <cmath>

#include "platform/Text.h"
#include "platform/Input.h"

namespace platform {
namespace {

// Pen-and-touch signature with the touch bit, on mouse messages SDL made from fingers.
constexpr uint32_t kTouchMouseExtraInfo = kPenTouchSignature | 0x80;

struct KeyPair {
    SDL_Keycode sym;
    uint32_t vk;
};
// Searched from the top after the range checks in VirtualKeyFromSdl, so letters, digits, function
// keys and keypad digits have no entry. Left and right modifiers share one virtual key, and
// several symbols may map to the same key, as semicolon and colon do.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB}, {SDLK_CLEAR, VK_CLEAR}, {SDLK_RETURN, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL}, {SDLK_LALT, VK_MENU}, {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE}, {SDLK_CAPSLOCK, VK_CAPITAL}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_END, VK_END}, {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT}, {SDLK_UP, VK_UP}, {SDLK_RIGHT, VK_RIGHT}, {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE},
    {SDLK_LGUI, VK_LWIN}, {SDLK_RGUI, VK_RWIN}, {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD}, {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE}, {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL}, {SDLK_SEMICOLON, VK_OEM_1}, {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_PLUS, VK_OEM_PLUS}, {SDLK_COMMA, VK_OEM_COMMA}, {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2}, {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5}, {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7}, {SDLK_COLON, VK_OEM_1}, {SDLK_AT, VK_OEM_3}, {SDLK_CARET, VK_OEM_7},
};

// Tells apart keys that share a virtual key: both Enter keys give VK_RETURN, and only the keypad's
// is extended; likewise right Ctrl against left Ctrl.
bool IsExtendedKey(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_RCTRL: case SDLK_RALT: case SDLK_INSERT: case SDLK_DELETE: case SDLK_HOME: case SDLK_END:
    case SDLK_PAGEUP: case SDLK_PAGEDOWN: case SDLK_LEFT: case SDLK_UP: case SDLK_RIGHT: case SDLK_DOWN:
    case SDLK_KP_ENTER: case SDLK_KP_DIVIDE: case SDLK_NUMLOCKCLEAR: case SDLK_PRINTSCREEN:
        return true;
    default:
        return false;
    }
}

uint32_t ButtonBit(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return MK_LBUTTON;
    case SDL_BUTTON_RIGHT: return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
    case SDL_BUTTON_X1: return MK_XBUTTON1;
    case SDL_BUTTON_X2: return MK_XBUTTON2;
    default: return 0;
    }
}

// Rebuilds the whole mask from SDL's state, where ButtonBit converts a single button.
uint32_t ButtonsFromState(uint32_t state)
{
    uint32_t mk = 0;
    if (state & SDL_BUTTON_LMASK) mk |= MK_LBUTTON;
    if (state & SDL_BUTTON_RMASK) mk |= MK_RBUTTON;
    if (state & SDL_BUTTON_MMASK) mk |= MK_MBUTTON;
    if (state & SDL_BUTTON_X1MASK) mk |= MK_XBUTTON1;
    if (state & SDL_BUTTON_X2MASK) mk |= MK_XBUTTON2;
    return mk;
}

} // namespace

// Tries the symbol first, so that the layout decides, and the physical position last. SDLK_a (97)
// gives 65, 'A'; on a Cyrillic layout the same key has no Latin symbol and reaches 'A' through its
// scancode. Zero means no equivalent, and Key then sends nothing.
uint32_t VirtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode)
{
    if (sym >= 'a' && sym <= 'z') return uint32_t(sym - 'a' + 'A');
    if (sym >= '0' && sym <= '9') return uint32_t(sym);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + uint32_t(sym - SDLK_F1);
    // SDL's code for F13 does not follow F12, so the upper function keys need a range of their
    // own.
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return VK_F1 + 12 + uint32_t(sym - SDLK_F13);
    // SDL numbers the keypad 1 to 9 and then 0, while the virtual keys begin at 0; hence the
    // separate test for zero.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return VK_NUMPAD0 + 1 + uint32_t(sym - SDLK_KP_1);
    if (sym == SDLK_KP_0) return VK_NUMPAD0;
    for (const auto& k : kKeys)
        if (k.sym == sym) return k.vk;
    // Keys whose symbol the layout does not name: the key's place on a US board.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + uint32_t(scancode - SDL_SCANCODE_A);
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH) return VK_OEM_102;
    return 0;
}

WindowHandle SdlEventTranslator::Focus(uint32_t id) const
{
    return window_ ? window_(id) : nullptr;
}

uint32_t SdlEventTranslator::MouseKeyState(uint16_t mod) const
{
    uint32_t mk = buttons_;
    if (mod & KMOD_SHIFT) mk |= MK_SHIFT;
    if (mod & KMOD_CTRL) mk |= MK_CONTROL;
    return mk;
}

void SdlEventTranslator::Key(const SDL_KeyboardEvent& k, std::vector<Message>& out)
{
    const uint32_t vk = VirtualKeyFromSdl(k.keysym.sym, k.keysym.scancode);
    if (!vk) return;
    const bool down = k.type == SDL_KEYDOWN;
    // The Alt key itself is included because the modifier may already be clear when its release
    // arrives; that release still has to be a system key.
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    // Low word: repeat count 1. Bits 16 to 23: SDL's scancode, so the A key (4) gives 0x00040001.
    uint32_t l = 1u | ((uint32_t(k.keysym.scancode) & 0xFF) << 16);
    if (IsExtendedKey(k.keysym.sym)) l |= kKeyExtendedBit;
    if (alt) l |= kKeyContextBit;
    // A repeat or a release implies that the key was already down.
    if (!down || k.repeat) l |= kKeyPreviousBit;
    if (!down) l |= kKeyTransitionBit;
    // With Alt held, and for F10, the keys are system keys.
    const bool sys = alt || vk == VK_F10;
    const uint32_t msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back(Message{Focus(k.windowID), msg, vk, LParam(l), 0});
    // Alt with a letter or digit is the desktop's menu key: the system command
    // that carries the character follows the key.
    const bool menuKey = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
    // Alt+F yields WM_SYSKEYDOWN with 'F' and then WM_SYSCOMMAND with 'f'; a digit is passed
    // unchanged. Releases send no command.
    if (down && (k.keysym.mod & KMOD_ALT) && menuKey)
        out.push_back(Message{Focus(k.windowID), WM_SYSCOMMAND, SC_KEYMENU,
                              LParam(vk >= 'A' && vk <= 'Z' ? vk - 'A' + 'a' : vk), 0});
}

void SdlEventTranslator::Button(const SDL_MouseButtonEvent& b, std::vector<Message>& out)
{
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    const uint32_t bit = ButtonBit(b.button);
    if (!bit) return;
    // Changed before the message is built, so a press includes its own button in wParam and a
    // release does not.
    if (down) buttons_ |= bit; else buttons_ &= ~bit;
    uint32_t msg = 0;
    WParam extra = 0;
    switch (b.button) {
    case SDL_BUTTON_LEFT: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default:
        msg = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
        // Both side buttons share one message; the high word of wParam says which it was, 1 or 2.
        extra = WParam(b.button == SDL_BUTTON_X1 ? 1 : 2) << 16;
        break;
    }
    lastWindow_ = Focus(b.windowID);
    lastPos_ = Point{b.x, b.y};
    const uint32_t info = b.which == SDL_TOUCH_MOUSEID ? kTouchMouseExtraInfo : 0;
    out.push_back(Message{lastWindow_, msg, WParam(MouseKeyState(SDL_GetModState())) | extra, MakeLParam(b.x, b.y), info});
}

// Makes one touch record and one WM_TOUCH per finger event. The first finger down is primary until
// it lifts. Fingers still held are not promoted then; the next one to touch down becomes primary.
void SdlEventTranslator::Finger(const SDL_TouchFingerEvent& f, std::vector<Message>& out)
{
    WindowHandle w = Focus(f.windowID);
    const Geometry g = geometry_ ? geometry_(w) : Geometry{};
    TouchInput t;
    // Finger positions are fractions of the window; records are screen pixels x 100.
    t.x = int32_t(std::lround((double(g.origin.x) + double(f.x) * g.client.cx) * 100.0));
    // With the client area starting at y 50 and 600 high, f.y = 0.25 is screen row 200, stored as
    // 20000.
    t.y = int32_t(std::lround((double(g.origin.y) + double(f.y) * g.client.cy) * 100.0));
    t.source = uint64_t(f.touchId);
    t.id = uint32_t(f.fingerId) + 1;   // 0 means "no touch" to the engine
    t.time = f.timestamp;
    t.flags = TOUCHEVENTF_INRANGE;
    if (f.type == SDL_FINGERDOWN) {
        t.flags |= TOUCHEVENTF_DOWN;
        if (!havePrimary_) {
            havePrimary_ = true;
            primary_ = f.fingerId;
        }
        ++fingersDown_;
    } else if (f.type == SDL_FINGERUP) {
        // Assigned, not or-ed: a lifted finger is no longer in range.
        t.flags = TOUCHEVENTF_UP;
        // A lift without a matching press must not take the count below zero.
        if (fingersDown_) --fingersDown_;
    } else {
        t.flags |= TOUCHEVENTF_MOVE;
    }
    // Tested before the primary is released below, so its own lift still carries the primary flag.
    if (havePrimary_ && f.fingerId == primary_) t.flags |= TOUCHEVENTF_PRIMARY;
    if (f.type == SDL_FINGERUP && havePrimary_ && f.fingerId == primary_) havePrimary_ = false;
    if (!fingersDown_) havePrimary_ = false;
    const uint64_t handle = StoreTouchInputs({t});
    // wParam is the number of records behind the handle.
    out.push_back(Message{w, WM_TOUCH, 1, LParam(handle), 0});
}

void SdlEventTranslator::Translate(const SDL_Event& e, std::vector<Message>& out)
{
    switch (e.type) {
    case SDL_QUIT:
        // Quit names no window. SDL gives no window the id 0, so the callback decides which handle
        // stands for it.
        out.push_back(Message{Focus(0), WM_CLOSE, 0, 0, 0});
        break;
    case SDL_WINDOWEVENT: {
        WindowHandle w = Focus(e.window.windowID);
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back(Message{w, WM_ACTIVATE, WA_ACTIVE, 0, 0}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back(Message{w, WM_ACTIVATE, WA_INACTIVE, 0, 0}); break;
        case SDL_WINDOWEVENT_EXPOSED: out.push_back(Message{w, WM_PAINT, 0, 0, 0}); break;
        case SDL_WINDOWEVENT_CLOSE: out.push_back(Message{w, WM_CLOSE, 0, 0, 0}); break;
        case SDL_WINDOWEVENT_MOVED:
            out.push_back(Message{w, WM_MOVE, 0, MakeLParam(e.window.data1, e.window.data2), 0});
            break;
        // SDL sends this for size changes made by the program as well as by the user.
        // SDL_WINDOWEVENT_RESIZED follows it for the user's, so handling both would report one
        // resize twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.push_back(Message{w, WM_SIZE, 0, MakeLParam(e.window.data1, e.window.data2), 0});
            break;
        case SDL_WINDOWEVENT_MINIMIZED: out.push_back(Message{w, WM_SIZE, 1, 0, 0}); break;
        default: break;
        }
        break;
    }
    case SDL_DISPLAYEVENT: {
        SDL_DisplayMode m{};
        // Without a readable desktop mode there is no size or depth to report, and the event is
        // dropped.
        if (SDL_GetDesktopDisplayMode(int(e.display.display), &m) != 0) break;
        out.push_back(Message{Focus(0), WM_DISPLAYCHANGE, WParam(SDL_BITSPERPIXEL(m.format)), MakeLParam(m.w, m.h), 0});
        break;
    }
    // The contents of render targets are lost here, so the window is asked to paint again.
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        out.push_back(Message{Focus(0), WM_PAINT, 0, 0, 0});
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        Key(e.key, out);
        break;
    case SDL_TEXTEDITING: {
        WindowHandle w = Focus(e.edit.windowID);
        const std::u16string text = WideFromUtf8(e.edit.text);
        // Empty text closes an open composition; with none open there is nothing to close.
        if (text.empty() && !composing_) break;
        if (!composing_) {
            composing_ = true;
            out.push_back(Message{w, WM_IME_STARTCOMPOSITION, 0, 0, 0});
        }
        ImeComposition c;
        c.composition = text;
        // One attribute for each UTF-16 unit of the text.
        c.attributes.assign(text.size(), 0);
        c.cursor = e.edit.start;
        // Queued before its message is pushed. Each WM_IME_COMPOSITION has one queued entry, in
        // the same order, and that pairing must hold.
        QueueImeComposition(std::move(c));
        out.push_back(Message{w, WM_IME_COMPOSITION, text.empty() ? 0 : WParam(text[0]),
                              LParam(GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS), 0});
        if (text.empty()) {
            composing_ = false;
            out.push_back(Message{w, WM_IME_ENDCOMPOSITION, 0, 0, 0});
        }
        break;
    }
    case SDL_TEXTINPUT: {
        WindowHandle w = Focus(e.text.windowID);
        const std::u16string text = WideFromUtf8(e.text.text);
        if (text.empty()) break;
        // Plain typing arrives here too, without an editing event before it, so the start message
        // is supplied to keep start and end paired. Typing "a" gives start, composition with the
        // result string, then end.
        if (!composing_) out.push_back(Message{w, WM_IME_STARTCOMPOSITION, 0, 0, 0});
        composing_ = false;
        ImeComposition c;
        c.result = text;
        QueueImeComposition(std::move(c));
        // wParam holds only the first UTF-16 unit; the full text is in the queued entry.
        out.push_back(Message{w, WM_IME_COMPOSITION, WParam(text[0]), LParam(GCS_RESULTSTR), 0});
        out.push_back(Message{w, WM_IME_ENDCOMPOSITION, 0, 0, 0});
        break;
    }
    case SDL_MOUSEMOTION: {
        lastWindow_ = Focus(e.motion.windowID);
        lastPos_ = Point{e.motion.x, e.motion.y};
        // Taking SDL's state on each move corrects the mask if a press or release was missed.
        buttons_ = ButtonsFromState(e.motion.state);
        const uint32_t info = e.motion.which == SDL_TOUCH_MOUSEID ? kTouchMouseExtraInfo : 0;
        out.push_back(Message{lastWindow_, WM_MOUSEMOVE, WParam(MouseKeyState(SDL_GetModState())),
                              MakeLParam(e.motion.x, e.motion.y), info});
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        Button(e.button, out);
        break;
    case SDL_MOUSEWHEEL: {
        int32_t notches = e.wheel.y;
        // A flipped wheel reports reversed signs; negating restores the usual sense, positive away
        // from the user.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (!notches) break;
        WindowHandle w = Focus(e.wheel.windowID);
        const Geometry g = geometry_ ? geometry_(w) : Geometry{};
        const int32_t delta = notches * WHEEL_DELTA;
        // The delta is a signed 16-bit value in the high word. One notch down is -120, or 0xFF88;
        // the cast through uint16_t stops sign extension from spilling into the bits above.
        const WParam wp = (WParam(uint16_t(int16_t(delta))) << 16) | MouseKeyState(SDL_GetModState());
        // The wheel message carries the pointer in screen coordinates.
        out.push_back(Message{w, WM_MOUSEWHEEL, wp,
                              MakeLParam(g.origin.x + e.wheel.mouseX, g.origin.y + e.wheel.mouseY),
                              e.wheel.which == SDL_TOUCH_MOUSEID ? kTouchMouseExtraInfo : 0});
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        Finger(e.tfinger, out);
        break;
    default:
        break;
    }
}

} // namespace platform
