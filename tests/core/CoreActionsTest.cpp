/*
 * Runs the core's actions on a subclass that records saves, loads and title returns instead of
 * doing them, with fake screens that report a chosen result code. An action checks the game state
 * and flags, then opens a screen or calls a virtual method; ScreenDecide later acts on the code
 * the open screen left. The map, custom map and choice tests check that running flags are put
 * aside on entry and brought back afterwards. Parameters and screen flags are global, so a step
 * sees what the one before left unless the test resets it.
 */
#include <gtest/gtest.h>

#include "core/CoreStage.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "scene/SystemButton.h"
#include "screens/SystemScreen.h"

namespace {

// A core that records what the actions ask for instead of doing it.
class RecordingCore : public CVKXXCoreBasic {
public:
    // Records the id before the base class decides, so refused ids are recorded too, and then
    // really opens the screen so that the flags and the current screen change as usual.
    int32_t OpenScreen(int32_t id) override
    {
        opened.push_back(id);
        return CVKXXCoreBasic::OpenScreen(id);
    }
    bool SaveGame(int32_t slot) override
    {
        saved.push_back(slot);
        return saveResult;
    }
    bool LoadGame(int32_t slot) override
    {
        loaded.push_back(slot);
        return true;
    }
    bool ReturnToTitle() override
    {
        ++titles;
        return true;
    }
    void ConfirmQuit() override { ++quits; }
    void Draw(UDIB* target) override
    {
        ++presents;
        CVKXXCoreBasic::Draw(target);
    }
    std::vector<int32_t> opened, saved, loaded;
    bool saveResult = true;
    int titles = 0, quits = 0, presents = 0;
};

// A screen that opens, records its decisions and leaves a given hit code.
class FakeScreen : public ISystemScreen {
public:
    bool Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop) override
    {
        BeginOpen(id, snapshot, canvas, backdrop);
        ++opens;
        return true;
    }
    bool Update(UDIB&) override { return true; }
    // The result reaches the core through SetHitCode. With kHitNone no code is set, which lets a
    // test look at a cancel by itself.
    bool Decide() override
    {
        if (result != kHitNone) SetHitCode(result);
        return true;
    }
    int32_t result = kHitNone;
    int opens = 0;
};

class CoreActionsTest : public CoreStage {
protected:
    void SetUp() override
    {
        CoreStage::SetUp();
        for (int32_t type = 0; type <= 21; ++type) rec.systemButtons.Insert(type, MakeSystemButton(type), 29 + type);
        for (int32_t id : {16, 48, 64, 80, 96, 112}) {
            auto screen = std::make_unique<FakeScreen>();
            fakes[id] = screen.get();
            ASSERT_TRUE(rec.screens.Register(id, std::move(screen)));
        }
        // Save (16) and load (32) share one screen object. It is registered by reference here
        // because the entry for 16 already owns it. The fakes map has no key 32, so tests reach
        // both through fakes[16].
        ASSERT_TRUE(rec.screens.Register(32, *fakes[16]));
    }
    // Clears both places that tell of an open screen: the current screen and the open id kept in
    // word0. The skip, auto and replay flags are in word0 as well, so they are cleared too.
    void CloseScreens()
    {
        rec.screens.SetCurrent(nullptr);
        GetScreenStateFlags().word0 = 0;
    }
    RecordingCore rec;
    std::map<int32_t, FakeScreen*> fakes;
};

