/*
 * Runs two pop-ups, both built around one field, hover_: HitTest works out what lies under the
 * cursor, Draw highlights it, and Act or Choose carries it out without looking at the cursor
 * again. So Init has to come first, then Open, and after that HitTest goes ahead of each decision.
 * In ScenePlaylist a hover_ of -2 is a message to the next HitTest, which returns it once as a
 * redraw request. Entries are stored as slot and route, and are turned into scene ids through the
 * global scene list only when the queue is filled.
 */
#include "modes/Playlist.h"

#include <algorithm>

#include "base/ByteStream.h"
#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "core/SystemParameter.h"
#include "screens/ConfirmKey.h"
#include "screens/HitTable.h"

namespace {

constexpr char16_t kPlaylistSection[] = u"scene playlist";
constexpr char16_t kRouteSection[] = u"scene rootselect";
// Laid over each thumbnail that is not hovered, so that the hovered one stands out.
constexpr uint32_t kDim = 0x80000000u;
// Three int32 per entry, matching the group, index and route that WritePlaylistPart emits.
constexpr size_t kEntryBytes = 12;

Point Cursor()
{
    const CSystemParameter& sp = GetSystemParameter();
    return Point{sp.cursorX, sp.cursorY};
}

} // namespace

bool LoadImageByKey(const ConfigSection* section, std::u16string_view key, UDIB& image)
{
    return LoadImageByName(ConfigValue(section, key).AsText(), image);
}

// ---- The system-data part ----

bool ReadPlaylistPart(ByteReader& in, std::vector<Playlist>& lists)
{
    int32_t p = 0;
    // Every list needs at least its own count.
    if (!in.Count(p, 4)) {
        LogWrite(0, u"ScenePlaylist::Load : プレイリストの数が不正です : %d\n", p);
        return false;
    }
    if (p == 0) return true;
    // Everything is read into a staging copy, so a failure in a later list cannot leave the caller
    // with half of the new data.
    std::vector<Playlist> staged(static_cast<size_t>(p));
    for (Playlist& list : staged) {
        int32_t n = 0;
        // The count is checked before the resize, so a corrupt number cannot cause a huge
        // allocation: 5 entries, for example, need 60 bytes still to be there.
        if (!in.Count(n, kEntryBytes)) {
            LogWrite(0, u"ScenePlaylist::Load : プレイリストの項目数が不正です : %d\n", n);
            return false;
        }
        list.resize(size_t(n));
        for (PlaylistEntry& entry : list)
            if (!in.I32(entry.group) || !in.I32(entry.index) || !in.I32(entry.route)) return false;
    }
    lists = std::move(staged);
    return true;
}

// The field order must stay in step with ReadPlaylistPart. An empty list is written as a count of
// 0, so the lists after it keep their numbers.
void WritePlaylistPart(ByteWriter& out, const std::vector<Playlist>& lists)
{
    out.I32(int32_t(lists.size()));
    for (const Playlist& list : lists) {
        out.I32(int32_t(list.size()));
        for (const PlaylistEntry& entry : list) {
            out.I32(entry.group);
            out.I32(entry.index);
            out.I32(entry.route);
        }
    }
}

int32_t SlotFirstScene(int32_t group, int32_t index, int32_t& routes)
{
    // Cleared first, so that a lookup which writes nothing leaves the caller with no routes.
    routes = 0;
    return GetSystemParameter().thumbnails.ItemRange(group, index, routes);
}

bool SceneReplayLabel(int32_t sceneId, std::u16string* label)
{
    // A result of 0 still counts as present; only a negative one means the id is not in the list.
    return GetSystemParameter().thumbnails.GetEntry(sceneId, label, nullptr, nullptr) >= 0;
}

// ---- ScenePlaylist ----

