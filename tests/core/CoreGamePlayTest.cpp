// A small game played through the real core frame by frame, as the main loop
// runs it: the input arrives as window messages, each frame dispatches them
// and then updates the core. The game shows a background, a message, a
// choice, the message of the branch taken, and ends.
#include <gtest/gtest.h>

#include "core/CoreFixture.h"
#include "scene/MessageWindow.h"

using namespace platform;

namespace {

constexpr char kGameConfig[] =
    "[message window]\n"
    "base window = mesg_base\n"
    "sync button pos = 1\n"
    "text = 8, 8, 300, 40\n"
    "name = 8, 0, 100, 8\n"
    "speed = 40\n"
    "unagashi icon = mesg_wait\n"
    "unagashi pos = 300, 40\n"
    "unagashi info = 0, 0, 0, 2\n"
    "unagashi speed = 100\n"
    "base pos = 0, 180\n"
    "[game menu]\nbase = game_base\n"
    "[information window]\nbase = info_base\n"
    "[system button]\n"
    "skip = sb_skip, 4, 250, 4, mesg\n"
    "auto = sb_auto, 4, 270, 4, mesg\n"
    "[select window]\n"
    "vertical datum line = 100\n"
    "design0 item = sel_item\n"
    "design0 interval = 10\n"
    "design0 text pos = 4, 2\n"
    "design0 default color = 0xFFFFFFFF\n"
    "design0 select color = 0xFFFFFF00\n";

constexpr char kGameScript[] =
    ".global @path\n"
    "boot:\n"
    " layer.new \"bg\" 1\n"
    " update 0 0\n"
    " msg \"hello\" \"hanako\"\n"
    " set t1 l1 0\n set t1 l2 0\n option 0 left \"Left\"\n"
    " set t1 l1 0\n set t1 l2 0\n option 1 right \"Right\"\n"
    " choice 0\n"
    "left:\n set t0 @path 1\n msg \"went left\"\n exit\n"
    "right:\n set t0 @path 2\n msg \"went right\"\n exit\n";

class CoreGamePlay : public CoreGame {
protected:
    void WritePicture(const std::u16string& name, int32_t width, int32_t height, uint32_t argb)
    {
        std::vector<uint8_t> pixels;
        for (int32_t i = 0; i < width * height; ++i)
            for (int shift : {0, 8, 16, 24}) pixels.push_back(uint8_t(argb >> shift));
        dir_.Write(u"graphics/" + name + u".bmp", MakeBmpBytes(width, height, 32, pixels.data()));
    }
    bool StartGame(std::string_view script = kGameScript)
    {
        WriteIni();
        dir_.Write(u"vkxx.cfg", CoreConfig(kGameConfig));
        WriteScript(script);
        struct Picture {
            const char16_t* name;
            int32_t width, height;
            uint32_t argb;
        };
        const Picture pictures[] = {
            {u"bg", 320, 240, 0xFF336699},        {u"mesg_base", 320, 60, 0xFF202020},
            {u"mesg_wait", 8, 16, 0xFFFFFF00},    {u"game_base", 40, 20, 0xFF404040},
            {u"info_base", 40, 20, 0xFF404040},   {u"sb_skip", 16, 64, 0xFF808080},
            {u"sb_skip_hit", 16, 16, 0xFFFFFFFF}, {u"sb_auto", 16, 64, 0xFF808080},
            {u"sb_auto_hit", 16, 16, 0xFFFFFFFF},
            {u"sel_item", 120, 40, 0xFF505050},   // two cells: new, chosen before
            {u"sel_item_hit", 120, 20, 0xFFFFFFFF},
        };
        for (const Picture& p : pictures) WritePicture(p.name, p.width, p.height, p.argb);
        if (::testing::Test::HasFatalFailure()) return false;
        SetCoreFactory([]() -> IVKXXCore* { return new CVKXXCoreBasic; });
        if (!StartUp() || !CreateMainWindowAndCore(SW_SHOW)) return false;
        core_ = CorePointer();
        return core_ != nullptr;
    }