// For every game state, which actions open their screen (or save or load).
TEST_F(CoreActionsTest, ActionsOpenTheirScreensOnlyInTheirGameStates)
{
    struct Case {
        const char* name;
        // Points to base class methods, but the virtual calls made inside them still reach the
        // recording overrides.
        void (CVKXXCoreBasic::*action)();
        int32_t id;
        std::vector<int32_t> states;
    };
    const Case cases[] = {
        {"save", &CVKXXCoreBasic::SaveAction, 16, {1, 3, 7, 9}},
        {"load", &CVKXXCoreBasic::LoadAction, 32, {1, 3, 6, 7, 9}},
        {"config", &CVKXXCoreBasic::ConfigAction, 48, {1, 3, 6, 7, 9}},
        {"status", &CVKXXCoreBasic::StatusAction, 80, {1, 3, 7, 9}},
        {"view", &CVKXXCoreBasic::ViewAction, 112, {1, 3, 7, 9}},
        {"dress", &CVKXXCoreBasic::DressAction, 96, {1, 3, 7, 9}},
        // The backlog asks nothing of the game state; the screen protocol
        // then refuses the states without a scene.
        {"log", &CVKXXCoreBasic::LogAction, 64, {1, 3, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        for (int32_t state = 0; state <= 9; ++state) {
            // Closes what the previous state opened, since OpenScreen turns down a second screen
            // while one is open.
            CloseScreens();
            GetSystemParameter().gameState = state;
            (rec.*c.action)();
            const bool expected = std::find(c.states.begin(), c.states.end(), state) != c.states.end();
            EXPECT_EQ(rec.screens.Current() != nullptr, expected) << c.name << " in state " << state;
            if (expected) {
                EXPECT_EQ(GetScreenStateFlags().OpenScreenId(), c.id) << c.name;
            }
        }
    }
}

TEST_F(CoreActionsTest, QuickSaveAndLoadFollowTheirStatesAndRefusals)
{
    struct Case {
        void (CVKXXCoreBasic::*action)();
        // Points to the core's own record, which is why the loop clears it for each state. In an
        // accepted state it holds one call with slot -1, the slot number the quick actions pass.
        std::vector<int32_t>* calls;
        std::vector<int32_t> states;
    };
    const Case cases[] = {
        {&CVKXXCoreBasic::QuickSaveAction, &rec.saved, {1, 3, 7, 9}},
        {&CVKXXCoreBasic::QuickLoadAction, &rec.loaded, {1, 3, 6, 7, 9}},
    };
    for (const Case& c : cases) {
        for (int32_t state = 0; state <= 9; ++state) {
            c.calls->clear();
            GetSystemParameter().gameState = state;
            (rec.*c.action)();
            const bool expected = std::find(c.states.begin(), c.states.end(), state) != c.states.end();
            EXPECT_EQ(*c.calls, expected ? std::vector<int32_t>{-1} : std::vector<int32_t>{}) << state;
        }
    }
    GetSystemParameter().gameState = 1;
    rec.saved.clear();
    // Refused while an image action runs, while fading, in a replay and with a screen open.
    GetObjectManager().ImageAction(1, 0, 1000, 10, 10, 1);
    ASSERT_TRUE(GetObjectManager().HasTasks());
    rec.QuickSaveAction();
    rec.SaveAction();
    EXPECT_TRUE(rec.saved.empty());
    // SaveAction refuses before it gets to OpenScreen; otherwise the id would have been recorded
    // here.
    EXPECT_TRUE(rec.opened.empty());
    rec.LoadAction();   // the load screen opens all the same
    EXPECT_EQ(rec.opened, std::vector<int32_t>{32});
    CloseScreens();
    GetObjectManager().CancelTasks(nullptr);
    uint8_t redraw = 0;
    GetObjectManager().Update(redraw);   // cancelled actions leave the list on the next frame
    GetScreenStateFlags().word0 = ScreenStateFlags::kReplay;
    rec.QuickSaveAction();
    GetScreenStateFlags().word0 = 0;
    rec.fadeLength = 100;
    rec.QuickSaveAction();
    rec.fadeLength = 0;
    EXPECT_TRUE(rec.saved.empty());
    // These checks rule out the refusals above, so the quick save below gets as far as SaveGame
    // and its failure is what plays the cancel sound.
    ASSERT_FALSE(GetObjectManager().HasTasks());
    ASSERT_FALSE(GetScreenStateFlags().IsScreenOpen());
    ASSERT_LT(rec.systemButtons.FindButton(3)->State(), 2);
    rec.saveResult = false;
    sounds.clear();
    rec.QuickSaveAction();
    EXPECT_EQ(sounds, std::vector<std::u16string>{u"cancel"});
}

TEST_F(CoreActionsTest, SkipAndAutoStartOnlyWhileAMessageWaits)
{
    CSystemParameter& sp = GetSystemParameter();
    rec.messageRead = 1;
    for (int32_t state = 0; state <= 9; ++state) {
        GetScreenStateFlags().word0 = 0;
        // Set again on each pass, because a skip that starts changes the state to 0, as checked
        // further down.
        sp.gameState = state;
        rec.SkipAction();
        EXPECT_EQ((GetScreenStateFlags().word0 & ScreenStateFlags::kSkip) != 0, state == 1) << state;
    }
    // Unread text is skipped only with the setting.
    GetScreenStateFlags().word0 = 0;
    sp.gameState = 1;
    rec.messageRead = 0;
    rec.SkipAction();
    EXPECT_EQ(GetScreenStateFlags().word0, 0u);
    sp.skipUnread = 1;
    rec.SkipAction();
    EXPECT_EQ(GetScreenStateFlags().word0, ScreenStateFlags::kSkip);
    EXPECT_EQ(sp.gameState, 0);
    // Auto is refused while skipping.
    sp.gameState = 1;
    // The state is 1 again, so it is the skip flag that refuses here. Once word0 is cleared, the
    // same call succeeds.
    rec.AutoAction();
    EXPECT_EQ(GetScreenStateFlags().word0, ScreenStateFlags::kSkip);
    GetScreenStateFlags().word0 = 0;
    rec.AutoAction();
    EXPECT_EQ(GetScreenStateFlags().word0, ScreenStateFlags::kAuto);
}

TEST_F(CoreActionsTest, ViewAndStripActionsStepTheirValues)
{
    CSystemParameter& sp = GetSystemParameter();
    for (int32_t expected : {1, 2, 0, 1}) {
        rec.SimpleViewAction();
        EXPECT_EQ(sp.viewMode, expected);
    }
    rec.ViewDownAction();
    EXPECT_EQ(sp.viewMode, 2);

    rec.SimpleStripAction();   // no table: nothing
    EXPECT_EQ(rec.stripLevel, 0);
    RecordingCore other;
    // The table is parsed after this core was built, so the core reads it no earlier than its
    // first strip action.
    ASSERT_TRUE(ParseConfigText(GetConfigStore(), "[system button]\nsimple strip table = 0, 10, 20\n"));
    // Each step goes to the next larger value in the table: 0 to 10, 10 to 20. With no larger
    // value left it wraps to the first, 0.
    for (int32_t expected : {10, 20, 0, 10}) {
        other.SimpleStripAction();
        EXPECT_EQ(other.stripLevel, expected);
    }
    other.stripLevel = 15;   // between two values: the next one up
    other.SimpleStripAction();
    EXPECT_EQ(other.stripLevel, 20);
}

// What the core does with each result code the open screen leaves.
TEST_F(CoreActionsTest, ResultCodesOfTheOpenScreen)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.gameState = 1;
    // Opens a screen afresh and picks the code its next decision will leave. Id 32 is mapped to 16
    // because fakes[32] would insert a null pointer. A failed ASSERT leaves this lambda but not
    // the test around it.
    auto open = [&](int32_t id, int32_t result) {
        CloseScreens();
        ASSERT_EQ(rec.OpenScreen(id), 0);
        fakes[id == 32 ? 16 : id]->result = result;
    };

    const std::pair<int32_t, int32_t> switches[] = {{112, 16}, {113, 32}, {114, 48}, {115, 80}};
    for (const auto& [code, id] : switches) {
        open(48, code);
        // Code 114 leads to screen 48 itself, so starting from 48 would pass without any switch.
        // This case starts from 80 instead.
        if (code == 114) open(80, code);
        rec.ScreenDecide(false);
        EXPECT_EQ(GetScreenStateFlags().OpenScreenId(), id) << code;
    }

    open(48, 124);
    // Moved away from 0.5 first, so the check shows that code 124 sets it. The screen stays open
    // and is left with a redraw code.
    sp.textSpeed = 0.9f;
    rec.ScreenDecide(false);
    EXPECT_EQ(sp.textSpeed, 0.5f);
    EXPECT_EQ(rec.screens.Current()->GetHitCode(), kHitRedraw);

    open(48, kHitNone);
    rec.ScreenDecide(true);   // cancel closes
    EXPECT_EQ(rec.screens.Current(), nullptr);
    EXPECT_FALSE(GetScreenStateFlags().IsScreenOpen());

    {
        MessageBoxRecorder yes(platform::kIdYes);
        open(48, 126);
        rec.ScreenDecide(false);
        ASSERT_EQ(yes.boxes.size(), 1u);
        EXPECT_EQ(yes.boxes[0].text, u"タイトル画面に戻りますか？");
        EXPECT_EQ(rec.titles, 1);
    }
    {
        MessageBoxRecorder no(platform::kIdNo);
        open(48, 126);
        rec.ScreenDecide(false);
        EXPECT_EQ(rec.titles, 1);
    }
    open(48, 127);
    rec.ScreenDecide(false);
    EXPECT_EQ(rec.quits, 1);

    // Codes above 1024 carry a slot: 1024 + 5 is slot 5. The screen decides the meaning: 16 saves
    // to the slot and 32 loads from it.
    open(16, 1024 + 5);
    // Taken after the opening above, so the difference of 1 counts the reopening alone.
    const int opensBefore = fakes[16]->opens;
    rec.ScreenDecide(false);
    EXPECT_EQ(rec.saved, std::vector<int32_t>{5});
    EXPECT_EQ(sp.lastSlot, 5);
    EXPECT_EQ(fakes[16]->opens, opensBefore + 1);   // reopened on the new slot

    open(32, 1024 + 2);
    rec.ScreenDecide(false);
    EXPECT_EQ(rec.loaded, std::vector<int32_t>{2});
    EXPECT_EQ(sp.lastSlot, 2);

    open(48, 1024 + 3);   // a slot code from another screen means nothing
    rec.ScreenDecide(false);
    EXPECT_EQ(rec.saved.size(), 1u);
    EXPECT_EQ(rec.loaded.size(), 1u);
}

TEST_F(CoreActionsTest, OpenScreenRefusals)
{
    CSystemParameter& sp = GetSystemParameter();
    sp.gameState = 0;
    // The result is 0 when the screen opens, 1 when one is open already and -1 for the other
    // refusals.
    EXPECT_EQ(rec.OpenScreen(48), -1);
    sp.gameState = 1;
    EXPECT_EQ(rec.OpenScreen(5), -1);     // not a screen id
    EXPECT_EQ(rec.OpenScreen(160), -1);   // nothing registered
    GetScreenStateFlags().word0 = ScreenStateFlags::kSkip;
    EXPECT_EQ(rec.OpenScreen(48), 0);
    EXPECT_EQ(GetScreenStateFlags().word0 & ScreenStateFlags::kSkip, 0u);
    EXPECT_EQ(rec.OpenScreen(64), 1);     // one is open already
    // The save and load screens open on the page of the last slot.
    CloseScreens();
    ASSERT_TRUE(ParseConfigText(GetConfigStore(), "[data screen]\ndata slots = 6\n"));
    sp.lastSlot = 13;
    // With 6 slots to a page, slot 13 is on page 13 / 6 = 2, counting pages from 0.
    ASSERT_EQ(rec.OpenScreen(16), 0);
    EXPECT_EQ(fakes[16]->GetPage(), 2);
    // By the script: only in state 0, and not marked as the player's.
    CloseScreens();
    EXPECT_EQ(rec.OpenScreenByScript(48, 0), -1);
    sp.gameState = 0;
    // The script and the player have opposite conditions: state 0 refuses the player's call above
    // and is the one the script needs. The second argument becomes the page.
    EXPECT_EQ(rec.OpenScreenByScript(48, 3), 0);
    EXPECT_EQ(fakes[48]->IsOpenedByScript(), 1);
    EXPECT_EQ(fakes[48]->GetPage(), 3);
}

TEST_F(CoreActionsTest, SnapshotsAreNumberedWithinASecond)
{
    platform::ManualClock clock;
    // File names are built from this time: two-digit year, month and day, then hour, minute and
    // second, then a running number of three digits.
    clock.base = platform::LocalTime{2027, 3, 4, 4, 5, 6, 7, 0};
    platform::ScopedClock useClock(clock);
    ASSERT_TRUE(rec.Snapshot(nullptr));
    ASSERT_TRUE(rec.Snapshot(nullptr));
    // 61 seconds take 05:06:07 to 05:07:08. The running number goes on at 002 instead of starting
    // again, and SnapshotBuffers writes three files.
    clock.Advance(61000);
    rec.SnapshotBuffers();
    for (const char16_t* name : {u"ss270304_050607_000.bmp", u"ss270304_050607_001.bmp", u"ss270304_050708_002.bmp",
                                 u"ss270304_050708_003.bmp", u"ss270304_050708_004.bmp"})
        EXPECT_TRUE(platform::FileExists(dir / (std::u16string(u"snapshot/") + name))) << Utf8FromWide(name);
    const std::vector<uint8_t> bmp = ReadBytes(dir / u"snapshot/ss270304_050607_000.bmp");
    // Guards the index below. A BMP file has its bit count at byte 28: 14 bytes of file header,
    // then 14 into the info header.
    ASSERT_GT(bmp.size(), 30u);
    EXPECT_EQ(bmp[28], 24);   // bits a pixel

    // A folder that cannot be made: the message and false.
    dir.Write(u"blocked", std::string_view("x"));
    // The name was just written as a plain file, so no folder can be made beneath it.
    GetSystemParameter().baseDirectory = u"blocked/";
    MessageBoxRecorder boxes;
    EXPECT_FALSE(rec.Snapshot(nullptr));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"スナップショットが保存できませんでした。");
}

