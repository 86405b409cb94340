/*
 * Feeds hand-built SDL events to SdlEventTranslator and compares the window messages that come
 * out, then follows such messages through the queue and into a window procedure. The translator
 * remembers held buttons, an open composition and fingers between events, so tests either start
 * from a fresh one or check that memory on purpose. Queue, event pump, window procedures and key
 * state are shared by the whole process, which is why tests reset them first and take their own
 * procedure or pump out again. Data that does not fit in a message, such as composition text and
 * touch records, is looked up while or after the message is handled.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/MainWindow.h"
#include "platform/Input.h"
#include "platform/SdlEvents.h"

using namespace platform;

namespace {

// Only the address is used, as a window handle that nothing else can share.
int g_window;
WindowHandle const kWin = &g_window;

// Every SDL window id leads to kWin, so the builders below can leave the id at 0. The geometry
// gives a client origin of (100, 50) and a size of 800 x 600; wheel and touch positions are
// computed from it.
SdlEventTranslator MakeTranslator()
{
    return SdlEventTranslator([](uint32_t) { return kWin; },
                              [](WindowHandle) { return SdlEventTranslator::Geometry{Point{100, 50}, Size{800, 600}}; });
}

// Builds a key event whose pressed or released state follows from its type, so the two cannot
// disagree. A nonzero repeat stands for a key being held down.
SDL_Event Key(uint32_t type, SDL_Keycode sym, SDL_Scancode sc, uint16_t mod = 0, uint8_t repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event Window(uint8_t event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// A which of SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch; the default 0 is an
// ordinary mouse.
SDL_Event Button(uint32_t type, uint8_t button, int x, int y, uint32_t which = 0)
{
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// The state is SDL's mask of buttons held during the move, not a single button number.
SDL_Event Motion(int x, int y, uint32_t state)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}

// Positive y turns the wheel up. Flipped means that SDL reports the opposite sign, so the
// translator has to negate y again.
SDL_Event Wheel(int y, bool flipped, int mx, int my)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = mx;
    e.wheel.mouseY = my;
    return e;
}

// Expected lParam of a key message: a repeat count of 1 in the low word, the scan code from bit 16
// and the flag bits above it. The scan code is SDL's own: for A it is 4, which gives 0x00040001.
// It must stay below 256 or it would run into the extended-key bit.
LParam KeyL(uint32_t scan, uint32_t bits = 0) { return LParam(1u | (scan << 16) | bits); }

// One row of the table: the name appears in failure output, and the expected message is compared
// as a whole, including the extra information in its last field.
struct Case {
    const char* name;
    SDL_Event event;
    Message expected;
};

TEST(EventTranslation, OneEventGivesOneMessage)
{
    // A release reports the key as previously down and now in transition, so both bits are set.
    const uint32_t up = kKeyPreviousBit | kKeyTransitionBit;
    // Letters arrive as upper-case codes, keypad digits count from 0x60 and function keys from
    // 0x70, so F9 is 0x78. Alt sets the context bit and turns the message into its system form;
    // F10 takes that form without Alt and without the bit. A button release has wParam 0 because
    // the button no longer counts as held. Wheel steps are 120 each in the high word as signed
    // 16-bit numbers: -120 is 0xFF88, and two flipped steps give -240, or 0xFF10.
    const Case cases[] = {
        {"letter", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), {kWin, WM_KEYDOWN, 'A', KeyL(SDL_SCANCODE_A), 0}},
        {"s for 4:3", Key(SDL_KEYDOWN, SDLK_s, SDL_SCANCODE_S), {kWin, WM_KEYDOWN, 'S', KeyL(SDL_SCANCODE_S), 0}},
        {"digit", Key(SDL_KEYDOWN, SDLK_3, SDL_SCANCODE_3), {kWin, WM_KEYDOWN, '3', KeyL(SDL_SCANCODE_3), 0}},
        {"keypad 5", Key(SDL_KEYDOWN, SDLK_KP_5, SDL_SCANCODE_KP_5), {kWin, WM_KEYDOWN, 0x65, KeyL(SDL_SCANCODE_KP_5), 0}},
        {"keypad 0", Key(SDL_KEYDOWN, SDLK_KP_0, SDL_SCANCODE_KP_0), {kWin, WM_KEYDOWN, 0x60, KeyL(SDL_SCANCODE_KP_0), 0}},
        {"F1", Key(SDL_KEYDOWN, SDLK_F1, SDL_SCANCODE_F1), {kWin, WM_KEYDOWN, 0x70, KeyL(SDL_SCANCODE_F1), 0}},
        {"F9", Key(SDL_KEYDOWN, SDLK_F9, SDL_SCANCODE_F9), {kWin, WM_KEYDOWN, 0x78, KeyL(SDL_SCANCODE_F9), 0}},
        {"F12", Key(SDL_KEYDOWN, SDLK_F12, SDL_SCANCODE_F12), {kWin, WM_KEYDOWN, 0x7B, KeyL(SDL_SCANCODE_F12), 0}},
        {"F10 is a system key", Key(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10),
         {kWin, WM_SYSKEYDOWN, 0x79, KeyL(SDL_SCANCODE_F10), 0}},
        {"Alt+Enter", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
         {kWin, WM_SYSKEYDOWN, VK_RETURN, KeyL(SDL_SCANCODE_RETURN, kKeyContextBit), 0}},
        {"Alt+F4", Key(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_RALT),
         {kWin, WM_SYSKEYDOWN, 0x73, KeyL(SDL_SCANCODE_F4, kKeyContextBit), 0}},
        {"Enter", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN), {kWin, WM_KEYDOWN, VK_RETURN, KeyL(SDL_SCANCODE_RETURN), 0}},
        {"keypad Enter", Key(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER),
         {kWin, WM_KEYDOWN, VK_RETURN, KeyL(SDL_SCANCODE_KP_ENTER, kKeyExtendedBit), 0}},
        {"Space", Key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE), {kWin, WM_KEYDOWN, VK_SPACE, KeyL(SDL_SCANCODE_SPACE), 0}},
        {"Backspace", Key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), {kWin, WM_KEYDOWN, VK_BACK, KeyL(SDL_SCANCODE_BACKSPACE), 0}},
        {"Tab", Key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB), {kWin, WM_KEYDOWN, VK_TAB, KeyL(SDL_SCANCODE_TAB), 0}},
        {"Escape", Key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), {kWin, WM_KEYDOWN, VK_ESCAPE, KeyL(SDL_SCANCODE_ESCAPE), 0}},
        {"left Shift", Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), {kWin, WM_KEYDOWN, VK_SHIFT, KeyL(SDL_SCANCODE_LSHIFT), 0}},
        {"right Ctrl", Key(SDL_KEYDOWN, SDLK_RCTRL, SDL_SCANCODE_RCTRL),
         {kWin, WM_KEYDOWN, VK_CONTROL, KeyL(SDL_SCANCODE_RCTRL, kKeyExtendedBit), 0}},
        {"Page Up", Key(SDL_KEYDOWN, SDLK_PAGEUP, SDL_SCANCODE_PAGEUP),
         {kWin, WM_KEYDOWN, VK_PRIOR, KeyL(SDL_SCANCODE_PAGEUP, kKeyExtendedBit), 0}},
        {"Page Down", Key(SDL_KEYDOWN, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN),
         {kWin, WM_KEYDOWN, VK_NEXT, KeyL(SDL_SCANCODE_PAGEDOWN, kKeyExtendedBit), 0}},
        {"Left", Key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT), {kWin, WM_KEYDOWN, VK_LEFT, KeyL(SDL_SCANCODE_LEFT, kKeyExtendedBit), 0}},
        {"Down", Key(SDL_KEYDOWN, SDLK_DOWN, SDL_SCANCODE_DOWN), {kWin, WM_KEYDOWN, VK_DOWN, KeyL(SDL_SCANCODE_DOWN, kKeyExtendedBit), 0}},
        {"Delete", Key(SDL_KEYDOWN, SDLK_DELETE, SDL_SCANCODE_DELETE),
         {kWin, WM_KEYDOWN, VK_DELETE, KeyL(SDL_SCANCODE_DELETE, kKeyExtendedBit), 0}},
        {"held key repeats", Key(SDL_KEYDOWN, SDLK_h, SDL_SCANCODE_H, 0, 1),
         {kWin, WM_KEYDOWN, 'H', KeyL(SDL_SCANCODE_H, kKeyPreviousBit), 0}},
        {"key up", Key(SDL_KEYUP, SDLK_v, SDL_SCANCODE_V), {kWin, WM_KEYUP, 'V', KeyL(SDL_SCANCODE_V, up), 0}},
        {"focus gained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), {kWin, WM_ACTIVATE, WA_ACTIVE, 0, 0}},
        {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), {kWin, WM_ACTIVATE, WA_INACTIVE, 0, 0}},
        {"exposed", Window(SDL_WINDOWEVENT_EXPOSED), {kWin, WM_PAINT, 0, 0, 0}},
        {"close button", Window(SDL_WINDOWEVENT_CLOSE), {kWin, WM_CLOSE, 0, 0, 0}},
        {"motion", Motion(10, 20, 0), {kWin, WM_MOUSEMOVE, 0, MakeLParam(10, 20), 0}},
        {"drag", Motion(-3, 20, SDL_BUTTON_RMASK), {kWin, WM_MOUSEMOVE, MK_RBUTTON, MakeLParam(-3, 20), 0}},
        {"left click", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6), {kWin, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 6), 0}},
        {"right click", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 8), {kWin, WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(7, 8), 0}},
        {"middle click", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2), {kWin, WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(1, 2), 0}},
        {"right release", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 7, 8), {kWin, WM_RBUTTONUP, 0, MakeLParam(7, 8), 0}},
        {"tap as click", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6, SDL_TOUCH_MOUSEID),
         {kWin, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 6), kPenTouchSignature | 0x80}},
        // The wheel carries screen coordinates: the client origin is (100, 50).
        {"wheel up", Wheel(1, false, 30, 40), {kWin, WM_MOUSEWHEEL, WParam(120) << 16, MakeLParam(130, 90), 0}},
        {"wheel down", Wheel(-1, false, 0, 0), {kWin, WM_MOUSEWHEEL, WParam(0xFF88) << 16, MakeLParam(100, 50), 0}},
        {"flipped wheel", Wheel(2, true, 0, 0), {kWin, WM_MOUSEWHEEL, WParam(0xFF10) << 16, MakeLParam(100, 50), 0}},
    };
    for (const auto& c : cases) {
        // A new translator for each row, because a button pressed in one row would otherwise show
        // in the wParam of the next.
        SdlEventTranslator t = MakeTranslator();
        std::vector<Message> out;
        t.Translate(c.event, out);
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0], c.expected) << c.name << ": message " << std::hex << out[0].message << " wParam "
                                      << out[0].wParam << " lParam " << out[0].lParam;
    }
}

TEST(EventTranslation, EventsWithoutMeaningGiveNothing)
{
    // An unknown key, a wheel event without vertical movement and a window event that has no
    // message of its own.
    SDL_Event ignored[] = {Key(SDL_KEYDOWN, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), Wheel(0, false, 0, 0),
                           Window(SDL_WINDOWEVENT_ENTER)};
    for (const auto& e : ignored) {
        SdlEventTranslator t = MakeTranslator();
        std::vector<Message> out;
        t.Translate(e, out);
        EXPECT_TRUE(out.empty()) << e.type;
    }
}

TEST(EventTranslation, AltWithALetterAlsoSendsTheMenuCommand)
{
    SdlEventTranslator t = MakeTranslator();
    std::vector<Message> out;
    t.Translate(Key(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_LALT), out);
    // Alt with Enter or F4 gives one message; a letter gives a second one for the menu. The key
    // message carries the upper-case code in wParam, the menu command the lower-case character in
    // lParam.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (Message{kWin, WM_SYSKEYDOWN, 'C', KeyL(SDL_SCANCODE_C, kKeyContextBit), 0}));
    EXPECT_EQ(out[1], (Message{kWin, WM_SYSCOMMAND, SC_KEYMENU, 'c', 0}));
}

TEST(EventTranslation, ButtonsHeldShowInLaterMessages)
{
    SdlEventTranslator t = MakeTranslator();
    std::vector<Message> out;
    t.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 0), out);
    t.Translate(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0), out);
    t.Translate(Wheel(1, false, 0, 0), out);
    t.Translate(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0, 0), out);
    ASSERT_EQ(out.size(), 4u);
    // A press includes its own button as well as those already held.
    EXPECT_EQ(out[1].wParam, WParam(MK_LBUTTON | MK_RBUTTON));   // left click with the right held
    // Only the low word holds the buttons; the high word of the same wParam is the wheel movement.
    EXPECT_EQ(LoWord(out[2].wParam), MK_LBUTTON | MK_RBUTTON);
    // The released button is already gone from the mask, while the left one remains.
    EXPECT_EQ(out[3].wParam, WParam(MK_LBUTTON));
}

TEST(EventTranslation, CommittedTextArrivesAsComposition)
{
    ResetMessageQueueForTest();
    SdlEventTranslator t = MakeTranslator();
    std::vector<Message> out;
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::strcpy(edit.edit.text, "かな");
    // The cursor stands after the first of the two characters; it is read back as the 1 in the
    // text recorded below.
    edit.edit.start = 1;
    t.Translate(edit, out);
    SDL_Event input{};
    input.type = SDL_TEXTINPUT;
    std::strcpy(input.text.text, "仮名");
    // The composition opened by the editing event is still open, so this adds only a result and an
    // end.
    t.Translate(input, out);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::strcpy(typed.text.text, "a");
    // Text without editing before it gets a complete composition of its own: start, result and
    // end. With two messages from each of the other events that makes seven.
    t.Translate(typed, out);

    std::vector<uint32_t> codes;
    for (const auto& m : out) codes.push_back(m.message);
    EXPECT_EQ(codes, (std::vector<uint32_t>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                            WM_IME_ENDCOMPOSITION, WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION,
                                            WM_IME_ENDCOMPOSITION}));
    EXPECT_EQ(out[1].lParam, LParam(GCS_COMPSTR | GCS_COMPATTR | GCS_CURSORPOS));
    EXPECT_EQ(out[2].lParam, LParam(GCS_RESULTSTR));

    // Each composition message brings its own text when it is dispatched.
    static std::vector<std::u16string> seen;
    seen.clear();
    SetWindowProcedure(kWin, [](WindowHandle, uint32_t msg, WParam, LParam l) -> LResult {
        if (msg != WM_IME_COMPOSITION) return 0;
        const auto& c = GetImeComposition();
        // Records the result, or the composition with its cursor after an @ sign. The cursor is
        // added as one digit, which holds for positions up to 9.
        seen.push_back(l & GCS_RESULTSTR ? c.result : c.composition + u"@" + char16_t(u'0' + c.cursor));
        // The length is in bytes, two for each UTF-16 unit: the first composition of two
        // characters reports 4.
        EXPECT_EQ(ImeCompositionLength(l & GCS_RESULTSTR ? GCS_RESULTSTR : GCS_COMPSTR),
                  int32_t(2 * (l & GCS_RESULTSTR ? c.result : c.composition).size()));
        return 0;
    });
    // All seven messages were translated before the first is dispatched, so one shared text would
    // show the last input three times.
    for (const auto& m : out) DispatchMessage(m);
    ForgetWindowProcedure(kWin);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"かな@1", u"仮名", u"a"}));
}

TEST(EventTranslation, FingersBecomeTouchRecordsInScreenHundredths)
{
    SdlEventTranslator t = MakeTranslator();
    std::vector<Message> out;
    // Coordinates are fractions of the window, from 0 to 1, as SDL reports fingers.
    auto finger = [&](uint32_t type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        t.Translate(e, out);
    };
    // The first finger to touch becomes the primary one and keeps that role while the second comes
    // and goes.
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 8, 0.25f, 0.0f);
    finger(SDL_FINGERMOTION, 8, 0.25f, 0.1f);
    finger(SDL_FINGERUP, 8, 0.25f, 0.1f);
    finger(SDL_FINGERUP, 7, 1.0f, 1.0f);
    ASSERT_EQ(out.size(), 5u);
    std::vector<TouchInput> records;
    for (const auto& m : out) {
        EXPECT_EQ(m.message, WM_TOUCH);
        // wParam is the number of touch records behind the handle in lParam; each finger event
        // makes a message with one record.
        EXPECT_EQ(m.wParam, 1u);
        TouchInput r;
        uint32_t count = 4;
        ASSERT_TRUE(ReadTouchInputs(count, uint64_t(m.lParam), uint32_t(m.wParam), &r));
        EXPECT_EQ(count, 1u);
        records.push_back(r);
        // The handle is closed once read.
        EXPECT_FALSE(GetTouchInputInfo(uint64_t(m.lParam), 1, &r));
    }
    EXPECT_EQ(records[0].x, 50000);   // (100 + 0.5 * 800) * 100
    EXPECT_EQ(records[0].y, 35000);   // (50 + 0.5 * 600) * 100
    EXPECT_EQ(records[0].flags, TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(records[1].flags, TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE);
    // Record ids keep fingers apart while both are down, and a finger keeps its id from touch to
    // release.
    EXPECT_NE(records[1].id, records[0].id);
    EXPECT_EQ(records[2].flags, TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE);
    // A release reports neither a move nor a finger in range.
    EXPECT_EQ(records[3].flags, TOUCHEVENTF_UP);
    EXPECT_EQ(records[4].flags, TOUCHEVENTF_UP | TOUCHEVENTF_PRIMARY);
    EXPECT_EQ(records[4].id, records[0].id);
    // At fraction 1.0 this is the right edge: (100 + 1.0 * 800) * 100.
    EXPECT_EQ(records[4].x, 90000);
    EXPECT_NE(records[0].id, 0u);
}

TEST(EventTranslation, TouchMadeMouseMessagesAreRecognised)
{
    ResetMessageQueueForTest();
    static bool fromTouch[2];
    SetWindowProcedure(kWin, [](WindowHandle, uint32_t, WParam w, LParam) -> LResult {
        // wParam serves as the index here, so the two messages below must use 0 and 1. The
        // question is asked inside the procedure because the answer belongs to the message being
        // dispatched.
        fromTouch[w] = IsPenOrTouchMessage();
        return 0;
    });
    DispatchMessage(Message{kWin, WM_LBUTTONDOWN, 0, 0, 0});
    // Differs from the first message in its extra information, which carries the touch signature;
    // the message code is the same.
    DispatchMessage(Message{kWin, WM_LBUTTONDOWN, 1, 0, kPenTouchSignature | 0x80});
    ForgetWindowProcedure(kWin);
    EXPECT_FALSE(fromTouch[0]);
    EXPECT_TRUE(fromTouch[1]);
}

TEST(MessageQueue, DefaultHandlingTurnsAltF4IntoClose)
{
    ResetMessageQueueForTest();
    static std::vector<uint32_t> handled;
    handled.clear();
    SetWindowProcedure(kWin, [](WindowHandle w, uint32_t msg, WParam wp, LParam lp) -> LResult {
        handled.push_back(msg);
        // Everything but the close goes on to default handling. Each message is recorded before
        // that call, so nested ones appear in the order in which they start.
        return msg == WM_CLOSE ? 0 : DefWindowProc(w, msg, wp, lp);
    });
    SdlEventTranslator t = MakeTranslator();
    std::vector<Message> out;
    t.Translate(Key(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), out);
    t.Translate(Key(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4), out);   // F4 alone is a plain key
    for (const auto& m : out) DispatchMessage(m);
    ForgetWindowProcedure(kWin);
    // Nothing here reads the queue, so the command and the close must have been sent directly from
    // default handling. They come before the plain F4, which stops at its own key message.
    EXPECT_EQ(handled, (std::vector<uint32_t>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_KEYDOWN}));
}

TEST(MessageQueue, PostQueuesAndSendCallsAtOnce)
{
    ResetMessageQueueForTest();
    static std::vector<uint32_t> handled;
    handled.clear();
    // Returns the message code, which lets the test see that SendMessage hands back the
    // procedure's result.
    SetWindowProcedure(kWin, [](WindowHandle w, uint32_t msg, WParam, LParam) -> LResult {
        handled.push_back(msg);
        // Sent from inside a handler: runs before the handler returns.
        if (msg == WM_APP_TOGGLE_SCREEN_MODE) SendMessage(w, WM_DISPLAYCHANGE, 32, MakeLParam(800, 600));
        return LResult(msg);
    });
    // This pump offers a paint message whenever it is asked. The previous pump is kept so that it
    // can be put back at the end.
    EventPump old = SetEventPump([](std::vector<Message>& out) { out.push_back(Message{kWin, WM_PAINT, 0, 0, 0}); });
    PostMessage(kWin, WM_APP_TOUCH_GESTURE, 3, 0);
    EXPECT_EQ(SendMessage(kWin, WM_APP_TOGGLE_SCREEN_MODE, 0, 0), LResult(WM_APP_TOGGLE_SCREEN_MODE));
    // The gesture was posted first but is absent here: a sent message does not wait for the queue.
    EXPECT_EQ(handled, (std::vector<uint32_t>{WM_APP_TOGGLE_SCREEN_MODE, WM_DISPLAYCHANGE}));
    Message m;
    // With false the message stays queued, so the GetMessage below returns the same one.
    ASSERT_TRUE(PeekMessage(m, false));
    EXPECT_EQ(m.message, WM_APP_TOUCH_GESTURE);
    ASSERT_TRUE(GetMessage(m));
    DispatchMessage(m);
    EXPECT_EQ(handled.back(), WM_APP_TOUCH_GESTURE);
    // An empty queue is filled from the platform's events.
    ASSERT_TRUE(PeekMessage(m, true));
    EXPECT_EQ(m.message, WM_PAINT);
    PostMessage(kWin, WM_MOUSEMOVE, 0, 0);
    PostMessage(kWin, WM_LBUTTONDOWN, 0, 0);
    PostQuitMessage(3);
    SetEventPump(nullptr);
    // An empty pump adds nothing, so only the posted messages and the quit are left to read.
    SetEventPump([](std::vector<Message>&) {});
    // The range takes in the mouse move and the button press posted above. Had they stayed,
    // GetMessage would have returned true with the move instead of reaching the quit.
    RemoveMessages(WM_MOUSEFIRST, WM_MOUSEWHEEL);
    // False means quit, but the message is still filled in, with the exit code in wParam.
    EXPECT_FALSE(GetMessage(m));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    SetEventPump(old);
    ForgetWindowProcedure(kWin);
}

} // namespace

// The key state follows the key and button messages as they are dispatched,
// whether they came from the platform or were posted by the program.
TEST(KeyState, FollowsDispatchedMessages)
{
    using namespace platform;
    // Clears keys that earlier tests may have left down, since their messages went through the
    // same dispatch.
    ResetKeyState();
    int token = 0;
    WindowHandle w = &token;
    // The procedure does nothing, so the key state must be kept by the dispatch itself.
    SetWindowProcedure(w, [](WindowHandle, uint32_t, WParam, LParam) -> LResult { return 0; });
    EXPECT_FALSE(IsKeyDown(VK_CONTROL));
    DispatchMessage(Message{w, WM_KEYDOWN, VK_CONTROL, 0, 0});
    DispatchMessage(Message{w, WM_LBUTTONDOWN, MK_LBUTTON, 0, 0});
    EXPECT_TRUE(IsKeyDown(VK_CONTROL));
    // A mouse button is tracked as a virtual key like any other, although its message carries a
    // button mask and no key code.
    EXPECT_TRUE(IsKeyDown(VK_LBUTTON));
    EXPECT_FALSE(IsKeyDown(VK_SPACE));
    DispatchMessage(Message{w, WM_KEYUP, VK_CONTROL, 0, 0});
    DispatchMessage(Message{w, WM_LBUTTONUP, 0, 0, 0});
    EXPECT_FALSE(IsKeyDown(VK_CONTROL));
    EXPECT_FALSE(IsKeyDown(VK_LBUTTON));
    // A code beyond the 256 virtual keys counts as not pressed.
    EXPECT_FALSE(IsKeyDown(1000));
    // The handle is the address of a local variable, so its registration must not outlive this
    // test.
    ForgetWindowProcedure(w);
    ResetKeyState();
}
