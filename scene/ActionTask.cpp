/*
 * Drives one layer object through a built-in motion or the keyframes of an action file, from
 * elapsed clock time. Initialising stores a negative mode; the first Step calls Begin, which flips
 * the sign and notes the object's position, and later steps work out each position afresh from
 * that start instead of adding increments. File keyframes go through ApplyActionState to the
 * image's offsets, leaving the object's own position alone. The object is not owned, so it must
 * stay alive until the task is cleared.
 */
#include "scene/ActionTask.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "base/Number.h"
#include "core/SystemParameter.h"
#include "scene/LayerObjects.h"
#include "scene/ObjectBase.h"

namespace {

// Modes while running: the action type + 1, or these.
constexpr int32_t kModeFile = 1000;
// Comes to 2000, clear of 1000 for files and of 1 to 4 for the built-in motions.
constexpr int32_t kModeRestore = kActionRestore + 1;

int32_t Floor32(double v) { return TruncateToInt32(std::floor(v)); }
int32_t Held32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Scales and angles from a file, held within the float range.
float Float32(double v) { return float(std::clamp<double>(v, -FLT_MAX, FLT_MAX)); }

uint8_t OpacityByte(double opacity)
{
    // 0.5 gives floor(127.5) = 127. Values above 1 are held at 255, and negative ones, like NaN,
    // end up as 0.
    const double v = std::floor(opacity * 255);
    return uint8_t(v >= 255 ? 255 : v > 0 ? v : 0);
}

// A non-negative remainder; 0 when there is nothing to count in.
uint32_t Wrap(int32_t n, uint32_t count) { return count ? uint32_t((int64_t(n) % count + count) % count) : 0; }

// A point of the throw at throw time t.
Point Trajectory(int32_t x, int32_t y, int32_t v, double radians, double t)
{
    // Screen y grows downwards, so the upward part of the speed is subtracted and the fall is
    // added.
    return Point{Held32(int64_t(x) + Floor32(std::cos(radians) * v * t)),
                 Held32(int64_t(y) + Floor32(4.9 * t * t - std::sin(radians) * v * t))};
}

double Radians(int32_t degrees) { return double(degrees) * std::numbers::pi / 180.0; }

} // namespace

Point ThrowLanding(int32_t x, int32_t y, int32_t v, int32_t degrees, int32_t h)
{
    const double a = Radians(degrees);
    // The trajectory's y falls to h - y below the start only after the larger
    // root of 4.9 t^2 - sin(a) v t = h - y; stepping from t = 0 would take
    // billions of steps for a fast throw, so the search starts a few steps
    // before that root and gives the same first point.
    int64_t n = 0;
    // A start already at or below h skips the search and returns the start point itself. For v = 0
    // and a drop of 100 the root is about 4.52, so n starts at 42 and the loop stops at 46, throw
    // time 4.6.
    const double drop = double(h) - double(y);
    if (drop > 0) {
        const double b = std::sin(a) * v;
        const double root = (b + std::sqrt(b * b + 4 * 4.9 * drop)) / (2 * 4.9);
        n = std::max<int64_t>(0, int64_t(root * 10) - 3);
    }
    for (;; ++n) {
        const Point p = Trajectory(x, y, v, a, double(n) * 0.1);
        if (p.y >= h) return p;
    }
}

bool UActionTask::Init(int32_t type, int32_t time, int32_t v1, int32_t v2, int32_t count, IVKXXObjectBasic* o)
{
    if (!o) return false;
    // Refusals come before Clear, so a rejected call leaves the task as it was.
    if ((type < kActionMove || type > kActionThrow) && type != kActionRestore) return false;
    Clear();
    savedOpacity = o->Image().opacity;
    duration = float(time) * 100.0f;
    // The extra 1 keeps type 0, the move, apart from mode 0, which means finished.
    mode = -(type + 1);
    value1 = v1;
    value2 = v2;
    repeatsLeft = count;
    object = o;
    fromFile = 0;
    return true;
}