// The map and custom-map protocol against recording modes.
class RecordingMap : public IMapMode {
public:
    bool Enter(UDIB&) override { return enterResult; }
    void Redraw(UDIB&, bool) override {}
    bool Commit() override
    {
        ++commits;
        return commitResult;
    }
    void CloseChoiceList() override { ++closes; }
    void Select(int32_t s) { selection_ = s; }
    bool enterResult = true, commitResult = true;
    int commits = 0, closes = 0;
};

class RecordingCustomMap : public ICustomMap {
public:
    bool Setup(UDIB&) override { return setupResult; }
    void Hover(UDIB&, UDIB&) override {}
    void Draw(UDIB&) override { ++draws; }
    bool Commit() override { return commitResult; }
    bool setupResult = true, commitResult = true;
    int draws = 0;
};

TEST_F(CoreActionsTest, MapModeIsEnteredDecidedAndLeft)
{
    CSystemParameter& sp = GetSystemParameter();
    rec.mapMode = nullptr;           // the core's own map is not under test here
    EXPECT_FALSE(rec.EnterMap());   // no map mode
    EXPECT_EQ(sp.gameState, 0);

    RecordingMap map;
    rec.mapMode = &map;
    sp.modeSetting = 1;   // skip stops at the map
    GetScreenStateFlags().word0 = ScreenStateFlags::kSkip | ScreenStateFlags::kAuto;
    ASSERT_TRUE(rec.EnterMap());
    EXPECT_EQ(sp.gameState, 7);
    EXPECT_EQ(GetScreenStateFlags().word0, 0u);
    // On entry the running flags leave word0, and those to be resumed wait in word1. With
    // modeSetting at 1, skip is dropped and auto alone is kept.
    EXPECT_EQ(GetScreenStateFlags().word1, ScreenStateFlags::kAuto);

    map.Select(-1);
    EXPECT_FALSE(rec.MapDecide(false));
    map.commitResult = false;
    map.Select(4);
    // A refused commit keeps the map open: the state stays 7 and auto stays stored until a commit
    // succeeds.
    rec.MapDecide(false);
    EXPECT_EQ(sp.gameState, 7);
    map.commitResult = true;
    rec.MapDecide(false);
    EXPECT_EQ(sp.gameState, 0);
    EXPECT_EQ(GetScreenStateFlags().word0, ScreenStateFlags::kAuto);   // auto resumes, skip does not

    ASSERT_TRUE(rec.EnterMap());
    rec.FadeEnd();   // entering fades the map in; the screens open once it is shown
    map.Select(1003);
    // Some selections are commands and not places on the map: 1003 opens the load screen, and 1000
    // below makes a quick save with slot -1.
    EXPECT_TRUE(rec.MapDecide(false));
    EXPECT_EQ(rec.opened, std::vector<int32_t>{32});
    // The load screen has to be closed first, because a quick save is refused while a screen is
    // open.
    rec.ScreenDecide(true);
    map.Select(1000);
    rec.MapDecide(false);
    EXPECT_EQ(rec.saved, std::vector<int32_t>{-1});
    EXPECT_TRUE(rec.MapDecide(true));
    EXPECT_EQ(map.closes, 1);

    map.enterResult = false;
    EXPECT_FALSE(rec.EnterMap());
    EXPECT_EQ(sp.gameState, 0);
}

