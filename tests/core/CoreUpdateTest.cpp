// The frame by game state on a manual clock: waits, the auto-ex countdown
// and the cursor's auto-hide across the wrap of the millisecond clock, the
// fade taking the frame, the end of the script, and quitting.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/CoreFixture.h"
#include "scene/MessageWindow.h"

using namespace platform;

namespace {

class CoreUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreProcessState();
        clock_.SetMilliseconds(0xFFFFFF00u);   // 256 ms before the wrap
        core_.forward = true;
        GetMainWindow()->SetActive(true);
    }
    void TearDown() override { ResetCoreProcessState(); }

    // The calls of one frame.
    std::vector<std::string> Frame()
    {
        core_.calls.clear();
        core_.Update();
        return core_.calls;
    }

    ManualClock clock_;
    ScopedClock useClock_{clock_};
    RecordingCore core_;
};

using Calls = std::vector<std::string>;

TEST_F(CoreUpdate, TimedWaitEndsOnceTheDeadlinePassesAcrossTheWrap)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.gameState = 4;
    core_.waitDeadline = CVKXXCoreBasic::DeadlineAfter(GetMilliseconds(), 400);   // lands after the wrap
    EXPECT_EQ(Frame(), Calls{});
    clock_.Advance(300);   // wrapped, 100 ms short
    EXPECT_EQ(Frame(), Calls{});
    EXPECT_EQ(sp.gameState, 4);
    clock_.Advance(100);
    EXPECT_EQ(Frame(), (Calls{"EndMessageWait", "ExecuteScript"}));
    EXPECT_EQ(sp.gameState, 0);
    EXPECT_EQ(core_.waitDeadline, 0u);
}

TEST_F(CoreUpdate, DeadlinesNeverTakeTheSpecialValues)
{
    EXPECT_EQ(CVKXXCoreBasic::DeadlineAfter(0xFFFFFF00u, 0x100), 2u);
    EXPECT_EQ(CVKXXCoreBasic::DeadlineAfter(0xFFFFFF00u, 0x101), 2u);
    EXPECT_EQ(CVKXXCoreBasic::DeadlineAfter(0xFFFFFF00u, 0xFF), 0xFFFFFFFEu);
    EXPECT_EQ(CVKXXCoreBasic::DeadlineAfter(5, 10), 15u);
    // "At once" has passed whatever the clock says.
    EXPECT_TRUE(CVKXXCoreBasic::DeadlinePassed(CVKXXCoreBasic::kWaitAtOnce, 0x90000000u));
    EXPECT_FALSE(CVKXXCoreBasic::DeadlinePassed(0x10, 0xFFFFFFF0u));
    EXPECT_TRUE(CVKXXCoreBasic::DeadlinePassed(0xFFFFFFF0u, 0x10));
}

TEST_F(CoreUpdate, WaitAtOnceEndsOnTheNextFrameLateInTheClock)
{
    clock_.SetMilliseconds(0xA0000000u);
    GetSystemParameter().gameState = 4;
    GetMainWindow()->SetActive(true);
    core_.PushButton(u'A');   // the decide action in a timed wait
    EXPECT_EQ(core_.waitDeadline, CVKXXCoreBasic::kWaitAtOnce);
    EXPECT_EQ(Frame(), (Calls{"EndMessageWait", "ExecuteScript"}));
}

TEST_F(CoreUpdate, WaitForIdleEndsWhenNothingMoves)
{
    GetSystemParameter().gameState = 4;
    core_.waitDeadline = CVKXXCoreBasic::kWaitUntilIdle;
    core_.speakingVoices = {7};   // a speaker whose voice is not playing: dropped
    EXPECT_EQ(Frame(), (Calls{"EndMessageWait", "ExecuteScript"}));
    EXPECT_TRUE(core_.speakingVoices.empty());
}

TEST_F(CoreUpdate, WaitForIdleWaitsForTheCamera)
{
    GetSystemParameter().gameState = 4;
    core_.waitDeadline = CVKXXCoreBasic::kWaitUntilIdle;
    GetCameraController().StartShake(1, 1000);
    auto ended = [](const Calls& calls) { return std::count(calls.begin(), calls.end(), "EndMessageWait") != 0; };
    EXPECT_FALSE(ended(Frame()));
    clock_.Advance(500);
    EXPECT_FALSE(ended(Frame()));
    clock_.Advance(600);
    Frame();   // the shake ends
    EXPECT_TRUE(ended(Frame()));
}

TEST_F(CoreUpdate, AutoExCountdownRunsAcrossTheWrapAndEndsOnALongFrame)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.gameState = 1;
    sp.autoEx = 1;
    core_.autoExRemaining = 400;
    core_.autoExLastTick = GetMilliseconds();
    clock_.Advance(300);   // across the wrap
    Frame();
    EXPECT_EQ(core_.autoExRemaining, 100u);
    EXPECT_EQ(sp.gameState, 1);
    // While a screen or the overlay is shown the time is not counted.
    GetScreenStateFlags().word0 |= ScreenStateFlags::kOverlay;
    clock_.Advance(1000);
    Frame();
    EXPECT_EQ(core_.autoExRemaining, 100u);
    GetScreenStateFlags().word0 = 0;
    // A frame longer than what remains ends the countdown (it never wraps below zero).
    clock_.Advance(250);
    EXPECT_EQ(Frame(), (Calls{"EndMessageWait", "ExecuteScript"}));
    EXPECT_EQ(core_.autoExRemaining, 0u);
}

