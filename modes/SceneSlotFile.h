#pragma once
// The scene editor's slot file "buex_ds%02d.dat" as plain records: one
// composed scene (thumbnail, background, the characters' order and looks,
// the message window's text and the free messages, the dress state).
//
// The file has no header or version and its thumbnail has no stored size:
// the reader is told how many thumbnail bytes there are (the configured
// thumbnail width x height x 4), and a file only fits the characters it was
// written with. Sections follow each other in a fixed order, each opened by
// an ASCII tag without terminator. Values are little-endian, written field by
// field.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"

// A line editor's record as stored (its dirty flag is not stored).
struct SlotTextBlock {
    int32_t charWidth = 0;
    int32_t linePitch = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t caretColumn = 0;
    int32_t caretLine = 0;
    int32_t vertical = 0;
    std::vector<std::u16string> lines;
    bool operator==(const SlotTextBlock&) const = default;
};

// The switches of a character, in stored order.
enum SlotSwitch : size_t { kSwitchPose, kSwitchView, kSwitchNgng, kSwitchWear, kSwitchUnderWear, kSwitchFace, kSwitchCount };

// One order position, front-most first.
struct SlotOrderRecord {
    int32_t character = 1;    // 1-based number of the configured character
    int32_t state = 2;        // 0 or 1 shown, 2 or 3 not in the scene
    float position = 0.0f;    // -1.0 left edge .. 1.0 right edge (a little past it after a drag)
    std::vector<int32_t> switches;   // pose, view, ngng, wear, under-wear, face
    bool operator==(const SlotOrderRecord&) const = default;
};

struct SlotFreeMessage {
    int32_t style = 0;        // 0 none, 1 rounded box, 2 ellipse
    int32_t sizeCode = 0;     // -1, 0, 1
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t textColour = 0xFFFFFFFF;
    uint32_t edgeColour = 0xFF000000;
    SlotTextBlock lines;
    bool operator==(const SlotFreeMessage&) const = default;
};

struct SceneSlotFile {
    std::vector<uint8_t> thumbnail;   // 32-bit BGRA, rows bottom-up
    uint32_t background = 0;          // bytes: kind, page, index, variant
    std::vector<SlotOrderRecord> order;
    int32_t windowSize = 0;           // -1 small, 0 normal, 1 large
    SlotTextBlock name;
    SlotTextBlock text;
    std::vector<SlotFreeMessage> freeMessages;
    std::vector<uint8_t> dressState;  // as CSystemParameter::WriteDressState writes it
    bool operator==(const SceneSlotFile&) const = default;
};

// What one configured character allows: the option counts of the first five
// switches and, per pose, the number of faces (the face switch's options).
struct SlotCharacterShape {
    std::array<int32_t, 5> options{};
    std::vector<int32_t> faces;
};

struct SceneSlotRules {
    size_t thumbnailBytes = 0;
    // The configured characters; null accepts any number of characters and
    // switch values (the listing tool).
    const std::vector<SlotCharacterShape>* characters = nullptr;
    // Reads and checks the dress state, moving past it; false when it does
    // not read. Nothing may be changed by it.
    std::function<bool(ByteReader&)> readDressState;
};

// Coordinates, sizes and text metrics stay within this, so that what is
// computed from them cannot overflow.
constexpr int32_t kSlotCoordinateLimit = 32767;
// A drag over a region of odd width ends a little past the right edge (up
// to 2.0), so a position is only refused when it is no number or lies more
// than a screen off.
constexpr float kSlotPositionLimit = 3.0f;

constexpr std::string_view kSlotOrderTag = "--order--";
constexpr std::string_view kSlotWindowTag = "--mesgwnd--";
constexpr std::string_view kSlotFreeMessageTag = "--freemsg--";
constexpr std::string_view kSlotDressTag = "--buinfo--";

// The tag's bytes without terminator (a byte writer does not fail: true).
bool WriteSectionTag(ByteWriter& out, std::string_view tag);
// Reads as many bytes as the tag has; false when they are not there or differ.
bool CheckSectionTag(ByteReader& in, std::string_view tag);

void WriteSceneSlot(ByteWriter& out, const SceneSlotFile& file);
// The whole file, checked: every count against the bytes left, the tags, the
// character numbers (1..N, each once), the switches against the rules'
// characters, positions, geometry, line counts and line lengths within their
// limits, the dress state through the rules' reader, and nothing after it.
// Caret columns and lines are clamped to the lines read. False with what is
// wrong in error; out is then unspecified.
bool ReadSceneSlot(ByteReader& in, const SceneSlotRules& rules, SceneSlotFile& out, std::string& error);