void ScenePlaylist::Init()
{
    enabled_ = true;
    open_ = false;
    current_ = 0;
    const ConfigSection* section = FindConfigSection(kPlaylistSection);
    if (!section || section->Empty()) {
        // The early return leaves lists_ as it was, with at least its one default list, so
        // Current() stays valid even when the pop-up is disabled.
        enabled_ = false;
        return;
    }
    LoadImageByKey(section, u"base", base_);
    LoadImageByKey(section, u"hit table", hitTable_);
    LoadImageSpecText(section, u"play button", play_);
    LoadImageSpecText(section, u"close button", close_);
    LoadImageSpecText(section, u"scroll bar", scroll_.image);
    int32_t x = 0, y = 0, w = 0, h = 0;
    ConfigValue(section, u"thumb").AsRect(x, y, w, h);
    thumb_ = DIBRect{x, y, w, h};
    // Slots per row below 1 would divide by zero: one to a row.
    thumbXCount_ = std::max(ConfigValue(section, u"thumb x count").AsInt(), 1);
    slotMax_ = std::max(ConfigValue(section, u"slot max").AsInt(), 0);
    scroll_.Init(slotMax_, thumbXCount_);
    pageButtons_.clear();
    // Buttons are numbered from 0 without gaps: the first key that is missing or does not load
    // ends the row.
    for (int32_t i = 0;; ++i) {
        const std::u16string key = FormatText(u"page button%d", i);
        UDIB button;
        if (!section->HasKey(key) || !LoadImageSpecText(section, key, button)) break;
        pageButtons_.push_back(std::move(button));
    }
    // One list per button, or ten when there are no buttons. This empties every list, so saved
    // playlists have to be loaded after Init.
    lists_.assign(pageButtons_.empty() ? size_t(kMaxPageButtons) : pageButtons_.size(), Playlist());
}

void ScenePlaylist::Open()
{
    hover_ = -1;
    open_ = true;
    // Remembers that the key which opened the pop-up may still be down; HitTest starts no scroll
    // drag until it has been released.
    clickHeld_ = IsConfirmKeyDown();
    scroll_.SetItemCount(int32_t(Current().size()));
}

int32_t ScenePlaylist::HitTest()
{
    if (clickHeld_ && !IsConfirmKeyDown()) clickHeld_ = false;
    // Delivers the redraw that Act or Scroll asked for, then resets hover_; the cursor is looked
    // up again on the following call.
    if (hover_ == -2) {
        hover_ = -1;
        return -2;
    }
    const Point at = Cursor();
    hover_ = ReadHitTable(hitTable_, at.x, at.y);
    // Page buttons beyond the lists, or beyond the tenth, have no code.
    if (hover_ >= kPageButton && hover_ < kPlay &&
        (hover_ - kPageButton >= kMaxPageButtons || size_t(hover_ - kPageButton) >= lists_.size()))
        hover_ = -1;
    if (hover_ < 0) return -1;
    // A drag that moved the bar reports a redraw in place of the code, while hover_ stays on the
    // bar.
    if (hover_ == kScroll && !clickHeld_ && scroll_.Drag(at.y)) return -2;
    return hover_ + kPopupCodeBase;
}

void ScenePlaylist::Draw(UDIB& target)
{
    target.Draw(kBlendOwn, 0, 0, base_);
    const Playlist& list = Current();
    // The scroll position counts rows, not entries: position 2 with 4 thumbnails to a row starts
    // at entry 8.
    const size_t first = size_t(scroll_.Position()) * size_t(thumbXCount_);
    for (int32_t i = 0; i < slotMax_ && first + size_t(i) < list.size(); ++i) {
        const PlaylistEntry& entry = list[first + size_t(i)];
        const auto found = thumbnails_.find(Key(entry.group, entry.index));
        // An entry without a picture leaves its slot blank instead of closing the gap, because Act
        // finds the entry by its slot number.
        if (found == thumbnails_.end()) continue;
        // Slots fill row by row: with 4 to a row, slot 5 is in column 1 of row 1.
        const int32_t x = thumb_.x + (i % thumbXCount_) * thumb_.width;
        const int32_t y = thumb_.y + (i / thumbXCount_) * thumb_.height;
        target.Draw(kBlendCopy, x, y, found->second);
        if (hover_ != i) {
            const DIBRect area{x, y, found->second.Width(), found->second.Height()};
            target.FillBlend(&area, kDim);
        }
    }
    for (size_t i = 0; i < pageButtons_.size(); ++i) {
        UDIB& button = pageButtons_[i];
        // Cell 2 marks the current list and wins over hovering, which is cell 1.
        button.SetCell(int32_t(i) == current_ ? 2 : hover_ == kPageButton + int32_t(i) ? 1 : 0);
        target.Draw(kBlendOwn, 0, 0, button);
    }
    play_.SetCell(hover_ == kPlay ? 1 : 0);
    target.Draw(kBlendOwn, 0, 0, play_);
    scroll_.Draw(target);
    close_.SetCell(hover_ == kClose ? 1 : 0);
    target.Draw(kBlendOwn, 0, 0, close_);
}