    // One pass of the main loop: the pending messages, then the core's
    // update. False once the loop would have ended.
    bool Frame()
    {
        if (ended_) return false;
        clock_.Advance(16);
        Message m;
        while (PeekMessage(m, false)) {
            if (!GetMessage(m)) {
                ended_ = true;
                return false;
            }
            TranslateMessage(m);
            DispatchMessage(m);
        }
        if (IVKXXCore* core = CorePointer()) core->Update();
        ++frames_;
        return true;
    }
    // Frames until the game state is the one given (or the loop ends);
    // false when it never comes within the limit.
    bool RunUntilState(int32_t state, int limit = 200)
    {
        for (int i = 0; i < limit; ++i) {
            if (CorePointer() && GetSystemParameter().gameState == state) return true;
            if (!Frame()) return false;
        }
        return CorePointer() && GetSystemParameter().gameState == state;
    }
    // Frames while the condition holds (at most 100); the count.
    template <class Condition>
    int FramesWhile(Condition holds)
    {
        int frames = 0;
        while (holds() && frames < 100 && Frame()) ++frames;
        return frames;
    }
    // That many 16 ms frames make the time given, give or take a frame or two.
    static void ExpectFramesMake(int frames, int ms)
    {
        EXPECT_GE(frames, ms / 16 - 1);
        EXPECT_LE(frames, ms / 16 + 2);
    }
    static void Click(Point p = {5, 5}) { PostMessage(Handle(), WM_LBUTTONDOWN, 0, MousePoint(p)); }
    // A click ends what runs and the next message types out within a few frames.
    void ExpectClickTypesOut(const char16_t* text)
    {
        Click();
        ASSERT_TRUE(RunUntilState(2, 5)) << "the click did not end it: state " << GetSystemParameter().gameState;
        EXPECT_EQ(ShownText(), text);
    }
    CVKXXCoreBasic& Core() { return *static_cast<CVKXXCoreBasic*>(core_); }
    static WindowHandle Handle() { return GetMainWindow()->Handle(); }
    static std::u16string ShownText()
    {
        const CMessageWindow* w = dynamic_cast<CMessageWindow*>(GetWindowManager().FindByName("mesg"));
        return w ? w->MessageText().sourceText : u"";
    }
    // The game-pixel point as client coordinates in a mouse message.
    static LParam MousePoint(Point p)
    {
        GetMainWindow()->GameToClient(p);
        return LParam(uint32_t(p.x & 0xFFFF) | uint32_t(p.y & 0xFFFF) << 16);
    }

    IVKXXCore* core_ = nullptr;
    bool ended_ = false;
    int frames_ = 0;
};

TEST_F(CoreGamePlay, TheMessageTypesOutWaitsForAClickAndTheChoiceTakesItsBranch)
{
    ASSERT_TRUE(StartGame());
    CSystemParameter& sp = GetSystemParameter();

    // The background is shown and the message types out on its own.
    ASSERT_TRUE(RunUntilState(2)) << "no message: state " << sp.gameState;
    ASSERT_NE(GetObjectManager().FindByName(u"bg"), nullptr);
    EXPECT_EQ(ShownText(), u"hello");
    ASSERT_TRUE(RunUntilState(1, 50)) << "the message never finished typing: state " << sp.gameState;

    // It waits for the player: frames go by and nothing moves on.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Frame());
    ASSERT_EQ(sp.gameState, 1);

    // A click advances it; the choice opens with its two items.
    Click();
    ASSERT_TRUE(RunUntilState(3, 20)) << "the choice did not open: state " << sp.gameState;
    ASSERT_EQ(Core().choiceWindow.Items().size(), 2u);

    // The pointer moves over the second item and a click takes it.
    Point second;
    ASSERT_TRUE(Core().choiceWindow.PointToItem(1, second));
    GetMainWindow()->SetCursorGamePos(second);
    PostMessage(Handle(), WM_MOUSEMOVE, 0, MousePoint(second));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Core().choiceWindow.HoveredIndex(), 1);
    Click(second);
    ASSERT_TRUE(RunUntilState(2, 20)) << "the choice was not taken: state " << sp.gameState;
    EXPECT_EQ(*sp.script.ReferVariable(u"@path"), 2);
    EXPECT_EQ(ShownText(), u"went right");

    // The last message; Enter advances it and the script's exit ends the program.
    ASSERT_TRUE(RunUntilState(1, 50));
    PostMessage(Handle(), WM_KEYDOWN, VK_RETURN, 0);
    for (int i = 0; i < 20 && Frame(); ++i) {}
    EXPECT_TRUE(ended_) << "the program did not end: state " << sp.gameState;
    EXPECT_EQ(CorePointer(), nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("CVKXXCoreBasic::Release > end\n"), std::string::npos) << log;
}

