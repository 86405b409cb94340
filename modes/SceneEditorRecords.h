#pragma once
// The records of the bust-up scene editor that its frame and its four tabs
// share: help banners, button rows, the characters with their switches and
// order, the message window's and the free messages' texts, the slot
// thumbnails. Each tab may add fields in its own marked block.
//
// Thumbnail requests are the builder's own records (scene/ThumbnailBuilder):
// an entry owns its worker handle (it is never copied, and its destructor
// joins the worker), and the job owner is the builder's job set with its
// semaphore of four.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/DIB.h"
#include "base/TextEntry.h"
#include "scene/ThumbnailBuilder.h"

class IVKXXObjectBasic;

using ThumbnailJobOwner = ThumbnailJobSet;

// A line editor with the metrics the editor lays it out with: one cell per
// character (character width x line pitch) from its origin on screen.
struct SceneTextEntry : TextEntry {
    int32_t charWidth = 0;
    int32_t linePitch = 0;
    int32_t originX = 0;
    int32_t originY = 0;
};

// One help banner.
struct NoticeEntry {
    enum State : int32_t { kNever = 0, kShown = 1, kFadingOut = 2, kDone = 3 };
    int32_t state = kNever;
    UDIB image;   // its opacity is animated
};

// A group of multi-state buttons: cell 0 hidden, 1 normal, 2 hovered,
// 3 selected. A button in state 0 is neither drawn nor hit-tested.
struct ButtonRow {
    enum Cell : uint32_t { kHidden = 0, kNormal = 1, kHovered = 2, kSelected = 3 };

    uint8_t shown = 0;
    int32_t x = 0;
    int32_t y = 0;
    // The first button's cell size at layout time; after a layout the total
    // width (horizontal) or the total height (vertical).
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    std::vector<UDIB> buttons;
    UDIB base;            // background of the group (tab 3 only)
    int32_t value = 0;    // the owner's mode (tab 2: 0 message window, 1 free messages)

    // base + index of the first shown button whose pixel under the pointer
    // is opaque; id unchanged when none. True when one was hit.
    bool HitTest(int32_t y, int32_t x, int32_t& id, int32_t baseId) const;
    // Each shown button hovered (base + index = id) or normal; true when a
    // state changed.
    bool Hover(int32_t id, int32_t baseId);
    void Draw(UDIB& target);
    // Shown buttons left to right; unless full, buttons 1 to 3 are hidden.
    void LayoutHorizontal(bool full);
    void LayoutVertical();
    // The state of button i, 0 when it does not exist.
    uint32_t State(size_t i) const;
};

// Where the options of one of a character's switches are laid out.
struct SwitchLayout {
    int32_t posX = 0;
    int32_t posY = 0;
    int32_t spaceX = 0;
    int32_t spaceY = 0;
    int32_t repeatX = 0;   // options per row
};

// One switch of a character: the chosen option and one box per option on
// screen (x, y, width, height; a box of size 0 cannot be hovered).
struct CharacterSwitch {
    int32_t value = 0;
    std::vector<DIBRect> options;
};

// One configurable character of the scene.
struct SceneCharacter {
    enum Switch : int32_t { kPose = 0, kView = 1, kNgng = 2, kWear = 3, kUnderWear = 4, kFace = 5, kSwitches = 6 };
    // Bit 1: not in the scene; bit 0: its on/off button is hovered.
    static constexpr int32_t kHoveredBit = 1, kOffBit = 2;

    int32_t number = 0;   // 1-based position in the layout's list
    int32_t state = kOffBit;
    IVKXXObjectBasic* layerObject = nullptr;   // not owned: the layer manager's
    float position = 0.0f;   // centre: -1 left edge .. 0 centre .. 1 right edge
    UDIB icon;
    std::vector<CharacterSwitch> switches = std::vector<CharacterSwitch>(kSwitches);
    std::vector<int32_t> wearIds;
    std::vector<std::vector<int32_t>> faces;   // one list per pose letter
    // The face list of the current pose, as an index into faces so that a
    // copied character keeps its own (-1 none).
    int32_t currentFaces = -1;
    // tab 1 (bust-up settings): "info"/"under_wear", kept apart from the
    // switch's options, which a hidden switch layout clears.
    int32_t underWearCount = 0;

    bool Shown() const { return state < kOffBit; }
    // The current face list (empty when there is none).
    const std::vector<int32_t>& CurrentFaces() const;
};

// Order position i of the scene: entry 0 is the front-most bust-up.
struct CharacterOrderEntry {
    SceneCharacter* character = nullptr;   // not owned; never null once the layout is loaded
    int32_t iconX = 0;
    int32_t iconY = 0;
};

// The name and text typed into the message window.
struct MessageWindowRecord {
    int32_t sizeCode = 0;   // -1 small, 0 normal, 1 large
    std::u16string name;
    std::u16string text;    // with markup
    SceneTextEntry nameEntry;
    SceneTextEntry textEntry;
};

// One balloon of text placed anywhere on the scene.
struct FreeMessage {
    uint8_t hovered = 0;        // not stored in slot files
    int32_t balloonStyle = 0;   // 0 none, 1 rounded box, 2 ellipse
    int32_t sizeCode = 0;       // -1 small (0.75), 0 normal (1.0), 1 large (1.5)
    int32_t boxX = 0;
    int32_t boxY = 0;
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
    uint32_t textColor = 0xFFFFFFFFu;   // ARGB
    uint32_t edgeColor = 0xFF000000u;   // ARGB
    std::u16string text;        // the lines joined with the markup line break "\n"
    SceneTextEntry lines;
};

// One slot of the data store.
struct SlotThumbnail {
    uint8_t hasData = 0;
    UDIB thumbnail;   // thumbnail width x height, 32-bit
};
