#pragma once
// UDress: the dress-up screen (id 96), section "dress screen".
//
// Page 0 is the mode menu: the characters ("target%d", while the mode value
// `dressCharacter` is 0), the common states ("common state%d" for each value
// of "ngng convert table", while it is not 0), the modes ("mode%d"), the
// back button and, with "enable view control", the free-sight control at
// code 100. Page n >= 1 dresses character n - 1: the buttons of its dress
// table ("ch%02d dress%02d": wear item number, dress button number, the
// level numbers offered), the level buttons of the chosen entry and the
// whole-body picture. Choices go into the `worn` bytes of the wear table, so
// with "show bu" the bust-ups behind the frame change at once.
//
// Codes: dress entries 0 to 63; levels 64 + their convert-table value (0 to
// 15); modes 80 + k; targets on the dress page 84 + c; the control 100 to
// 103; 125 back. Button cells: 1 normal, 2 pointer over it, 3 current,
// 4 locked.
#include <cstdint>
#include <vector>

#include "base/DIB.h"
#include "platform/Geometry.h"
#include "screens/FreeSight.h"
#include "screens/SystemScreen.h"

class IVKXXObjectManagerBasic;

// The `worn` byte of wear item d of character c (from 0); -1 out of range.
int32_t GetDressLevel(int32_t character, int32_t item);
// The `unlocked` byte of that wear item; 0 out of range.
uint8_t IsDressAvailable(int32_t character, int32_t item);

class UDress : public ISystemScreen {
public:
    static constexpr int32_t kLevelFirst = 64;
    static constexpr int32_t kModeFirst = 80;
    static constexpr int32_t kPageTargetFirst = 84;
    static constexpr int32_t kControlFirst = 100;
    static constexpr int32_t kMaxEntries = 64;
    static constexpr int32_t kMaxLevelValue = 15;
    static constexpr int32_t kMaxModes = 4;
    static constexpr int32_t kMaxTargets = 16;

    struct LevelButton {
        int32_t position = 0;   // in the entry's level list
        UDIB image;
    };
    struct DressEntry {
        int32_t item = 0;       // wear item number
        UDIB button;            // placed at "dress pos" + k x "dress space"
        std::vector<LevelButton> levels;
    };

    UDress() = default;

    // Opens the page the opener gave: a character without a dress table
    // (or none) opens the mode menu.
    bool Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop) override;
    bool Update(UDIB& target) override;
    bool Decide() override;
    // Only while free sight is switched on.
    void Wheel(float step) override;

    virtual void LoadLayout();
    virtual void LoadDressPageLayout();
    // Character a (from 0), wear item b, level c (0: script register a + 100).
    virtual void ComposeWholeBody(int32_t character, int32_t item, int32_t level);
    virtual void OpenDressPage(int32_t character);

    const std::vector<std::vector<DressEntry>>& DressTables() const { return tables_; }
    const std::vector<int32_t>& ConvertTable() const { return convert_; }
    const UDIB& WholeBody() const { return wholeBody_; }
    const std::u16string& WholeBodyName() const { return wholeBodyName_; }
    int32_t ChosenDress() const { return chosen_; }

private:
    int32_t Character() const { return GetPage() - 1; }
    const DressEntry* Chosen() const;
    bool ItemKnown(int32_t item) const { return GetDressLevel(Character(), item) >= 0; }
    // The canvas: the scene (or the snapshot without a layer manager), the
    // page's frame over it.
    void ComposeCanvas();
    void BackToMenu();
    void RefreshBustups();

    int32_t MenuCode(Point pointer, uint8_t& dirty);
    int32_t DressPageCode(Point pointer) const;
    void DrawMenu(UDIB& target, int32_t code);
    void DrawDressPage(UDIB& target, int32_t code);
    void DecideMenu(int32_t code);
    void DecideDressPage(int32_t code);

    UDIB base_;
    UDIB base2_;
    std::vector<UDIB> targets_;
    std::vector<UDIB> modes_;
    std::vector<int32_t> convert_;   // -1: a value refused
    std::vector<UDIB> commonStates_;
    UDIB back_;
    UDIB wholeBody_;
    std::u16string wholeBodyName_;
    Point wholeBodyPos_{};
    std::vector<UDIB> dressButtons_;
    Point dressPos_{}, dressSpace_{};
    std::vector<UDIB> levelButtons_;
    Point levelPos_{}, levelSpace_{};
    std::vector<std::vector<DressEntry>> tables_;
    uint8_t pageLayoutLoaded_ = 0;
    IVKXXObjectManagerBasic* layers_ = nullptr;
    int32_t menuType_ = 0;
    bool showBu_ = false;
    int32_t viewControl_ = 0;
    bool showCommon_ = false;
    int32_t chosen_ = -1;
    int32_t underWear_ = 0;
    CFreeSightControl control_;
};
