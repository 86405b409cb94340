/*
 * Runs the save and load list: it reads slot files into sorted entries, paints one page of them
 * onto the canvas and turns hit codes into results. Open loads the layout until that succeeds
 * once, then composes the canvas, scans the files and fills the page. Update maps the pointer to a
 * code and redraws when it changes; Decide acts on the current code. entries_ covers all pages
 * while records_ holds the page shown, so a slot code indexes records_. While the viewer is open,
 * Update and Decide hand over to it and Wheel does nothing.
 */
#include "screens/DataManager.h"

#include <algorithm>
#include <cstring>

#include "base/ByteStream.h"
#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "core/SaveSlot.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "platform/FileSystem.h"
#include "scene/ObjectManagerInterface.h"
#include "screens/HitTable.h"

namespace {

// Eighteen decimal digits always fit an int64_t, so building the key cannot overflow. The key is
// returned as a double, which is exact up to 2^53 (about 9.0e15); longer keys are rounded.
constexpr size_t kKeyMaxDigits = 18;

// What the head of a slot file gives the list.
struct SlotHead {
    enum State { Missing, Foreign, Valid } state = Missing;
    SaveSlotInfo info;
    std::vector<uint8_t> thumbnail;   // empty unless asked for and of the current size
};

// Digest, size s, thumbnail and summary. The summary lies at 36 + (s - 592);
// a size below 592, a foreign digest or a short read make the file foreign.
SlotHead ReadSlotHead(int32_t fileNumber, bool withThumbnail)
{
    SlotHead head;
    const CSystemParameter& sp = GetSystemParameter();
    platform::File file;
    if (!file.Open(sp.SlotPath(fileNumber), platform::File::Mode::Read)) return head;
    // From here every early return reports Foreign; Valid is set only after the summary has been
    // parsed.
    head.state = SlotHead::Foreign;
    uint8_t start[kSlotHeadSize];
    if (file.Read(start, sizeof start) != sizeof start) return head;
    if (std::memcmp(start, sp.scriptDigest, kScriptDigestSize) != 0) return head;
    ByteReader sizeField(start + kScriptDigestSize, 4);
    int32_t size = 0;
    sizeField.I32(size);
    if (size < kSlotInfoSize) return head;
    const int64_t thumbBytes = int64_t(size) - kSlotInfoSize;
    // Multiplied in 64 bits so that large dimensions do not overflow. A negative dimension counts
    // as 0 and then matches nothing, because thumbBytes must be positive below.
    const int64_t expected = int64_t(std::max(sp.thumbnailWidth, 0)) * std::max(sp.thumbnailHeight, 0) * 4;
    // A thumbnail of another size is skipped instead of making the file foreign, so the summary
    // still loads. With 160 x 90 pixels the expected 57600 bytes mean a size field of 592 + 57600
    // = 58192.
    if (withThumbnail && thumbBytes > 0 && thumbBytes == expected) {
        head.thumbnail.resize(size_t(thumbBytes));
        if (file.Read(head.thumbnail.data(), head.thumbnail.size()) != head.thumbnail.size()) {
            head.thumbnail.clear();
            return head;
        }
    } else if (!file.Seek(thumbBytes, platform::File::Origin::Current)) {
        return head;
    }
    std::vector<uint8_t> block(kSlotInfoSize);
    if (file.Read(block.data(), block.size()) != block.size()) {
        head.thumbnail.clear();
        return head;
    }
    ByteReader in(block);
    if (!head.info.Read(in)) return head;
    head.state = SlotHead::Valid;
    return head;
}

// The rectangle of a thumbnail at pos, clipped to the image.
bool ClipThumbnail(const UDIB& image, Point pos, int32_t width, int32_t height, DIBRect& out)
{
    // 64-bit sums keep a position near the int32_t limit from wrapping. In an image 640 wide,
    // pos.x = -10 with width 100 gives left 0 and right 90. When nothing is left, or the image is
    // not 32-bit, the result is false and out is not written.
    const int64_t left = std::max<int64_t>(pos.x, 0), top = std::max<int64_t>(pos.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(pos.x) + width, image.Width());
    const int64_t bottom = std::min<int64_t>(int64_t(pos.y) + height, image.Height());
    if (!image.Is32Bit() || left >= right || top >= bottom) return false;
    out = DIBRect{int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
    return true;
}

// Sets the alpha byte to 255 and keeps the colour. FillPage uses it where the slot file is missing
// and there are no pixels to copy.
void MakeOpaque(UDIB& image, Point pos, int32_t width, int32_t height)
{
    DIBRect r;
    if (!ClipThumbnail(image, pos, width, height, r)) return;
    for (int32_t y = r.y; y < r.y + r.height; ++y)
        for (int32_t x = r.x; x < r.x + r.width; ++x) *image.PixelAt(x, y) |= 0xFF000000u;
}

// The file's rows come bottom row first; the top-left corner lands on pos.
void PutThumbnail(UDIB& image, Point pos, int32_t width, int32_t height, const std::vector<uint8_t>& pixels)
{
    DIBRect r;
    if (!ClipThumbnail(image, pos, width, height, r)) return;
    for (int32_t y = r.y; y < r.y + r.height; ++y) {
        // With height 90 and pos.y = 20, image row 20 takes file row 89 and image row 109 takes
        // file row 0. The column offset r.x - pos.x skips pixels clipped off at the left. The
        // buffer must hold width * height * 4 bytes, which ReadSlotHead's size test ensures.
        const int32_t row = height - 1 - (y - pos.y);
        const uint8_t* from = pixels.data() + (size_t(row) * size_t(width) + size_t(r.x - pos.x)) * 4;
        std::memcpy(image.PixelAt(r.x, y), from, size_t(r.width) * 4);
    }
}

// Cell 3 (unavailable) when the button has it, else cell 2.
void MarkUnavailable(UDIB& button) { button.SetCell(button.cellCount > 3 ? kCellUnavailable : kCellSelected); }

// Cell 1 while the pointer is on it, else 0, unless it shows 2 or 3.
void Hover(UDIB& button, bool on)
{
    // SetModeCells assigns cells 2 and 3 once per Open; leaving them alone here keeps the current
    // mode and the unavailable button marked through later redraws.
    if (button.currentCell < kCellSelected) button.SetCell(on ? kCellHover : kCellNormal);
}

} // namespace

// Joins the digits of both texts into one decimal number and skips the separators: "12/34" and
// "05:06" give 12340506. Keys compare in time order only if the texts are zero-padded with the
// largest unit first. Texts without digits give 0, which the sort treats as undated.
double SlotKey(std::u16string_view date, std::u16string_view time)
{
    int64_t key = 0;
    size_t digits = 0;
    for (std::u16string_view text : {date, time}) {
        // Each text ends at kSlotDateUnits units or at its first NUL, whichever comes first, so
        // leftovers behind a terminator do not reach the key.
        text = text.substr(0, std::min(text.size(), kSlotDateUnits));
        for (char16_t c : text) {
            if (c == u'\0') break;
            if (c < u'0' || c > u'9') continue;
            if (digits == kKeyMaxDigits) return double(key);
            key = key * 10 + (c - u'0');
            ++digits;
        }
    }
    return double(key);
}

// The sorts are stable, so entries with equal keys keep the order they came in: ascending file
// number after a scan, but the previous order when Decide sorts the existing list again.
void SortSlotEntries(std::vector<SlotSortEntry>& entries, int32_t order)
{
    auto byNumber = [](const SlotSortEntry& a, const SlotSortEntry& b) { return a.fileNumber < b.fileNumber; };
    switch (order) {
    case 0:
        std::stable_sort(entries.begin(), entries.end(), byNumber);
        break;
    case 2:
        std::stable_sort(entries.begin(), entries.end(), [](const SlotSortEntry& a, const SlotSortEntry& b) {
            // Undated entries go last although 0 is the smallest key: 0, 5, 3 becomes 3, 5, 0.
            if ((a.key == 0) != (b.key == 0)) return b.key == 0;
            return a.key < b.key;
        });
        break;
    // Keys are never negative, so descending order puts undated entries last without a separate
    // test.
    case 3:
        std::stable_sort(entries.begin(), entries.end(),
                         [](const SlotSortEntry& a, const SlotSortEntry& b) { return a.key > b.key; });
        break;
    // Order 1 and any unknown value end here: file number, highest first.
    default:
        std::stable_sort(entries.begin(), entries.end(),
                         [](const SlotSortEntry& a, const SlotSortEntry& b) { return a.fileNumber > b.fileNumber; });
        break;
    }
}

// Fails when a page button does not load or when no page or slot would remain. The other images
// may be absent without stopping the load.
bool UDataManager::LoadLayout()
{
    const ConfigSection* section = BindSection(u"data screen");
    firstPageCode_ = ConfigValue(section, u"no begin").AsInt();
    // With the fallback, page button k answers to code 100 + k.
    if (firstPageCode_ == 0) firstPageCode_ = 100;
    pageCount_ = ConfigValue(section, u"page max").AsInt();
    const int32_t dataSlots = ConfigValue(section, u"data slots").AsInt();
    LoadImageByKey(u"radio button", radio_);
    LoadImageByKey(u"auto only", autoOnly_);
    LoadImageByKey(u"no data", noData_);
    LoadImageByKey(u"select frame", selectFrame_);
    pageButtons_.clear();
    for (int32_t k = 0; k < pageCount_; ++k) {
        if (!LoadImageByKey(FormatText(u"page button%d", k), pageButtons_.emplace_back())) {
            LogWrite(1, u"UDataManager : page button%dが読み込めません\n", k);
            pageButtons_.clear();
            return false;
        }
    }
    slotPositions_.clear();
    // The vector's size is the next index to ask for, so reading stops at the first gap: without
    // "slot3 pos" only slots 0 to 2 count.
    for (Point p; ReadPoint(section, FormatText(u"slot%d pos", int32_t(slotPositions_.size())), p);)
        slotPositions_.push_back(p);
    // Taking the smaller count guarantees a position for every slot index: 12 data slots with 10
    // positions give 10 per page.
    slotsPerPage_ = std::min(dataSlots, int32_t(slotPositions_.size()));
    if (pageCount_ < 1 || slotsPerPage_ < 1) {
        LogWrite(1, u"UDataManager : page max(%d)とdata slots(%d)とslot posは1以上が必要です\n", pageCount_, dataSlots);
        pageButtons_.clear();
        return false;
    }
    sortButtons_.assign(4, Point{});
    hasSortButtons_ = false;
    // The |= does not short-circuit, so all four positions are read even after one was found.
    for (int32_t k = 0; k < 4; ++k)
        hasSortButtons_ |= ReadPoint(section, FormatText(u"sort button%d", k), sortButtons_[size_t(k)]);
    // One thumbnail offset for the list and the details.
    thumbOffset_ = Point{};
    if (!ReadPoint(section, u"thumb interval pos", thumbOffset_)) {
        thumbOffset_.x = ConfigValue(section, u"thumb interval x").AsInt();
        thumbOffset_.y = ConfigValue(section, u"thumb interval y").AsInt();
    }
    LoadImageByKey(u"save mode", saveMode_);
    LoadImageByKey(u"load mode", loadMode_);
    LoadImageByKey(u"back button", back_);
    LoadImageByKey(u"title button", title_);
    LoadImageByKey(u"exit button", exit_);
    viewer_.thumbOffset = thumbOffset_;
    viewer_.Load();
    return true;
}

void UDataManager::ComposeCanvas()
{
    ISystemScreen::ComposeCanvas(base_, IsSaveScreen() ? u"save base" : u"load base", u"hit table");
}

// These cells also decide what can be chosen, since Update drops the code of a mode button at cell
// 2 or above. Loading is blocked during a replay; saving is blocked during a replay, in game state
// 6 and while the layer manager has tasks.
void UDataManager::SetModeCells(int32_t id)
{
    // The reset comes first because the images outlive one opening and Hover would not lower a
    // cell of 2 or 3.
    for (UDIB* button : {&saveMode_, &loadMode_, &back_, &title_, &exit_}) button->SetCell(kCellNormal);
    const CSystemParameter& sp = GetSystemParameter();
    const bool replay = (GetScreenStateFlags().word0 & ScreenStateFlags::kReplay) != 0;
    if (id == kScreenSave) {
        saveMode_.SetCell(kCellSelected);
        if (replay) MarkUnavailable(loadMode_);
    } else {
        loadMode_.SetCell(kCellSelected);
        // A null pointer or a manager of another type makes the cast null, which counts as having
        // no tasks.
        const auto* layers = dynamic_cast<const IVKXXObjectManagerBasic*>(sp.layerManager);
        const bool tasks = layers && layers->HasTasks();
        if (sp.gameState == 6 || replay || tasks) MarkUnavailable(saveMode_);
    }
}

bool UDataManager::Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop)
{
    if (!IsLoaded()) {
        // A failed layout leaves the loaded mark unset, so the next Open tries again.
        if (!LoadLayout()) return false;
        SetLoaded();
    }
    // The page from the last opening is kept unless it is out of range.
    if (GetPage() < 0 || GetPage() >= pageCount_) SetPage(0);
    saveScreen_ = id == kScreenSave;
    viewerFile_ = -1;
    BeginOpen(id, snapshot, canvas, backdrop);
    ComposeCanvas();
    SetModeCells(id);
    // The scan must precede FillPage, which takes its file numbers from the sorted entries.
    ScanSlotFiles();
    if (canvas) FillPage(*canvas);
    return true;
}

