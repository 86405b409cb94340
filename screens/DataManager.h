#pragma once
// UDataManager: the save screen (id 16) and the load screen (id 32), one
// object under both ids. It lists the slot files "save\no%03d" page by page
// with the thumbnail and summary their heads hold, sorts them in four
// orders, shows the details of the slot under the pointer and leaves 1024 +
// file number when a slot is chosen; overwriting a used slot is asked first
// (USlotViewer). Layout: section "data screen".
//
// Codes: 0 to slots - 1 the slots of the page; 80 to 83 the sort orders
// (file number ascending, descending, date oldest first, newest first);
// "no begin" + k page button k; 112 and 113 the save and load mode buttons;
// 125 back, 126 title, 127 exit.
//
// The core makes one with the plain constructor and registers it under
// kScreenSave and, as a further id of the same object, kScreenLoad.
#include <cstdint>
#include <vector>

#include "base/DIB.h"
#include "platform/Geometry.h"
#include "screens/SlotViewer.h"
#include "screens/SystemScreen.h"

struct SlotSortEntry {
    int32_t fileNumber = 0;
    double key = 0;   // yyyymmddhhmmss of the slot; 0 empty or of another script
};

// The four orders of slotSortOrder, stably.
void SortSlotEntries(std::vector<SlotSortEntry>& entries, int32_t order);
// The digits of the date and then the time text as one decimal number (at
// most 16 units of each text and 18 digits are read).
double SlotKey(std::u16string_view date, std::u16string_view time);

class UDataManager : public ISystemScreen {
public:
    enum : int32_t {
        kSortByNumber = 80,
        kSortByNumberDown = 81,
        kSortByDate = 82,
        kSortByDateDown = 83,
    };

    UDataManager() = default;

    bool Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop) override;
    bool Update(UDIB& target) override;
    bool Decide() override;
    void Wheel(float step) override;

    virtual void ShowPage(int32_t page);
    virtual void ScanSlotFiles();
    virtual void FillPage(UDIB& image);

    // Tests: what the screen holds.
    const std::vector<SlotSortEntry>& SortEntries() const { return entries_; }
    const std::vector<SlotRecord>& Records() const { return records_; }
    const USlotViewer& Viewer() const { return viewer_; }
    int32_t SlotsPerPage() const { return slotsPerPage_; }
    int32_t PageCount() const { return pageCount_; }
    int32_t FirstPageCode() const { return firstPageCode_; }

private:
    bool LoadLayout();
    bool IsSaveScreen() const { return saveScreen_; }
    bool IsSlotCode(int32_t code) const { return code >= 0 && code < int32_t(records_.size()); }
    void ComposeCanvas();
    void SetModeCells(int32_t id);

    UDIB base_;
    std::vector<UDIB> pageButtons_;
    UDIB radio_, autoOnly_, noData_, selectFrame_, saveMode_, loadMode_, back_, title_, exit_;
    int32_t firstPageCode_ = 100;
    int32_t pageCount_ = 0;
    int32_t slotsPerPage_ = 0;
    std::vector<Point> slotPositions_;
    std::vector<Point> sortButtons_;
    bool hasSortButtons_ = false;
    Point thumbOffset_;
    std::vector<SlotSortEntry> entries_;
    std::vector<SlotRecord> records_;
    USlotViewer viewer_;
    bool saveScreen_ = true;
    int32_t viewerFile_ = -1;   // the file of the record the viewer was opened with
};
