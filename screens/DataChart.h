#pragma once
// The status screen's chart page: one page of the scene chart at a time, its
// blocks as scene thumbnails joined by lines, scrolled by dragging (with
// inertia once released) or by the wheel. A block on the current play's path
// can be chosen; after a confirmation the game jumps to its label and the
// status screen closes.
//
// Block flags as the chart keeps them: bit 1 (reached in any play) shows a
// block and requests its thumbnail; bit 0 (on the current play's path) draws
// it in colour, lets it be chosen and draws its lines green.
//
// Thumbnails are composed by the scene thumbnail builder on worker threads,
// at most four at a time; the page polls its job set once a frame and waits
// for every worker before it rebuilds its requests and when it goes away.
//
// Codes: 256 + k page button k; 512 + j block j of the page shown; while the
// confirmation is open 256 "ok" and 257 "cancel"; 0 and -1 alternate while
// the picture moves (dragging, thumbnails arriving).
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "base/DIB.h"
#include "base/GlyphText.h"
#include "scene/ThumbnailBuilder.h"
#include "screens/StatusPage.h"

struct ChartBlock;

class DataChart : public status::UDataBase {
public:
    static constexpr int32_t kCodePageButton = 256;
    static constexpr int32_t kCodeBlock = 512;
    static constexpr int32_t kCodeOk = 256;
    static constexpr int32_t kCodeCancel = 257;
    static constexpr int32_t kWheelStep = 80;

    DataChart();
    ~DataChart() override;

    // False when "button" is missing, empty or one of its images does not
    // load, or "thumb_ratio" lies outside (0, 1].
    bool Load(const ValueNode* layout) override;
    // Closes a confirmation left open and shows the chart page of the current
    // chart position, centred on its block.
    void Activate() override;
    void Update(int32_t& code, Point pointer) override;
    void Draw(UDIB& target) override;
    bool Decide(int32_t& code) override;
    void Wheel(float step) override;
    bool IsCapturing() const override { return pending_ != 0; }
    // A thumbnail that arrives under a pointer resting on a block or a
    // button keeps that code and asks for the redraw this way.
    bool TakeRedraw() override { return std::exchange(redraw_, false); }

    // Shows chart page p centred on its first block (p < 0: the current
    // position's page and block); nothing when p is not a chart page.
    void ShowChartPage(int32_t page);

    // Tests.
    Point Scroll() const { return Point{scrollX_, scrollY_}; }
    Point Velocity() const { return Point{velocityX_, velocityY_}; }
    bool IsDragging() const { return dragging_ != 0; }
    int32_t ChartPageShown() const { return chartPage_; }
    int32_t HoveredBlock() const { return hovered_; }
    int32_t PendingBlock() const { return pending_; }
    Rect DrawArea() const { return Rect{drawLeft_, drawTop_, drawRight_, drawBottom_}; }
    const ThumbnailGeometry& Geometry() const { return geometry_; }
    ThumbnailJobSet& ThumbnailJobs() { return jobs_; }
    const std::deque<ThumbnailEntry>& Thumbnails() const { return entries_; }
    const std::vector<UDIB>& PageButtons() const { return buttons_; }
    // The scene title drawn for the hovered block; empty when none is.
    std::u16string HoveredTitle() const;

private:
    void RebuildThumbnails();
    void StartDrag(Point pointer);
    // One frame of dragging or coasting; true when the chart moved.
    bool DragStep(Point pointer);
    // A code that differs from the last one given, so that the screen redraws.
    int32_t RedrawCode() const { return lastCode_ == 0 ? -1 : 0; }
    bool ChooseBlock(int32_t& code);
    // The block's centre moved to a side of its thumbnail, minus the scroll.
    Point LineEnd(const ChartBlock& block, uint8_t side) const;
    const ChartBlock* ShownBlock(int32_t j) const;
    void DrawLines(UDIB& target) const;
    void DrawBlocks(UDIB& target);

    int32_t scrollX_ = 0, scrollY_ = 0;
    int32_t lastX_ = 0, lastY_ = 0;
    int32_t velocityX_ = 0, velocityY_ = 0;
    uint8_t dragging_ = 0;
    int32_t chartPage_ = 0;
    int32_t hovered_ = -1;
    int32_t pending_ = 0;   // the chosen block's id; the confirmation is open while it is not 0
    int32_t drawLeft_ = 0, drawTop_ = 0, drawRight_ = 0, drawBottom_ = 0;
    UDIB base_, loading_, confirmBase_, ok_, cancel_;
    std::vector<UDIB> buttons_;
    std::vector<uint32_t> buttonCells_;   // 1 normal, 2 under the pointer, 3 the page shown
    ThumbnailGeometry geometry_;
    // The entries outlive the job set, whose destructor joins their workers.
    std::deque<ThumbnailEntry> entries_;
    ThumbnailJobSet jobs_;
    GlyphTextLayout sceneName_;
    int32_t lastCode_ = -1;
    bool redraw_ = false;
};
