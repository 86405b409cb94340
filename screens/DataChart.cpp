/*
 * Shows the scene chart as a map that can be dragged, with thumbnails joined by lines, and lets
 * the reader jump to a scene. Load reads the layout, and ShowChartPage sets up a page, centres it
 * and starts its thumbnails. Each frame Update turns the pointer into a code, moves the drag and
 * feeds the thumbnail jobs; Decide then acts on the code. Chart coordinates become screen
 * coordinates by subtracting scrollX_ and scrollY_. A nonzero pending_ is the id of the block
 * waiting for confirmation, and ChooseBlock makes the jump.
 */
#include "screens/DataChart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/ValueTree.h"
#include "core/SystemParameter.h"
#include "media/BgmPlayer.h"
#include "media/SoundEffectPlayer.h"
#include "media/VoiceManager.h"
#include "screens/ConfirmKey.h"
#include "screens/SystemScreen.h"

namespace {

constexpr uint32_t kLinePassed = 0xFF00FF00;
constexpr uint32_t kLineOther = 0xFFCCCCCC;
constexpr uint32_t kDim = 0x40000000;

// Button cells of the chart page.
constexpr uint32_t kButtonNormal = 1;
constexpr uint32_t kButtonHover = 2;
constexpr uint32_t kButtonCurrent = 3;

// Takes a number, a bool or a string holding a number. Everything else gives 0.0, which the range
// check on thumb_ratio in Load then turns down.
double NodeReal(const ValueNode* node)
{
    if (!node) return 0.0;
    if (node->type == kValueNumber) return node->value.number;
    if (node->type == kValueBool) return node->value.integer;
    if (node->type == kValueString && node->value.text) return std::strtod(node->value.text, nullptr);
    return 0.0;
}

bool IsNumber(const ValueNode* node) { return node && (node->type == kValueNumber || node->type == kValueBool); }

// A released drag slows down each frame, faster while it is fast.
int32_t Decay(int32_t v)
{
    // Keeps 85 percent below 101 and 70 percent from there on: 200 becomes 140, then 98, then 83.
    // Integer division rounds toward zero in both directions, so the speed really reaches 0 (3, 2,
    // 1, 0) and the drag ends. The 64-bit product cannot overflow.
    const int64_t slowed = std::abs(v) < 101 ? int64_t(v) * 85 / 100 : int64_t(v) * 7 / 10;
    return int32_t(slowed);
}

const CSceneChart& Chart() { return GetSystemParameter().chart; }

// The block number of a block id (its bits 8 to 23).
int32_t BlockNumber(int32_t id) { return (id >> 8) & 0xFFFF; }

void StopSounds()
{
    GetBgmPlayer().Stop(0.0f);
    GetSoundEffectPlayer().StopAll();
    GetVoiceManager().ClearSlots();
}

} // namespace

DataChart::DataChart() { jobs_.SetJobs(&entries_); }

// The jobs work on entries_, so they must finish before the members are destroyed.
DataChart::~DataChart()
{
    WaitThumbnailJobs(jobs_);
    jobs_.SetJobs(nullptr);
}

