/*
 * Drives actions through CVKXXObjectManagerBasic, the way a scene does: ImageAction or
 * ImageActionScript puts a task on a layer, Update moves the tasks on by the clock, and finished
 * ones leave the list. The tests check when a task is made at all, how stopping differs from
 * cancelling, and what becomes of tasks whose layer is freed. Time comes from a manual clock, so
 * an update sees exactly the milliseconds a test has let pass.
 */
#include <gtest/gtest.h>

#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/ActionPart.h"
#include "scene/CameraController.h"
#include "scene/LayerObjects.h"
#include "scene/ObjectManager.h"
#include "ActionTestSupport.h"
#include "support/TestSupport.h"

namespace {

// The order of the members matters, because they are destroyed in reverse: the manager with its
// layers and tasks goes first, while the clock, the game folder and the process-wide state of the
// scene still exist.
class LayerActions : public ::testing::Test {
protected:
    FreshScene scene{64, 48};
    void SetUp() override { clock.SetMilliseconds(10000); }
    // A new screen-sized layer at (x, y) (fixed layers of one name are one
    // layer: each call takes the next special name); its index.
    int32_t Layer(int32_t x, int32_t y)
    {
        // Three names allow three separate layers. With three already there the first name comes
        // round again, and a further call no longer makes a new one.
        const char16_t* names[] = {u"black", u"white", u"transparent"};
        EXPECT_NE(manager.CreateLayer(kLayerFixed, names[manager.CountLayers() % 3], x, y, 0), nullptr);
        return manager.CountLayers() - 1;
    }
    IVKXXObjectBasic& Object(int32_t index) { return *manager.GetLayerNode(index)->object; }
    Point At(int32_t index) { return Point{Object(index).X(), Object(index).Y()}; }
    // Moves the clock, runs a single Update and returns its redraw flag, which starts at 0 so that
    // a 1 can only come from that update.
    uint8_t UpdateAfter(uint32_t ms)
    {
        clock.Advance(ms);
        uint8_t redraw = 0;
        manager.Update(redraw);
        return redraw;
    }

    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    TempDir game;
    ScopedCurrentDir cd{game.path()};
    CVKXXObjectManagerBasic manager;
};

} // namespace

TEST_F(LayerActions, AHopRunsInTheUpdatesAndEndsOnItsTarget)
{
    const int32_t n = Layer(100, 300);
    // The time is in tenths of a second, so 10 is 1000 ms. (200, 250) is the apex, reached at half
    // time; the landing point mirrors the start across it: 2 x 200 - 100 = 300, at the old height
    // 300.
    manager.ImageAction(n, kActionHop, 10, 200, 250, 1);
    ASSERT_TRUE(manager.HasTasks());
    EXPECT_EQ(UpdateAfter(0), 1);
    EXPECT_EQ(At(n), (Point{100, 300}));
    UpdateAfter(500);
    EXPECT_EQ(At(n), (Point{200, 250}));
    EXPECT_EQ(UpdateAfter(500), 1);
    EXPECT_EQ(At(n), (Point{300, 300}));
    EXPECT_FALSE(manager.HasTasks());
}

TEST_F(LayerActions, WhatStartsATask)
{
    const int32_t n = Layer(0, 0);
    manager.ImageAction(n, kActionMove, 0, 7, 8, 0);   // at once, no task
    EXPECT_EQ(At(n), (Point{7, 8}));
    EXPECT_FALSE(manager.HasTasks());
    manager.ImageAction(n, 4, 10, 1, 1, 0);            // no such motion
    manager.ImageAction(n + 1, kActionMove, 10, 1, 1, 0);
    manager.ImageActionScript(n, nullptr, 0);
    manager.ImageActionScript(n, u"missing", 0);
    EXPECT_FALSE(manager.HasTasks());
    manager.ImageAction(n, kActionRestore, 0, 0, 0, 0);
    manager.ImageAction(n, kActionSway, 10, 5, 5, 1);
    // A restore makes a task even with time 0, unlike the move above, and two tasks may run on one
    // layer.
    EXPECT_EQ(manager.Tasks().size(), 2u);
}

TEST_F(LayerActions, StoppedActionsEndAtTheirFinalState)
{
    const int32_t a = Layer(0, 0), b = Layer(0, 0);
    manager.ImageAction(a, kActionMove, 10, 40, 40, 1);
    manager.ImageAction(b, kActionMove, 10, 20, 20, 1);
    UpdateAfter(0);
    UpdateAfter(100);
    // Stopping does not move the layer by itself. The next update puts it on its target and drops
    // the task, although only 116 of 1000 ms have passed.
    manager.StopAction(b);
    UpdateAfter(16);
    EXPECT_EQ(At(b), (Point{20, 20}));
    EXPECT_EQ(manager.Tasks().size(), 1u);
    // The index -1 stops the actions of all layers.
    manager.StopAction(-1);
    UpdateAfter(16);
    EXPECT_EQ(At(a), (Point{40, 40}));
    EXPECT_FALSE(manager.HasTasks());
    manager.StopAction(9);   // no layer: only a log line
}

