/*
 * Drives the free-sight control and its screen through a test harness and checks the two
 * process-wide parameters they write, viewMode and freeSightValue. The earlier tests build the
 * control alone, set the parameters, and pass it codes, wheel steps or a pointer position. The
 * later ones register the whole screen, open it, run frames and read pixels back from the main
 * image. Because the parameters belong to the process and not to the control, each table row sets
 * both before it opens or uses one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/SystemParameter.h"
#include "screens/FreeSight.h"
#include "tests/screens/SceneScreenSupport.h"

namespace {

constexpr uint32_t kBase = 0xFF202080;
// The cells differ in colour, so a single pixel tells which cell of a picture was drawn.
constexpr uint32_t kCell[4] = {0xFF000010, 0xFF000011, 0xFF000012, 0xFF000013};

// The meter is 20 pixels high, so one pixel of pointer travel is worth 1 / 20 = 0.05 of the value.
constexpr char kLayout[] = "[free-sight screen]\n"
                           "base = fbase\n"
                           "ok button = okb, 3, 40, 0\n"
                           "cancel button = okb, 3, 50, 0\n"
                           "meter region = 10, 8, 14, 28\n"
                           "knob = knob, 2, 10, 8\n"
                           "face button = vb, 4, 20, 0\n"
                           "bust button = vb, 4, 20, 10\n"
                           "hip button = vb, 4, 20, 20\n";

// Buttons 4 x 4 at (20, 0), (20, 10), (20, 20); the meter from (10, 8) to
// (14, 28); ok at (40, 0), cancel at (50, 0).
struct FreeSightTest : ::testing::Test {
    // Declared before the harness, so the scene singletons are reset before the harness exists and
    // again only after it is destroyed.
    SceneStage stage;
    ScreenHarness h{64, 48};

    void SetUp() override { Layout(kLayout); }
    void Layout(const char* text)
    {
        h.Config(text);
        // The frame picture covers just the top four rows; from row 4 down the live scene can be
        // seen, which the pixel checks rely on.
        h.WriteSolid(u"fbase", 64, 4, kBase);
        h.WriteCells(u"okb", 4, 4, {kCell[0], kCell[1], kCell[2]});
        h.WriteCells(u"knob", 4, 2, {kCell[0], kCell[1]});
        // View buttons need a fourth cell, number 3, for the mode that is current; ok and cancel
        // do without it.
        h.WriteCells(u"vb", 4, 4, {kCell[0], kCell[1], kCell[2], kCell[3]});
    }
    // An ASSERT in here leaves only this helper, so a caller carries on after a failed opening.
    // The frame at the end makes the first drawing, which the pixel checks need.
    void OpenScreen()
    {
        h.registry.Register(kScreenFreeSight, std::make_unique<UFreeSight>());
        ASSERT_TRUE(h.Open(kScreenFreeSight));
        ASSERT_TRUE(h.Frame());
    }
    CSystemParameter& sp() { return GetSystemParameter(); }
};

// The control alone, its codes counted from 100: cells for the code under
// the pointer in each view mode, and what deciding that code does.
TEST_F(FreeSightTest, ControlCellsAndApplyByViewModeAndCode)
{
    // face, bust and hip are cell numbers: 3 for the button of the current mode, 2 for another one
    // under the pointer, 1 otherwise. In mode 3 no button is current, so none shows cell 3. The
    // cells are read before Apply and so belong to mode, not to modeAfter.
    struct Case {
        int32_t mode, code;
        uint32_t face, bust, hip, knob;
        bool applied;
        int32_t modeAfter;
    } const cases[] = {
        {0, 100, 3, 1, 1, 0, false, 0},   // the current mode again
        {0, 101, 3, 2, 1, 0, true, 1},
        {1, 102, 1, 3, 2, 0, true, 2},
        {3, 100, 2, 1, 1, 0, true, 0},
        {2, 103, 1, 1, 3, 1, true, 3},    // the meter: free mode
        {3, -1, 1, 1, 1, 0, false, 3},
        {1, 104, 1, 3, 1, 0, false, 1},   // past the control
        {0, 3, 3, 1, 1, 0, false, 0},     // another first code's meter
    };
    // Row 13 is 5 of the meter's 20 rows down, so the meter code stores 5 / 20 = 0.25; the other
    // codes ignore the pointer.
    h.PointAt(12, 13);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " code " << c.code);
        CFreeSightControl control;
        sp().viewMode = c.mode;
        sp().freeSightValue = 0.5f;
        // No bust-up is staged here, so opening in a fixed mode leaves the value at 0.5.
        control.Open(100);
        control.SetCells(c.code);
        EXPECT_EQ(control.Button(0).currentCell, c.face);
        EXPECT_EQ(control.Button(1).currentCell, c.bust);
        EXPECT_EQ(control.Button(2).currentCell, c.hip);
        EXPECT_EQ(control.Knob().currentCell, c.knob);
        EXPECT_EQ(control.Apply(c.code), c.applied);
        EXPECT_EQ(sp().viewMode, c.modeAfter);
        EXPECT_FLOAT_EQ(sp().freeSightValue, c.code == 103 ? 0.25f : 0.5f);
    }
}

TEST_F(FreeSightTest, WheelStaysInsideTheMeterAndSetsFreeMode)
{
    struct Case {
        float value, step, after;
    } const cases[] = {{0.98f, 0.05f, 1.0f}, {0.02f, -0.05f, 0.0f}, {0.5f, 0.05f, 0.55f}, {NAN, 0.05f, 0.0f}};
    for (const Case& c : cases) {
        CFreeSightControl control;
        sp().viewMode = 1;
        sp().freeSightValue = c.value;
        control.Wheel(c.step);
        EXPECT_FLOAT_EQ(sp().freeSightValue, c.after);
        EXPECT_EQ(sp().viewMode, 3);
    }
}

// A meter without height would divide by zero and store a NaN in the slot.
TEST_F(FreeSightTest, FlatMeterGivesNoCodeAndNoValue)
{
    h.Config("[free-sight screen]\nmeter region = 10, 20, 14, 20\n");
    CFreeSightControl control;
    sp().viewMode = 1;
    sp().freeSightValue = 0.4f;
    control.Open(0);
    h.PointAt(12, 20);
    h.HoldConfirm(true);
    int32_t code = kHitNone;
    EXPECT_FALSE(control.HitTest(code, Point{12, 20}));
    EXPECT_EQ(code, kHitNone);
    // The code is handed over although HitTest refused it, so Apply has to reject the flat meter
    // by itself.
    EXPECT_FALSE(control.Apply(CFreeSightControl::kMeter));
    EXPECT_FLOAT_EQ(sp().freeSightValue, 0.4f);
    EXPECT_EQ(sp().viewMode, 1);
    EXPECT_EQ(control.KnobY(), 0);
}

TEST_F(FreeSightTest, OpeningInAFixedModeTakesTheFocusFromTheFirstSizedBustup)
{
    struct Case {
        int32_t mode;
        float ratio;
        float expected;
    } const cases[] = {{0, 0.4f, 0.4f}, {1, 0.4f, 0.4f}, {2, 1.7f, 1.0f}, {2, -0.3f, 0.0f}, {3, 0.4f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        SceneStage::Reset();
        // A result of 0.9 would mean the size check was skipped, and 0.7 that the wrong sized
        // layer was taken.
        SceneStage::AddFake(u"st01f0001a01", false, 0.9f);   // fixed size: passed over
        SceneStage::AddFake(u"st02u0001a01", true, c.ratio);
        SceneStage::AddFake(u"st03u0001a01", true, 0.7f);
        sp().viewMode = c.mode;
        sp().freeSightValue = 0.25f;
        CFreeSightControl control;
        control.Open(0);
        EXPECT_FLOAT_EQ(sp().freeSightValue, c.expected);
    }
    // Without a sized bust-up the value stays.
    SceneStage::Reset();
    // The 0.25 checked below is what the last row left behind. Mode 0 did take a ratio above, so
    // only the empty scene can account for the value staying.
    sp().viewMode = 0;
    UpdateFreeSightFocus();
    EXPECT_FLOAT_EQ(sp().freeSightValue, 0.25f);
}

TEST_F(FreeSightTest, DraggingTheMeterMovesTheLiveSceneOnlyWhenTheValueChanges)
{
    SceneStage::AddFake(u"st01u0001a01", true, 0.0f);
    // Free mode keeps opening from replacing the value. At 0 the fake's block covers rows 4 to 7,
    // which include the pixel at (31, 5).
    sp().viewMode = 3;
    sp().freeSightValue = 0.0f;
    OpenScreen();
    EXPECT_EQ(PixelAt(h.main, 0, 0), kBase);
    EXPECT_EQ(PixelAt(h.main, 31, 5), kFakeBody);   // the scene is drawn behind the frame

    // Row 18 is 10 of 20 rows down the meter, so the value becomes 0.5 and the block moves to row
    // 4 + 0.5 x 40 = 24. Its old place must then be cleared.
    h.PointAt(12, 18);
    h.HoldConfirm(true);
    const int32_t before = FakeSightBustup::draws;
    ASSERT_TRUE(h.Frame());
    EXPECT_FLOAT_EQ(sp().freeSightValue, 0.5f);
    EXPECT_EQ(sp().viewMode, 3);
    EXPECT_GT(FakeSightBustup::draws, before);
    EXPECT_EQ(PixelAt(h.main, 31, FakeBlockY()), kFakeBody);
    EXPECT_NE(PixelAt(h.main, 31, 5), kFakeBody);
    EXPECT_EQ(PixelAt(h.main, 0, 0), kBase);

    // The button is still held and the pointer has not moved, so the value is the same and the
    // scene must not be drawn again.
    const int32_t still = FakeSightBustup::draws;
    ASSERT_TRUE(h.Frame());
    EXPECT_EQ(FakeSightBustup::draws, still);

    h.PointAt(12, 28);
    ASSERT_TRUE(h.Frame());
    EXPECT_FLOAT_EQ(sp().freeSightValue, 1.0f);
    EXPECT_GT(FakeSightBustup::draws, still);
    EXPECT_EQ(PixelAt(h.main, 31, FakeBlockY()), kFakeBody);
    // The knob follows: drawn at its offset plus the meter height x value.
    EXPECT_EQ(PixelAt(h.main, 11, 28), kCell[1]);
}

TEST_F(FreeSightTest, CancelRestoresTheViewOfTheOpeningAndOkKeepsTheNewOne)
{
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "ok" : "cancel");
        sp().viewMode = 3;
        sp().freeSightValue = 0.3f;
        // Each pass registers a new screen under the same id, so the one from the pass before has
        // to go first.
        h.registry.Clear();
        OpenScreen();
        h.PointAt(22, 2);   // face
        // The frame turns the pointer position into a hit code; Decide then acts on that code.
        ASSERT_TRUE(h.Frame());
        h.Decide();
        EXPECT_EQ(sp().viewMode, 0);
        EXPECT_EQ(h.OpenScreenId(), kScreenFreeSight);
        // 0.3 + 0.05 = 0.35, and the wheel brings back mode 3. The mode is therefore the same
        // after ok and cancel, and only the value tells them apart.
        h.Wheel(0.05f);
        EXPECT_EQ(sp().viewMode, 3);
        if (ok) {
            h.PointAt(41, 1);
            ASSERT_TRUE(h.Frame());
            EXPECT_EQ(h.registry.Current()->GetHitCode(), UFreeSight::kOk);
            h.Decide();
        } else {
            h.Cancel();
        }
        EXPECT_EQ(h.OpenScreenId(), 0);
        EXPECT_EQ(sp().viewMode, 3);
        EXPECT_FLOAT_EQ(sp().freeSightValue, ok ? 0.35f : 0.3f);
    }
}

} // namespace