TEST_F(CoreGamePlay, TheArrowKeysPickAChoiceItem)
{
    ASSERT_TRUE(StartGame());
    CSystemParameter& sp = GetSystemParameter();
    ASSERT_TRUE(RunUntilState(1));
    PostMessage(Handle(), WM_KEYDOWN, VK_SPACE, 0);
    ASSERT_TRUE(RunUntilState(3, 20));
    PostMessage(Handle(), WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_TRUE(Frame());
    // The desktop reports the moved pointer as a mouse move.
    Point moved;
    ASSERT_TRUE(GetMainWindow()->GetCursorGamePos(moved));
    PostMessage(Handle(), WM_MOUSEMOVE, 0, MousePoint(moved));
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Core().choiceWindow.HoveredIndex(), 0);
    PostMessage(Handle(), WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(RunUntilState(2, 20));
    EXPECT_EQ(*sp.script.ReferVariable(u"@path"), 1);
    EXPECT_EQ(ShownText(), u"went left");
}

// The auto button, clicked while a message waits, advances every following
// message after its type-out time without a click, to the end of the game.
TEST_F(CoreGamePlay, TheAutoButtonAdvancesTheMessagesByThemselves)
{
    ASSERT_TRUE(StartGame("boot:\n msg \"one\"\n msg \"two\"\n msg \"three\"\n exit\n"));
    CSystemParameter& sp = GetSystemParameter();
    ASSERT_TRUE(RunUntilState(1));
    const Point button{270 + 8, 180 + 4 + 8};
    GetMainWindow()->SetCursorGamePos(button);
    PostMessage(Handle(), WM_MOUSEMOVE, 0, MousePoint(button));
    ASSERT_TRUE(Frame());
    ASSERT_EQ(Core().hoveredButton, 1);
    Click(button);
    ASSERT_TRUE(Frame());
    EXPECT_NE(GetScreenStateFlags().word0 & ScreenStateFlags::kAuto, 0u);

    int waitingFrames = 0;
    std::vector<std::u16string> shown{u"one"};
    for (int i = 0; i < 300 && Frame(); ++i) {
        if (CorePointer() && sp.gameState == 1) ++waitingFrames;
        if (CorePointer() && (shown.empty() || shown.back() != ShownText())) shown.push_back(ShownText());
    }
    EXPECT_TRUE(ended_) << "auto did not reach the end: state " << sp.gameState;
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"one", u"two", u"three"}));
    // Each message stood for its type-out time (three characters: 63 ms).
    EXPECT_GE(waitingFrames, 2 * (63 / 16));
}

// A timed wait lets nothing run until its time is up, and a click ends it early.
TEST_F(CoreGamePlay, ATimedWaitEndsOnItsTimeOrEarlierOnAClick)
{
    ASSERT_TRUE(StartGame("boot:\n wait 0 5\n msg \"one\"\n wait 0 50\n msg \"two\"\n exit\n"));
    CSystemParameter& sp = GetSystemParameter();
    ASSERT_TRUE(RunUntilState(4, 5));
    ExpectFramesMake(FramesWhile([&] { return sp.gameState == 4; }), 500);
    ASSERT_TRUE(RunUntilState(1, 50));
    Click();
    ASSERT_TRUE(RunUntilState(4, 5));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Frame());
    ASSERT_EQ(sp.gameState, 4);
    ExpectClickTypesOut(u"two");
}

// A screen update with a crossfade: the fade runs on the clock and the
// script waits for it; a click ends it at once.
TEST_F(CoreGamePlay, ACrossfadeRunsItsTimeAndAClickEndsIt)
{
    ASSERT_TRUE(StartGame("boot:\n layer.new \"bg\" 1\n update 2 5\n msg \"one\"\n"
                          " layer.new \"sel_item\" 3\n update 2 50\n msg \"two\"\n exit\n"));
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Core().IsFading());
    ExpectFramesMake(FramesWhile([&] { return Core().IsFading(); }), 500);
    ASSERT_TRUE(RunUntilState(1, 50));
    EXPECT_EQ(ShownText(), u"one");
    // The new picture is what the fade ends on.
    const UDIB& main = GetScreenCompositor().Main();
    EXPECT_EQ(*main.PixelAt(160, 120) & 0xFFFFFF, 0x336699u);

    Click();
    for (int i = 0; i < 4 && !Core().IsFading(); ++i) ASSERT_TRUE(Frame());
    ASSERT_TRUE(Core().IsFading());
    ASSERT_TRUE(Frame());
    ExpectClickTypesOut(u"two");
}

// Holding Ctrl skips messages read before, one a frame, and stops at the
// first unread one; letting go ends the skip.
TEST_F(CoreGamePlay, HoldingCtrlSkipsReadMessagesAndStopsAtUnreadOnes)
{
    ASSERT_TRUE(StartGame("boot:\n msg \"a\"\n msg \"b\"\n eq t0 @path 1\n jnz fresh\n set t0 @path 1\n goto boot\n"
                          "fresh:\n msg \"new\"\n msg \"a\"\n exit\n"));
    CSystemParameter& sp = GetSystemParameter();
    // Read "a" and "b" once by clicking through them.
    for (const char16_t* text : {u"a", u"b"}) {
        ASSERT_TRUE(RunUntilState(1));
        ASSERT_EQ(ShownText(), text);
        Click();
        ASSERT_TRUE(Frame());
    }
    ASSERT_TRUE(RunUntilState(1));
    ASSERT_EQ(ShownText(), u"a");
    // Ctrl goes down (and repeats, as a held key does).
    SetKeyDown(VK_CONTROL, true);
    std::vector<std::u16string> shown{u"a"};
    for (int i = 0; i < 20; ++i) {
        PostMessage(Handle(), WM_KEYDOWN, VK_CONTROL, 0);
        ASSERT_TRUE(Frame());
        if (shown.back() != ShownText()) shown.push_back(ShownText());
    }
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"a", u"b", u"new"}));
    EXPECT_EQ(GetScreenStateFlags().word0 & ScreenStateFlags::kSkip, 0u);
    EXPECT_EQ(sp.gameState, 1);
    SetKeyDown(VK_CONTROL, false);
}

} // namespace