// Works on the hover_ left by the last HitTest. Setting it to -2 requests a redraw and also keeps
// a second call from repeating the action before the next HitTest.
bool ScenePlaylist::Act(std::list<int32_t>& queue)
{
    const int32_t code = hover_;
    if (code >= 0 && code < slotMax_) {
        Playlist& list = Current();
        const size_t at = size_t(scroll_.Position()) * size_t(thumbXCount_) + size_t(code);
        // A click on a thumbnail removes that entry from the list. The check covers the empty
        // slots after the last entry.
        if (at < list.size()) list.erase(list.begin() + ptrdiff_t(at));
        hover_ = -2;
        return false;
    }
    if (code >= kPageButton && code < kPageButton + kMaxPageButtons && size_t(code - kPageButton) < lists_.size()) {
        current_ = code - kPageButton;
        // The lists differ in length, so the bar needs the new count when the list changes.
        scroll_.SetItemCount(int32_t(Current().size()));
        hover_ = -2;
        return false;
    }
    switch (code) {
    case kPlay:
        queue.clear();
        for (const PlaylistEntry& entry : Current()) {
            int32_t routes = 0;
            const int32_t first = SlotFirstScene(entry.group, entry.index, routes);
            // Stored entries are checked against the present scene list, and those that no longer
            // fit are skipped. For a slot starting at scene 40 with 3 routes, route 2 queues scene
            // 42 and route 3 is dropped.
            if (first < 0 || entry.route < 0 || entry.route >= routes) continue;
            if (SceneReplayLabel(first + entry.route)) queue.push_back(first + entry.route);
        }
        // True even if every entry was skipped, so the caller must be ready for an empty queue.
        return true;
    case kScroll: hover_ = -2; return false;
    case kClose: open_ = false; return false;
    default: return false;
    }
}

void ScenePlaylist::Add(int32_t group, int32_t index, int32_t route, const UDIB& thumbnail)
{
    // The entry is added even when its thumbnail has no pixels yet, and duplicates are kept.
    Current().push_back(PlaylistEntry{group, index, route});
    AddThumbnail(group, index, thumbnail);
}

void ScenePlaylist::AddThumbnail(int32_t group, int32_t index, const UDIB& thumbnail)
{
    // A thumbnail not built yet is not kept: the museum builds it later.
    if (thumbnail.HasPixels()) thumbnails_.try_emplace(Key(group, index), thumbnail);
}

void ScenePlaylist::Scroll(int32_t delta)
{
    if (scroll_.SetPosition(scroll_.Position() + delta)) hover_ = -2;
}

bool ScenePlaylist::Save(ByteWriter& out) const
{
    WritePlaylistPart(out, lists_);
    return true;
}

bool ScenePlaylist::Load(ByteReader& in)
{
    // Starts from a copy of the present lists, because a stored count of 0 leaves the vector as it
    // was passed in.
    std::vector<Playlist> lists = lists_;
    if (!ReadPlaylistPart(in, lists)) return false;
    if (lists.empty()) return true;
    lists_ = std::move(lists);
    // The loaded data may hold fewer lists than before, so the old index could lie past the end.
    current_ = 0;
    return true;
}

// ---- SceneRouteSelect ----

void SceneRouteSelect::Init()
{
    enabled_ = true;
    open_ = false;
    const ConfigSection* section = FindConfigSection(kRouteSection);
    if (!section || section->Empty()) {
        enabled_ = false;
        return;
    }
    LoadImageByKey(section, u"header", header_);
    LoadImageByKey(section, u"footer", footer_);
    LoadImageByKey(section, u"body", body_);
    LoadImageSpecText(section, u"close", close_);
    // Numbers the list lacks read 0.
    std::vector<int32_t> numbers;
    ConfigValue(section, u"font").AsIntList(numbers);
    // Pads the list to three numbers, which makes the fixed indexes below valid; extra numbers are
    // ignored.
    numbers.resize(std::max<size_t>(numbers.size(), 3), 0);
    font_ = std::make_unique<FontHolder>();
    if (!font_->Create(numbers[0], 400, u"ＭＳ ゴシック", nullptr))
        LogWrite(0, u"SceneRouteSelect : フォントを作成できません : %d\n", numbers[0]);
    layout1_ = numbers[1];
    layout2_ = numbers[2];
    ConfigValue(section, u"draw pos").AsPoint(drawPos_);
}