void UDataManager::ShowPage(int32_t page)
{
    SetPage(page);
    SetHitCode(kHitNone);
    if (!GetSnapshot() || !GetCanvas()) return;
    // FillPage paints thumbnails and marks into the canvas itself, so the canvas is composed anew
    // first; otherwise those of the former page would remain.
    ComposeCanvas();
    FillPage(*GetCanvas());
}

void UDataManager::ScanSlotFiles()
{
    // Every possible file is probed: 10 pages of 12 slots cover files 0 to 119. Missing and
    // foreign files stay in the list with their default key, so each number keeps a place.
    const size_t count = size_t(pageCount_) * size_t(slotsPerPage_);
    entries_.assign(count, SlotSortEntry{});
    for (size_t i = 0; i < count; ++i) {
        SlotSortEntry& entry = entries_[i];
        entry.fileNumber = int32_t(i);
        const SlotHead head = ReadSlotHead(entry.fileNumber, false);
        if (head.state == SlotHead::Valid) entry.key = SlotKey(head.info.date, head.info.time);
    }
    SortSlotEntries(entries_, GetSystemParameter().slotSortOrder);
}

void UDataManager::FillPage(UDIB& image)
{
    const CSystemParameter& sp = GetSystemParameter();
    records_.assign(size_t(slotsPerPage_), SlotRecord{});
    const bool thumbnails = sp.thumbnailRatio > 0;
    for (int32_t i = 0; i < slotsPerPage_; ++i) {
        SlotRecord& record = records_[size_t(i)];
        // On page 2 with 12 slots per page, i = 3 gives entry 27.
        const size_t index = size_t(GetPage()) * size_t(slotsPerPage_) + size_t(i);
        if (index >= entries_.size()) continue;
        record.fileNumber = entries_[index].fileNumber;
        record.x = slotPositions_[size_t(i)].x;
        record.y = slotPositions_[size_t(i)].y;
        const Point thumb{record.x + thumbOffset_.x, record.y + thumbOffset_.y};
        // Without a valid file a slot can only be a save target, and file 0 never is one. A valid
        // file makes the slot selectable for loading too, file 0 included.
        record.selectable = IsSaveScreen() && record.fileNumber != 0;

        // The head is read again because the scan kept only its sort key; pixels are requested
        // only when thumbnails are in use.
        const SlotHead head = ReadSlotHead(record.fileNumber, thumbnails);
        if (head.state == SlotHead::Missing && thumbnails)
            MakeOpaque(image, thumb, sp.thumbnailWidth, sp.thumbnailHeight);
        const bool valid = head.state == SlotHead::Valid;
        if (valid) {
            if (!head.thumbnail.empty()) PutThumbnail(image, thumb, sp.thumbnailWidth, sp.thumbnailHeight, head.thumbnail);
            record.summary = head.info;
            record.selectable = !IsSaveScreen() || record.fileNumber != 0;
        }
        // The mark is drawn after the thumbnail and lies over it: on the save screen a valid file
        // 0 gets its picture first and then autoOnly_.
        const UDIB* mark = nullptr;
        if (record.selectable)
            mark = valid ? nullptr : &noData_;
        else
            mark = record.fileNumber != 0 ? &noData_ : &autoOnly_;
        if (mark) image.Draw(kBlendOwn, thumb.x, thumb.y, *mark);
    }
}

