#pragma once
// The status screen's achievement page: the achievements of the achievement
// database in document order, a number of rows at a time, with a scroll bar
// dragged by the confirm input or moved by the wheel. A secret achievement
// that is still locked shows only question marks.
#include <cstdint>
#include <string>
#include <vector>

#include "base/DIB.h"
#include "base/FontHolder.h"
#include "screens/StatusPage.h"

struct ScrollBarState {
    UDIB image;
    Rect hit;                // where the pointer drags the bar
    int32_t visibleRows = 0;
    int32_t totalRows = 0;
    int32_t firstRow = 0;
    int32_t thumbOffset = 0;
    int32_t thumbLength = 0;
};

class DataAchievement : public status::UDataBase {
public:
    // The code of a drag that moved the list: no button uses it, so the
    // screen redraws.
    static constexpr int32_t kCodeScrolled = 65536;

    struct Row {
        std::u16string name;
        std::u16string notes;
        uint32_t color = 0;   // ARGB
    };

    bool Load(const ValueNode* layout) override;
    // Counts the achievements and puts the list back at its first row.
    void Activate() override;
    void Update(int32_t& code, Point pointer) override;
    void Draw(UDIB& target) override;
    bool Decide(int32_t&) override { return false; }
    // One row up for a negative step, one down otherwise.
    void Wheel(float step) override;
    bool IsCapturing() const override { return false; }

    // The first row shown, kept within 0 to max(0, total - visible) (a list
    // that fits never scrolls); the thumb follows. True when anything changed.
    bool SetFirstRow(int32_t row);
    // The rows shown now, as Draw writes them.
    std::vector<Row> VisibleRows() const;
    const ScrollBarState& ScrollBar() const { return bar_; }

private:
    ScrollBarState bar_;
    FontHolder font_;
    Point namePos_, nameStep_, notesPos_, notesStep_;
    uint32_t lockColor_ = 0;
    uint32_t unlockColor_ = 0;
};
