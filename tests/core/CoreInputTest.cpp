// The action codes: what each code runs in each game state, with and without
// a system screen, while fading, with auto, skip or the overlay on and with a
// system button under the pointer; one action a frame; touch gestures.
#include <gtest/gtest.h>

#include <sstream>

#include "core/CoreFixture.h"
#include "platform/InstanceLock.h"
#include "screens/SystemScreen.h"

using namespace platform;

namespace {

// A screen that records the wheel.
class WheelScreen : public ISystemScreen {
public:
    // Not owned; it has to be set before the first Wheel call. Run points it at a local vector,
    // which it can still read after the screen has been handed over to the core.
    std::vector<float>* wheels = nullptr;
    bool Open(int32_t, UDIB*, UDIB*, UDIB*) override { return true; }
    bool Update(UDIB&) override { return false; }
    bool Decide() override { return true; }
    void Wheel(float step) override { wheels->push_back(step); }
};

// Bits of this test alone, combined with |. Run translates them into the real flags and settings,
// so their values need not match those of ScreenStateFlags. If kScreen and kBacklog were both
// given, kScreen would win.
enum Condition : uint32_t {
    kNone = 0,
    kScreen = 1,      // the configuration screen (48) is open
    kBacklog = 2,     // the backlog screen (64) is open
    kFading = 4,
    kAuto = 8,
    kSkip = 16,
    kOverlay = 32,
    kRead = 64,       // the message on screen was read before
    kSkipUnread = 128,
    kReplay = 256,
    kInactive = 512,  // the main window is not active
};

// One input and its full result. The expected text is compared as a whole, so a missing call, an
// extra one or a different order fails the row. An empty text means the code must do nothing that
// is recorded.
struct Row {
    char16_t code;
    int32_t state;
    uint32_t conditions;
    // The system button under the pointer, or -1 for none.
    int32_t hovered;
    const char* expected;   // the calls, blank-separated; "wait" when the deadline became "at once"
};

// Works without a game folder, a started program or Init: the core is made on the stack and its
// state is set directly. Only the test of the arrow keys creates a window.
class CoreInput : public ::testing::Test {
protected:
    // Run resets again for each row; this reset serves the tests that make their own core, and the
    // one in TearDown leaves nothing behind for other tests.
    void SetUp() override { ResetCoreProcessState(); }
    void TearDown() override { ResetCoreProcessState(); }

