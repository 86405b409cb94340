/*
 * Draws the details of a save slot and runs the ok/cancel panel over a backdrop. Both uses share
 * one layout, which Load reads from the config section and which Open and DrawSlotInfo request
 * before they need it. For the panel, Open stores the backdrop, Update turns the pointer position
 * into a state and redraws on a change, and Decide reads that state and closes the panel.
 * DrawSlotInfo needs no open panel and leaves the panel's state alone; both paths do share the
 * loaded images and fonts.
 */
#include "screens/SlotViewer.h"

#include <vector>

#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "core/Chart.h"
#include "core/SystemParameter.h"
#include "screens/ScreenSound.h"

namespace {

enum : uint32_t {
    // Cells 0 to 9 of the number strip are the digits; the two separators follow them.
    kNumberCells = 12,
    kDateSeparatorCell = 10,
    kTimeSeparatorCell = 11,
};

constexpr int32_t kBlendMessage = 13;

} // namespace

// The leading '-' in the date is what IsEmpty tests, and the two -1 values at the end make
// DrawSceneLine draw nothing.
SlotRecord::SlotRecord()
{
    summary.date = u"----/--/--";
    summary.time = u"--:--:--";
    summary.register0 = -1;
    summary.register1 = 0;
    summary.chartPosition = -1;
    summary.labelIndex = -1;
}

void USlotViewer::Load()
{
    if (loaded_) return;
    CSystemParameter& sp = GetSystemParameter();
    section_ = FindConfigSection(u"slot viewer");
    if (const char16_t* name = ConfigValue(section_, u"base").AsText()) LoadImageByName(name, base_);
    // Centres the base image: a base 600 wide on a screen 800 wide starts at x 100. The same shift
    // is added to the ok and cancel buttons below, whose configured offsets count from the panel's
    // corner. The header image is not shifted.
    const int32_t dx = sp.screenWidth / 2 - base_.Width() / 2;
    const int32_t dy = sp.screenHeight / 2 - base_.Height() / 2;
    base_.offsetX = dx;
    base_.offsetY = dy;
    LoadImageSpecText(section_, u"no header", noHeader_);
    LoadImageSpecText(section_, u"ok", ok_);
    LoadImageSpecText(section_, u"cancel", cancel_);
    ok_.offsetX += dx;
    ok_.offsetY += dy;
    cancel_.offsetX += dx;
    cancel_.offsetY += dy;
    if (const char16_t* name = ConfigValue(section_, u"numbers").AsText()) {
        if (LoadImageByName(name, numbers_)) numbers_.SetCellCount(kNumberCells);
    }
    // Leaving here keeps loaded_ at 0, so the next Open or DrawSlotInfo reads the layout again
    // from the top. The scene line and the message stay without fonts until then.
    if (!date_.Load(section_)) return;

    const int32_t sceneSize = ConfigValue(section_, u"scene name size").AsInt();
    if (sceneSize > 0) sceneFont_.Create(sceneSize, 400, sp.defaultFont.FaceName().c_str(), nullptr);
    Point scenePos;
    ReadPoint(section_, u"scene name pos", scenePos);
    sceneLayout_.x = scenePos.x;
    sceneLayout_.y = scenePos.y;
    sceneLayout_.scale = 1.0;
    sceneLayout_.alignment = ConfigValue(section_, u"scene name align").AsInt();
    sceneLayout_.fillColor = ConfigValue(section_, u"scene name color").AsUnsigned();
    // A colour of 0 counts as not given and becomes opaque white; the text colour further down is
    // treated the same way.
    if (sceneLayout_.fillColor == 0) sceneLayout_.fillColor = 0xFFFFFFFF;
    sceneLayout_.edgeColor = ConfigValue(section_, u"scene name edge").AsUnsigned();
    // The null font doubles as the off switch: DrawSceneLine returns at once when it finds one.
    sceneLayout_.font = sceneFont_.Context() ? &sceneFont_ : nullptr;

    // The message: a list of at least font size, character pitch and line
    // pitch; a shorter list leaves the message undrawn.
    int32_t areaX = 0, areaY = 0, areaW = 0, areaH = 0;
    ConfigValue(section_, u"text area").AsRect(areaX, areaY, areaW, areaH);
    std::vector<int32_t> sizes;
    ConfigValue(section_, u"font size").AsIntList(sizes);
    // The list gives font size, character pitch and line pitch in that order. If this test or one
    // of the steps inside fails, textReady_ stays false and DrawMessage does nothing.
    if (sizes.size() >= 3 && sizes[0] > 0) {
        const ConfigSection* font = FindConfigSection(u"default font");
        const char16_t* eudc = ConfigValue(font, u"eudcfontface").AsText();
        const int32_t lineLength = ConfigValue(font, u"line length").AsInt();
        if (textFont_.Create(sizes[0], 400, u"ＭＳ ゴシック", eudc && *eudc ? eudc : nullptr) &&
            text_.Init(&textFont_, sizes[1], areaW, areaH, uint32_t(std::max(lineLength, 0)), sizes[2])) {
            text_.offsetX = areaX;
            text_.offsetY = areaY;
            text_.edge = ConfigValue(section_, u"font edge").AsInt() != 0;
            textReady_ = text_.HasPixels();
        }
    }
    textColor_ = ConfigValue(section_, u"text color").AsUnsigned();
    if (textColor_ == 0) textColor_ = 0xFFFFFFFF;
    loaded_ = 1;
}

