/*
 * Moves a camera under a clock that advances only when a test says so, and checks where it stands
 * after each frame. Settings live in the process-wide CSystemParameter, which is reset before and
 * after each test. CurrentX() and CurrentY() give the target negated, so a move to 100 ends at
 * -100. A test sets a target or a shake, advances the clock and calls Update(), whose result tells
 * whether a redraw is wanted.
 */
#include <gtest/gtest.h>

#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/CameraController.h"
#include "scene/ObjectManager.h"

namespace {

class Camera : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProcessWide<CSystemParameter>::Reset();
        GetSystemParameter().screenWidth = 800;
        GetSystemParameter().screenHeight = 600;
        clock.SetMilliseconds(1000);
    }
    void TearDown() override { ProcessWide<CSystemParameter>::Reset(); }
    // Declared before the ScopedClock that refers to it, so it is destroyed after it.
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    CameraController camera;
};

class KeyedManager : public CVKXXObjectManagerBasic {
public:
    // Only layer 2 has a camera key; for layer 1 the null sends the camera back to 0.
    const char16_t* CameraKeyOf(int32_t index) override { return index == 2 ? u"hero" : nullptr; }
};

} // namespace

TEST_F(Camera, ImmediateTargetAndNamedPositions)
{
    camera.SetTarget(0, 10, 20);
    EXPECT_EQ(camera.CurrentX(), -10);
    EXPECT_EQ(camera.CurrentY(), -20);
    EXPECT_FALSE(camera.Update());

    int32_t x = 5, y = 5;
    EXPECT_FALSE(CameraController::FindPosition({}, nullptr, x, y));
    // A name missing from a list that has entries still succeeds and zeroes both outputs,
    // replacing the 5s.
    EXPECT_TRUE(CameraController::FindPosition({{u"a", Point{1, 2}}}, u"b", x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    GetSystemParameter().cameraPositions[u"hero"] = Point{30, 40};
    KeyedManager m;
    camera.SetTargetByLayer(m, 2, 0);
    EXPECT_EQ(camera.CurrentX(), -30);
    EXPECT_EQ(camera.CurrentY(), -40);
    camera.SetTargetByLayer(m, 1, 0);
    EXPECT_EQ(camera.CurrentX(), 0);
}

TEST_F(Camera, EaseOutReachesTheTargetWithoutOvershoot)
{
    camera.SetTarget(1000, 100, -100);
    int32_t lastX = 0;
    bool reached = false;
    // 70 frames of 16 ms make 1120 ms, enough to outlast the 1000 ms move.
    for (int frame = 0; frame < 70 && !reached; ++frame) {
        clock.Advance(16);
        camera.Update();
        EXPECT_LE(camera.CurrentX(), 0);
        EXPECT_GE(camera.CurrentX(), -100);
        EXPECT_LE(camera.CurrentX(), lastX);   // always towards the target
        EXPECT_GE(camera.CurrentY(), 0);
        EXPECT_LE(camera.CurrentY(), 100);
        lastX = camera.CurrentX();
        reached = camera.CurrentX() == -100 && camera.CurrentY() == 100;
    }
    EXPECT_TRUE(reached);
    EXPECT_FALSE(camera.Update());
}

TEST_F(Camera, ShakesAndTheEffectSettings)
{
    CSystemParameter& sp = GetSystemParameter();
    camera.StartShake(3, 500);
    clock.Advance(100);
    // Emptied first, so the full 800 x 600 rectangle below has to come from this Update().
    sp.dirtyLeft = sp.dirtyTop = sp.dirtyRight = sp.dirtyBottom = 0;
    EXPECT_TRUE(camera.Update());
    EXPECT_EQ(sp.DirtyRect(), (Rect{0, 0, 800, 600}));
    clock.Advance(500);
    camera.Update();   // ends the shake; the next frame settles on the target
    EXPECT_EQ(camera.shakeFlags, 0u);
    camera.Update();
    EXPECT_EQ(camera.CurrentX(), 0);
    EXPECT_EQ(camera.CurrentY(), 0);

    // With all effects off a timed shake is refused, but the one of -1 duration still starts.
    sp.allEffects = 0;
    camera.StartShake(3, 500);
    EXPECT_EQ(camera.shakeFlags, 0u);
    camera.StartShake(1, 0xFFFFFFFFu);   // -1 lasts until the clock wraps
    EXPECT_EQ(camera.shakeFlags, 1u);
    sp.allEffects = 1;
    sp.effectLevel = 0;
    // The jump to 0 and the cleared flags drop the endless shake, so only the slide to 50 can move
    // the camera.
    camera.SetTarget(0, 0, 0);
    camera.shakeFlags = 0;
    camera.SetTarget(100, 50, 0);
    clock.Advance(50);
    EXPECT_FALSE(camera.Update());   // moved, but no redraw asked for
    EXPECT_NE(camera.CurrentX(), 0);
}

TEST_F(Camera, SavedMidMoveResumesWithTheSameElapsedTime)
{
    camera.SetTarget(1000, 200, 0);
    clock.Advance(300);
    camera.Update();
    ByteWriter w;
    ASSERT_TRUE(camera.SaveState(w));
    ASSERT_EQ(w.Size(), kCameraStateRecordSize);

    CameraController later;
    // Time between saving and loading does not count: the clock stands at 6300, and a restored
    // start of 6000 gives the 300 ms back.
    clock.Advance(5000);
    ByteReader r(w.Data());
    ASSERT_TRUE(later.LoadState(r));
    EXPECT_EQ(later.CurrentX(), camera.CurrentX());
    EXPECT_EQ(clock.Milliseconds() - later.moveStart, 300u);
    clock.Advance(16);
    camera.moveStart += 5000;   // the same elapsed time for the original
    later.Update();
    camera.Update();
    EXPECT_EQ(later.CurrentX(), camera.CurrentX());

    // Too few bytes for a record: the load fails and the target keeps its initial 0.
    ByteReader shortIn(w.Data().data(), 35);
    CameraController untouched;
    EXPECT_FALSE(untouched.LoadState(shortIn));
    EXPECT_EQ(untouched.targetX, 0);
}

TEST_F(Camera, FarMovesAndShakesStayWithinTheIntegerRange)
{
    // From one end of the range to the other: each step needs more than 32 bits.
    camera.SetTarget(0, -2000000000, 0);
    // X has to travel 4000000000. Y ends at INT32_MAX because INT32_MIN negated, 2147483648, does
    // not fit.
    camera.SetTarget(1000, 2000000000, INT32_MIN);
    for (int frame = 0; frame < 70; ++frame) {
        clock.Advance(16);
        camera.Update();
        EXPECT_LE(camera.CurrentX(), 2000000000);
        EXPECT_GE(camera.CurrentX(), -2000000000);
    }
    EXPECT_EQ(camera.CurrentX(), -2000000000);
    EXPECT_EQ(camera.CurrentY(), INT32_MAX);
    // A shake at the end of the range holds there.
    camera.StartShake(3, 1000);
    // These 160 ms lie within the shake; a sum that wrapped would turn Y negative and fail the
    // check.
    for (int frame = 0; frame < 10; ++frame) {
        clock.Advance(16);
        camera.Update();
        EXPECT_GE(camera.CurrentY(), INT32_MAX - 8);
    }
}
