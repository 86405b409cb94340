// The game started headless as the program starts it: the real window
// system on its dummy driver, the real core in a fixture game folder, the
// main loop running frames until the player quits.
#include <gtest/gtest.h>

#include "core/CoreFixture.h"
#include "platform/WindowSystem.h"

using namespace platform;

namespace {

// The real core, counting its frames and deleted exactly once; after some
// frames the player presses Escape.
class CountingCore : public CVKXXCoreBasic {
public:
    static inline int updates = 0;
    static inline int deleted = 0;
    static inline int escapeAfter = 30;
    ~CountingCore() override { ++deleted; }
    void Update() override
    {
        CVKXXCoreBasic::Update();
        if (++updates == escapeAfter) PostMessage(GetMainWindow()->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    }
};

using CoreProgram = CoreGame;

TEST_F(CoreProgram, RunsFramesAndEndsCleanlyWhenThePlayerQuits)
{
    fake_.reset();
    ProcessWide<MainWindow>::Reset();
    SetWindowSystem(nullptr);
    if (!GetWindowSystem().Init()) GTEST_SKIP() << "no video driver";
    WriteIni();
    dir_.Write(u"vkxx.cfg", CoreConfig());
    WriteScript();
    CountingCore::updates = CountingCore::deleted = 0;
    SetCoreFactory([]() -> IVKXXCore* { return new CountingCore; });
    MessageBoxRecorder yes(kIdYes);
    ASSERT_TRUE(StartUp());
    ASSERT_TRUE(CreateMainWindowAndCore(SW_SHOW));
    EXPECT_EQ(RunMainLoop(), 0);
    // The quit was asked once and carried out after the question returned.
    ASSERT_EQ(yes.boxes.size(), 1u);
    EXPECT_EQ(yes.boxes[0].text, u"終了しますか？");
    EXPECT_EQ(CountingCore::updates, CountingCore::escapeAfter);
    EXPECT_EQ(CountingCore::deleted, 1);
    EXPECT_EQ(CorePointer(), nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("CVKXXCoreBasic::Init > end\n"), std::string::npos) << log;
    EXPECT_NE(log.find("CVKXXCoreBasic::Release > end\n"), std::string::npos) << log;
    ProcessWide<MainWindow>::Reset();
    SetWindowSystem(nullptr);
}

// Saying No leaves the game running.
TEST_F(CoreProgram, AnsweringNoKeepsTheGameRunning)
{
    ASSERT_TRUE(Start());
    MessageBoxRecorder no(kIdNo);
    core_->ConfirmQuit();
    EXPECT_FALSE(core_->CloseRequested());
    Message m;
    EXPECT_FALSE(PeekMessage(m, false));
    MessageBoxRecorder yes(kIdYes);
    core_->ConfirmQuit();
    EXPECT_TRUE(core_->CloseRequested());
    // Only posted: the core is still there until the loop takes the message.
    EXPECT_EQ(CorePointer(), core_);
    ASSERT_TRUE(PeekMessage(m, true));
    EXPECT_EQ(m.message, WM_CLOSE);
    EXPECT_EQ(m.wParam, 1u);
}

} // namespace
