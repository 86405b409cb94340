#pragma once
// Keyframe animations read from action files: text resources in an XML-like
// form with one layer element that holds frame elements,
//
//     <layer fps="30" begin="0" end="20" anchor="0.5, 1">
//         <frame no="0" pos="100 200" opacity="0"/>
//         <frame no="20" pos="300, 200" opacity="100"/>
//     </layer>
//
// Each channel (position, opacity, scale, the three rotations, view and
// layer) keeps its own keyframes; a frame between two keyframes of a channel
// is interpolated, before the first it takes the first one's value, after the
// last the last one's. Opacity and scale are written in percent and kept as
// fractions. Values of several numbers (pos, anchor, surface, view) are
// separated by blanks, commas or both.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/Geometry.h"
#include "scene/LayerObjects.h"

// Channel bits of ActionState::flags.
enum : uint32_t {
    kActionPosition = 0x01,
    kActionOpacity = 0x02,
    kActionScale = 0x04,
    kActionView = 0x08,
    kActionRotationX = 0x10,
    kActionRotationY = 0x20,
    kActionRotationZ = 0x40,
    kActionLayer = 0x80,
    kActionRotations = kActionRotationX | kActionRotationY | kActionRotationZ,
};

// The state of one frame: the channels named by flags are set (opacity 0..1,
// scale 1 = full size, rotations in degrees). The parts objects play the
// same states.
using ActionState = PartFrameState;

struct ActionRecord {
    double fps = 29.97;
    int32_t begin = 0;
    int32_t end = 0;
    int32_t cachedFrame = -1;
    int32_t frameOffset = 0;   // added to every frame number of the file
    int32_t count = 1;         // repetitions
    // The point of the picture, as a fraction of its cell size, that the
    // keyframe position places.
    double anchorX = 0.5;
    double anchorY = 0.5;
    uint8_t takeover = 0;          // keep the object's opacity when frame 0 sets none
    uint8_t continueShown = 0;     // keep the last state visible when the action ends
    uint8_t layerIncremental = 0;  // the layer channel counts on by one per frame
    int32_t surfaceFront = 0;
    int32_t surfaceBack = 0;
    ActionState cachedState;
    std::map<int32_t, Point> position;
    std::map<int32_t, double> opacity;
    std::map<int32_t, double> scale;
    std::map<int32_t, double> rotationX;
    std::map<int32_t, double> rotationY;
    std::map<int32_t, double> rotationZ;
    std::map<int32_t, Rect> view;   // left, top, right, bottom
    std::map<int32_t, int32_t> layer;
};

// Where and why a text was refused (line counted from 1).
struct ActionParseError {
    int32_t line = 0;
    std::string reason;
};

// Resets the record (frame offset stored) and parses the text into it. A
// refused text leaves the record reset and says why in error. The reader
// stops at the closing layer element; what follows it is not read.
bool ParseActionText(ActionRecord& record, std::string_view text, int32_t frameOffset, ActionParseError* error);
// The anm resource of that name, read whole and parsed. A missing or refused
// file fails with a log line naming the file (and the line that was refused).
bool LoadActionFile(ActionRecord& record, const char16_t* name, int32_t frameOffset);
// The state of frame f; false outside begin..end. The last state evaluated is
// cached in the record.
bool EvaluateActionFrame(ActionRecord& record, int32_t frame, ActionState& out);
