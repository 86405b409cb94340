#pragma once
// One image action animating one layer object over time: a straight move, a
// hop through a given apex, a sway, a throw under gravity, or the keyframes
// of an action file. The layer manager keeps its tasks by value and steps
// each once a frame with one clock reading.
//
// The mode tells the task's phase: negative before the first step, the
// motion (type + 1, 1000 for an action file) while it runs, 0 once it is
// finished. A finished task still owes its object one step, which puts the
// final position and opacity in place; only then does Step return false.
#include <cstdint>

#include "scene/ActionFile.h"

class IVKXXObjectBasic;

// Action types of Init.
enum : int32_t {
    kActionMove = 0,
    kActionHop = 1,
    kActionSway = 2,
    kActionThrow = 3,
    kActionRestore = 1999,   // no motion: the object gets its opacity back
};

class UActionTask {
public:
    UActionTask() = default;
    virtual ~UActionTask() = default;
    UActionTask(const UActionTask&) = default;
    UActionTask& operator=(const UActionTask&) = default;

    // An action file on the object, every frame number moved by the offset.
    // Shows frame 0 at once; false when the file does not load.
    virtual bool InitScript(const char16_t* actionName, IVKXXObjectBasic* object, int32_t frameOffset);
    // A built-in motion; time counts tenths of a second.
    virtual bool Init(int32_t type, int32_t time, int32_t value1, int32_t value2, int32_t count,
                      IVKXXObjectBasic* object);
    // One frame at the millisecond clock now; false when the task is done.
    virtual bool Step(uint32_t now);
    virtual void AddDirtyRect();
    virtual bool IsActive() const { return mode != 0; }
    virtual bool IsFor(const IVKXXObjectBasic* o) const { return object == o; }
    virtual void FinishAfterCycle() { endAfterFirstCycle = 1; }
    // Ends the task at its next step (a task not yet stepped ends at its first).
    virtual void Stop();
    // Drops the task without a final state.
    virtual void Reset() { Clear(); }
    virtual void Clear() { *this = UActionTask(); }

    int32_t mode = 0;
    float duration = 0;   // ms
    int32_t repeatsLeft = 0;
    IVKXXObjectBasic* object = nullptr;   // not owned
    int32_t value1 = 0;
    int32_t value2 = 0;
    uint8_t endAfterFirstCycle = 0;
    uint8_t fromFile = 0;
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t targetX = 0;
    int32_t targetY = 0;
    int32_t param1 = 0;   // hop: height of the apex above the start
    int32_t param2 = 0;
    uint32_t cycleStart = 0;
    ActionRecord action;
    uint8_t savedOpacity = 0;

private:
    void ApplyActionState(const ActionState& state);
    void Begin(uint32_t now);
    // Frame f of the action file; keeps the saved opacity when it sets none.
    void ShowFrame(int32_t f);
};

// The landing point of a throw from (x, y) at speed v and angle degrees: the
// first point of the trajectory, at throw times 0, 0.1, 0.2, ..., whose y is
// at or below the screen height h.
Point ThrowLanding(int32_t x, int32_t y, int32_t v, int32_t degrees, int32_t h);
