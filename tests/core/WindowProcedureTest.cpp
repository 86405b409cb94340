/*
 * Drives the window procedure with hand-made messages and checks which calls reach the core. A
 * recording core takes the place of the real one and turns calls into short strings, which the
 * tests compare in order. Keys, mouse buttons, the wheel and touches become action or gesture
 * codes; the game state, an open screen and an active text entry decide whether they pass. The
 * core pointer, the parameters, the screen flags and the procedure's own memory are shared by the
 * process, so the fixture sets them up and clears them around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/MainWindow.h"
#include "base/Singleton.h"
#include "base/TextEntry.h"
#include "core/Entry.h"
#include "core/IVKXXCore.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "core/WindowProcedure.h"
#include "platform/Input.h"
#include "support/FakeWindowSystem.h"

using namespace platform;

namespace {

// Records every call the window procedure makes on the core.
class RecordingCore : public IVKXXCore {
public:
    std::vector<std::string> calls;
    // While this is true, a screen toggle leaves just the fading question in calls.
    bool fading = true;

    // The overrides with no push_back leave no trace, so a test that expects an empty list cannot
    // notice them.
    bool Init() override { return true; }
    void Release() override { calls.push_back("release"); }
    void AllocateScreenBuffers(int32_t, int32_t) override {}
    void Resize(int32_t, int32_t) override {}
    void Update() override {}
    void Draw(UDIB*) override { calls.push_back("draw"); }
    void PushButton(char16_t c) override { calls.push_back(std::string("push ") + Code(c)); }
    void InputKey(char16_t c) override { calls.push_back("key " + std::to_string(int(c))); }
    void TouchGesture(int32_t g) override { calls.push_back("gesture " + std::to_string(g)); }
    void MouseMoved(int32_t dx, int32_t dy) override
    {
        calls.push_back("moved " + std::to_string(dx) + "," + std::to_string(dy));
    }
    // The question itself is recorded, which lets a test see that a toggle passed the game state
    // check.
    bool IsFading() override
    {
        calls.push_back("fading?");
        return fading;
    }
    void ConfirmQuit() override { calls.push_back("confirm quit"); }
    void QuitReplay() override {}
    void DeveloperReport() override { calls.push_back("report"); }
    void CopyBacklogToClipboard() override {}
    void SnapshotBuffers() override {}
    bool SaveSystemData() override { return true; }
    bool LoadSystemData() override { return true; }
    bool SaveGame(int32_t) override { return true; }
    bool LoadGame(int32_t) override { return true; }

    // Printable ASCII stands for itself, other codes become a number sign and the decimal value:
    // え, U+3048, would read #12360.
    static std::string Code(char16_t c)
    {
        if (c >= 0x20 && c < 0x7F) return std::string(1, char(c));
        return "#" + std::to_string(int(c));
    }
};

class WindowProcedure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<ScreenStateFlags>::Reset();
        ResetWindowProcedureState();
        SetWindowProcedure(window, MainWndProc);
        CorePointer() = &core;
        // Has to follow the reset, which would discard it. A new object starts in state 0, where
        // toggles are refused unless a screen is open.
        GetSystemParameter().gameState = 1;
    }
    void TearDown() override
    {
        // The shared pointer refers to a member of this fixture and must not outlive it. The same
        // goes for the active text entry below: tests register local objects, which are gone by
        // now.
        CorePointer() = nullptr;
        ForgetWindowProcedure(window);
        SetActiveTextEntry(nullptr);
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<ScreenStateFlags>::Reset();
        ResetWindowProcedureState();
    }
    // Calls the procedure directly, so the message skips the queue. What the procedure posts in
    // turn has to be fetched with PeekMessage, as the touch test does.
    void Send(uint32_t message, WParam w = 0, LParam l = 0) { MainWndProc(window, message, w, l); }
    // Returns the calls so far and leaves the list empty, so each check sees only what happened
    // since the last one.
    std::vector<std::string> Take() { return std::exchange(core.calls, {}); }

    ScopedFakeWindowSystem fake;
    int windowToken = 0;
    // The address of a member serves as a handle that is unique and not null; windowToken is never
    // read.
    WindowHandle window = &windowToken;
    RecordingCore core;
};

} // namespace

TEST_F(WindowProcedure, KeysBecomeActionCodes)
{
    // The number pad and F1 to F9 pass on their key code as the character: VK_NUMPAD0 is 0x60, the
    // backquote, and VK_F1 is 0x70, the letter p. The letters A and Z do nothing as keys, although
    // they are also the codes of Return and of a middle click.
    struct Case {
        uint32_t key;
        const char* call;   // null: nothing reaches the core
    } cases[] = {
        {VK_BACK, "push Q"},   {VK_TAB, "push B"},    {VK_RETURN, "push A"}, {VK_SPACE, "push A"},
        {VK_SHIFT, "push X"},  {VK_CONTROL, "push C"}, {VK_PRIOR, "push <"}, {VK_NEXT, "push >"},
        {VK_LEFT, "push L"},   {VK_UP, "push U"},     {VK_RIGHT, "push R"},  {VK_DOWN, "push D"},
        {'H', "push H"},       {'I', "push I"},       {'V', "push V"},       {'0', "push 0"},
        {'9', "push 9"},       {VK_NUMPAD0, "push `"}, {VK_NUMPAD0 + 9, "push i"}, {VK_F1, "push p"},
        {VK_F1 + 8, "push x"}, {VK_F10, nullptr},     {VK_F11, nullptr},     {VK_F12, "report"},
        {'A', nullptr},        {'Z', nullptr},        {VK_DELETE, nullptr},
    };
    for (const auto& c : cases) {
        Send(WM_KEYDOWN, c.key);
        const auto calls = Take();
        if (c.call) {
            ASSERT_EQ(calls.size(), 1u) << c.key;
            EXPECT_EQ(calls[0], c.call) << c.key;
        } else {
            EXPECT_TRUE(calls.empty()) << c.key;
        }
    }
}

TEST_F(WindowProcedure, EscapeAsksEvenWithAScreenOpenAndTextEntryTakesEditingKeys)
{
    GetScreenStateFlags().SetScreenId(48);
    Send(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(Take(), std::vector<std::string>{"confirm quit"});

    TextEntry entry;
    SetActiveTextEntry(&entry);
    for (uint32_t key : {VK_BACK, VK_RETURN, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_DELETE}) Send(WM_KEYDOWN, key);
    // Letters and the space bar give no call while an entry is active, not even the usual push A
    // for space. The editing keys above arrive as plain key numbers through InputKey instead.
    Send(WM_KEYDOWN, 'A');
    Send(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(Take(), (std::vector<std::string>{"key 8", "key 13", "key 37", "key 38", "key 39", "key 40", "key 46"}));

    // Without a core only Escape does anything (and then closes at once).
    CorePointer() = nullptr;
    Send(WM_KEYDOWN, VK_RETURN);
    EXPECT_TRUE(Take().empty());
}

TEST_F(WindowProcedure, GestureCodesAtTheirBoundaries)
{
    // Below 16 pixels the click code passed in comes back. From there on the angle decides,
    // measured from the right towards the bottom of the screen, and a boundary belongs to the
    // sector that starts at it: 45 is down, 135 left, 225 up and 315 right.
    struct Case {
        int32_t dx, dy;
        char16_t code;
    } cases[] = {
        {11, 11, u'B'},    // 15.6 pixels: a click
        {16, 0, u's'},     // exactly 16: a gesture
        {-16, 0, u'r'},   {0, -16, u'u'}, {0, 16, u'v'},
        {-20, 20, u'r'},   // 135 degrees
        {-20, -20, u'u'},  // 225
        {20, -20, u's'},   // 315
        {20, 20, u'v'},    // 45
        {20, 19, u's'},    // 43.5
    };
    for (const auto& c : cases) EXPECT_EQ(GestureCode(u'B', c.dx, c.dy), c.code) << c.dx << "," << c.dy;
    EXPECT_EQ(GestureCode(u'Z', 3, 4), u'Z');

    // The right button moves 40 pixels up, which makes u. The middle one moves under 3 pixels and
    // stays the click code Z.
    Send(WM_RBUTTONDOWN, 0, MakeLParam(100, 100));
    Send(WM_RBUTTONUP, 0, MakeLParam(100, 60));
    Send(WM_MBUTTONDOWN, 0, MakeLParam(10, 10));
    Send(WM_MBUTTONUP, 0, MakeLParam(12, 12));
    EXPECT_EQ(Take(), (std::vector<std::string>{"push u", "push Z"}));

    GetSystemParameter().mouseGesture = 0;   // gestures off: the code at once
    Send(WM_RBUTTONDOWN, 0, MakeLParam(0, 0));
    // The release is 100 pixels away but adds nothing, since the press has already sent its code.
    Send(WM_RBUTTONUP, 0, MakeLParam(100, 0));
    EXPECT_EQ(Take(), std::vector<std::string>{"push B"});
}

TEST_F(WindowProcedure, LeftButtonWheelAndMouseMoves)
{
    Send(WM_LBUTTONDOWN, 0);
    Send(WM_LBUTTONDOWN, MK_RBUTTON);
    Send(WM_LBUTTONDOWN, MK_MBUTTON);
    GetSystemParameter().gameState = 2;
    // In state 2 the held middle button no longer changes the click, which gives A again.
    Send(WM_LBUTTONDOWN, MK_MBUTTON);
    // The wheel distance is the signed upper half of the low 32 bits. Going through uint16_t keeps
    // the sign out of the higher bits: -120 becomes 0xFF88 before the shift.
    Send(WM_MOUSEWHEEL, WParam(uint16_t(-120)) << 16);
    Send(WM_MOUSEWHEEL, WParam(120) << 16);
    EXPECT_EQ(Take(), (std::vector<std::string>{"push A", "push C", "push Q", "push A", "push >", "push <"}));

    // The first move has no earlier position to compare with and reports 0,0. The second gives 45
    // - 50 = -5 and 70 - 60 = 10. This relies on SetUp clearing the remembered position.
    Send(WM_MOUSEMOVE, 0, MakeLParam(50, 60));
    Send(WM_MOUSEMOVE, 0, MakeLParam(45, 70));
    EXPECT_EQ(Take(), (std::vector<std::string>{"moved 0,0", "moved -5,10"}));
}

TEST_F(WindowProcedure, ScreenTogglesAreGatedByGameState)
{
    // State 0 needs an open screen, states 1 and 3 pass without one, and state 4 is refused even
    // with one.
    struct Case {
        int32_t state;
        bool screenOpen;
        bool asks;   // reaches the fading check
    } cases[] = {
        {2, false, false}, {4, true, false}, {0, false, false}, {0, true, true}, {1, false, true}, {3, false, true},
    };
    for (const auto& c : cases) {
        GetSystemParameter().gameState = c.state;
        // Cleared on every pass, or a screen opened by one case would still count in the next.
        GetScreenStateFlags().ClearScreenId();
        if (c.screenOpen) GetScreenStateFlags().SetScreenId(16);
        Send(WM_APP_TOGGLE_FOUR_THREE);
        EXPECT_EQ(Take().size(), c.asks ? 1u : 0u) << c.state << " " << c.screenOpen;
    }
    GetSystemParameter().gameState = 1;
    Send(WM_KEYDOWN, 'S');   // the 4:3 key sends the toggle
    EXPECT_EQ(Take(), std::vector<std::string>{"fading?"});
    Send(WM_APP_TOUCH_GESTURE, 3);
    EXPECT_EQ(Take(), std::vector<std::string>{"gesture 3"});
}

TEST_F(WindowProcedure, TouchTapsSwipesAndTwoFingers)
{
    // A swipe starts at 48 pixels along either axis; 47 is still a tap, code 0.
    EXPECT_EQ(TouchSwipeGesture(47, 0), 0);
    EXPECT_EQ(TouchSwipeGesture(48, 0), 5);
    EXPECT_EQ(TouchSwipeGesture(-48, 0), 4);
    EXPECT_EQ(TouchSwipeGesture(0, -48), 2);
    EXPECT_EQ(TouchSwipeGesture(0, 48), 3);

    auto touch = [](uint32_t id, uint32_t flags, int32_t x, int32_t y) {
        TouchInput t;
        t.id = id;
        t.flags = flags;
        // 14899 hundredths is pixel 148 and 10099 is pixel 100, so the first swipe below is
        // exactly 48 pixels long.
        t.x = x * 100 + 99;   // hundredths, truncated
        t.y = y * 100;
        return t;
    };
    // Puts the contacts in the shared buffer, processes them and empties the queue, returning the
    // gestures in order. An empty result means no gesture was posted, which differs from a tap,
    // posted as 0.
    auto run = [&](std::vector<TouchInput> inputs) {
        TouchBuffer() = inputs;
        ProcessTouchInputs(window, uint32_t(inputs.size()));
        std::vector<WParam> gestures;
        Message m;
        while (PeekMessage(m, true))
            if (m.message == WM_APP_TOUCH_GESTURE) gestures.push_back(m.wParam);
        return gestures;
    };
    EXPECT_EQ(run({touch(7, TOUCHEVENTF_DOWN, 100, 100), touch(7, TOUCHEVENTF_UP, 148, 100)}),
              std::vector<WParam>{5});
    EXPECT_EQ(GetSystemParameter().touchState, 0);
    EXPECT_EQ(run({touch(7, TOUCHEVENTF_DOWN, 100, 100), touch(7, TOUCHEVENTF_UP, 110, 90)}), std::vector<WParam>{0});
    // A second finger makes a two-finger tap, whichever finger lifts first.
    EXPECT_EQ(run({touch(1, TOUCHEVENTF_DOWN, 0, 0), touch(2, TOUCHEVENTF_DOWN, 50, 0)}), std::vector<WParam>{});
    // The state is kept between calls to run, so the lift in the next call still belongs to these
    // two fingers.
    EXPECT_EQ(GetSystemParameter().touchState, 3);
    EXPECT_EQ(run({touch(2, TOUCHEVENTF_UP, 50, 0)}), std::vector<WParam>{1});
    // The first finger travels 200 pixels, enough for a swipe, but with two fingers down the
    // result is still the two-finger tap.
    EXPECT_EQ(run({touch(1, TOUCHEVENTF_DOWN, 0, 0), touch(2, TOUCHEVENTF_DOWN, 50, 0), touch(1, TOUCHEVENTF_UP, 200, 0)}),
              std::vector<WParam>{1});
    // The buffer is shared and TearDown does not clear it.
    TouchBuffer().clear();
}

TEST_F(WindowProcedure, TypedCharactersAreTextNotCommands)
{
    TextEntry entry;
    entry.lines = {u"いう"};
    entry.caretColumn = 1;
    SetActiveTextEntry(&entry);
    // "%" and "(" share their codes with the Left and Down keys: typed, they
    // must not move the caret (the entry takes wide characters only).
    platform::ImeComposition c;
    c.result = u"%(あ";
    QueueImeComposition(c);
    // The message carries just a flag saying that result text exists, so the composition must be
    // made current before it is sent.
    ActivateNextImeComposition();
    Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    ASSERT_EQ(entry.lines.size(), 1u);
    EXPECT_EQ(entry.lines[0], u"いあう");
    EXPECT_EQ(entry.caretColumn, 2);

    // The caret stands at 2, after the inserted あ, so Backspace removes that character.
    InputKeyToTextEntry(VK_BACK);
    EXPECT_EQ(entry.lines[0], u"いう");
    InputKeyToTextEntry(VK_RETURN);
    EXPECT_EQ(entry.lines.size(), 2u);

    // An entry without lines has nothing to insert into until the first character arrives.
    TextEntry empty;
    SetActiveTextEntry(&empty);
    InsertTypedCharacter(u'え');   // the first line is made on the way
    ASSERT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(empty.lines[0], u"え");
}