bool DataChart::Load(const ValueNode* layout)
{
    const CSystemParameter& sp = GetSystemParameter();
    // The whole screen is the default area; a draw_area replaces it only when it is an array of
    // exactly four numbers.
    drawLeft_ = 0;
    drawTop_ = 0;
    drawRight_ = sp.screenWidth;
    drawBottom_ = sp.screenHeight;
    const ValueNode* area = FindValueChildOfType(layout, "draw_area", kValueArray);
    if (GetValueChildCount(area) == 4 && IsNumber(GetValueChildAt(area, 0)) && IsNumber(GetValueChildAt(area, 1)) &&
        IsNumber(GetValueChildAt(area, 2)) && IsNumber(GetValueChildAt(area, 3))) {
        drawLeft_ = GetValueInt(GetValueChildAt(area, 0));
        drawTop_ = GetValueInt(GetValueChildAt(area, 1));
        drawRight_ = GetValueInt(GetValueChildAt(area, 2));
        drawBottom_ = GetValueInt(GetValueChildAt(area, 3));
    }

    buttons_.clear();
    const ValueNode* list = FindValueChildOfType(layout, "button", kValueArray);
    if (!list || !list->value.child) {
        LogWrite(1, u"DataChart : buttonが指定されていません\n");
        return false;
    }
    for (const ValueNode* node = list->value.child; node; node = node->next) {
        // One button that fails to load drops them all and fails the page, since a button's index
        // is also the number of the page it opens.
        if (!LoadImageSpecNode(node, buttons_.emplace_back())) {
            LogWrite(1, u"DataChart : buttonの画像が読み込めません(%d)\n", int32_t(buttons_.size()) - 1);
            buttons_.clear();
            return false;
        }
    }
    // Runs parallel to buttons_ and remembers the cell of each, so Update can tell the current
    // page's button from the others.
    buttonCells_.assign(buttons_.size(), kButtonNormal);

    const double ratio = NodeReal(FindValueChild(layout, "thumb_ratio"));
    // Written as a negated range so that a NaN is turned down too, as each comparison with it is
    // false.
    if (!(ratio > 0.0 && ratio <= 1.0)) {
        LogWrite(1, u"DataChart : thumb_ratioが範囲外です : %f\n", ratio);
        return false;
    }
    geometry_.fullWidth = sp.screenWidth;
    geometry_.fullHeight = sp.screenHeight;
    geometry_.ratio = float(ratio);
    // The reduced size is rounded down to whole pixels: a width of 1366 at 0.25 gives 341.
    geometry_.reducedWidth = int32_t(std::floor(double(sp.screenWidth) * ratio));
    geometry_.reducedHeight = int32_t(std::floor(double(sp.screenHeight) * ratio));

    // From here on the results are not tested: a missing base, loading or confirmation image does
    // not fail the page.
    LoadImageSpecNode(FindValueChild(layout, "base"), base_);
    LoadImageSpecNode(FindValueChild(layout, "loading"), loading_);
    const ValueNode* confirm = FindValueChild(layout, "confirm");
    LoadImageSpecNode(FindValueChild(confirm, "base"), confirmBase_);
    LoadImageSpecNode(FindValueChild(confirm, "ok"), ok_);
    LoadImageSpecNode(FindValueChild(confirm, "cancel"), cancel_);
    LoadGlyphTextLayout(FindValueChild(layout, "scene_name"), sceneName_);
    return true;
}

void DataChart::Activate()
{
    // The cancel action passes 125 on while a confirmation is open; the
    // screen then closes with it still open.
    pending_ = 0;
    ShowChartPage(-1);
}

// A negative page means the reader's current page, centred on the current block; any other page is
// centred on its first block.
void DataChart::ShowChartPage(int32_t page)
{
    const CSceneChart& chart = Chart();
    const ChartBlock* centre = nullptr;
    if (page < 0) {
        page = chart.currentPage;
        centre = chart.FindChartBlock(page, chart.currentBlock);
    } else if (size_t(page) < chart.pages.size() && !chart.pages[size_t(page)].blocks.empty()) {
        centre = &chart.pages[size_t(page)].blocks.front();
    }
    // Leaves before anything is changed, so a bad page number keeps the page, scroll position and
    // thumbnails as they are.
    if (page < 0 || size_t(page) >= chart.pages.size()) return;
    // Without a block to centre on the chart's origin is shown.
    scrollX_ = centre ? centre->x - (drawLeft_ + drawRight_) / 2 : 0;
    // Chosen so that the block lands in the middle of the area. With an area from 0 to 720 and a
    // block at y 500, the scroll is 140 and the block is drawn around 360.
    scrollY_ = centre ? centre->y - (drawTop_ + drawBottom_) / 2 : 0;
    dragging_ = 0;
    // Without this the new page would go on coasting with the old page's speed.
    velocityX_ = velocityY_ = 0;
    chartPage_ = page;
    hovered_ = -1;
    for (size_t k = 0; k < buttons_.size(); ++k) {
        buttonCells_[k] = size_t(page) == k ? kButtonCurrent : kButtonNormal;
        buttons_[k].SetCell(buttonCells_[k]);
    }
    RebuildThumbnails();
}

