/*
 * Checks the common screen behaviour and the screen registry with a miniature screen that has one
 * button, a panel and a slot. Its Update turns the pointer position into a stored hit code, its
 * Decide may rewrite that code, and the registry then acts on what is left: it switches screens,
 * calls the host or closes. That stored code is the link between all the steps, so a test opens a
 * screen first, then hovers, then decides. The remaining tests cover hit table reading, ownership
 * in the registry and the flags that name the open screen.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/GraphicsUtil.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "screens/HitTable.h"
#include "screens/ScreenRegistry.h"
#include "screens/SystemScreen.h"
#include "support/ScreenHarness.h"

namespace {

// Each picture has a colour of its own, so a single pixel shows which layer ended up on top.
constexpr uint32_t kSnapshotColour = 0xFF202020;
constexpr uint32_t kSaveBase = 0xFF0000C0;
constexpr uint32_t kLoadBase = 0xFF00C000;
constexpr uint32_t kButtonNormal = 0xFF404040;
constexpr uint32_t kButtonHover = 0xFFF0F0F0;

// Hit-table codes of the test layout.
constexpr uint8_t kCodeNothing = 200;   // a palette index above 127
// These must stay distinct and below 128, because larger table values read as nothing.
constexpr uint8_t kCodeButton = 5;
constexpr uint8_t kCodePanel = 7;       // opens a pop-up panel
constexpr uint8_t kCodeSlot = 3;        // leaves slot result 1024 + 3
// Decide has no branch for this code, so it passes through unchanged and the registry takes it as
// a request to switch screens.
constexpr uint8_t kCodeToLoad = 113;

// A save and load screen in miniature, following the opening and update
// patterns: a base per mode drawn over the snapshot, a hit table kept in the
// base object, one two-cell button and a panel that takes the cancel action.
class TestScreen : public ISystemScreen {
public:
    // The counter is optional and not owned; it must outlive the screen, whose destructor adds one
    // to it.
    explicit TestScreen(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~TestScreen() override
    {
        if (destroyed_) ++*destroyed_;
    }

    bool Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop) override
    {
        // Loading happens once per object, while the rest of Open runs on every opening. SetLoaded
        // comes after the section is bound, so a failed attempt leaves the screen unloaded and the
        // next opening tries again.
        if (!IsLoaded()) {
            if (!BindSection(u"test screen")) return false;
            LoadImageByKey(u"button", button_);
            SetLoaded();
        }
        // Takes over the three images first; ComposeCanvas below is passed none of them. It also
        // has to run on a reopening, when the loading block is skipped.
        BeginOpen(id, snapshot, canvas, backdrop);
        mode = id;
        ++opens;
        // One object serves both modes, and the id alone picks the base. Any id other than the
        // save screen, the configuration screen included, gets the load base.
        ComposeCanvas(base_, id == kScreenSave ? u"save base" : u"load base", u"hit table");
        // Clears a hover look left over from an earlier opening of the same object.
        button_.SetCell(kCellNormal);
        return true;
    }
    bool Update(UDIB& target) override
    {
        // While the panel is open the pointer is ignored and the stored code stays as it is until
        // the next action.
        if (panelOpen) return true;
        const int32_t code = HitCodeUnderPointer(base_);
        // Nothing is drawn while the code stays the same. After opening the stored code is -2,
        // which the hit table never yields, so the first frame gets past this check.
        if (IsUnchanged(code)) return true;
        BeginRedraw(target);
        // The cell has to be chosen before the button is drawn, or the picture would lag one
        // change behind the pointer.
        button_.SetCell(code == kCodeButton ? kCellHover : kCellNormal);
        target.Draw(kBlendOwn, 0, 0, button_);
        // Comes last, since it receives the new code and the sound rule; the finished frame is
        // also what the backdrop ends up with.
        EndRedraw(target, code, check);
        return true;
    }
    // Works by rewriting the stored code. The panel is tested first, so while it is open no other
    // code can take effect, and a code that matches no branch is left for the registry.
    bool Decide() override
    {
        const int32_t code = GetHitCode();
        if (panelOpen) {
            // Any action closes the panel; the screen stays open.
            panelOpen = false;
            if (code == kResultClose) PlaySystemSound(screen_sound::kCancel);
            // Overwriting the code keeps the screen open: a close result left standing would reach
            // the registry and end it.
            SetHitCode(kHitRedraw);
        } else if (code == kCodePanel) {
            panelOpen = true;
            SetHitCode(kHitRedraw);
        } else if (code == kCodeSlot) {
            // Slot codes are lifted out of the range of ordinary hit codes: 1024 + 3 = 1027.
            SetHitCode(kResultSlotBase + kCodeSlot);
        } else if (forcedResult) {
            SetHitCode(forcedResult);
        }
        return true;
    }

    int32_t mode = 0;
    // Counts openings of this object, reopenings included, which is how the tests tell a reopened
    // screen from one that merely stayed open.
    int opens = 0;
    bool panelOpen = false;
    int32_t forcedResult = 0;   // left by Decide when set
    CheckSound check = CheckSound::OnNewCode;

private:
    int* destroyed_;
    UDIB base_;
    UDIB button_;
};

struct ScreenTest : ::testing::Test {
    ScreenHarness h;
    // Owned by the registry inside the harness; valid until the registry is cleared or destroyed.
    TestScreen* screen = nullptr;

    void SetUp() override
    {
        // The keys are the ones TestScreen asks for. The button has two cells and sits at (40, 0),
        // matching the area filled with its code in the hit table below.
        h.Config("[test screen]\n"
                 "save base = save_base\n"
                 "load base = load_base\n"
                 "hit table = hit\n"
                 "button = button, 2, 40, 0\n");
        // The bases cover just the top left 16 x 8 pixels, so that the snapshot stays visible at
        // (30, 30).
        h.WriteSolid(u"save_base", 16, 8, kSaveBase);
        h.WriteSolid(u"load_base", 16, 8, kLoadBase);
        h.WriteCells(u"button", 10, 10, {kButtonNormal, kButtonHover});
        // Unfilled pixels hold 255 and read as nothing, which gives the tests a neutral spot at
        // (60, 30).
        HitTableBuilder table(64, 48, 255);
        table.Fill(40, 0, 10, 10, kCodeButton)
            .Fill(0, 20, 10, 10, kCodeNothing)
            .Fill(10, 20, 10, 10, kCodeToLoad)
            .Fill(20, 20, 10, 10, kCodePanel)
            .Fill(30, 20, 10, 10, kCodeSlot)
            .Fill(0, 40, 64, 8, kResultClose);
        h.WriteHitTable(u"hit", table);
        h.snapshot.CreateFilled(64, 48, kSnapshotColour);

        auto owned = std::make_unique<TestScreen>();
        screen = owned.get();
        ASSERT_TRUE(h.registry.Register(kScreenSave, std::move(owned)));
        // Registers the same object under a second id, without ownership. It has to follow the
        // owning call, because the registry refuses a reference to a screen it does not own.
        ASSERT_TRUE(h.registry.Register(kScreenLoad, *screen));
    }
    // Points somewhere and runs one frame.
    void Hover(int32_t x, int32_t y)
    {
        h.PointAt(x, y);
        h.Frame();
    }
};

} // namespace

TEST(HitTable, ReadsSignedCodesTopDownAndRefusesOtherTables)
{
    ScreenHarness h;
    HitTableBuilder table(8, 6, 0);
    // Different codes in the first and last row would reveal a table read upside down.
    table.Fill(0, 0, 8, 1, 9).Fill(0, 5, 8, 1, 17).Fill(2, 2, 1, 1, 127).Fill(3, 2, 1, 1, 128).Fill(4, 2, 1, 1, 200)
        .Fill(5, 2, 1, 1, 254);
    h.WriteHitTable(u"t", table);
    UDIB t;
    ASSERT_TRUE(LoadImageByName(u"t", t));
    ASSERT_EQ(t.BitCount(), 8);

    // Read as a signed byte, 254 would be -2, the value of the redraw code, so everything from 128
    // up has to come out as -1. Points just past each edge, such as x 8 in a table 8 wide, give -1
    // too.
    const struct {
        int32_t x, y, code;
    } cases[] = {
        {1, 0, 9}, {1, 5, 17},                 // rows counted from the top
        {2, 2, 127}, {3, 2, -1}, {4, 2, -1},   // 128 and above: nothing
        {5, 2, -1},                            // 254 does not pass for the redraw code
        {0, 1, 0}, {-1, 0, -1}, {8, 0, -1}, {0, 6, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadHitTable(t, c.x, c.y), c.code) << c.x << "," << c.y;

    // The offset moves the table on the screen: (11, 20) becomes its pixel (1, 0) and reads 9,
    // while the old position (1, 0) now lies outside.
    t.offsetX = 10;
    t.offsetY = 20;
    EXPECT_EQ(ReadHitTable(t, 11, 20), 9);
    EXPECT_EQ(ReadHitTable(t, 1, 0), -1);

    UDIB picture;
    // A colour picture is no table: its value 5 is not taken for a code, and an empty image is
    // refused as well.
    ASSERT_TRUE(picture.CreateFilled(8, 6, 0x00000005));
    EXPECT_EQ(ReadHitTable(picture, 1, 1), -1);
    EXPECT_EQ(ReadHitTable(UDIB(), 0, 0), -1);
}

TEST_F(ScreenTest, OpeningComposesTheCanvasOverTheSnapshot)
{
    // The second and third arguments come back as the page and the opened-by-script mark.
    ASSERT_TRUE(h.Open(kScreenSave, 3, true));
    EXPECT_EQ(h.registry.Current(), screen);
    EXPECT_EQ(h.OpenScreenId(), kScreenSave);
    EXPECT_EQ(screen->GetHitCode(), kHitRedraw);
    EXPECT_EQ(screen->GetPage(), 3);
    EXPECT_EQ(screen->IsOpenedByScript(), 1);
    EXPECT_TRUE(screen->IsLoaded());
    EXPECT_EQ(screen->GetSnapshot(), &h.snapshot);
    EXPECT_EQ(screen->GetCanvas(), &h.canvas);
    EXPECT_EQ(screen->GetBackdrop(), &h.backdrop);
    EXPECT_EQ(PixelAt(h.canvas, 2, 2), kSaveBase);
    EXPECT_EQ(PixelAt(h.canvas, 30, 30), kSnapshotColour);

    // The first frame draws whatever is under the pointer and hands the
    // finished frame to the backdrop.
    Hover(60, 30);
    EXPECT_EQ(screen->GetHitCode(), kHitNone);
    EXPECT_EQ(PixelAt(h.main, 2, 2), kSaveBase);
    EXPECT_EQ(PixelAt(h.main, 45, 5), kButtonNormal);
    EXPECT_EQ(PixelAt(h.backdrop, 45, 5), kButtonNormal);
    EXPECT_EQ(GetSystemParameter().redrawAll, 1);
}

TEST_F(ScreenTest, PointerFollowsTheHitTableWithCheckOnNewCodes)
{
    ASSERT_TRUE(h.Open(kScreenSave));
    Hover(5, 25);   // pixel 200
    EXPECT_EQ(screen->GetHitCode(), kHitNone);
    EXPECT_EQ(h.SoundCount(u"check"), 0u);

    Hover(45, 5);
    EXPECT_EQ(screen->GetHitCode(), kCodeButton);
    EXPECT_EQ(h.SoundCount(u"check"), 1u);
    EXPECT_EQ(PixelAt(h.main, 45, 5), kButtonHover);

    // Unchanged code: nothing drawn, the frame not marked.
    GetSystemParameter().redrawAll = 0;
    h.main.CreateFilled(64, 48, 0xFF123456);
    Hover(46, 6);
    EXPECT_EQ(GetSystemParameter().redrawAll, 0);
    EXPECT_EQ(PixelAt(h.main, 45, 5), 0xFF123456u);
    EXPECT_EQ(h.SoundCount(u"check"), 1u);

    // Leaving the button is a change and redraws it in its normal look, but moving onto nothing
    // makes no sound.
    Hover(5, 25);
    EXPECT_EQ(PixelAt(h.main, 45, 5), kButtonNormal);
    EXPECT_EQ(h.SoundCount(u"check"), 1u);
}

TEST_F(ScreenTest, SwitchingFromSaveToLoadReopensTheSameObject)
{
    ASSERT_TRUE(h.Open(kScreenSave));
    Hover(15, 25);
    h.Decide();   // 113 passes through as the hit code
    EXPECT_EQ(h.registry.Current(), screen);
    EXPECT_EQ(h.registry.Find(kScreenLoad), screen);
    EXPECT_EQ(h.OpenScreenId(), kScreenLoad);
    EXPECT_EQ(screen->mode, kScreenLoad);
    // The load base now lies over a clean snapshot, so the canvas was composed anew and not drawn
    // on top of the save screen.
    EXPECT_EQ(screen->opens, 2);
    EXPECT_EQ(screen->GetHitCode(), kHitRedraw);
    EXPECT_EQ(screen->GetSnapshot(), &h.snapshot);
    EXPECT_EQ(PixelAt(h.canvas, 2, 2), kLoadBase);
    EXPECT_EQ(PixelAt(h.canvas, 30, 30), kSnapshotColour);
}

TEST_F(ScreenTest, SwitchingToTheOpenScreenOrAMissingOneChangesNothing)
{
    ASSERT_TRUE(h.Open(kScreenSave));
    // A marker: reopening would replace it with the redraw code.
    screen->SetHitCode(kCodeButton);
    h.registry.SwitchTo(kScreenSave);
    EXPECT_EQ(screen->opens, 1);
    EXPECT_EQ(screen->GetHitCode(), kCodeButton);
    EXPECT_TRUE(h.boxes.boxes.empty());

    // No configuration screen is registered in this fixture, so the request ends in a message box
    // and a log entry naming the id, and the open screen stays.
    h.registry.SwitchTo(kScreenConfig);
    EXPECT_EQ(h.registry.Current(), screen);
    EXPECT_EQ(h.OpenScreenId(), kScreenSave);
    EXPECT_EQ(screen->opens, 1);
    ASSERT_EQ(h.boxes.boxes.size(), 1u);
    EXPECT_EQ(h.boxes.boxes[0].text, u"要求された画面は実装されていません：48");
    EXPECT_EQ(h.log.Count(u"要求された画面は実装されていません：48"), 1u);
}

TEST_F(ScreenTest, CancelArrivesAsCloseBeforeDecideSoAPanelCanKeepTheScreen)
{
    ASSERT_TRUE(h.Open(kScreenSave));
    Hover(25, 25);
    h.Decide();
    ASSERT_TRUE(screen->panelOpen);

    // Cancel stores the close result and then calls Decide, and the registry looks at the code
    // afterwards. The panel has changed it by then, so the host hears nothing.
    h.Cancel();   // the panel turns 125 into -2
    EXPECT_FALSE(screen->panelOpen);
    EXPECT_EQ(screen->GetHitCode(), kHitRedraw);
    EXPECT_EQ(h.registry.Current(), screen);
    EXPECT_EQ(h.OpenScreenId(), kScreenSave);
    EXPECT_EQ(h.SoundCount(u"cancel"), 1u);
    EXPECT_TRUE(h.hostCalls.empty());

    // With the panel gone no branch of Decide matches, the close result stands and the screen
    // closes.
    h.Cancel();
    EXPECT_EQ(h.registry.Current(), nullptr);
    EXPECT_EQ(h.OpenScreenId(), 0);
    EXPECT_EQ(h.hostCalls, std::vector<std::string>{"closed"});
}

TEST_F(ScreenTest, ResultCodesReachTheHost)
{
    struct Case {
        int32_t open;
        int32_t result;
        bool succeeds;
        std::vector<std::string> calls;
        int32_t lastSlot;
        int opens;        // 2: reopened
        bool stillOpen;
        size_t done;
    };
    // A save reopens the screen whether it succeeds or not, while a successful load closes it. The
    // last slot is remembered on success alone, yet the done sound plays either way. 1023 is one
    // below the first slot result and has no effect.
    const Case cases[] = {
        {kScreenSave, kResultResetSettings, true, {"reset"}, 0, 1, true, 0},
        {kScreenSave, kResultReturnToTitle, true, {"title"}, 0, 1, true, 0},
        {kScreenSave, kResultQuit, true, {"quit"}, 0, 1, true, 0},
        {kScreenSave, kResultSlotBase + 3, true, {"save 3"}, 3, 2, true, 1},
        {kScreenSave, kResultSlotBase + 3, false, {"save 3"}, 0, 2, true, 1},
        {kScreenLoad, kResultSlotBase + 3, true, {"load 3"}, 3, 1, false, 1},
        {kScreenLoad, kResultSlotBase + 3, false, {"load 3"}, 0, 1, true, 1},
        {kScreenSave, 116, true, {}, 0, 1, true, 0},
        {kScreenSave, 1023, true, {}, 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.open << " result " << c.result);
        // The previous case may have left the screen open, and opening over an open screen is
        // refused.
        h.registry.CloseCurrent();
        h.ClearRecords();
        GetSystemParameter().lastSlot = 0;
        h.saveSucceeds = h.loadSucceeds = c.succeeds;
        ASSERT_TRUE(h.Open(c.open));
        // The object is shared by the cases, so its count is set back; 2 then means reopened
        // within this case.
        screen->opens = 1;
        screen->forcedResult = c.result;
        // Over nothing, so that no code of the table gets ahead of the forced result in Decide.
        h.PointAt(60, 30);
        h.Decide();
        EXPECT_EQ(h.hostCalls, c.calls);
        EXPECT_EQ(GetSystemParameter().lastSlot, c.lastSlot);
        EXPECT_EQ(screen->opens, c.opens);
        EXPECT_EQ(h.registry.Current() != nullptr, c.stillOpen);
        EXPECT_EQ(h.SoundCount(u"done"), c.done);
        if (c.result == kResultResetSettings) {
            EXPECT_EQ(screen->GetHitCode(), kHitRedraw);
        }
    }
}

TEST_F(ScreenTest, SlotCodesComeFromTheScreen)
{
    ASSERT_TRUE(h.Open(kScreenSave));
    // The table gives 3 here, Decide turns it into 1027, and the registry takes 1024 off again for
    // the host.
    Hover(35, 25);
    h.Decide();
    EXPECT_EQ(h.hostCalls, std::vector<std::string>{"save 3"});
    EXPECT_EQ(screen->GetHitCode(), kHitRedraw);   // reopened to show the new slot
    EXPECT_EQ(h.OpenScreenId(), kScreenSave);
}

TEST_F(ScreenTest, ReopenNeedsAllThreeImages)
{
    ASSERT_TRUE(h.Open(kScreenSave));
    // With one of the three images gone, Reopen fails before reaching Open, so the count stays at
    // 1, and the screen id is cleared.
    screen->SetBackdrop(nullptr);
    EXPECT_FALSE(screen->Reopen(kScreenLoad));
    EXPECT_EQ(h.OpenScreenId(), 0);
    EXPECT_EQ(screen->opens, 1);
}

TEST(ScreenOpen, AScreenWhoseLayoutFailsIsNotOpen)
{
    ScreenHarness h;   // no "test screen" section
    ASSERT_TRUE(h.registry.Register(kScreenSave, std::make_unique<TestScreen>()));
    // The failure starts in BindSection. The registry must then leave neither a current screen nor
    // a screen id behind.
    EXPECT_FALSE(h.Open(kScreenSave));
    EXPECT_EQ(h.registry.Current(), nullptr);
    EXPECT_EQ(h.OpenScreenId(), 0);
    EXPECT_FALSE(h.Open(kScreenStatus));

    // A screen outside any registry: without a bound section, loading by key fails as well.
    TestScreen loose;
    EXPECT_EQ(loose.BindSection(u"test screen"), nullptr);
    UDIB image;
    EXPECT_FALSE(loose.LoadImageByKey(u"button", image));
}

TEST(ScreenRegistryTest, RegistersOnceAndDeletesSharedScreensOnce)
{
    ScreenHarness h;
    int destroyed = 0;
    ScreenRegistry& r = h.registry;
    auto owned = std::make_unique<TestScreen>(&destroyed);
    TestScreen* shared = owned.get();
    EXPECT_FALSE(r.Register(kScreenSave, nullptr));
    ASSERT_TRUE(r.Register(kScreenSave, std::move(owned)));
    EXPECT_TRUE(r.Register(kScreenLoad, *shared));
    EXPECT_FALSE(r.Register(kScreenLoad, *shared));
    // The id is taken, so the new object is refused; it was moved into the call and dies there,
    // which makes the count 1.
    EXPECT_FALSE(r.Register(kScreenSave, std::make_unique<TestScreen>(&destroyed)));
    EXPECT_EQ(destroyed, 1);   // refused, so destroyed at once
    TestScreen stranger;
    // Refused because the registry does not own the object, so the id is still free for the next
    // line.
    EXPECT_FALSE(r.Register(kScreenConfig, stranger));
    ASSERT_TRUE(r.Register(kScreenConfig, std::make_unique<TestScreen>(&destroyed)));
    EXPECT_EQ(r.Find(kScreenSave), shared);
    EXPECT_EQ(r.Find(kScreenLoad), shared);
    EXPECT_EQ(r.Find(kScreenBacklog), nullptr);

    r.Clear();
    // One refused screen, the shared one once despite its two ids, and the configuration screen
    // make 3.
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(r.Find(kScreenSave), nullptr);
    EXPECT_EQ(r.Find(kScreenConfig), nullptr);
}

TEST(ScreenRegistryTest, CloseCurrentClearsOnlyTheScreenId)
{
    ScreenHarness h;
    // The screen id shares this word with other flags, so closing must clear the id bits and leave
    // the skip flag set.
    GetScreenStateFlags().word0 = ScreenStateFlags::kSkip | kScreenDress;
    h.registry.CloseCurrent();
    EXPECT_EQ(GetScreenStateFlags().word0, ScreenStateFlags::kSkip);
    EXPECT_FALSE(GetScreenStateFlags().IsScreenOpen());
}

TEST_F(ScreenTest, OpeningWhileAScreenIsOpenChangesNothing)
{
    auto config = std::make_unique<TestScreen>();
    TestScreen* other = config.get();
    ASSERT_TRUE(h.registry.Register(kScreenConfig, std::move(config)));
    ASSERT_TRUE(h.Open(kScreenSave));

    // Neither a registered screen nor a missing one takes the place of the
    // open one, and the flags keep naming it.
    EXPECT_FALSE(h.Open(kScreenConfig));
    EXPECT_FALSE(h.Open(kScreenBacklog));
    EXPECT_EQ(h.registry.Current(), screen);
    EXPECT_EQ(h.OpenScreenId(), kScreenSave);
    // The refusal comes before the new screen's Open is called.
    EXPECT_EQ(other->opens, 0);
    EXPECT_EQ(screen->opens, 1);
}

TEST_F(ScreenTest, CheckSoundRules)
{
    // Frames after opening: first over the button (the stored code is -2),
    // then off it, then over it again.
    const struct {
        CheckSound rule;
        size_t afterOpen, afterReturn;
    } cases[] = {
        {CheckSound::OnNewCode, 1, 2},
        {CheckSound::UnlessForced, 0, 1},
        {CheckSound::Never, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.rule));
        h.registry.CloseCurrent();
        h.ClearRecords();
        // Set before opening, because the first frame after it already applies the rule.
        screen->check = c.rule;
        ASSERT_TRUE(h.Open(kScreenSave));
        Hover(45, 5);
        EXPECT_EQ(screen->GetHitCode(), kCodeButton);
        EXPECT_EQ(h.SoundCount(u"check"), c.afterOpen);
        // The detour over nothing makes the button a new code again, this time from a stored code
        // that is not the forced one. That is where UnlessForced gets its first sound.
        Hover(60, 30);
        Hover(45, 5);
        EXPECT_EQ(h.SoundCount(u"check"), c.afterReturn);
        EXPECT_EQ(PixelAt(h.main, 45, 5), kButtonHover);
    }
}

TEST_F(ScreenTest, SwitchingHandsTheImagesToAnotherScreen)
{
    auto owned = std::make_unique<TestScreen>();
    TestScreen* config = owned.get();
    ASSERT_TRUE(h.registry.Register(kScreenConfig, std::move(owned)));
    ASSERT_TRUE(h.Open(kScreenSave));
    // Decide leaves this result since the pointer is over nothing, and the registry carries out
    // the switch.
    screen->forcedResult = kResultToConfig;
    h.PointAt(60, 30);
    h.Decide();
    EXPECT_EQ(h.registry.Current(), config);
    EXPECT_EQ(h.OpenScreenId(), kScreenConfig);
    EXPECT_EQ(config->opens, 1);
    EXPECT_EQ(config->mode, kScreenConfig);
    // The second object receives the very same images, not copies, and composes the canvas over
    // the snapshot again.
    EXPECT_EQ(config->GetSnapshot(), &h.snapshot);
    EXPECT_EQ(config->GetCanvas(), &h.canvas);
    EXPECT_EQ(config->GetBackdrop(), &h.backdrop);
    EXPECT_EQ(PixelAt(h.canvas, 30, 30), kSnapshotColour);
    EXPECT_TRUE(h.boxes.boxes.empty());
}