    // Sets up the row's state, sends one input and writes down the effects as text. Each call
    // starts from nothing, so the rows do not depend on their order.
    std::string Run(const Row& row)
    {
        // Has to come before the core is made and before the references below are taken, since it
        // replaces the objects they refer to.
        ResetCoreProcessState();
        RecordingCore core;
        std::vector<float> wheels;
        CSystemParameter& sp = GetSystemParameter();
        ScreenStateFlags& flags = GetScreenStateFlags();
        GetMainWindow()->SetActive((row.conditions & kInactive) == 0);
        sp.gameState = row.state;
        sp.skipUnread = (row.conditions & kSkipUnread) ? 1 : 0;
        // Makes the two kinds of screen tell apart in the result: '<' on the backlog gives "Wheel
        // -3", on the configuration screen "Wheel -0.05".
        sp.backlogWheelStep = 3;
        core.messageRead = (row.conditions & kRead) ? 1 : 0;
        core.hoveredButton = row.hovered;
        // A length above zero makes the core count as fading. FadeEnd is only recorded here, so
        // the length stays set for the whole action.
        if (row.conditions & kFading) core.fadeLength = 500.0;
        // ClearAuto and ClearSkip are recorded but not run, so flags set here stay on during the
        // action. With kAuto, 'A' in state 1 therefore shows just "ClearSkip ClearAuto": stopping
        // auto uses up the click and the wait does not end.
        if (row.conditions & kAuto) flags.word0 |= ScreenStateFlags::kAuto;
        if (row.conditions & kSkip) flags.word0 |= ScreenStateFlags::kSkip;
        if (row.conditions & kOverlay) flags.word0 |= ScreenStateFlags::kOverlay;
        if (row.conditions & kReplay) flags.word0 |= ScreenStateFlags::kReplay;
        if (row.conditions & (kScreen | kBacklog)) {
            const int32_t id = (row.conditions & kScreen) ? 48 : 64;
            auto screen = std::make_unique<WheelScreen>();
            screen->wheels = &wheels;
            // The plain pointer is taken before Register receives ownership, because SetCurrent
            // needs it after the unique_ptr has been moved from.
            ISystemScreen* s = screen.get();
            core.screens.Register(id, std::move(screen));
            core.screens.SetCurrent(s);
            // The open screen is held in two places, the core's screens and the flags, and both
            // are filled in so that they agree.
            flags.SetScreenId(id);
        }
        // The letters g to j are not sent as action codes but choose a gesture number: 'i' calls
        // TouchGesture(5). What the gesture leads to is recorded like any other input, so a tap in
        // state 1 gives the same text as 'A'.
        if (row.code == u'g')
            core.TouchGesture(0);
        else if (row.code == u'h')
            core.TouchGesture(1);
        else if (row.code == u'i')
            core.TouchGesture(5);
        else if (row.code == u'j')
            core.TouchGesture(2);
        else
            core.PushButton(row.code);

        std::ostringstream out;
        // tellp() is 0 while nothing has been written, so the blank goes between entries and not
        // in front of the first one.
        for (const std::string& c : core.calls) out << (out.tellp() ? " " : "") << c;
        // Wheel steps are collected apart from the calls and follow them in the text, so a row
        // does not show their order relative to each other.
        for (float w : wheels) out << (out.tellp() ? " " : "") << "Wheel " << w;
        if (core.waitDeadline == CVKXXCoreBasic::kWaitAtOnce) out << (out.tellp() ? " " : "") << "wait";
        // Only for 'C', and only when skip was off before and is on now. Code 'C' in state 1 on a
        // read message first gives "EndMessageWait", then " skip" and the key flag as a number:
        // "EndMessageWait skip1".
        if (row.code == u'C' && (flags.word0 & ScreenStateFlags::kSkip) && !(row.conditions & kSkip))
            out << " skip" << int(sp.skipKeyFlag);
        return out.str();
    }
};

// Touch gestures are given as 'g' (tap), 'h' (two fingers), 'i' (swipe right), 'j' (swipe up).
const Row kRows[] = {
    // Decide.
    {u'A', 0, kNone, -1, "ClearSkip ClearAuto"},
    {u'A', 0, kScreen, -1, "ScreenDecide"},
    {u'A', 1, kFading, -1, "ClearSkip ClearAuto FadeEnd"},
    {u'A', 1, kNone, -1, "ClearSkip EndMessageWait"},
    {u'A', 1, kScreen, -1, "ScreenDecide"},
    {u'A', 1, kAuto, -1, "ClearSkip ClearAuto"},
    {u'A', 1, kOverlay, 5, "ClearSkip CloseOverlay"},
    {u'A', 1, kNone, 5, "ClearSkip RunButtonAction 5"},
    {u'A', 2, kNone, -1, "ClearSkip ClearAuto FinishMessage"},
    {u'A', 2, kNone, 5, "ClearSkip ClearAuto FinishMessage RunButtonAction 5"},
    {u'A', 2, kNone, 12, "ClearSkip ClearAuto RunButtonAction 12"},
    {u'A', 2, kNone, 14, "ClearSkip ClearAuto RunButtonAction 14"},
    {u'A', 3, kNone, -1, "ChoiceDecide"},
    {u'A', 4, kNone, -1, "wait"},
    {u'A', 5, kNone, -1, ""},
    {u'A', 6, kNone, -1, "TitleDecide"},
    {u'A', 7, kNone, -1, "MapDecide"},
    {u'A', 8, kNone, -1, "MuseumInput"},
    {u'A', 9, kNone, -1, "CustomMapDecide"},
    {u'A', 1, kInactive, -1, ""},
    // Cancel.
    {u'B', 0, kNone, -1, "ClearSkip ClearAuto"},
    {u'B', 0, kScreen, -1, "ScreenDecide cancel"},
    {u'B', 1, kFading, -1, ""},
    {u'B', 1, kNone, -1, "ClearSkip OpenOverlay"},
    {u'B', 1, kOverlay, -1, "ClearSkip CloseOverlay"},
    {u'B', 1, kAuto, -1, "ClearSkip ClearAuto"},
    {u'B', 2, kNone, -1, "ClearSkip ClearAuto FinishMessage"},
    {u'B', 3, kNone, -1, "OpenOverlay"},
    {u'B', 3, kScreen, -1, "ScreenDecide cancel"},
    {u'B', 9, kOverlay, -1, "CloseOverlay"},
    {u'B', 4, kNone, -1, ""},
    {u'B', 6, kNone, -1, ""},
    {u'B', 6, kScreen, -1, "ScreenDecide cancel"},
    {u'B', 7, kScreen, -1, "ScreenDecide cancel"},
    {u'B', 7, kNone, -1, "MapDecide cancel"},
    {u'B', 8, kNone, -1, "MuseumInput cancel"},
    // Skip this message.
    {u'C', 1, kRead, -1, "EndMessageWait skip1"},
    {u'C', 1, kNone, -1, ""},
    {u'C', 1, kSkipUnread, -1, "EndMessageWait skip1"},
    {u'C', 1, kRead | kSkip, -1, ""},
    {u'C', 1, kRead | kScreen, -1, ""},
    {u'C', 1, kRead | kOverlay, -1, ""},
    {u'C', 1, kRead | kFading, -1, "FadeEnd EndMessageWait skip1"},
    {u'C', 2, kRead, -1, "FinishMessage"},
    // Quit the replay.
    {u'Q', 1, kNone, -1, "ClearSkip ClearAuto QuitReplay"},
    {u'Q', 0, kNone, -1, ""},
    {u'Q', 1, kScreen, -1, ""},
    {u'Q', 1, kFading, -1, ""},
    // Buttons and keys of their own.
    {u'V', 1, kNone, -1, "VoiceAction"},
    {u'Y', 1, kNone, -1, "SkipAction"},
    {u'X', 1, kNone, -1, "AutoAction AutoExAction"},
    {u'p', 1, kNone, -1, "QuickSaveAction"},
    {u'q', 1, kNone, -1, "QuickLoadAction"},
    {u'r', 1, kNone, -1, "SaveAction"},
    {u's', 1, kNone, -1, "LoadAction"},
    {u't', 1, kNone, -1, "ConfigAction"},
    {u'u', 1, kNone, -1, "StatusAction"},
    {u'v', 1, kNone, -1, "DressAction"},
    {u'w', 1, kNone, -1, "Snapshot"},
    {u'x', 1, kNone, -1, "SendThumbnailToMonitor"},
    {u'0', 1, kNone, -1, ""},
    {char16_t(0x60), 1, kNone, -1, ""},
    {char16_t(0x79), 1, kNone, -1, ""},
    // Hair and cut-in display.
    {u'H', 1, kNone, -1, "Redraw"},
    {u'I', 3, kNone, -1, "Redraw"},
    {u'H', 0, kNone, -1, ""},
    {u'H', 1, kScreen, -1, ""},
    {u'I', 8, kNone, -1, ""},
    // Configuration.
    {u'Z', 1, kNone, -1, "ConfigAction"},
    {u'Z', 1, kScreen, -1, ""},
    {u'Z', 1, kFading, -1, ""},
    {u'Z', 8, kReplay, -1, "MuseumInput"},
    // Back.
    {u'<', 1, kNone, -1, "LogAction"},
    {u'<', 7, kNone, -1, "LogAction"},
    {u'<', 0, kNone, -1, ""},
    {u'<', 2, kNone, -1, ""},
    {u'<', 1, kFading, -1, ""},
    {u'<', 1, kScreen, -1, "Wheel -0.05"},
    {u'<', 1, kBacklog, -1, "Wheel -3"},
    // Forward.
    {u'>', 1, kNone, -1, "EndMessageWait"},
    {u'>', 1, kOverlay, -1, "CloseOverlay"},
    {u'>', 2, kNone, -1, "FinishMessage"},
    {u'>', 3, kNone, -1, ""},
    {u'>', 9, kOverlay, -1, "CloseOverlay"},
    {u'>', 4, kNone, -1, "wait"},
    {u'>', 1, kAuto, -1, ""},
    {u'>', 1, kSkip, -1, ""},
    {u'>', 1, kFading, -1, "FadeEnd EndMessageWait"},
    {u'>', 1, kScreen, -1, "Wheel 0.05"},
    {u'>', 1, kBacklog | kAuto, -1, "Wheel 3"},
    // Touch.
    {u'g', 1, kNone, -1, "ClearSkip EndMessageWait"},
    {u'h', 1, kNone, -1, "ClearSkip OpenOverlay"},
    {u'i', 1, kNone, -1, "SkipAction"},
    {u'i', 1, kReplay, -1, ""},
    {u'j', 1, kNone, -1, ""},
};

TEST_F(CoreInput, EachCodeByStateAndCondition)
{
    for (const Row& row : kRows) {
        // The message names the row, since all of them share this line. EXPECT lets the remaining
        // rows run after a failure. The code is printed as a number too, because some codes are
        // hard to recognise as characters.
        EXPECT_EQ(Run(row), row.expected) << "code " << char(row.code) << " (" << int(row.code) << ") state "
                                          << row.state << " conditions " << row.conditions << " hovered "
                                          << row.hovered;
    }
}

TEST_F(CoreInput, HairAndCutInTogglesFlipTheirSettings)
{
    RecordingCore core;
    GetMainWindow()->SetActive(true);
    CSystemParameter& sp = GetSystemParameter();
    sp.gameState = 1;
    // Copies from before the input. The test asks only that each setting changes, not which value
    // it starts from.
    const uint8_t hair = sp.effectSetting5, cutIn = sp.cutIn;
    core.PushButton(u'H');
    // Ends the frame. Without it the second code would count as a repeated input of the same frame
    // and be dropped.
    core.Update();
    core.PushButton(u'I');
    EXPECT_NE(sp.effectSetting5, hair);
    EXPECT_NE(sp.cutIn, cutIn);
}

// Two clicks in one frame act once (the second is logged); the next frame
// takes the next one.
TEST_F(CoreInput, OneActionAFrame)
{
    // Set up before the input, so that the line about the dropped second input is caught.
    LogCapture log;
    RecordingCore core;
    GetMainWindow()->SetActive(true);
    GetSystemParameter().gameState = 5;   // a state in which the frame itself does nothing
    core.PushButton(u'V');
    core.PushButton(u'V');
    EXPECT_EQ(core.calls, (std::vector<std::string>{"VoiceAction"}));
    EXPECT_NE(Utf8FromWide(log.Text()).find("PushButton : 連続入力が発生しました。\n"), std::string::npos);
    // The update opens the next frame, after which an action is accepted again.
    core.Update();
    core.PushButton(u'V');
    EXPECT_EQ(core.calls, (std::vector<std::string>{"VoiceAction", "VoiceAction"}));
}

// Pending mouse messages are dropped by an action, so a click queued behind
// it does not act as well.
TEST_F(CoreInput, AnActionDropsPendingMouseMessages)
{
    RecordingCore core;
    GetMainWindow()->SetActive(true);
    // Posted without a window, as this test creates none. Two kinds of mouse message and one key
    // message show that the action removes the first two and leaves the key alone.
    PostMessage(nullptr, WM_LBUTTONDOWN, 0, 0);
    PostMessage(nullptr, WM_MOUSEWHEEL, 0, 0);
    PostMessage(nullptr, WM_KEYDOWN, VK_SPACE, 0);
    core.PushButton(u'V');
    Message m;
    // With true the message is taken out of the queue, so the second call below proves that
    // nothing else was left.
    ASSERT_TRUE(PeekMessage(m, true));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_FALSE(PeekMessage(m, true));
}

// Arrow keys move the pointer by 8 game pixels, held inside the game.
TEST_F(CoreInput, ArrowsMoveThePointerInsideTheGame)
{
    // The pointer needs a position to be moved from, so this test creates a window on a fake
    // desktop.
    ScopedFakeWindowSystem fake;
    GetSystemParameter().screenWidth = 320;
    MainWindow* mw = GetMainWindow();
    // Takes the process-wide instance lock, which the last line gives back. The reset in TearDown
    // does not include that lock.
    ASSERT_EQ(mw->CheckSingleInstance(UniqueInstanceName()), 0);
    ASSERT_NE(mw->Create(u"t", 320, 240, SW_SHOW), nullptr);
    mw->SetActive(true);
    RecordingCore core;
    GetSystemParameter().gameState = 1;
    struct Step {
        char16_t code;
        Point from, to;
    };
    // The last two steps hit an edge: 3 - 8 = -5 is held at 0, and 236 + 8 = 244 is held at 239,
    // the last row of a game 240 pixels high.
    const Step steps[] = {
        {u'L', {100, 100}, {92, 100}}, {u'R', {100, 100}, {108, 100}}, {u'U', {100, 100}, {100, 92}},
        {u'D', {100, 100}, {100, 108}}, {u'L', {3, 5}, {0, 5}},         {u'D', {316, 236}, {316, 239}},
    };
    for (const Step& s : steps) {
        // Each step places the pointer anew, so an error in one does not carry over into the next.
        ASSERT_TRUE(mw->SetCursorGamePos(s.from));
        core.PushButton(s.code);
        // Lets the next step's code through, as only one action is taken in a frame.
        core.Update();
        Point now;
        ASSERT_TRUE(mw->GetCursorGamePos(now));
        EXPECT_EQ(now, s.to) << char(s.code);
    }
    GetInstanceLock().Release();
}

} // namespace
