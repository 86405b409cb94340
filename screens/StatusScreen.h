#pragma once
// UStatus: the status screen (id 80). Its whole layout is a value-tree
// document named by key "layout" of section "status screen": mode buttons
// ("mode button": image specification nodes with a number "no"; the hit
// mask of each is the image "name" + "_hit"), the frame "base", and the pages
// ("layout": members "achievement", "chart" and "inventory", in order).
//
// Codes: the number of the mode button under the pointer (the last one
// wins); 1 to the page count select that page; any other code goes to the
// current page's Decide, which may leave a result code for the core (125
// from a mode button numbered 125 closes the screen). The screen plays no
// "check" sound.
//
// The core makes one with the plain constructor and registers it under
// kScreenStatus.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/DIB.h"
#include "screens/StatusPage.h"
#include "screens/SystemScreen.h"

struct ModeButtonEntry {
    UDIB image;
    UDIB hitMask;   // 8-bit; non-zero under the button
    int32_t number = 0;
};

class UStatus : public ISystemScreen {
public:
    UStatus() = default;

    // The first opening reads the layout; false (nothing drawn, flags
    // untouched) when the document is missing, a mode-button image does not
    // load or no page was made. Every opening activates the current page.
    bool Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop) override;
    bool Update(UDIB& target) override;
    bool Decide() override;
    void Wheel(float step) override;

    // Tests: the pages in document order and the one shown.
    const std::vector<std::unique_ptr<status::UDataBase>>& Pages() const { return pages_; }
    status::UDataBase* CurrentPage() const { return current_; }
    const std::vector<ModeButtonEntry>& ModeButtons() const { return modeButtons_; }

private:
    bool LoadLayout();

    std::u16string layoutName_;
    std::vector<std::unique_ptr<status::UDataBase>> pages_;
    std::vector<ModeButtonEntry> modeButtons_;
    UDIB base_;
    status::UDataBase* current_ = nullptr;
    bool pageChanged_ = false;
};
