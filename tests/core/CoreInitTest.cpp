// The core's start: the system buttons from the configuration with the
// result codes of AddSystemButton, the follower windows, the thumbnail size,
// the failures that end the start, and the hooks it points at the players,
// the flags and the layers.
#include <gtest/gtest.h>

#include <climits>

#include "core/CoreFixture.h"
#include "screens/ScreenSound.h"

using namespace platform;

namespace {

using CoreInit = CoreGame;

constexpr char kButtons[] =
    "[system button]\n"
    "skip = b_skip, 4, 10, 20, mesg\n"
    "auto = b_auto, 0, 2*15, 1+19, game\n"
    "voice = b_voice, 4, 50, 20\n"         // four fields
    "quick save = b_qs, 4, 0, 0, me\n"     // window name too short
    "save = b_save, 4, 0, 0, nowhere\n"    // no window "nowh"
    "load = b_missing, 4, 0, 0, mesg\n"    // no picture
    "sub menu1 = b_sub1, 4, 0, 0, info\n"
    "sub menu2 = b_sub2, 4, 0, 0, info\n"
    "sub menu4 = b_sub4, 4, 0, 0, info\n"  // after the gap: never read
    "[follow window view]\n"
    "mesg = game, infox, xx\n";

TEST_F(CoreInit, ButtonsFromTheTableAndTheSubMenusUntilTheFirstGap)
{
    for (const char16_t* name : {u"b_skip", u"b_auto", u"b_voice", u"b_qs", u"b_save", u"b_sub1", u"b_sub2", u"b_sub4"})
        WriteButton(name);
    ASSERT_TRUE(Start(std::string(kButtons) + "[main window]\nthumbnail ratio = 0.25\n"));

    std::vector<int32_t> codes;
    for (const auto& [code, entry] : core_->systemButtons.Entries()) codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<int32_t>{INT_MIN, INT_MIN + 1, 0, 1}));
    EXPECT_EQ(core_->systemButtons.FindAction(0), 29);
    EXPECT_EQ(core_->systemButtons.FindAction(1), 30);
    EXPECT_EQ(core_->systemButtons.FindAction(INT_MIN), 0);
    // Expressions place the button; a state count of 0 counts as 1.
    CSystemButton* autoButton = core_->systemButtons.FindButton(1);
    ASSERT_NE(autoButton, nullptr);
    EXPECT_EQ(autoButton->X(), 30);
    EXPECT_EQ(autoButton->Y(), 20);
    EXPECT_EQ(autoButton->OwnerWindow(), GetWindowManager().FindByName("game"));

    const std::string log = Log();
    EXPECT_NE(log.find("パラメータの数が足りません'voice'\n"), std::string::npos) << log;
    EXPECT_NE(log.find("パラメータの数が足りません'quick save'\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("'save'"), std::string::npos) << log;
    EXPECT_NE(log.find("CVKXXCoreBasic::Init > end\n"), std::string::npos) << log;
    EXPECT_NE(log.find("システム共通設定が読み込めません。\n"), std::string::npos) << log;

    // The followers of "mesg": only names of registered windows.
    const auto& followers = core_->followerWindows[MakeWindowId("mesg")];
    EXPECT_EQ(followers, (std::vector<IWindowWithSystemButtons*>{GetWindowManager().FindByName("game"),
                                                                 GetWindowManager().FindByName("info")}));
    EXPECT_EQ(core_->messageWindow, static_cast<void*>(GetWindowManager().FindByName("mesg")));

    // 320 x 240 at a quarter.
    EXPECT_EQ(core_->thumbnailPixels.size(), size_t(80 * 60 * 4));
}

TEST_F(CoreInit, AddSystemButtonResultCodes)
{
    WriteButton(u"b_skip");
    ASSERT_TRUE(Start(kButtons));
    struct Case {
        const char16_t* key;
        int32_t typeCode;
        int32_t result;
        bool added;
    };
    const Case cases[] = {
        {u"no such key", 50, -1, false},
        {u"voice", 51, 1, false},
        {u"quick save", 52, 1, false},
        {u"save", 53, 2, false},
        {u"skip", 54, 0, true},
    };
    std::vector<std::u16string> scratch;
    for (const Case& c : cases) {
        EXPECT_EQ(core_->AddSystemButton(u"system button", c.key, c.typeCode, 7, scratch), c.result)
            << Utf8FromWide(c.key);
        EXPECT_EQ(core_->systemButtons.FindButton(c.typeCode) != nullptr, c.added) << Utf8FromWide(c.key);
    }
}

TEST_F(CoreInit, MissingScriptEndsTheStartAndClosesTheWindow)
{
    WriteIni();
    dir_.Write(u"vkxx.cfg", CoreConfig());
    SetCoreFactory([this]() -> IVKXXCore* {
        core_ = new RecordingCore;
        return core_;
    });
    ASSERT_TRUE(StartUp());
    EXPECT_FALSE(CreateMainWindowAndCore(SW_SHOW));
    EXPECT_EQ(CorePointer(), nullptr);
    EXPECT_EQ((*fake_)->handle, nullptr);
}

TEST_F(CoreInit, HooksReachTheFlagsThePlayersAndTheLayers)
{
    ASSERT_TRUE(Start());
    ScreenStateFlags& flags = GetScreenStateFlags();
    flags.word0 = ScreenStateFlags::kSkip | ScreenStateFlags::kReplay;
    EXPECT_EQ(GetWindowEnvironment().ScreenFlags(), flags.word0);
    ASSERT_TRUE(GetLayerObjectHooks().screenStateFlags);
    EXPECT_EQ(GetLayerObjectHooks().screenStateFlags(), flags.word0);
    EXPECT_TRUE(GetLayerObjectHooks().playSystemSound);
    EXPECT_TRUE(GetNoticePopup().playSound);

    ScreenCompositor& compositor = GetScreenCompositor();
    ASSERT_TRUE(compositor.isSkipping);
    EXPECT_TRUE(compositor.isSkipping());
    flags.word0 = 0;
    EXPECT_FALSE(compositor.isSkipping());
    EXPECT_TRUE(compositor.drawWindows);
    EXPECT_TRUE(compositor.createMovie);

    CSystemParameter& sp = GetSystemParameter();
    EXPECT_EQ(sp.layerManager, &GetObjectManager());
    ASSERT_TRUE(sp.cameraPart);
    ASSERT_TRUE(sp.resetCamera);
    ASSERT_TRUE(sp.resetVolumes);
    // The camera's part goes through the slot part and comes back.
    GetCameraController().targetX = 12;
    ByteWriter out;
    sp.cameraPart.write(out);
    EXPECT_EQ(out.Size(), kCameraStateRecordSize);
    sp.resetCamera();
    EXPECT_EQ(GetCameraController().targetX, 0);

    // The screens' sound and music hooks are the players' (replaced here to see them set).
    SystemSoundHook sound = SetSystemSoundHook(nullptr);
    MusicHook music = SetMusicHook(nullptr);
    EXPECT_TRUE(sound);
    EXPECT_TRUE(music);
}

TEST_F(CoreInit, ReleaseSavesStopsAndLeavesNoWindowPointingAtAButton)
{
    WriteButton(u"b_skip");
    ASSERT_TRUE(Start(kButtons));
    ASSERT_NE(core_->systemButtons.FindButton(0), nullptr);
    core_->calls.clear();
    core_->Release();
    EXPECT_EQ(core_->calls, std::vector<std::string>{"SaveSystemData"});
    EXPECT_TRUE(core_->systemButtons.Entries().empty());
    EXPECT_EQ(GetWindowManager().Count(), 0u);
    EXPECT_EQ(core_->messageWindow, nullptr);
    const std::string log = Log();
    EXPECT_NE(log.find("CVKXXCoreBasic::Release > end\n"), std::string::npos) << log;
    delete core_;
    CorePointer() = nullptr;
}

// A start that failed before the system data was read writes none at the
// end: the player's saved settings are not replaced by the defaults.
TEST_F(CoreInit, FailedStartDoesNotSaveTheSystemData)
{
    WriteIni();
    dir_.Write(u"vkxx.cfg", CoreConfig());
    RecordingCore core;
    ASSERT_TRUE(StartUp());
    EXPECT_FALSE(core.Init());   // no vkxx.dat
    core.Release();
    EXPECT_EQ(core.calls, std::vector<std::string>{});
}

} // namespace