TEST_F(CoreUpdate, FadeTakesTheWholeFrame)
{
    GetSystemParameter().gameState = 0;
    core_.fadeLength = 500;
    EXPECT_EQ(Frame(), Calls{"FadeStep"});
}

TEST_F(CoreUpdate, EndOfTheScriptClosesButAPendingWaitDoesNot)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.gameState = 0;
    core_.scriptResult = false;
    // A wait still pending (the decide action in a wait, with the state back at 0).
    core_.waitDeadline = CVKXXCoreBasic::DeadlineAfter(GetMilliseconds(), 1000);
    core_.forward = false;
    EXPECT_EQ(Frame(), Calls{"ExecuteScript"});
    EXPECT_FALSE(core_.CloseRequested());
    core_.waitDeadline = 0;
    EXPECT_EQ(Frame(), Calls{"ExecuteScript"});
    EXPECT_TRUE(core_.CloseRequested());
    // Nothing runs after the close was asked for; no input acts either.
    EXPECT_EQ(Frame(), Calls{});
    core_.PushButton(u'V');
    EXPECT_TRUE(core_.calls.empty());
}

// A message window that finishes typing when told to, as the real one sets
// the game state when its text is fully shown.
struct TypingWindow : CMessageWindow {
    bool done = false;
    void Update(uint8_t& redraw) override
    {
        if (done) GetSystemParameter().gameState = 1;
        redraw = done ? 1 : 0;
    }
};

TEST_F(CoreUpdate, TypingOutBeginsTheWaitWhenTheWindowHasShownTheText)
{
    CSystemParameter& sp = GetSystemParameter();
    auto* window = static_cast<TypingWindow*>(GetWindowManager().Register("mesg", std::make_unique<TypingWindow>()));
    ASSERT_NE(window, nullptr);
    sp.gameState = 2;
    EXPECT_EQ(Frame(), Calls{});
    window->done = true;
    EXPECT_EQ(Frame(), (Calls{"RedrawRect", "Draw", "BeginMessageWait"}));
    EXPECT_EQ(sp.gameState, 1);
}

TEST_F(CoreUpdate, PendingUpdateWarningShowsOnceWhenWaiting)
{
    MessageBoxRecorder boxes;
    GetSystemParameter().gameState = 1;
    core_.pendingUpdateWarning = 1;
    Frame();
    Frame();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"画面更新が必要な状態で入力待ちになりました\n");
    EXPECT_EQ(core_.pendingUpdateWarning, 0);
}

TEST_F(CoreUpdate, CursorHidesAfterItsDelayAcrossTheWrap)
{
    ScopedFakeWindowSystem fake;
    CSystemParameter& sp = GetSystemParameter();
    sp.cursorHideDelay = 500;
    sp.gameState = 5;
    core_.MouseMoved(1, 1);
    EXPECT_EQ(fake->cursorCount, 1);   // shown
    clock_.Advance(400);
    Frame();
    EXPECT_EQ(fake->cursorCount, 1);
    clock_.Advance(200);   // past the delay, after the wrap
    Frame();
    EXPECT_LT(fake->cursorCount, 0);
    EXPECT_EQ(core_.cursorHideDeadline, 0u);
    core_.MouseMoved(0, 3);
    EXPECT_GE(fake->cursorCount, 0);
}

// The map (state 7) and the custom map (state 9) as the frame, a resize and
// a redraw drive them.
struct FrameMap : IMapMode {
    std::vector<std::string> calls;
    bool Enter(UDIB&) override { return true; }
    void Update(UDIB&) override { calls.push_back("Update"); }
    void Redraw(UDIB&, bool full) override { calls.push_back(full ? "Redraw full" : "Redraw"); }
    bool Commit() override { return true; }
    void CloseChoiceList() override {}
};
struct FrameCustomMap : ICustomMap {
    std::vector<std::string> calls;
    bool Setup(UDIB&) override { return true; }
    void Hover(UDIB&, UDIB&) override { calls.push_back("Hover"); }
    void Draw(UDIB&) override { calls.push_back("Draw"); }
    bool Commit() override { return true; }
};

TEST_F(CoreUpdate, TheMapAndTheCustomMapAreDrivenInTheirStates)
{
    CSystemParameter& sp = GetSystemParameter();
    FrameMap map;
    FrameCustomMap custom;
    core_.mapMode = &map;
    core_.customMap = &custom;
    ScreenCompositor& compositor = GetScreenCompositor();
    ASSERT_TRUE(compositor.AllocateBuffers(64, 48));
    sp.screenWidth = 64;
    sp.screenHeight = 48;

    sp.gameState = 7;
    Frame();
    Frame();
    EXPECT_EQ(map.calls, (std::vector<std::string>{"Update", "Update"}));
    map.calls.clear();
    core_.Resize(64, 48);
    EXPECT_EQ(map.calls, std::vector<std::string>{"Redraw full"});

    sp.gameState = 9;
    Frame();
    EXPECT_EQ(custom.calls, std::vector<std::string>{"Hover"});
    custom.calls.clear();
    core_.CVKXXCoreBasic::Redraw(compositor.Main(), compositor.Backup());
    EXPECT_EQ(custom.calls, std::vector<std::string>{"Draw"});
    custom.calls.clear();
    core_.CVKXXCoreBasic::RedrawRect(compositor.Main(), compositor.Backup(), Rect{0, 0, 8, 8});
    EXPECT_EQ(custom.calls, std::vector<std::string>{"Draw"});
}

} // namespace