bool UActionTask::InitScript(const char16_t* actionName, IVKXXObjectBasic* o, int32_t frameOffset)
{
    if (!actionName || !o) return false;
    Clear();
    // Taken before frame 0 is applied, since that may overwrite the object's opacity.
    savedOpacity = o->Image().opacity;
    if (!LoadActionFile(action, actionName, frameOffset)) return false;
    duration = 1.0f;
    repeatsLeft = action.count;
    mode = -kModeFile;
    fromFile = 1;
    // Has to be set before ApplyActionState, which works on the object through this member.
    object = o;
    ActionState first;
    if (EvaluateActionFrame(action, 0, first)) {
        ApplyActionState(first);
        if (!(first.flags & kActionOpacity)) o->Image().opacity = savedOpacity;
    } else if (!action.takeover) {
        // Frame 0 lies outside begin..end. Without takeover the object stays hidden until a frame
        // in range is shown.
        o->Image().opacity = 0;
    }
    o->Image().frontCell = action.surfaceFront;
    o->Image().backCell = action.surfaceBack;
    return true;
}

void UActionTask::Stop()
{
    // A task that has not begun has no start or target yet, and finishing it now would put the
    // object at 0, 0. The request is kept, and Begin carries it out once the targets are known.
    if (mode < 0) endAfterFirstCycle = 1;
    else mode = 0;
}

void UActionTask::AddDirtyRect()
{
    if (object) object->AddDirtyRect();
}

void UActionTask::Begin(uint32_t now)
{
    mode = -mode;
    startX = targetX = object->X();
    startY = targetY = object->Y();
    switch (mode) {
    case kActionMove + 1:
        targetX = value1;
        targetY = value2;
        repeatsLeft = 1;
        break;
    case kActionHop + 1:
        // The landing mirrors the start about the apex: from x 100 with the apex at 150 it is 200.
        targetX = Held32(2 * int64_t(value1) - startX);
        // Negative for an apex higher on the screen: from y 80 to an apex at 50 it is -30.
        param1 = Held32(int64_t(value2) - startY);
        break;
    case kActionThrow + 1: {
        const Point p = ThrowLanding(startX, startY, value1, value2, GetSystemParameter().screenHeight);
        targetX = p.x;
        targetY = p.y;
        break;
    }
    default:   // sway, action file, restore: back where it started
        break;
    }
    cycleStart = now;
    // Must stay last: the mode is positive by now, so Stop really ends the task, and the targets
    // it will finish on are set.
    if (endAfterFirstCycle) Stop();
}

void UActionTask::ShowFrame(int32_t f)
{
    ActionState state;
    if (!EvaluateActionFrame(action, f, state)) return;
    ApplyActionState(state);
    if (!(state.flags & kActionOpacity)) object->Image().opacity = savedOpacity;
}

