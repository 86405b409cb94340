#pragma once
// USlotViewer: the details of a save slot (number, date, time, in-game date,
// scene line, the message of the moment of saving), drawn beside the slot
// list, and the panel that asks before a used slot is overwritten. Its
// layout is section "slot viewer", read once.
#include <cstdint>
#include <string>

#include "base/DIB.h"
#include "base/DIBText.h"
#include "base/FontHolder.h"
#include "base/GlyphText.h"
#include "core/SaveSlot.h"
#include "platform/Geometry.h"
#include "scene/DateDisplay.h"

class ConfigSection;

// One visible slot of the save and load screen.
struct SlotRecord {
    SlotRecord();

    uint8_t selectable = 0;
    int32_t fileNumber = 0;
    int32_t x = 0;
    int32_t y = 0;
    SaveSlotInfo summary;   // the defaults show an empty slot

    // An empty slot's date begins with '-'; a saved one whose clock could
    // not be read has an empty date and is still used.
    bool IsEmpty() const { return !summary.date.empty() && summary.date[0] == u'-'; }
};

class USlotViewer {
public:
    enum State : int32_t {
        kJustOpened = -2,
        kNothing = -1,
        kOk = 0,
        kCancel = 1,
    };

    USlotViewer() = default;
    USlotViewer(const USlotViewer&) = delete;
    USlotViewer& operator=(const USlotViewer&) = delete;
    virtual ~USlotViewer() = default;

    // Reads the layout once; a date display that does not load leaves the
    // viewer unloaded.
    virtual void Load();
    // Opens the overwrite question over the backdrop (not owned).
    virtual void Open(const SlotRecord& record, UDIB* backdrop);
    // Draws when the element under the pointer changed; false otherwise.
    virtual bool Update(UDIB& target, Point pointer);
    // -1 while nothing is chosen; else closes and gives 0 (ok) or 1 (cancel).
    virtual int32_t Decide();
    // The details of a slot into the target; the thumbnail is copied from the
    // canvas at the record's position plus thumbOffset when a canvas is given.
    virtual void DrawSlotInfo(const SlotRecord& record, UDIB& target, const UDIB* canvas);
    virtual bool IsOpen() const { return backdrop_ != nullptr; }
    virtual int32_t Cancel();

    // The offset of a slot's thumbnail from its position, as the list draws it.
    Point thumbOffset;

    bool IsLoaded() const { return loaded_ != 0; }
    int32_t State() const { return state_; }

private:
    void DrawNumber(UDIB& target, int32_t number);
    void DrawStamp(UDIB& target, const std::u16string& text, std::u16string_view pos, std::u16string_view offset,
                   char16_t separator, uint32_t separatorCell);
    void DrawSceneLine(const SlotRecord& record, UDIB& target);
    void DrawMessage(const SlotRecord& record, UDIB& target);

    uint8_t loaded_ = 0;
    UDIB* backdrop_ = nullptr;
    int32_t state_ = kJustOpened;
    UDIB base_, noHeader_, ok_, cancel_, numbers_;
    DateDisplay date_;
    FontHolder sceneFont_;
    GlyphTextLayout sceneLayout_;
    FontHolder textFont_;
    UDIBText text_;
    bool textReady_ = false;
    uint32_t textColor_ = 0xFFFFFFFF;
    const ConfigSection* section_ = nullptr;
};