void USlotViewer::Open(const SlotRecord& record, UDIB* backdrop)
{
    (void)record;
    Load();
    backdrop_ = backdrop;
    // No pointer position yields this state, so the first Update after opening differs from it and
    // draws the panel.
    state_ = kJustOpened;
}

bool USlotViewer::Update(UDIB& target, Point pointer)
{
    int32_t code = kNothing;
    if (ok_.HitTest(pointer.x, pointer.y))
        code = kOk;
    else if (cancel_.HitTest(pointer.x, pointer.y))
        code = kCancel;
    // The state doubles as the record of what was last drawn; an unchanged one means the target
    // already shows the right picture.
    if (code == state_) return false;
    state_ = code;
    ok_.SetCell(code == kOk ? 2 : 1);
    cancel_.SetCell(code == kCancel ? 2 : 1);
    // The backdrop goes first to wipe the previous panel, then the base, then the buttons on top
    // of it.
    if (backdrop_) target.Copy(*backdrop_);
    target.Draw(kBlendOwn, 0, 0, base_);
    target.Draw(kBlendOwn, 0, 0, ok_);
    target.Draw(kBlendOwn, 0, 0, cancel_);
    if (code == kOk || code == kCancel) PlaySystemSound(screen_sound::kCheck);
    GetSystemParameter().redrawAll = 1;
    return true;
}

int32_t USlotViewer::Decide()
{
    // Both kNothing and kJustOpened are negative, so a decision with the pointer off the buttons,
    // or before the first Update, leaves the panel open.
    if (state_ < 0) return -1;
    // IsOpen only looks at this pointer, so clearing it closes the panel. The state is kept
    // because it is the answer returned below.
    backdrop_ = nullptr;
    if (state_ == kCancel) PlaySystemSound(screen_sound::kCancel);
    return state_;
}

int32_t USlotViewer::Cancel()
{
    // Overrides whatever is under the pointer, so Decide takes its cancel branch with the sound
    // and returns 1 even over the ok button.
    state_ = kCancel;
    return Decide();
}

void USlotViewer::DrawSlotInfo(const SlotRecord& record, UDIB& target, const UDIB* canvas)
{
    Load();
    const CSystemParameter& sp = GetSystemParameter();
    if (canvas) {
        // A layout without the point puts the copy at the top-left corner.
        Point thumbPos;
        ReadPoint(section_, u"thumbnail", thumbPos);
        const DIBRect source{record.x + thumbOffset.x, record.y + thumbOffset.y, sp.thumbnailWidth,
                             sp.thumbnailHeight};
        if (source.width > 0 && source.height > 0) target.Draw(kBlendCopy, thumbPos.x, thumbPos.y, *canvas, &source);
    }
    // The position key also decides whether the number appears: a layout without it gets neither
    // the header nor the digits.
    if (ConfigValue(section_, u"slot no pos").IsDefined()) {
        target.Draw(kBlendOwn, 0, 0, noHeader_);
        DrawNumber(target, record.fileNumber);
    }
    // Only the date and time depend on the slot being used; the later parts are called for an
    // empty slot too and rely on its default values.
    if (!record.IsEmpty()) {
        DrawStamp(target, record.summary.date, u"date pos", u"date offset", u'/', kDateSeparatorCell);
        DrawStamp(target, record.summary.time, u"time pos", u"time offset", u':', kTimeSeparatorCell);
    }
    date_.DrawValues(target, 0, 0, &record.summary.register0, &record.summary.register1);
    DrawSceneLine(record, target);
    DrawMessage(record, target);
}