TEST_F(CoreActionsTest, CustomMapAndChoiceRestoreTheFlagsTheyStoredWhenDecided)
{
    CSystemParameter& sp = GetSystemParameter();
    RecordingCustomMap custom;
    rec.customMap = &custom;
    GetScreenStateFlags().word0 = ScreenStateFlags::kAuto;
    sp.gameState = 9;
    ASSERT_TRUE(rec.EnterCustomMap());
    // Auto is put aside on entry and stays so through the refused commit. The successful one
    // brings it back and sets the state to 0.
    EXPECT_EQ(GetScreenStateFlags().word0, 0u);
    custom.commitResult = false;
    EXPECT_FALSE(rec.CustomMapDecide());
    custom.commitResult = true;
    EXPECT_TRUE(rec.CustomMapDecide());
    EXPECT_EQ(sp.gameState, 0);
    EXPECT_EQ(GetScreenStateFlags().word0, ScreenStateFlags::kAuto);

    // Auto is still on from the check above. A failed setup has to undo what entry put aside, or
    // auto would be lost without a decision.
    custom.setupResult = false;
    sp.gameState = 9;
    EXPECT_FALSE(rec.EnterCustomMap());
    EXPECT_EQ(sp.gameState, 0);
    EXPECT_EQ(GetScreenStateFlags().word0, ScreenStateFlags::kAuto);

    // A choice without options does not open: the flags come back, the script goes on.
    sp.gameState = 3;
    EXPECT_FALSE(rec.OpenChoice());
    EXPECT_EQ(sp.gameState, 0);
    EXPECT_EQ(GetScreenStateFlags().word0, ScreenStateFlags::kAuto);
}