bool UDataManager::Update(UDIB& target)
{
    const CSystemParameter& sp = GetSystemParameter();
    if (viewer_.IsOpen()) return viewer_.Update(target, Point{sp.cursorX, sp.cursorY});
    int32_t code = HitCodeUnderPointer(base_);
    // Choices that are not available become kHitNone before the comparison with the last code, so
    // they get no hover effect and no check sound.
    if ((code == kResultToSave && saveMode_.currentCell >= kCellSelected) ||
        (code == kResultToLoad && loadMode_.currentCell >= kCellSelected) ||
        (IsSlotCode(code) && !records_[size_t(code)].selectable))
        code = kHitNone;
    if (IsUnchanged(code)) return true;
    BeginRedraw(target);
    if (IsSlotCode(code)) {
        const SlotRecord& record = records_[size_t(code)];
        target.Draw(kBlendOwn, record.x, record.y, selectFrame_);
        viewer_.DrawSlotInfo(record, target, GetCanvas());
    }
    for (int32_t k = 0; k < int32_t(pageButtons_.size()); ++k) {
        UDIB& button = pageButtons_[size_t(k)];
        // The page shown keeps its selected cell even under the pointer.
        button.SetCell(k == GetPage() ? kCellSelected : code == firstPageCode_ + k ? kCellHover : kCellNormal);
        target.Draw(kBlendOwn, 0, 0, button);
    }
    const int32_t order = sp.slotSortOrder;
    // The range test protects the index, as the stored order may be a value that SortSlotEntries
    // handles by its default case.
    if (hasSortButtons_ && order >= 0 && order < 4) {
        const Point at = sortButtons_[size_t(order)];
        target.Draw(kBlendOwn, at.x, at.y, radio_);
    }
    Hover(saveMode_, code == kResultToSave);
    Hover(loadMode_, code == kResultToLoad);
    Hover(back_, code == kResultClose);
    Hover(title_, code == kResultReturnToTitle);
    Hover(exit_, code == kResultQuit);
    for (const UDIB* button : {&saveMode_, &loadMode_, &back_, &title_, &exit_}) target.Draw(kBlendOwn, 0, 0, *button);
    EndRedraw(target, code, CheckSound::OnNewCode);
    return true;
}

