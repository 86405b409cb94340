/*
 * Steps single UActionTask objects by hand, without a layer manager, and checks where they put the
 * object at given times. Init or InitScript ties a task to an object, Step takes the clock's
 * milliseconds and returns true while the task goes on, and the step that returns false has
 * already set the final state. The built-in motions change the object's position, while action
 * files change its image: offset, opacity, scale, rotation and cell. A manual clock makes the
 * times exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/ActionTask.h"
#include "scene/CameraController.h"
#include "scene/ObjectBase.h"
#include "ActionTestSupport.h"
#include "support/TestSupport.h"

namespace {

// The size 20 x 10 enters the offsets checked below: with the default anchor of 0.5 an action
// file's position is shifted by (-10, -5).
class Picture : public IVKXXObjectBasic {
public:
    Picture(int32_t x, int32_t y)
    {
        image_.Create(20, 10);
        SetPosition(x, y);
    }
};

// The clock and the folder are declared before the objects that put them to use, so they outlive
// them. The screen height of 600 decides where a throw lands.
class Actions : public ::testing::Test {
protected:
    FreshScene scene{800, 600};
    void SetUp() override { clock.SetMilliseconds(5000); }
    // Steps at the clock after moving it on.
    bool StepAfter(UActionTask& task, uint32_t ms)
    {
        clock.Advance(ms);
        return task.Step(clock.Milliseconds());
    }
    // Action files as anm resources of a game folder.
    void Files(std::initializer_list<std::pair<std::u16string, std::string_view>> files)
    {
        // The files are written before the reset, so the lookups that follow start with a fresh
        // resource manager.
        for (const auto& [name, text] : files) game.Write(u"anm/" + name + u".txt", text);
        ProcessWide<CResourceManager>::Reset();
    }

    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    TempDir game;
    ScopedCurrentDir cd{game.path()};
};

Point At(const IVKXXObjectBasic& o) { return Point{o.X(), o.Y()}; }

} // namespace

TEST_F(Actions, MoveTakesItsTimeAndEndsOnTheTarget)
{
    Picture p(10, 10);
    UActionTask task;
    // The count of 5 makes no difference to a move: it ends after a single run of 1000 ms.
    ASSERT_TRUE(task.Init(kActionMove, 10, 50, -30, 5, &p));
    EXPECT_EQ(task.duration, 1000.0f);
    EXPECT_TRUE(StepAfter(task, 0));
    EXPECT_EQ(At(p), (Point{10, 10}));
    EXPECT_TRUE(StepAfter(task, 250));
    EXPECT_EQ(At(p), (Point{20, 0}));
    EXPECT_TRUE(StepAfter(task, 749));
    // After 999 ms the way covered is 39.96 on both axes, cut to 39: 10 + 39 = 49 and 10 - 39 =
    // -29. Only the final step sets the exact target.
    EXPECT_EQ(At(p), (Point{49, -29}));   // truncated towards the start
    EXPECT_FALSE(StepAfter(task, 1));
    EXPECT_EQ(At(p), (Point{50, -30}));
    EXPECT_FALSE(task.IsActive());
    // A finished task lets go of its object, so a search for the tasks of that object no longer
    // finds it.
    EXPECT_FALSE(task.IsFor(&p));
}

TEST_F(Actions, HopPassesTheApexAtHalfTimeAndLands)
{
    Picture p(100, 300);
    UActionTask task;
    ASSERT_TRUE(task.Init(kActionHop, 10, 200, 250, 1, &p));
    EXPECT_TRUE(StepAfter(task, 0));
    EXPECT_EQ(At(p), (Point{100, 300}));
    EXPECT_TRUE(StepAfter(task, 250));
    // The height above the apex line falls with the square of the distance from half time. At 250
    // ms half of that distance is left, so 0.5 x 0.5 = 0.25 of the 50 pixels remain.
    EXPECT_EQ(At(p), (Point{150, 262}));   // 300 - 50 + floor(50 x 0.25)
    EXPECT_TRUE(StepAfter(task, 250));
    EXPECT_EQ(At(p), (Point{200, 250}));
    EXPECT_FALSE(StepAfter(task, 500));
    EXPECT_EQ(At(p), (Point{300, 300}));
}

TEST_F(Actions, SwayRepeatsFromTheSameStart)
{
    Picture p(40, 60);
    UActionTask task;
    ASSERT_TRUE(task.Init(kActionSway, 10, 10, -20, 2, &p));
    EXPECT_TRUE(StepAfter(task, 0));
    // A quarter of the cycle gives the full swing (10, -20) from the start, and three quarters
    // give the same swing to the other side, (30, 80).
    EXPECT_TRUE(StepAfter(task, 250));
    EXPECT_EQ(At(p), (Point{50, 40}));
    EXPECT_TRUE(StepAfter(task, 500));
    EXPECT_EQ(At(p), (Point{30, 80}));
    EXPECT_TRUE(StepAfter(task, 250));   // the first cycle is over: again
    EXPECT_TRUE(StepAfter(task, 250));
    EXPECT_EQ(At(p), (Point{50, 40}));
    // This is 2000 ms, the end of the second cycle. The sway ends where it began, not at the point
    // given to Init.
    EXPECT_FALSE(StepAfter(task, 750));
    EXPECT_EQ(At(p), (Point{40, 60}));
}

TEST_F(Actions, ThrowFallsBelowTheScreenAndStaysAtItsLandingPoint)
{
    // The landing search gives the first point of the 0.1 grid at or below the screen's bottom.
    auto scan = [](int32_t x, int32_t y, int32_t v, int32_t deg, int32_t h) {
        const double a = deg * std::numbers::pi / 180;
        for (int n = 0;; ++n) {
            const double t = n * 0.1;
            const Point p{x + int32_t(std::floor(std::cos(a) * v * t)),
                          y + int32_t(std::floor(4.9 * t * t - std::sin(a) * v * t))};
            if (p.y >= h) return p;
        }
    };
    const int32_t cases[][5] = {{100, 500, 50, 45, 600}, {0, 0, 0, 0, 600}, {400, 300, 120, 80, 600},
                                {10, 700, 30, 60, 600}, {0, 590, -40, -30, 600}, {5, 5, 800, 135, 480}};
    for (const auto& c : cases) EXPECT_EQ(ThrowLanding(c[0], c[1], c[2], c[3], c[4]), scan(c[0], c[1], c[2], c[3], c[4]));
    // A throw far up lands without stepping through billions of points.
    EXPECT_GE(ThrowLanding(0, 0, INT32_MAX, 90, 600).y, 600);

    Picture p(100, 500);
    UActionTask task;
    // For a throw the two numbers are a speed and an angle in degrees, not a target. The task
    // works out the target itself, as the check of targetX and targetY shows.
    ASSERT_TRUE(task.Init(kActionThrow, 10, 50, 45, 1, &p));
    EXPECT_TRUE(StepAfter(task, 0));
    const Point landing = ThrowLanding(100, 500, 50, 45, 600);
    EXPECT_EQ((Point{task.targetX, task.targetY}), landing);
    bool below = false;
    while (StepAfter(task, 20)) {
        if (p.Y() >= 600) {
            below = true;
        } else {
            // Passing the bottom is final: the position must not come back above it in a later
            // step.
            EXPECT_FALSE(below) << "once below the screen it stays there";
        }
    }
    EXPECT_TRUE(below);
    EXPECT_EQ(At(p), landing);
}

TEST_F(Actions, StoppingAndDropping)
{
    Picture p(100, 300);
    UActionTask early;
    ASSERT_TRUE(early.Init(kActionHop, 10, 200, 250, 1, &p));
    early.Stop();   // not yet stepped: it ends on its first step
    EXPECT_TRUE(early.IsActive());
    EXPECT_FALSE(StepAfter(early, 0));
    // The final state of a hop is its landing point, not the apex given to Init, even if no part
    // of it was shown.
    EXPECT_EQ(At(p), (Point{300, 300}));

    UActionTask late;
    ASSERT_TRUE(late.Init(kActionMove, 10, 0, 0, 1, &p));
    EXPECT_TRUE(StepAfter(late, 0));
    EXPECT_TRUE(StepAfter(late, 100));
    late.Stop();
    EXPECT_FALSE(StepAfter(late, 10));
    EXPECT_EQ(At(p), (Point{0, 0}));

    UActionTask dropped;
    ASSERT_TRUE(dropped.Init(kActionMove, 10, 70, 70, 1, &p));
    dropped.FinishAfterCycle();
    // Reset lets go of the object at once, so the next step returns false and the object stays at
    // (0, 0) instead of going to (70, 70).
    dropped.Reset();   // no final state
    EXPECT_FALSE(StepAfter(dropped, 0));
    EXPECT_EQ(At(p), (Point{0, 0}));

    // Type 1999 only gives the object back the opacity it had.
    UActionTask restore;
    p.Image().opacity = 90;
    // The opacity is remembered here, at Init. The 10 set afterwards is what the task has to undo,
    // and it does so by the time its second step ends it.
    ASSERT_TRUE(restore.Init(kActionRestore, 0, 0, 0, 0, &p));
    p.Image().opacity = 10;
    EXPECT_TRUE(StepAfter(restore, 0));
    EXPECT_FALSE(StepAfter(restore, 16));
    EXPECT_EQ(p.Image().opacity, 90);

    UActionTask refused;
    EXPECT_FALSE(refused.Init(kActionMove, 10, 0, 0, 1, nullptr));
    EXPECT_FALSE(refused.Init(4, 10, 0, 0, 1, &p));
    EXPECT_FALSE(refused.InitScript(nullptr, &p, 0));
    EXPECT_FALSE(refused.InitScript(u"missing", &p, 0));
    // None of the calls above tied the task to an object, so stepping it is harmless and simply
    // reports that nothing runs.
    EXPECT_FALSE(refused.Step(0));
}

TEST_F(Actions, ActionFilePlaysItsFramesAndEndsHidden)
{
    Files({{u"slide", "<layer fps=\"10\" end=\"10\" surface=\"1 0\">"
                      "<frame no=\"0\" pos=\"0 0\" opacity=\"0\"/>"
                      "<frame no=\"10\" pos=\"100 20\" opacity=\"100\"/></layer>"},
           {u"stay", "<layer fps=\"10\" end=\"10\" continue=\"true\" count=\"2\">"
                     "<frame no=\"0\" pos=\"0 0\"/><frame no=\"10\" pos=\"100 0\"/></layer>"}});
    Picture p(5, 5);
    UActionTask task;
    ASSERT_TRUE(task.InitScript(u"slide", &p, 0));
    EXPECT_EQ(p.Image().opacity, 0);   // frame 0 at once
    EXPECT_EQ(p.Image().offsetX, -10);
    EXPECT_EQ(p.Image().offsetY, -5);
    EXPECT_EQ(p.Image().frontCell, 1);
    EXPECT_TRUE(StepAfter(task, 0));
    EXPECT_TRUE(StepAfter(task, 500));
    // Frame 5 is halfway, at (50, 10), and the anchor shift of (-10, -5) makes it (40, 5).
    EXPECT_EQ(p.Image().offsetX, 40);
    EXPECT_EQ(p.Image().offsetY, 5);
    EXPECT_EQ(p.Image().opacity, 127);
    EXPECT_TRUE(StepAfter(task, 600));   // past the end: stopped
    EXPECT_FALSE(StepAfter(task, 16));
    EXPECT_EQ(p.Image().offsetX, 90);    // the end frame
    EXPECT_EQ(p.Image().opacity, 0);     // without continue it ends hidden
    // The frames moved the image's offset only; the position of the object is the same as before.
    EXPECT_EQ(At(p), (Point{5, 5}));

    // With continue the end stays shown; count 2 plays the frames twice, the
    // second pass one cycle (ceil(1000 + 99.9) ms) after the first. No frame
    // sets an opacity, so the object keeps the one it had.
    p.Image().opacity = 200;
    ASSERT_TRUE(task.InitScript(u"stay", &p, 0));
    EXPECT_EQ(p.Image().opacity, 200);
    EXPECT_TRUE(StepAfter(task, 0));
    EXPECT_TRUE(StepAfter(task, 1050));
    // Frame 10 begins at 1000 ms and stays up until the cycle ends at 1100, so at 1050 the end
    // frame is still shown: 100 - 10 = 90.
    EXPECT_EQ(p.Image().offsetX, 90);
    EXPECT_TRUE(StepAfter(task, 50));     // 1100: past the end, next cycle
    EXPECT_TRUE(StepAfter(task, 50));
    EXPECT_EQ(p.Image().offsetX, -10);    // frame 0 of the second pass
    EXPECT_EQ(p.Image().opacity, 200);
    // A value set during the run is overwritten at the end: the task puts back the 200 it found
    // when the script was started.
    p.Image().opacity = 3;
    EXPECT_TRUE(StepAfter(task, 1100));
    EXPECT_FALSE(StepAfter(task, 16));
    EXPECT_EQ(p.Image().opacity, 200);
}

TEST_F(Actions, FirstFrameAndTakeover)
{
    Files({{u"late", "<layer begin=\"5\" end=\"9\"><frame no=\"5\" scale=\"50\"/></layer>"},
           {u"kept", "<layer begin=\"5\" end=\"9\" takeover=\"true\"><frame no=\"5\" scale=\"50\"/></layer>"},
           {u"turn", "<layer end=\"4\"><frame no=\"0\" z_angle=\"90\" layer=\"3\"/></layer>"},
           {u"cells", "<layer end=\"4\" layerIncremental=\"true\"><frame no=\"0\" layer=\"1\"/></layer>"}});
    Picture p(0, 0);
    UActionTask task;
    ASSERT_TRUE(task.InitScript(u"late", &p, 0));
    EXPECT_EQ(p.Image().opacity, 0);   // no frame 0 and no takeover: hidden until it starts
    p.Image().opacity = 255;
    ASSERT_TRUE(task.InitScript(u"kept", &p, 0));
    EXPECT_EQ(p.Image().opacity, 255);
    // The keyframe at frame 5 has not been reached, so the scale of 50 percent is not applied yet.
    // Takeover leaves the object as it was until then.
    EXPECT_EQ(p.Image().scale, 1.0f);

    // A rotation rebuilds the transform; the layer channel picks a cell.
    p.Image().SetCellCount(2);
    // A plain layer value names a cell directly, and one past the last cell is ignored. With
    // layerIncremental, as in "cells" below, the value wraps around the cell count instead.
    ASSERT_TRUE(task.InitScript(u"turn", &p, 0));
    EXPECT_EQ(p.Image().rotationZ, 90.0f);
    EXPECT_EQ(p.Image().transformed, 1);
    EXPECT_EQ(p.Image().currentCell, 0u);   // cell 3 of 2 is not there
    ASSERT_TRUE(task.InitScript(u"cells", &p, 0));
    EXPECT_EQ(p.Image().currentCell, 1u);   // frame 0: layer 1
    EXPECT_TRUE(StepAfter(task, 0));
    // The file sets no fps, so 29.97 holds and a frame lasts about 33.4 ms. The times lie just
    // past the starts of frames 1, 2 and 3, whose layers 2, 3 and 4 leave 0, 1 and 0 when divided
    // by 2.
    const std::pair<uint32_t, uint32_t> frames[] = {{34, 0}, {67, 1}, {101, 0}};   // layers 2, 3, 4 of 2 cells
    uint32_t elapsed = 0;
    for (auto [ms, cell] : frames) {
        // The table holds times since the start, but StepAfter wants the time since the last step:
        // 34, 33 and 34 ms.
        EXPECT_TRUE(StepAfter(task, ms - elapsed));
        elapsed = ms;
        EXPECT_EQ(p.Image().currentCell, cell) << ms;
    }
}