// A museum decision redraws the page at once; the frame that shows it is
// presented then, not when the pointer next moves.
TEST_F(CoreActionsTest, AMuseumDecisionIsPresentedAtOnce)
{
    ASSERT_TRUE(ParseConfigText(GetConfigStore(), "[museum phase]\nbase = white\nmode0 = white\nmode1 = black\n"
                                                  "return to title = black\n[museum phase - bgm]\n"
                                                  "[museum phase - cg]\n"));
    ASSERT_TRUE(rec.EnterMuseum());
    rec.FadeEnd();
    rec.museumMode.Select(CMuseumMode::kTabFirst + 1);
    const int before = rec.presents;
    EXPECT_EQ(rec.MuseumDecide(), 0);
    EXPECT_EQ(rec.museumMode.CurrentPage(), 1);
    EXPECT_EQ(rec.presents, before + 1);
}

TEST_F(CoreActionsTest, ReturnToTitleClearsTheGameAndJumpsToTitle)
{
    CSystemParameter& sp = GetSystemParameter();
    // Opened through rec, but the flags are global, so the stage's own core has an open screen to
    // clear.
    ASSERT_EQ(rec.OpenScreen(48), 0);
    core.soundList = {1};
    core.bgmIndex = 2;
    // Moves the script to another label first, so that the last check proves a jump to the title.
    sp.script.SetPc(sp.script.LabelOffset(sp.script.FindLabel(u"demo")));
    // Called on the stage's core because rec overrides ReturnToTitle to do no more than count.
    EXPECT_TRUE(core.ReturnToTitle());
    EXPECT_EQ(core.bgmIndex, -1);
    EXPECT_TRUE(core.soundList.empty());
    EXPECT_TRUE(core.backgroundVoices.empty());
    EXPECT_EQ(GetObjectManager().CountLayers(), 0);
    EXPECT_EQ(GetScreenStateFlags().word0, 0u);
    EXPECT_EQ(sp.gameState, 0);
    EXPECT_EQ(sp.script.Pc(), sp.script.LabelOffset(sp.script.FindLabel(u"title")));
}

} // namespace