void DataChart::RebuildThumbnails()
{
    // The running jobs use the entries that are cleared next, so they have to finish first.
    WaitThumbnailJobs(jobs_);
    entries_.clear();
    const ChartPage& page = Chart().pages[size_t(chartPage_)];
    for (size_t j = 0; j < page.blocks.size(); ++j) {
        const ChartBlock& block = page.blocks[j];
        // Each block gets an entry, even one that has not been reached, so entry j always belongs
        // to block j. Update and DrawBlocks rely on this.
        ThumbnailEntry& entry = entries_.emplace_back();
        entry.name = FormatText(u"chart_thumb%d_%d", chartPage_, int32_t(j));
        entry.geometry = &geometry_;
        // A single layer beginning with an asterisk names a finished picture: "*map" loads "map".
        // The entry is marked done at once, so no job takes it up.
        if (block.thumbs.size() == 1 && !block.thumbs[0].empty() && block.thumbs[0][0] == u'*') {
            // A picture of its own: loaded here, never composed.
            const std::u16string name = block.thumbs[0].substr(1);
            LoadImageByName(name.c_str(), entry.image);
            entry.state.store(kThumbnailDone);
            continue;
        }
        for (const std::u16string& layer : block.thumbs) AddThumbnailLayer(entry, layer);
        // Only reached blocks are queued, as DrawBlocks skips the others. The state is set after
        // the layers are added, so the entry is complete when it is queued.
        if (block.flags & kChartReached) entry.state.store(kThumbnailQueued);
    }
    jobs_.SetJobs(&entries_);
}

void DataChart::StartDrag(Point pointer)
{
    dragging_ = 1;
    // Starting from the pointer's own position makes the first step measure only movement made
    // after the press.
    lastX_ = pointer.x;
    lastY_ = pointer.y;
    velocityX_ = velocityY_ = 0;
}

// While the input is held the speed is the movement since the last change; after release that
// speed decays and the chart coasts. True means the chart moved and needs a redraw.
bool DataChart::DragStep(Point pointer)
{
    if (IsConfirmKeyDown()) {
        // A pointer that rests keeps the last speed, and nothing needs redrawing.
        if (pointer.x == lastX_ && pointer.y == lastY_) return false;
        velocityX_ = pointer.x - lastX_;
        velocityY_ = pointer.y - lastY_;
        lastX_ = pointer.x;
        lastY_ = pointer.y;
    } else {
        velocityX_ = Decay(velocityX_);
        velocityY_ = Decay(velocityY_);
        if (velocityX_ == 0 && velocityY_ == 0) {
            dragging_ = 0;
            return false;
        }
    }
    // Subtracted so that the chart follows the pointer: a drag of 10 to the right lowers the
    // scroll by 10, and every block is drawn 10 further right.
    scrollX_ -= velocityX_;
    scrollY_ -= velocityY_;
    return true;
}

// Gives null for -1 (nothing hovered), for an index or page out of range, and for a block not yet
// reached.
const ChartBlock* DataChart::ShownBlock(int32_t j) const
{
    const CSceneChart& chart = Chart();
    if (j < 0 || size_t(chartPage_) >= chart.pages.size()) return nullptr;
    const auto& blocks = chart.pages[size_t(chartPage_)].blocks;
    if (size_t(j) >= blocks.size() || !(blocks[size_t(j)].flags & kChartReached)) return nullptr;
    return &blocks[size_t(j)];
}