TEST_F(LayerActions, ActionsGoWithTheirLayer)
{
    const int32_t a = Layer(0, 0);
    Layer(0, 0);
    manager.ImageAction(a, kActionMove, 10, 40, 40, 1);
    manager.ImageAction(a + 1, kActionMove, 10, 40, 40, 1);
    manager.SetLayerState(a, -1);   // the layer is freed: its task must not touch it
    UpdateAfter(16);
    EXPECT_EQ(manager.Tasks().size(), 1u);
    manager.CancelTasks(nullptr);   // dropped without a final state
    // The freed layer has left the list, so index 0 now means the second one. Had its task been
    // finished instead of dropped, it would stand at (40, 40).
    const Point before = At(0);
    UpdateAfter(16);
    EXPECT_FALSE(manager.HasTasks());
    EXPECT_EQ(At(0), before);

    manager.ImageAction(0, kActionMove, 10, 40, 40, 1);
    manager.Clear();
    EXPECT_FALSE(manager.HasTasks());
}

TEST_F(LayerActions, AnimationsOffOrSkippingEndAtOnce)
{
    CSystemParameter& sp = GetSystemParameter();
    const int32_t n = Layer(0, 0);
    // With the switch off the task is still made, but its first update takes it straight to the
    // target without any time passing.
    sp.effectBits = 0;   // the switch of action type 0 is off
    manager.ImageAction(n, kActionMove, 10, 30, 30, 1);
    UpdateAfter(0);
    EXPECT_EQ(At(n), (Point{30, 30}));
    EXPECT_FALSE(manager.HasTasks());

    sp.effectBits = -1;
    GetLayerObjectHooks().screenStateFlags = [] { return 0x2u; };   // skipping
    manager.ImageAction(n, kActionMove, 10, 0, 0, 1);
    UpdateAfter(0);
    EXPECT_EQ(At(n), (Point{0, 0}));

    // From the forced level on every action plays.
    sp.forcedAnimeCount = 1;
    // The skipping flag is still set here, yet the move runs: after 500 of 1000 ms it is halfway
    // from 0 to 30.
    manager.ImageAction(n, kActionMove, 10, 30, 30, 1);
    UpdateAfter(0);
    UpdateAfter(500);
    EXPECT_EQ(At(n), (Point{15, 15}));
}

TEST_F(LayerActions, ActionFilesOnLayersAndParts)
{
    game.Write(u"anm/fade.txt", std::string_view("<layer fps=\"10\" end=\"10\" continue=\"true\">"
                                                 "<frame no=\"0\" opacity=\"0\"/><frame no=\"10\" opacity=\"100\"/></layer>"));
    game.Write(u"anm/white.txt", std::string_view("<layer fps=\"10\" end=\"4\" count=\"0\">"
                                                  "<frame no=\"0\" pos=\"0 0\"/><frame no=\"4\" pos=\"8 0\"/></layer>"));
    ProcessWide<CResourceManager>::Reset();
    const int32_t n = Layer(0, 0);
    manager.ImageActionScript(n, u"fade", 0);
    ASSERT_TRUE(manager.HasTasks());
    // The first frame is applied by the call itself, before any update, so the layer does not
    // flash up at its old opacity.
    EXPECT_EQ(Object(n).Image().opacity, 0);
    UpdateAfter(0);
    UpdateAfter(500);
    // At 10 frames a second, 500 ms is frame 5 of 10, and 0.5 x 255 = 127.5 is cut to 127.
    EXPECT_EQ(Object(n).Image().opacity, 127);
    UpdateAfter(600);
    // The update at 1100 ms only finds that the frames are over; this one sets the final state and
    // removes the task.
    UpdateAfter(16);
    EXPECT_FALSE(manager.HasTasks());
    EXPECT_EQ(Object(n).Image().opacity, 255);

    // A parts layer plays the action file of its name through the reader.
    LayerNode* parts = manager.CreateLayer(kLayerParts, u"white", 0, 0, 0);
    ASSERT_NE(parts, nullptr);
    auto* object = dynamic_cast<CPartsObject*>(parts->object.get());
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->HasPart());
    EXPECT_TRUE(object->Playing());
}