void SceneRouteSelect::Open(int32_t first, int32_t count, int32_t screenWidth, int32_t screenHeight)
{
    hover_ = -1;
    open_ = true;
    clickHeld_ = IsConfirmKeyDown();
    rows_.clear();
    const CThumbnail& list = GetSystemParameter().thumbnails;
    for (int32_t id = first; id < first + count; ++id) {
        std::u16string name1, name2;
        const int32_t seen = list.GetEntry(id, &name1, &name2, nullptr);
        // Ids the list does not have get no row, while those with a result of 0 get a disabled
        // one.
        if (seen < 0) continue;
        Row& row = rows_.emplace_back();
        row.enabled = seen > 0 ? 1 : 0;
        // Kept separately because skipped ids make row and route differ: if 40 and 42 exist but 41
        // does not, row 1 holds route 2.
        row.route = id - first;
        if (font_ && row.text.Init(font_.get(), layout1_, body_.Width(), body_.Height(), 0, layout2_))
            row.text.DrawString(0, 0, name2.empty() ? name1 : name2, 0, 0x00FFFFFF);
    }
    const int32_t n = int32_t(rows_.size());
    const int32_t h = body_.Height();
    // Only the rows are centred vertically; header and footer are attached above and below. On a
    // height of 600, three rows of 40 start at 300 - 60 = 240 and the footer goes to 360.
    header_.offsetX = screenWidth / 2 - header_.Width() / 2;
    header_.offsetY = screenHeight / 2 - n * h / 2 - header_.Height();
    bodyPos_ = Point{screenWidth / 2 - body_.Width() / 2, screenHeight / 2 - n * h / 2};
    footer_.offsetX = screenWidth / 2 - footer_.Width() / 2;
    footer_.offsetY = screenHeight / 2 + n * h / 2;
}

int32_t SceneRouteSelect::HitTest()
{
    if (clickHeld_ && !IsConfirmKeyDown()) clickHeld_ = false;
    if (hover_ == -2) {
        hover_ = -1;
        return -2;
    }
    const Point at = Cursor();
    hover_ = -1;
    const int32_t h = body_.Height();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Rect area{bodyPos_.x, bodyPos_.y + int32_t(i) * h, bodyPos_.x + body_.Width(),
                        bodyPos_.y + int32_t(i + 1) * h};
        // Disabled rows are never hovered, which is what keeps Choose from returning them.
        if (rows_[i].enabled && PtInRect(area, at)) {
            hover_ = int32_t(i);
            break;
        }
    }
    // The close button is placed relative to the header, so the header's offset is taken off the
    // cursor here and added again in Draw.
    if (hover_ < 0 && close_.HitTest(at.x - header_.offsetX, at.y - header_.offsetY)) hover_ = kClose;
    return hover_ >= 0 ? hover_ + kPopupCodeBase : hover_;
}

void SceneRouteSelect::Draw(UDIB& target)
{
    target.Draw(kBlendOwn, 0, 0, header_);
    target.Draw(kBlendOwn, 0, 0, footer_);
    const int32_t h = body_.Height();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const int32_t y = bodyPos_.y + int32_t(i) * h;
        // The body image's own offset is subtracted so that the row lands exactly on the rectangle
        // HitTest checks.
        target.Draw(kBlendOwn, bodyPos_.x - body_.offsetX, y - body_.offsetY, body_);
        const uint32_t colour = hover_ == int32_t(i) ? 0xFFFF0000u : row.enabled ? 0xFFFFFFFFu : 0x80888888u;
        target.Draw(13, bodyPos_.x + drawPos_.x, y + drawPos_.y, row.text, nullptr, colour);
    }
    close_.SetCell(hover_ == kClose ? 1 : 0);
    target.Draw(kBlendOwn, header_.offsetX, header_.offsetY, close_);
}

// Writes route only when it returns true, and leaves the pop-up open in that case; closing it is
// up to the caller.
bool SceneRouteSelect::Choose(int32_t& route)
{
    if (hover_ >= 0 && size_t(hover_) < rows_.size()) {
        route = rows_[size_t(hover_)].route;
        return true;
    }
    if (hover_ == kClose) Close();
    return false;
}

void SceneRouteSelect::Close()
{
    rows_.clear();
    open_ = false;
}