void DataChart::Update(int32_t& code, Point pointer)
{
    // An open confirmation takes the pointer for itself: page buttons and thumbnails are not
    // tested, and a drag does not advance.
    if (pending_ != 0) {
        const bool onOk = ok_.HitTest(pointer.x, pointer.y);
        const bool onCancel = cancel_.HitTest(pointer.x, pointer.y);
        ok_.SetCell(onOk ? 2 : 1);
        cancel_.SetCell(onCancel ? 2 : 1);
        if (onOk) code = kCodeOk;
        else if (onCancel) code = kCodeCancel;
    } else {
        if (code == -1) {
            // Goes through all the buttons without stopping, so a button the pointer has just left
            // gets its normal cell back. The current page's button is skipped and can be neither
            // hovered nor chosen.
            for (size_t k = 0; k < buttons_.size(); ++k) {
                if (buttonCells_[k] >= kButtonCurrent) continue;
                const bool on = buttons_[k].HitTest(pointer.x, pointer.y);
                buttonCells_[k] = on ? kButtonHover : kButtonNormal;
                buttons_[k].SetCell(buttonCells_[k]);
                if (on) code = kCodePageButton + int32_t(k);
            }
        }
        hovered_ = -1;
        // While dragging the chart keeps the pointer: a thumbnail passing
        // under it neither stops the drag nor the coasting.
        const CSceneChart& chart = Chart();
        if (code == -1 && !dragging_ && size_t(chartPage_) < chart.pages.size()) {
            const auto& blocks = chart.pages[size_t(chartPage_)].blocks;
            // Moves the pointer into chart coordinates once, instead of shifting each block:
            // pointer x 640 with a scroll of 360 is chart x 1000.
            const Point at{pointer.x + scrollX_, pointer.y + scrollY_};
            const int32_t halfW = geometry_.reducedWidth / 2, halfH = geometry_.reducedHeight / 2;
            for (size_t j = 0; j < blocks.size() && j < entries_.size(); ++j) {
                const Rect thumb{blocks[j].x - halfW, blocks[j].y - halfH, blocks[j].x + halfW, blocks[j].y + halfH};
                if (PtInRect(thumb, at)) {
                    hovered_ = int32_t(j);
                    // The code carries the block's position in the page, not its id; Decide turns
                    // it back the same way.
                    code = kCodeBlock + int32_t(j);
                    break;
                }
            }
        }
        if (code == -1) {
            // A touch starts the drag here, while a click on an empty part of the chart starts it
            // in Decide.
            if (!dragging_ && GetSystemParameter().touchState != 0) StartDrag(pointer);
            if (dragging_ && DragStep(pointer)) code = RedrawCode();
        }
    }
    uint8_t done = 0;
    if (QueueThumbnailJob(jobs_, nullptr, nullptr, done)) {
        // A redraw code may only replace "nothing" or 0. Over a button or block code it would lose
        // what the pointer is on, so the wish to redraw is kept in redraw_ instead.
        if (code == -1 || code == 0) code = RedrawCode();
        else redraw_ = true;
    }
    lastCode_ = code;
}

