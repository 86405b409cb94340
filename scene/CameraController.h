#pragma once
// The process-wide camera: the offset by which the whole scene is shifted when
// it is composed. It glides towards a target with an ease-out curve, can aim
// at the named camera position of a layer's character and shakes for a time.
// Targets are stored negated: aiming at (x, y) moves the scene by (-x, -y).
#include <cstdint>
#include <map>
#include <string>

#include "base/ByteStream.h"
#include "platform/Geometry.h"

class IVKXXObjectManagerBasic;

constexpr size_t kCameraStateRecordSize = 36;

class CameraController {
public:
    // (x, y) of the named entry, (0, 0) when there is none; false only for a
    // null name.
    static bool FindPosition(const std::map<std::u16string, Point>& map, const char16_t* name, int32_t& x, int32_t& y);

    void SetTarget(uint32_t durationMs, int32_t x, int32_t y);
    // Aims at the camera position named by the layer's camera key.
    void SetTargetByLayer(IVKXXObjectManagerBasic& manager, int32_t layerIndex, uint32_t durationMs);
    // Flags: bit 0 horizontal, bit 1 vertical. With effects off only a
    // duration of -1 keeps the flags.
    void StartShake(uint32_t flags, uint32_t durationMs);
    // Moves and shakes; true when the whole screen must be redrawn.
    bool Update();
    bool SaveState(ByteWriter& out) const;
    // The 36-byte record; the elapsed times become start times again. Fails
    // (nothing changed) when the bytes run out.
    bool LoadState(ByteReader& in);
    void Reset();

    int32_t CurrentX() const { return currentX; }
    int32_t CurrentY() const { return currentY; }

    int32_t currentX = 0;
    int32_t currentY = 0;
    int32_t targetX = 0;
    int32_t targetY = 0;
    uint32_t moveStart = 0;
    uint32_t moveDuration = 0;
    uint32_t shakeStart = 0;
    uint32_t shakeDuration = 0;
    uint32_t shakeFlags = 0;
};

// The one camera, created on first use (tests reset it through
// ProcessWide<CameraController>).
CameraController& GetCameraController();
