#pragma once
// The pages of the status screen (achievements, scene chart, inventory): each
// reads its part of the status layout document and is then activated,
// updated, drawn and given the decide and wheel actions by the screen.
//
// The base lives in namespace status: the game core's variable databases
// already use the plain name.
#include <cstdint>
#include <string>

#include "platform/Geometry.h"

class UDIB;
struct ValueNode;

namespace status {

class UDataBase {
public:
    UDataBase() = default;
    UDataBase(const UDataBase&) = delete;
    UDataBase& operator=(const UDataBase&) = delete;
    virtual ~UDataBase() = default;

    // Reads the page's layout node; false when a required part is missing
    // (the page is then not made).
    virtual bool Load(const ValueNode* layout) = 0;
    // The page becomes current; also at every opening of the screen.
    virtual void Activate() = 0;
    // May set the code under the pointer (-1 when nothing was found so far).
    virtual void Update(int32_t& code, Point pointer) = 0;
    virtual void Draw(UDIB& target) = 0;
    // Acts on the code and may rewrite it (a result code such as 125 passes
    // on to the core); true asks for a full redraw.
    virtual bool Decide(int32_t& code) = 0;
    virtual void Wheel(float step) = 0;
    // True while the page holds the pointer for itself: the screen's mode
    // buttons are then not tested.
    virtual bool IsCapturing() const = 0;
    // True once after an Update that changed the page's picture while the
    // code under the pointer stayed (the screen redraws all the same).
    virtual bool TakeRedraw() { return false; }
};

// Reading layout values.
// A string's text (empty for anything else).
std::u16string NodeText(const ValueNode* node);
// An ARGB colour: a number or a decimal text, kept as its low 32 bits.
uint32_t NodeColour(const ValueNode* node);
// The integers "x" and "y" of an object.
Point NodeXY(const ValueNode* node);

} // namespace status
