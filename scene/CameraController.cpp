/*
 * Keeps the scene's shift and moves it: SetTarget records a goal and a start time, and Update
 * brings the current position towards it, adds the shake and marks the whole screen dirty. The
 * shake is added to the same position the glide corrects, so the next Update pulls a shaken scene
 * back to its target. SaveState and LoadState exchange elapsed times instead of start times, which
 * lets a move or shake go on after loading.
 */
#include "scene/CameraController.h"

#include <algorithm>
#include <cmath>

#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/ObjectManagerInterface.h"

CameraController& GetCameraController() { return ProcessWide<CameraController>::Get(); }

bool CameraController::FindPosition(const std::map<std::u16string, Point>& map, const char16_t* name, int32_t& x,
                                    int32_t& y)
{
    // A null name leaves x and y as the caller set them, whereas an unknown name sets both to 0.
    if (!name) return false;
    const auto it = map.find(name);
    x = it == map.end() ? 0 : it->second.x;
    y = it == map.end() ? 0 : it->second.y;
    return true;
}

void CameraController::SetTarget(uint32_t durationMs, int32_t x, int32_t y)
{
    moveStart = platform::GetMilliseconds();
    moveDuration = durationMs;
    // Negating INT_MIN is undefined; it stands for the farthest offset instead.
    targetX = x == INT32_MIN ? INT32_MAX : -x;
    targetY = y == INT32_MIN ? INT32_MAX : -y;
    // A zero duration jumps at once. Update then sees no remaining distance and does not report
    // the jump for redrawing.
    if (durationMs == 0) {
        currentX = targetX;
        currentY = targetY;
    }
}

void CameraController::SetTargetByLayer(IVKXXObjectManagerBasic& manager, int32_t layerIndex, uint32_t durationMs)
{
    // The zeros matter for a null camera key, which FindPosition does not write over; the camera
    // then aims at (0, 0).
    int32_t x = 0, y = 0;
    FindPosition(GetSystemParameter().cameraPositions, manager.CameraKeyOf(layerIndex), x, y);
    SetTarget(durationMs, x, y);
}

void CameraController::StartShake(uint32_t flags, uint32_t durationMs)
{
    // Zero flags also end a shake that is already running.
    if (!GetSystemParameter().IsScreenEffectOn() && durationMs != 0xFFFFFFFFu) flags = 0;
    shakeFlags = flags;
    shakeDuration = durationMs;
    shakeStart = platform::GetMilliseconds();
}

namespace {

// One frame's step towards the target: the fraction f of what remains,
// rounded away from zero. Between two 32-bit positions the step may itself
// need more than 32 bits.
int64_t EaseStep(double f, int32_t current, int32_t target)
{
    const double remaining = double(target) - double(current);
    const double step = f * remaining;
    // Rounding away from zero keeps small steps alive: 0.1 of a remaining 5 moves by 1, and of -5
    // by -1, where truncation would stand still.
    return int64_t(remaining >= 0 ? std::ceil(step) : std::floor(step));
}

int32_t Held(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

bool CameraController::Update()
{
    const uint32_t now = platform::GetMilliseconds();
    bool changed = false;
    if (currentX != targetX || currentY != targetY) {
        changed = true;
        const double t = moveDuration ? double(now - moveStart) / double(moveDuration) : 1.0;
        // The fraction applies to the distance still left, not to the original one. Halfway
        // through, f is 1 - 0.5^4.5, about 0.956, so 100 remaining pixels shrink by 96 in one
        // step.
        const double f = t < 1.0 ? 1.0 - std::pow(1.0 - t, 4.5) : 1.0;
        if (t < 1.0 && f > 0.0) {
            const int64_t sx = EaseStep(f, currentX, targetX);
            const int64_t sy = EaseStep(f, currentY, targetY);
            if (sx == 0 && sy == 0) {
                currentX = targetX;
                currentY = targetY;
            } else {
                currentX = Held(currentX + sx);
                currentY = Held(currentY + sy);
            }
        } else {
            currentX = targetX;
            currentY = targetY;
        }
    }
    if (shakeFlags) {
        const double s = shakeDuration ? double(now - shakeStart) / double(shakeDuration) : 1.0;
        if (s < 1.0) {
            // g falls from 1024 to 0 and serves as the angle. The horizontal amplitude (256 - g) /
            // 16 goes from -48 through 0 at g = 256 to 16, while the vertical one stays at 8
            // pixels.
            const double g = 1024.0 - 1024.0 * s;
            if (shakeFlags & 1) currentX = Held(currentX + int64_t(std::trunc((256.0 - g) * std::sin(g) / 16.0)));
            if (shakeFlags & 2) currentY = Held(currentY + int64_t(std::trunc(8.0 * std::cos(g))));
            changed = true;
        } else {
            shakeFlags = 0;
        }
    }
    if (!changed) return false;
    CSystemParameter& sp = GetSystemParameter();
    // With screen effects off the position has still moved, but no redraw is asked for.
    if (!sp.IsScreenEffectOn()) return false;
    sp.AddDirtyRect(0, 0, sp.screenWidth, sp.screenHeight);
    return true;
}

bool CameraController::SaveState(ByteWriter& out) const
{
    // One clock reading serves both elapsed times. The nine 4-byte values must keep the order
    // LoadState reads.
    const uint32_t now = platform::GetMilliseconds();
    out.I32(currentX);
    out.I32(currentY);
    out.I32(targetX);
    out.I32(targetY);
    out.U32(now - moveStart);
    out.U32(moveDuration);
    out.U32(now - shakeStart);
    out.U32(shakeDuration);
    out.U32(shakeFlags);
    return true;
}

bool CameraController::LoadState(ByteReader& in)
{
    if (in.Remaining() < kCameraStateRecordSize) return false;
    uint32_t v[9];
    for (auto& x : v) in.U32(x);
    const uint32_t now = platform::GetMilliseconds();
    currentX = int32_t(v[0]);
    currentY = int32_t(v[1]);
    targetX = int32_t(v[2]);
    targetY = int32_t(v[3]);
    // The start may wrap below zero and still work: at time 100 with 500 ms elapsed it becomes
    // 4294966896, and the unsigned difference gives 500 again.
    moveStart = now - v[4];
    moveDuration = v[5];
    shakeStart = now - v[6];
    shakeDuration = v[7];
    shakeFlags = v[8];
    return true;
}

void CameraController::Reset() { *this = CameraController(); }