bool UDataManager::Decide()
{
    CSystemParameter& sp = GetSystemParameter();
    const int32_t code = GetHitCode();
    if (viewer_.IsOpen()) {
        // The close code cancels the viewer; any other code is left to the viewer's own decision.
        // A result of -1 changes nothing here.
        const int32_t result = code == kResultClose ? viewer_.Cancel() : viewer_.Decide();
        if (result == USlotViewer::kOk) {
            // viewerFile_ is read here before the block below resets it to -1.
            SetHitCode(kResultSlotBase + viewerFile_);
        } else if (result == USlotViewer::kCancel) {
            SetHitCode(kHitRedraw);
        }
        if (result != -1) {
            // Turns back on what was switched off when the viewer was opened.
            sp.aspectFitEnabled = 1;
            viewerFile_ = -1;
        }
        return true;
    }
    if (IsSlotCode(code)) {
        const SlotRecord& record = records_[size_t(code)];
        const bool used = !record.IsEmpty();
        // Saving to an empty slot or loading a used one gives its result at once. Saving over a
        // used slot goes through the viewer, whose kOk then yields the same kind of code. The
        // first branch does not test selectable; it relies on Update having dropped such codes.
        if (IsSaveScreen() ? !used : used) {
            SetHitCode(kResultSlotBase + record.fileNumber);
        } else if (record.selectable) {
            sp.aspectFitEnabled = 0;
            viewerFile_ = record.fileNumber;
            viewer_.Open(record, GetBackdrop());
        }
        return true;
    }
    if (code >= kSortByNumber && code <= kSortByDateDown) {
        const int32_t order = code - kSortByNumber;
        // The entries are sorted before ShowPage fills from them. The stored order is also the one
        // the next scan uses.
        SortSlotEntries(entries_, order);
        sp.slotSortOrder = order;
        ShowPage(0);
        return true;
    }
    // With a first code of 100, code 103 means page 3. Slot and sort codes were tested earlier and
    // win if the ranges overlap.
    const int32_t k = code - firstPageCode_;
    if (k >= 0 && k < pageCount_) {
        if (k != GetPage()) ShowPage(k);
        return true;
    }
    return true;
}

void UDataManager::Wheel(float step)
{
    if (viewer_.IsOpen() || pageCount_ < 1) return;
    // A step of 0 counts as forward. Pages wrap at both ends: with 10 pages, forward from 9 shows
    // 0 and back from 0 shows 9.
    int32_t page = GetPage() + (step < 0 ? -1 : 1);
    if (page < 0) page = pageCount_ - 1;
    if (page >= pageCount_) page = 0;
    ShowPage(page);
    // Set after ShowPage, which itself resets the code to kHitNone.
    SetHitCode(kHitRedraw);
}