// Gives the screen point where a line meets a thumbnail. Side 0 is the centre, 1 the middle of the
// top edge, and the rest go clockwise to 8, the top left corner. With half sizes of 100 and 60,
// side 3 is 100 to the right of the centre. A side above 8 counts as 0.
Point DataChart::LineEnd(const ChartBlock& block, uint8_t side) const
{
    const int32_t w = geometry_.reducedWidth / 2, h = geometry_.reducedHeight / 2;
    static constexpr int8_t kSideX[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int8_t kSideY[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
    const size_t s = side <= 8 ? side : 0;
    return Point{block.x + kSideX[s] * w - scrollX_, block.y + kSideY[s] * h - scrollY_};
}

void DataChart::DrawLines(UDIB& target) const
{
    const CSceneChart& chart = Chart();
    for (const ChartLink& link : chart.pages[size_t(chartPage_)].links) {
        const ChartBlock* from = chart.FindChartBlock(link.sourcePage, link.sourceBlock);
        const ChartBlock* to = chart.FindChartBlock(link.destinationPage, link.destinationBlock);
        // A line shows only when both its ends exist and have been reached, so it does not give
        // away a scene still ahead.
        if (!from || !to || !(from->flags & kChartReached) || !(to->flags & kChartReached)) continue;
        const uint32_t colour = (link.flags & kChartActive) ? kLinePassed : kLineOther;
        Point a = LineEnd(*from, link.sourceSide);
        // Each point ends one segment and starts the next. A link without points becomes one
        // straight line.
        for (const Point& p : link.points) {
            const Point b{p.x - scrollX_, p.y - scrollY_};
            target.DrawLineAA(colour, a.x, a.y, b.x, b.y);
            a = b;
        }
        const Point b = LineEnd(*to, link.destinationSide);
        target.DrawLineAA(colour, a.x, a.y, b.x, b.y);
    }
}

void DataChart::DrawBlocks(UDIB& target)
{
    const auto& blocks = Chart().pages[size_t(chartPage_)].blocks;
    bool loadingShown = false;
    for (size_t j = 0; j < blocks.size() && j < entries_.size(); ++j) {
        const ChartBlock& block = blocks[j];
        if (!(block.flags & kChartReached)) continue;
        const int32_t x = block.x - scrollX_ - geometry_.reducedWidth / 2;
        const int32_t y = block.y - scrollY_ - geometry_.reducedHeight / 2;
        const ThumbnailEntry& entry = entries_[j];
        // Read once, because a job may change the state at any moment and the tests below must all
        // see the same value.
        const int32_t state = entry.state.load();
        if (state == kThumbnailQueued || state == kThumbnailRunning) {
            target.Draw(kBlendOwn, x, y, loading_);
            loadingShown = true;
        } else if (state == kThumbnailDone) {
            const bool active = (block.flags & kChartActive) != 0;
            target.Draw(active ? kBlendCopy : kBlendGrey, x, y, entry.image);
            // Every finished thumbnail is dimmed except an active one under the pointer, which
            // therefore lights up. Inactive ones are also drawn in grey.
            if (!(active && hovered_ == int32_t(j))) {
                const DIBRect area{x, y, entry.image.Width(), entry.image.Height()};
                target.FillBlend(&area, kDim);
            }
        }
    }
    // Moves the loading animation on by one cell per draw, however many thumbnails are waiting,
    // and wraps to 0: with four cells it goes 0, 1, 2, 3, 0.
    if (loadingShown && loading_.cellCount > 0)
        loading_.SetCell(loading_.currentCell + 1 < loading_.cellCount ? loading_.currentCell + 1 : 0);
}

std::u16string DataChart::HoveredTitle() const
{
    const ChartBlock* block = ShownBlock(hovered_);
    if (!block || (!block->label.empty() && block->label[0] == u'@')) return {};
    const std::u16string* title = GetSystemParameter().sceneNames.FindSceneTitle(block->label);
    if (!title) return {};
    // The page gives the letter and the id's middle bits the number: page 2 with id 0x500 gives
    // C05.
    return FormatText(u"シーン%c%02d【%s】", char16_t(u'A' + chartPage_), BlockNumber(block->id), *title);
}

void DataChart::Draw(UDIB& target)
{
    const Rect saved = target.clip;
    if (size_t(chartPage_) < Chart().pages.size()) {
        // The area is cut down to the clip already set, so the chart never draws outside what the
        // caller allowed. The saved clip is put back before the base and the buttons, which may
        // lie outside the area.
        target.SetClipRect(std::max(saved.left, drawLeft_), std::max(saved.top, drawTop_),
                           std::min(saved.right, drawRight_), std::min(saved.bottom, drawBottom_));
        DrawLines(target);
        DrawBlocks(target);
        const std::u16string title = HoveredTitle();
        if (!title.empty()) {
            // Works on a copy, so the member never keeps a pointer to the local title.
            GlyphTextLayout text = sceneName_;
            text.text = title.c_str();
            DrawGlyphText(text, target);
        }
        target.clip = saved;
    }
    // Drawn after the chart so that it lies over it; the confirmation comes last and covers both.
    target.Draw(kBlendOwn, 0, 0, base_);
    for (const UDIB& button : buttons_) target.Draw(kBlendOwn, 0, 0, button);
    if (pending_ != 0) {
        target.Draw(kBlendOwn, 0, 0, confirmBase_);
        target.Draw(kBlendOwn, 0, 0, ok_);
        target.Draw(kBlendOwn, 0, 0, cancel_);
    }
}

bool DataChart::ChooseBlock(int32_t& code)
{
    CSystemParameter& sp = GetSystemParameter();
    const int32_t chosen = pending_;
    // Cleared before any test, so the confirmation closes on every way out, including a jump that
    // fails.
    pending_ = 0;
    const ChartBlock* block = sp.chart.FindChartBlock(chartPage_, chosen);
    if (!block) {
        code = kResultClose;
        return false;
    }
    int32_t page = chartPage_, id = chosen;
    // The label may refer to another block. If it does not, page and id are set again, in case the
    // attempt wrote to them.
    if (!ParseChartReference(block->label, page, id)) {
        page = chartPage_;
        id = chosen;
    }
    const ChartBlock* target = sp.chart.FindChartBlock(page, id);
    if (!target) return false;
    // Copied, so the text does not depend on the chart's block during the script calls that
    // follow.
    const std::u16string label = target->label;
    // The jump has to succeed before anything else is touched. On failure the options, the chart
    // position and the sounds stay as they are and the code is not changed to a close.
    if (sp.script.FindLabel(label) < 0 || sp.script.LabelJump(label) != 0) return false;
    if (const char16_t* name = ConfigValue(u"message window", u"x point variable").AsText())
        if (int32_t* x = sp.script.ReferVariable(name)) *x = -1;
    sp.script.ClearOptions();
    sp.chart.JumpToChartBlock(page, id);
    StopSounds();
    sp.gameState = 0;
    code = kResultClose;
    return true;
}

bool DataChart::Decide(int32_t& code)
{
    // Codes below the first page button mean the pointer is on nothing that can be chosen, so the
    // press takes hold of the chart.
    if (code < kCodePageButton) {
        const CSystemParameter& sp = GetSystemParameter();
        StartDrag(Point{sp.cursorX, sp.cursorY});
        return false;
    }
    if (pending_ != 0) {
        // Any answer other than OK just closes the confirmation. ChooseBlock reports through the
        // code, so its return value is not needed.
        if (code == kCodeOk) ChooseBlock(code);
        else pending_ = 0;
        return false;
    }
    if (code >= kCodePageButton && code < kCodePageButton + int32_t(buttons_.size())) {
        ShowChartPage(code - kCodePageButton);
        return true;
    }
    if (code < kCodeBlock) return false;
    const CSceneChart& chart = Chart();
    if (size_t(chartPage_) >= chart.pages.size()) return false;
    const auto& blocks = chart.pages[size_t(chartPage_)].blocks;
    const int32_t j = code - kCodeBlock;
    // A block that is reached but not active is drawn and can be hovered, but choosing it does
    // nothing.
    if (size_t(j) >= blocks.size() || !(blocks[size_t(j)].flags & kChartActive)) return false;
    const ChartBlock& block = blocks[size_t(j)];
    int32_t page = 0, id = 0;
    // A block that refers to another page opens that page, but only below the last button's
    // number: with four buttons, pages 0 to 2 open directly. Any other block asks for confirmation
    // first.
    if (ParseChartReference(block.label, page, id) && page < int32_t(buttons_.size()) - 1) ShowChartPage(page);
    else pending_ = block.id;
    return true;
}

// Moves by a fixed distance whatever the size of the step. A positive step raises the scroll, so
// the blocks move up.
void DataChart::Wheel(float step) { scrollY_ += step > 0 ? kWheelStep : -kWheelStep; }