// The sign is dropped, and the 64-bit copy lets even the lowest 32-bit value be negated. Number 42
// at x 100 with a step of -20 draws 2 at 100 and then 4 at 80, so a layout needs a negative step
// to read from left to right.
void USlotViewer::DrawNumber(UDIB& target, int32_t number)
{
    Point pos, step;
    ReadPoint(section_, u"slot no pos", pos);
    ReadPoint(section_, u"slot no offset", step);
    // Digits from the last: the first at the position, each next one a step
    // further. Zero draws its one digit.
    int64_t n = number < 0 ? -int64_t(number) : number;
    int64_t x = pos.x;
    do {
        numbers_.SetCell(uint32_t(n % 10));
        target.Draw(kBlendAlpha, int32_t(x), pos.y, numbers_);
        n /= 10;
        x += step.x;
    } while (n != 0);
}

// Turns each character into a cell of the number strip, moving by the step's x after each one. The
// time "09:41:07" uses cells 0, 9, 11, 4, 1, 11, 0 and 7. A layout without the position key draws
// no stamp.
void USlotViewer::DrawStamp(UDIB& target, const std::u16string& text, std::u16string_view posKey,
                            std::u16string_view offsetKey, char16_t separator, uint32_t separatorCell)
{
    Point pos, step;
    if (!ReadPoint(section_, posKey, pos)) return;
    ReadPoint(section_, offsetKey, step);
    bool haveCell = false;
    int64_t x = pos.x;
    for (char16_t c : text) {
        if (c >= u'0' && c <= u'9') {
            numbers_.SetCell(uint32_t(c - u'0'));
            haveCell = true;
        } else if (c == separator) {
            numbers_.SetCell(separatorCell);
            haveCell = true;
        }
        // Any other character repeats the last cell; before any, nothing.
        if (haveCell) target.Draw(kBlendAlpha, int32_t(x), pos.y, numbers_);
        x += step.x;
    }
}

void USlotViewer::DrawSceneLine(const SlotRecord& record, UDIB& target)
{
    if (!sceneLayout_.font) return;
    const CSystemParameter& sp = GetSystemParameter();
    const SaveSlotInfo& info = record.summary;
    std::u16string line;
    if (info.chartPosition != -1) {
        // The low byte is the page and the next 16 bits are the block number: 0x0302 gives page 2
        // and number 3, shown as C03.
        const int32_t page = info.chartPosition & 0xFF;
        const uint32_t number = (uint32_t(info.chartPosition) >> 8) & 0xFFFF;
        const ChartBlock* block = sp.chart.FindChartBlock(page, ChartBlockId(number));
        const std::u16string* title = block ? sp.sceneNames.FindSceneTitle(block->label) : nullptr;
        // A chart position without a known title draws nothing; it does not fall back to the
        // label.
        if (!title) return;
        line = FormatText(u"シーン%c%02d【%s】より", char16_t(u'A' + page), int32_t(number), *title);
    } else if (info.labelIndex >= 0) {
        const char16_t* name = sp.script.GetLabelName(info.labelIndex);
        line = FormatText(u"【%s】より", name ? name : u"none");
    } else {
        return;
    }
    // Works on a copy because the text pointer refers to the local line, which is gone after the
    // return; the shared layout must not keep it.
    GlyphTextLayout layout = sceneLayout_;
    layout.text = line.c_str();
    DrawGlyphText(layout, target);
}

void USlotViewer::DrawMessage(const SlotRecord& record, UDIB& target)
{
    if (!textReady_) return;
    // The record is read-only here, so the names are substituted in a copy and the stored message
    // keeps its original text.
    std::u16string message = record.summary.message;
    GetSystemParameter().SubstituteNames(message);
    // The same text object serves every slot, so its layout is reset before the next message goes
    // in.
    text_.ResetLayout();
    text_.SetTextAndValue(0, message);
    text_.DrawAll();
    target.Draw(kBlendMessage, 0, 0, text_, nullptr, textColor_);
}