bool UActionTask::Step(uint32_t now)
{
    if (mode < 0) Begin(now);
    if (mode != 0) {
        // The unsigned subtraction stays right when the millisecond clock wraps. A duration of 0
        // or less counts as finished at once and avoids the division.
        double t = duration > 0 ? double(now - cycleStart) / double(duration) : 1.0;
        const int64_t sx = startX, sy = startY, dx = int64_t(targetX) - sx, dy = int64_t(targetY) - sy;
        switch (mode) {
        case kActionMove + 1:
            if (t < 1)
                object->SetPosition(int32_t(sx + int64_t(std::trunc(t * double(dx)))),
                                    int32_t(sy + int64_t(std::trunc(t * double(dy)))));
            else
                object->SetPosition(targetX, targetY);
            break;
        case kActionHop + 1:
        case kActionSway + 1:
            if (t < 1) {
                if (mode == kActionHop + 1) {
                    // q runs from -1 to 1 and is 0 at the apex. At t = 0.25 with height -40, q is
                    // -0.5 and y is -40 + 10 = -30 from the start.
                    const double q = (t - 0.5) * 2;
                    const int64_t height = param1;
                    object->SetPosition(int32_t(sx + Floor32(t * double(dx))),
                                        Held32(sy + height + Floor32(-double(height) * q * q)));
                } else {
                    const double s = std::sin(2 * std::numbers::pi * t);
                    object->SetPosition(Held32(sx + Floor32(value1 * s)), Held32(sy + Floor32(value2 * s)));
                }
            } else if (--repeatsLeft > 0) {
                cycleStart = now;   // again from the same start
                // Keeps the t < 1 test below from clearing the task between cycles. A count of 3
                // plays three cycles, a count of 1 or less plays one.
                t = 0;
            } else {
                object->SetPosition(targetX, targetY);
            }
            break;
        case kActionThrow + 1:
            if (object->DrawY() < GetSystemParameter().screenHeight) {
                const Point p = Trajectory(startX, startY, value1, Radians(value2), t * 11.066);
                object->SetPosition(p.x, p.y);
            } else {
                object->SetPosition(targetX, targetY);
            }
            break;
        case kModeFile: {
            // At 25 fps a frame lasts 40 ms, so 100 ms after the start shows frame 2.
            const int32_t f = Floor32(double(now - cycleStart) / (1000.0 / action.fps));
            if (f <= action.end) {
                ShowFrame(f);
            } else if (--repeatsLeft > 0) {
                // Moves the start on by one cycle instead of setting it to now, so time overrun
                // counts towards the next cycle.
                cycleStart += PartCycleMs(action.end, action.fps);
            } else {
                Stop();
            }
            // Playback is ended by Stop, not by t. Staying below 1 keeps the task for one more
            // step, which runs the closing part below.
            t = 0;
            break;
        }
        default:   // restore
            Stop();
            t = 0;
            break;
        }
        AddDirtyRect();
        if (t < 1) return true;
        Clear();
        return false;
    }
    // A task that was reset has no object and is dropped without touching anything.
    if (!object) return false;
    if (fromFile) {
        ActionState last;
        // The end frame is applied again because stepping by clock time may have jumped over it.
        if (EvaluateActionFrame(action, action.end, last)) {
            ApplyActionState(last);
            // Otherwise the assignment below would put back the opacity from before the action.
            if (last.flags & kActionOpacity) savedOpacity = OpacityByte(last.opacity);
        }
        if (!action.continueShown) savedOpacity = 0;
    }
    object->Image().opacity = savedOpacity;
    object->SetPosition(targetX, targetY);
    AddDirtyRect();
    Clear();
    return false;
}

void UActionTask::ApplyActionState(const ActionState& state)
{
    UDIB& image = object->Image();
    if (state.flags & kActionView)
        image.cell = DIBRect{state.viewLeft, state.viewTop, Held32(int64_t(state.viewRight) - state.viewLeft),
                             Held32(int64_t(state.viewBottom) - state.viewTop)};
    if (state.flags & kActionPosition) {
        // Uses the cell size, so the view must be applied first. With width 200, anchor 0.5 and x
        // 100 the offset is 0.
        image.offsetX = Held32(int64_t(state.x) - Floor32(image.cell.width * action.anchorX));
        image.offsetY = Held32(int64_t(state.y) - Floor32(image.cell.height * action.anchorY));
    }
    if (state.flags & kActionOpacity) image.opacity = OpacityByte(state.opacity);
    if (state.flags & kActionScale) image.scale = Float32(state.scale);
    if (state.flags & kActionRotationX) image.rotationX = Float32(state.rotationX);
    if (state.flags & kActionRotationY) image.rotationY = Float32(state.rotationY);
    if (state.flags & kActionRotationZ) image.rotationZ = Float32(state.rotationZ);
    if (state.flags & kActionLayer) {
        // An incremental channel can count past the last cell, so it wraps: with 5 cells, 7 shows
        // cell 2 and -1 shows cell 4.
        const bool wrap = action.layerIncremental != 0;
        if (image.subImageCount > 0)
            image.ShowOnlySubImage(wrap ? Wrap(state.layer, image.subImageCount) : uint32_t(state.layer));
        else
            image.SetCell(wrap ? Wrap(state.layer, image.cellCount) : uint32_t(state.layer));
    }
    if (state.flags & kActionRotations) image.UpdateTransform();
}
