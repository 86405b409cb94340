/*
 * Runs the museum: a music room, a CG gallery, a scene replay list and a scene editor, switched by
 * tabs. Enter reads the layout and opens page 0; EnterPage composes the chosen page's still
 * background into image_, and Update copies that to the target and draws the hovered and current
 * cells over it. Update leaves the hovered code in selection_, which Act hands to the handler of
 * the open page; -2 there forces the next Update to redraw without a hover sound. The replay bit
 * in the global screen flags tells whether viewer, editor or replayed scene has control, and
 * nearly every path branches on it. Thumbnails are made by jobs that point into entry lists owned
 * here, so a list is detached from its jobs before it changes.
 */
#include "modes/MuseumMode.h"

#include <algorithm>

#include "base/ByteStream.h"
#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/MainWindow.h"
#include "core/Gallery.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "media/BgmPlayer.h"
#include "modes/ThumbnailSlot.h"
#include "scene/LayerObjects.h"
#include "scene/ObjectManager.h"
#include "scene/WindowManager.h"
#include "scene/ScreenCompositor.h"
#include "screens/ConfirmKey.h"
#include "screens/HitTable.h"
#include "screens/ScreenSound.h"

namespace {

// The order is fixed: entry 0 holds what the pages share, entry 1 + page belongs to a page, and
// RebuildPlaylistThumbnails reads entry 3 directly for the scene page.
constexpr const char16_t* kSectionNames[5] = {u"museum phase", u"museum phase - bgm", u"museum phase - cg",
                                              u"museum phase - scene", u"museum phase - bu"};
// The position is the link to the hit table: icon i answers to code kPlay + i, and icon 0 is the
// one UpdatePage shows as playing.
constexpr const char16_t* kMusicIcons[4] = {u"play icon", u"stop icon", u"next icon", u"prev icon"};
constexpr float kCrossfade = 0.5f;
constexpr float kStopFade = 1.0f;
// Cell 3 exists only in pictures of four or more cells, which LayoutPageTabs checks before
// selecting it.
constexpr uint32_t kCellCurrent = 2, kCellDisabled = 3;


} // namespace

CMuseumMode::CMuseumMode()
{
    playlist_.Init();
    routes_.Init();
}

// Both job objects were given pointers to entry lists of this object, so they let go here, while
// those lists still exist.
CMuseumMode::~CMuseumMode()
{
    jobs_.SetJobs(nullptr);
    playlistJobs_.SetJobs(nullptr);
}

// The bit is global rather than a member, so it outlives a page change and must be cleared
// explicitly on every way out of the viewer, the editor or a replay.
bool CMuseumMode::ReplayBit() const { return (GetScreenStateFlags().word0 & ScreenStateFlags::kReplay) != 0; }

void CMuseumMode::SetReplayBit(bool on)
{
    uint32_t& word = GetScreenStateFlags().word0;
    word = on ? (word | ScreenStateFlags::kReplay) : (word & ~ScreenStateFlags::kReplay);
}

// Shifts by one because section 0 is the shared one: page 2 reads sections_[3]. The answer is null
// for a page out of range and for a section the configuration lacks.
const ConfigSection* CMuseumMode::PageSection(int32_t page) const
{
    return page >= 0 && page < kPages ? sections_[1 + page] : nullptr;
}

// The displayed cell is the only record of whether a tab is usable. Whoever changes a tab's cell
// must therefore leave a disabled one alone, as Update and Redraw do. A page without a configured
// tab counts as disabled.
bool CMuseumMode::TabEnabled(int32_t page) const
{
    return page >= 0 && size_t(page) < tabs_.size() && tabs_[size_t(page)].currentCell != kCellDisabled;
}

// ---- Entry and pages ----

bool CMuseumMode::Enter(UDIB& target)
{
    for (int32_t i = 0; i < 5; ++i) sections_[i] = FindConfigSection(kSectionNames[i]);
    page_ = 0;
    group_ = 0;
    // Track numbers start at 1, while tracks_ and trackNames_ are indexed from 0.
    track_ = 1;
    initNgLevel_ = ConfigValue(sections_[0], u"init ng level").GetBool();
    // Keys of pages 1 and 2 start at 65536, so 0 matches none and the first thumbnail page opened
    // after an entry builds its requests anew.
    builtKey_ = 0;
    const CSystemParameter& sp = GetSystemParameter();
    geometry_ = ThumbnailGeometry{sp.screenWidth, sp.screenHeight, sp.thumbnailRatio, sp.thumbnailWidth,
                                  sp.thumbnailHeight};
    return LayoutPageTabs(target);
}

bool CMuseumMode::LayoutPageTabs(UDIB& target)
{
    selection_ = -1;
    queue_.clear();
    const ConfigSection* phase = sections_[0];
    // Read once. setUp_ is set only after every picture has loaded, so a failed entry starts over
    // next time, which is why the lists are cleared first.
    if (!setUp_) {
        modeState_ = nullptr;
        // Without a variable name modeState_ stays null, and the loop below then enables no tab.
        if (const char16_t* name = ConfigValue(phase, u"mode state").AsText())
            modeState_ = GetSystemParameter().script.ReferVariable(name);
        tabs_.clear();
        tabMasks_.clear();
        // Numbering starts at 0 and ends at the first gap: with mode0, mode1 and mode3 configured
        // there are two tabs. tabMasks_ grows in step with tabs_, as both are read with the same
        // index.
        for (int32_t i = 0; phase && phase->HasKey(FormatText(u"mode%d", i)); ++i) {
            UDIB& tab = tabs_.emplace_back();
            if (!LoadImageSpecText(phase, FormatText(u"mode%d", i), tab)) return false;
            tabMasks_.push_back(ConfigValue(phase, FormatText(u"mode%d state", i)).AsUnsigned());
        }
        if (!LoadImageSpecText(phase, u"return to title", returnToTitle_)) return false;
        setUp_ = true;
    }
    // A tab is enabled only by its mask sharing a bit with the variable.
    for (size_t i = 0; i < tabs_.size(); ++i) {
        UDIB& tab = tabs_[i];
        if (tab.cellCount >= 4) tab.SetCell(kCellDisabled);
        // With the variable at 5, a mask of 4 gives 5 & 4 = 4 and enables the tab, while a mask of
        // 2 gives 0 and leaves it as it was.
        if (modeState_ && (uint32_t(*modeState_) & tabMasks_[i]) != 0) tab.SetCell(kCellNormal);
    }
    // A page whose section is missing does not fail the entry; the tabs are drawn all the same.
    EnterPage(page_);
    Redraw(target, false);
    return true;
}

// Starts image_ afresh from the shared base, so nothing of the previous page remains. Without a
// base the picture named "transparent" stands in, and only that one failing too makes the result
// false.
bool CMuseumMode::LoadOwnBase()
{
    if (LoadImageByKey(sections_[0], u"base", image_)) return true;
    return LoadImageByName(u"transparent", image_);
}

// Makes a page current and reads its configuration again on every entry. A missing section returns
// before anything is changed, so the old page stays intact.
bool CMuseumMode::EnterPage(int32_t page)
{
    const ConfigSection* section = PageSection(page);
    if (!section) return false;
    selection_ = -2;
    page_ = page;
    keepCutIn_ = false;
    // Released before loading, so a page without a hit table does not go on using the areas of the
    // page before it.
    hitTable_.Release();
    LoadImageByKey(section, u"hit table", hitTable_);
    if (page == 0) {
        LoadOwnBase();
        if (LoadImageByKey(section, u"base", pageBase_)) image_.Draw(kBlendOwn, 0, 0, pageBase_);
        icons_.assign(4, UDIB());
        for (int32_t i = 0; i < 4; ++i) LoadImageSpecText(section, kMusicIcons[i], icons_[size_t(i)]);
        LoadImageSpecText(section, u"volume", slider_.bar);
        LoadImageSpecText(section, u"max button", slider_.max);
        LoadImageSpecText(section, u"min button", slider_.min);
        slider_.id = 0;
        // The slider takes its position from the player, since the volume may have been changed
        // outside this page.
        slider_.position = GetBgmPlayer().GetVolume();
        tracks_.clear();
        trackNames_.clear();
        // The first track picture that does not load ends the list, so numbers must run on from 01
        // without a gap. A track without a name gets an empty one, which keeps trackNames_
        // parallel to tracks_.
        for (int32_t i = 1;; ++i) {
            UDIB track;
            if (!LoadImageSpecText(section, FormatText(u"track%02d", i), track)) break;
            tracks_.push_back(std::move(track));
            const char16_t* name = ConfigValue(section, FormatText(u"track%02d name", i)).AsText();
            trackNames_.emplace_back(name ? name : u"");
        }
        return true;
    }
    if (page == 1 || page == 2) {
        keepCutIn_ = ConfigValue(section, u"don't initialize cut-in").GetBool();
        icons_.clear();
        for (int32_t i = 0; section->HasKey(FormatText(u"page icon%d", i)); ++i) {
            UDIB& icon = icons_.emplace_back();
            LoadImageSpecText(section, FormatText(u"page icon%d", i), icon);
        }
        percentNumber_.Release();
        if (LoadImageByKey(section, u"percent number", percentNumber_)) percentNumber_.SetCellCount(10);
        percentSpace_ = ConfigValue(section, u"percent number space").AsInt();
        thumbPos_.clear();
        // The configured positions decide how many slots the page has, and ItemCount never goes
        // beyond them.
        for (int32_t i = 0; i < kMaxThumbnails && section->HasKey(FormatText(u"thumb%d pos", i)); ++i)
            ConfigValue(section, FormatText(u"thumb%d pos", i)).AsPoint(thumbPos_.emplace_back());
        thumbNumber_.Release();
        if (LoadImageByKey(section, u"thumb number", thumbNumber_)) thumbNumber_.SetCellCount(kThumbnailCountCells);
        thumbNumberSpace_ = ConfigValue(section, u"thumb number space").AsInt();
        thumbBase_.Release();
        LoadImageByKey(section, u"thumb base", thumbBase_);
        ConfigValue(section, u"thumb base pos").AsPoint(thumbBasePos_);
        CSystemParameter& sp = GetSystemParameter();
        // The clamp keeps the value to three digits, so each one is a valid cell of the ten-cell
        // number picture.
        const int32_t percent = std::clamp(page == 1 ? sp.gallery.TotalPercent() : sp.thumbnails.SeenPercent(), 0, 999);
        // Lowest digit first: 87 is stored as 7, 8, 0, and BuildPage draws digit d at d times the
        // configured spacing.
        percentDigits_[0] = uint8_t(percent % 10);
        percentDigits_[1] = uint8_t(percent / 10 % 10);
        percentDigits_[2] = uint8_t(percent / 100);
        if (page == 2) {
            LoadImageSpecText(section, u"play now", playNow_);
            LoadImageSpecText(section, u"add playlist", addPlaylist_);
            LoadImageSpecText(section, u"playlist button", playlistButton_);
            clickMode_ = 0;
            // Waits until the playlist pictures are finished, so entering the scene page can take
            // noticeable time when many are missing.
            RebuildPlaylistThumbnails();
        }
        BuildPage();
        return true;
    }
    // Page 3: the scene editor, which runs while the replay bit is set; when
    // it does not start the page shows the museum's base alone.
    // The editor lays its fields out on the windows placed for the full
    // screen; without it they go back to the display's layout.
    LoadOwnBase();
    // Has to come before Init, which lays out the editor on these windows; the failure branch
    // below undoes it.
    GetWindowManager().Place(false);
    selection_ = 0;
    if (editor_.Init())
        SetReplayBit(true);
    else
        GetWindowManager().Place(GetSystemParameter().aspectState != 0);
    return true;
}

// Limits the items of the current group to the slots that have a position: 14 items on a page with
// 12 positions give 12. Pages 0 and 3 have none. Every index below the result is therefore valid
// in thumbPos_.
int32_t CMuseumMode::ItemCount() const
{
    CSystemParameter& sp = GetSystemParameter();
    const int32_t count = page_ == 1 ? sp.gallery.PageCount(group_) : page_ == 2 ? sp.thumbnails.ItemCount(group_) : 0;
    return std::clamp(count, 0, int32_t(thumbPos_.size()));
}

// Tells whether the player may see and pick a slot: on the CG page when at least something of it
// is unlocked, on the scene page when at least one scene of it was seen. Drawing, hovering,
// clicking and queueing all rely on this one test.
bool CMuseumMode::ItemShown(int32_t slot) const
{
    if (slot < 0 || slot >= ItemCount()) return false;
    CSystemParameter& sp = GetSystemParameter();
    if (page_ == 1) return sp.gallery.PageHasUnlocked(group_, slot);
    return sp.thumbnails.AnySeen(group_, slot) > 0;
}

// Fills entries_ with one request per item of the current group and hands the list to the jobs.
// Going back to the same page and group keeps the finished pictures.
void CMuseumMode::BuildThumbnailRequests()
{
    // Page and group share one number: page 1 with group 2 gives 65538. The group must stay below
    // 65536 for keys to be distinct.
    const int32_t key = page_ << 16 | group_;
    if (key == builtKey_) return;
    // The jobs still point at entries_ from the previous group, so they are detached before the
    // list is emptied.
    jobs_.SetJobs(nullptr);
    entries_.clear();
    const ConfigSection* section = PageSection(page_);
    const std::u16string format = ConfigValue(section, u"thumbnail name").Text();
    CCGGallery& gallery = GetSystemParameter().gallery;
    const int32_t count = ItemCount();
    for (int32_t i = 0; i < count; ++i) {
        ThumbnailEntry& entry = entries_.emplace_back();
        entry.name = FormatText(format, group_, i);
        // Only the address is kept, so geometry_ must stay in place and valid as long as requests
        // exist.
        entry.geometry = &geometry_;
        entry.key = i;
        if (page_ == 1) {
            if (const GalleryEntry* first = gallery.GetVariantEntry(group_, i, 0))
                AddThumbnailLayersFromIds(first->names, entry);
        } else {
            AddThumbnailLayersFromList(entry, group_, i);
        }
        // A locked item still has its entry, only unqueued. That keeps the entry index equal to
        // the slot number, which PollThumbnails and DrawThumbnail depend on.
        if (ItemShown(i)) entry.state.store(kThumbnailQueued);
    }
    jobs_.SetJobs(&entries_);
    builtKey_ = key;
}

// Composes the whole still page from back to front: own base, under base, page base, percentage,
// thumbnail frames and thumbnails. It runs on entering a page and on every change of group.
void CMuseumMode::BuildPage()
{
    LoadOwnBase();
    const ConfigSection* section = PageSection(page_);
    UDIB under;
    if (LoadImageByKey(section, u"under base", under)) image_.Draw(kBlendOwn, 0, 0, under);
    pageBase_.Release();
    LoadImageByKey(section, u"base", pageBase_);
    // An image name: its cells (the animation) come from the picture.
    loading_.Release();
    LoadImageByKey(section, u"loading", loading_);
    BuildThumbnailRequests();
    const int32_t slots = int32_t(thumbPos_.size());
    // One layer of the base belongs to each slot. With 12 slots and 9 items, layers 0 to 8 are
    // shown and 9 to 11 become invisible. A base with fewer layers than slots is drawn as it is.
    if (pageBase_.HasSubImageArray() && int32_t(pageBase_.subImageCount) >= slots)
        for (int32_t i = 0; i < slots; ++i) pageBase_.SubImage(uint32_t(i)).opacity = i < ItemCount() ? 255 : 0;
    image_.Draw(kBlendOwn, 0, 0, pageBase_);
    if (percentNumber_.cellCount > 0)
        for (int32_t d = 0; d < 3; ++d) {
            percentNumber_.SetCell(percentDigits_[d]);
            image_.Draw(kBlendOwn, d * percentSpace_, 0, percentNumber_);
        }
    for (int32_t j = 0; j < slots; ++j)
        image_.Draw(kBlendOwn, thumbPos_[size_t(j)].x + thumbBasePos_.x, thumbPos_[size_t(j)].y + thumbBasePos_.y,
                    thumbBase_);
    // The page without its thumbnails: a finished one restores its slot from
    // here, so nothing of the loading picture stays beside or under it.
    pageBackground_.Release();
    if (pageBackground_.Create(image_.Width(), image_.Height())) pageBackground_.Draw(kBlendCopy, 0, 0, image_);
    for (int32_t j = 0; j < slots; ++j) DrawThumbnail(image_, j, false);
}

// Replaces one slot inside image_ without composing the page again. The restored area is that of
// the loading picture, offset included, because that is what the finished thumbnail takes over
// from.
void CMuseumMode::RedrawSlot(int32_t slot)
{
    if (slot < 0 || size_t(slot) >= thumbPos_.size()) return;
    const Point at = thumbPos_[size_t(slot)];
    const DIBRect area{at.x + loading_.offsetX, at.y + loading_.offsetY, loading_.cell.width, loading_.cell.height};
    if (pageBackground_.HasPixels()) image_.Draw(kBlendCopy, area.x, area.y, pageBackground_, &area);
    DrawThumbnail(image_, slot, false);
}

// Draws one slot with its count of seen and total pictures. It does nothing for a slot without
// position, entry or permission to be shown, so callers may pass any number.
void CMuseumMode::DrawThumbnail(UDIB& target, int32_t slot, bool highlighted)
{
    if (slot < 0 || size_t(slot) >= thumbPos_.size() || size_t(slot) >= entries_.size() || !ItemShown(slot)) return;
    const Point at = thumbPos_[size_t(slot)];
    DrawThumbnailPicture(target, at, entries_[size_t(slot)], loading_, highlighted);
    if (thumbNumber_.cellCount == 0) return;
    CSystemParameter& sp = GetSystemParameter();
    int32_t total = 0, seen = 0;
    if (page_ == 1) {
        seen = sp.gallery.PageUnlockedCount(group_, slot, total);
    } else {
        int32_t first = sp.thumbnails.ItemRange(group_, slot, total);
        (void)first;
        seen = sp.thumbnails.SeenCount(group_, slot);
        // A scene slot with a single scene shows no count; the CG page makes no such exception.
        if (total == 1) return;
    }
    DrawThumbnailCount(target, thumbNumber_, at, Point{thumbNumberSpace_, 0}, total, seen);
}

// ---- Frames ----

bool CMuseumMode::PollThumbnails(UDIB* target)
{
    uint8_t done = 0;
    bool changed = false;
    // A finished thumbnail (or a failed one, which shows nothing) takes the
    // place of its loading picture.
    auto drawn = [](void* context, size_t index) {
        auto* self = static_cast<CMuseumMode*>(context);
        const int32_t state = self->entries_[index].state.load();
        if (state == kThumbnailDone || state == kThumbnailFailed) self->RedrawSlot(int32_t(index));
    };
    if (QueueThumbnailJob(jobs_, this, drawn, done)) changed = true;
    (void)target;
    return changed;
}

// One frame of the museum. It finds the code under the pointer, drops it to -1 when it may not be
// chosen, and redraws only if it changed or a thumbnail or pop-up asks for it.
void CMuseumMode::Update(UDIB& target)
{
    // During a replay the hit table has no say: viewer or editor gets the frame, and selection_
    // keeps its value.
    if (ReplayBit()) {
        UpdatePage(target, selection_);
        return;
    }
    CSystemParameter& sp = GetSystemParameter();
    int32_t s = ReadHitTable(hitTable_, sp.cursorX, sp.cursorY);
    bool forced = false;
    if (page_ == 1 || page_ == 2) {
        forced = PollThumbnails(&target);
        // An open pop-up replaces the page's own hit result, so nothing beneath it can be hovered
        // or clicked. Its -2 asks for a redraw even if the selection is already -2.
        if (page_ == 2 && playlist_.IsOpen()) {
            s = playlist_.HitTest();
            if (s == -2) forced = true;
        } else if (page_ == 2 && routes_.IsOpen()) {
            s = routes_.HitTest();
            if (s == -2) forced = true;
        }
        if (s >= 0 && s < kMaxThumbnails && !ItemShown(s)) s = -1;
    }
    if (s >= 0 && s < kPages + kTabFirst && s >= kTabFirst && !TabEnabled(s - kTabFirst)) s = -1;
    // Dragging: while the key is held the volume follows the pointer on each frame. Only the bar
    // is redrawn, and returning here leaves selection_ unchanged.
    if (page_ == 0 && s == kVolumeSlider && IsConfirmKeyDown()) {
        SetVolumeFromCursor();
        DrawSlider(target);
        sp.redrawAll = 1;
        return;
    }
    if (s == selection_ && !forced) return;
    // Starting from the still page wipes the previous hover pictures, including a highlighted
    // thumbnail.
    target.Draw(kBlendCopy, 0, 0, image_);
    // A disabled tab keeps its cell, and is drawn like the others.
    for (size_t i = 0; i < tabs_.size(); ++i) {
        UDIB& tab = tabs_[i];
        if (TabEnabled(int32_t(i)))
            tab.SetCell(int32_t(i) == page_ ? kCellCurrent : s == kTabFirst + int32_t(i) ? kCellHover : kCellNormal);
        target.Draw(kBlendOwn, 0, 0, tab);
    }
    returnToTitle_.SetCell(s == kReturnToTitle ? kCellHover : kCellNormal);
    target.Draw(kBlendOwn, 0, 0, returnToTitle_);
    const int32_t old = selection_;
    selection_ = s;
    UpdatePage(target, s);
    // Sounds only when the pointer reaches something new. After -2 the redraw was asked for by the
    // code rather than caused by the pointer, so it stays silent.
    if (s >= 0 && s != old && old != -2) PlaySystemSound(screen_sound::kCheck);
    sp.redrawAll = 1;
}

void CMuseumMode::DrawSlider(UDIB& target)
{
    const DIBRect area = SliderBarRect(slider_);
    // The still page is put back under the bar first, or the previous position would remain
    // visible.
    target.Draw(kBlendCopy, area.x, area.y, image_, &area);
    DrawSliderBar(target, slider_);
}

// Draws the moving parts of the open page for hovered code s, where -1 means nothing is hovered.
// During a replay it passes the frame to the viewer or the editor instead.
bool CMuseumMode::UpdatePage(UDIB& target, int32_t s)
{
    CSystemParameter& sp = GetSystemParameter();
    if (page_ == 0) {
        slider_.max.SetCell(s == kVolumeMax ? 1 : 0);
        slider_.min.SetCell(s == kVolumeMin ? 1 : 0);
        target.Draw(kBlendOwn, 0, 0, slider_.max);
        target.Draw(kBlendOwn, 0, 0, slider_.min);
        DrawSliderBar(target, slider_);
        for (size_t i = 0; i < icons_.size(); ++i) {
            uint32_t cell = s == kPlay + int32_t(i) ? 1 : 0;
            // Playing wins over hovering, so the play icon does not react to the pointer while
            // music runs.
            if (i == 0 && GetBgmPlayer().IsPlaying()) cell = 2;
            icons_[i].SetCell(cell);
            target.Draw(kBlendOwn, 0, 0, icons_[i]);
        }
        for (size_t i = 0; i < tracks_.size(); ++i) {
            // Hit code i stands for track i + 1. With track_ at 3, tracks_[2] gets the current
            // cell even when hovered.
            tracks_[i].SetCell(int32_t(i) + 1 == track_ ? 2 : s == int32_t(i) ? 1 : 0);
            target.Draw(kBlendOwn, 0, 0, tracks_[i]);
        }
    } else if (page_ == kEditorPage && ReplayBit()) {
        // The editor draws and presents its own frames; its clicks need a
        // selection that is not negative.
        selection_ = 0;
        editor_.Update(target);
        return true;
    } else if (page_ == 1 || page_ == 2) {
        if (ReplayBit()) {
            if (page_ == 1) {
                viewer_.Input(target);
                viewer_.Draw(target, 0, 0, 0);
            }
            return true;
        }
        for (size_t i = 0; i < icons_.size(); ++i) {
            icons_[i].SetCell(int32_t(i) == group_ ? 2 : s == kPageIcon + int32_t(i) ? 1 : 0);
            target.Draw(kBlendOwn, 0, 0, icons_[i]);
        }
        if (s >= 0 && s < kMaxThumbnails) DrawThumbnail(target, s, true);
        if (page_ == 2) {
            // clickMode_ decides what a click on a scene does: 0 plays it at once, 1 adds it to
            // the playlist. The button of the active mode shows cell 2.
            playNow_.SetCell(clickMode_ == 0 ? 2 : s == kPlayNow ? 1 : 0);
            addPlaylist_.SetCell(clickMode_ == 1 ? 2 : s == kAddPlaylist ? 1 : 0);
            playlistButton_.SetCell(s == kPlaylistButton ? 1 : 0);
            target.Draw(kBlendOwn, 0, 0, playNow_);
            target.Draw(kBlendOwn, 0, 0, addPlaylist_);
            target.Draw(kBlendOwn, 0, 0, playlistButton_);
            if (playlist_.IsOpen())
                playlist_.Draw(target);
            else if (routes_.IsOpen())
                routes_.Draw(target);
        }
    }
    sp.redrawAll = 1;
    return true;
}

void CMuseumMode::Redraw(UDIB& target, bool full)
{
    // A full redraw is not handled here and leaves the target untouched.
    if (full) return;
    target.Draw(kBlendCopy, 0, 0, image_);
    for (size_t i = 0; i < tabs_.size(); ++i) {
        UDIB& tab = tabs_[i];
        if (int32_t(i) == page_ && TabEnabled(int32_t(i))) tab.SetCell(kCellCurrent);
        target.Draw(kBlendOwn, 0, 0, tab);
    }
    returnToTitle_.SetCell(kCellNormal);
    target.Draw(kBlendOwn, 0, 0, returnToTitle_);
    if (ReplayBit()) {
        // Viewer and editor are told to draw themselves again, since UpdatePage at the end only
        // passes them the frame. The scene goes down first because they are drawn over it.
        viewer_.command = CCGViewWindow::kRedraw;
        editor_.hoverId = BustupSceneEditor::kRefresh;
        if (page_ == 1 || page_ == 3) GetScreenCompositor().DrawScene(target);
    }
    UpdatePage(target, -1);
}

// ---- Decisions ----

bool CMuseumMode::Act()
{
    const int32_t s = selection_;
    if (s < 0) return false;
    // Tabs are dead during a replay, so a page cannot be changed underneath the viewer or the
    // editor.
    if (!ReplayBit()) {
        const int32_t tab = s - kTabFirst;
        if (tab >= 0 && tab < kPages) {
            if (tab != page_ && TabEnabled(tab)) {
                group_ = 0;
                EnterPage(tab);
            }
            return false;
        }
    }
    if (s < kReturnToTitle || s >= kPopupCodeBase) {
        ActOnPage();
        return false;
    }
    return true;
}

void CMuseumMode::ActOnPage()
{
    // Copied first because the handlers for music and scenes overwrite selection_ before they look
    // at the code.
    const int32_t code = selection_;
    switch (page_) {
    case 0: ActOnMusic(code); break;
    case 1: ActOnCG(code); break;
    case 2: ActOnScene(code); break;
    case kEditorPage:
        if (ReplayBit() && !editor_.Click()) LeaveEditor();
        break;
    default: break;
    }
}

// Gives the windows back the layout of the display, undoing what EnterPage set for the editor, and
// returns to the music page.
void CMuseumMode::LeaveEditor()
{
    GetWindowManager().Place(GetSystemParameter().aspectState != 0);
    selection_ = -2;
    group_ = 0;
    EnterPage(0);
    if (initNgLevel_) GetSystemParameter().ClearWearFlags();
    SetReplayBit(false);
}

void CMuseumMode::ActOnMusic(int32_t code)
{
    selection_ = -2;
    switch (code) {
    case kPlay: PlayTrack(track_); break;
    case kStop: GetBgmPlayer().Stop(kStopFade); break;
    case kNextTrack: PlayTrack(track_ + 1); break;
    case kPreviousTrack: PlayTrack(track_ - 1); break;
    case kVolumeMax: SetVolume(1.0f); break;
    case kVolumeMin: SetVolume(0.0f); break;
    case kVolumeSlider: SetVolumeFromCursor(); break;
    default:
        // Codes without a case of their own are tracks: code 0 plays track 1.
        if (code >= 0) PlayTrack(code + 1);
        break;
    }
}

// Plays a track by its number and wraps at both ends, so the next and previous buttons need no
// checks of their own.
void CMuseumMode::PlayTrack(int32_t track)
{
    const int32_t n = TrackCount();
    // Without track images there is nothing to wrap into.
    if (n <= 0) return;
    // With 12 tracks, 13 gives 12 % 12 = 0 and so track 1; 0 gives (-1 + 12) % 12 = 11 and so
    // track 12. Adding n is needed because the remainder of a negative number is negative in C++.
    track_ = ((track - 1) % n + n) % n + 1;
    tracks_[size_t(track_ - 1)].SetCell(2);
    const std::u16string& name = trackNames_[size_t(track_ - 1)];
    // Music already playing is crossfaded; from silence the track starts without a fade.
    PlayMusic(name, GetBgmPlayer().IsPlaying() ? kCrossfade : 0.0f, true);
}

// All volume changes of this page go through here, which keeps player and slider at the same value
// between 0 and 1.
void CMuseumMode::SetVolume(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    BgmPlayer& bgm = GetBgmPlayer();
    bgm.SetVolume(value);
    bgm.ApplyVolume();
    slider_.position = value;
}

// When the slider yields no value the volume stays as it is.
void CMuseumMode::SetVolumeFromCursor()
{
    // A bar of one pixel or less gives no division: SliderValueAt answers 1.
    if (const std::optional<float> value = SliderValueAt(slider_.bar, GetSystemParameter().cursorX)) SetVolume(*value);
}

// Ends a CG viewing from every way out: a click, the wheel running past the end, or cancel. The
// base layer is set to black in place of the scene, and -2 brings the page back on the next
// update.
void CMuseumMode::CloseViewer()
{
    viewer_.Show(false);
    selection_ = -2;
    SetReplayBit(false);
    GetObjectManager().CreateLayer(kLayerBase, u"black", 0, 0, 0);
}

void CMuseumMode::ActOnCG(int32_t code)
{
    CSystemParameter& sp = GetSystemParameter();
    if (ReplayBit()) {
        // A negative command closes at once, without ShowCGCommand being called; otherwise that
        // call carries out the command, and its negative result means there is nothing left to
        // show.
        if (viewer_.command < 0 || viewer_.ShowCGCommand() < 0) CloseViewer();
        return;
    }
    if (code >= kPageIcon && code < kPageIcon + int32_t(icons_.size())) {
        // Icons of groups the gallery does not have do nothing.
        if (code - kPageIcon != group_ && code - kPageIcon < sp.gallery.GroupCount()) {
            group_ = code - kPageIcon;
            BuildPage();
            selection_ = -2;
        }
        return;
    }
    if (code < 0 || code >= kMaxThumbnails || !ItemShown(code)) return;
    // Kept because the flag may be flipped before it is known whether the viewer opens; a failed
    // Open puts it back.
    const uint8_t cutIn = sp.cutIn;
    if (!keepCutIn_ && !IsCutinDisplayOnSetting()) sp.cutIn = sp.cutIn ? 0 : 1;
    // The selection stays: the viewer's decisions come through it.
    if (viewer_.Open(group_, code)) {
        SetReplayBit(true);
    } else {
        sp.cutIn = cutIn;
    }
}

void CMuseumMode::QueueAndReplay(int32_t sceneId)
{
    routes_.Close();
    queue_.push_back(sceneId);
    StartSceneReplay();
}

// A thumbnail still in progress is not waited for: the entry is added with an empty picture.
void CMuseumMode::AddToPlaylist(int32_t slot, int32_t route)
{
    const UDIB empty;
    const bool ready = size_t(slot) < entries_.size() && entries_[size_t(slot)].state.load() == kThumbnailDone;
    playlist_.Add(group_, slot, route, ready ? entries_[size_t(slot)].image : empty);
}

// Handles a click on the scene page, from the topmost thing down: playlist, route choice, group
// icons, buttons, thumbnails. Each open pop-up returns before the page beneath it is considered.
void CMuseumMode::ActOnScene(int32_t code)
{
    CSystemParameter& sp = GetSystemParameter();
    selection_ = -2;
    // An empty playlist starts nothing, and its pop-up stays.
    if (playlist_.IsOpen()) {
        if (playlist_.Act(queue_) && StartSceneReplay()) playlist_.Close();
        return;
    }
    if (routes_.IsOpen()) {
        int32_t route = 0, routes = 0;
        if (!routes_.Choose(route)) return;
        const int32_t first = SlotFirstScene(group_, routeSlot_, routes);
        // Routes are consecutive scene ids: with the first at 20, route 2 is scene 22. The range
        // test keeps the choice within its slot, and a scene without a label cannot be replayed.
        if (first < 0 || route < 0 || route >= routes || !SceneReplayLabel(first + route)) return;
        if (clickMode_ == 1)
            AddToPlaylist(routeSlot_, route);
        else
            QueueAndReplay(first + route);
        return;
    }
    if (code >= kPageIcon && code < kPageIcon + int32_t(icons_.size())) {
        if (code - kPageIcon != group_ && code - kPageIcon < sp.thumbnails.GroupCount()) {
            group_ = code - kPageIcon;
            BuildPage();
        }
        return;
    }
    switch (code) {
    case kPlayNow: clickMode_ = 0; return;
    case kAddPlaylist: clickMode_ = 1; return;
    case kPlaylistButton:
        if (playlist_.Enabled()) playlist_.Open();
        return;
    default: break;
    }
    if (code < 0 || code >= kMaxThumbnails || !ItemShown(code)) return;
    int32_t routes = 0;
    const int32_t first = SlotFirstScene(group_, code, routes);
    if (first < 0) return;
    // Several routes open the choice, and routeSlot_ remembers the slot for the click that answers
    // it. If the choice is not enabled, the first route is taken.
    if (routes > 1 && routes_.Enabled()) {
        routeSlot_ = code;
        routes_.Open(first, routes, geometry_.fullWidth, geometry_.fullHeight);
        return;
    }
    if (!SceneReplayLabel(first)) return;
    if (clickMode_ == 1)
        AddToPlaylist(code, 0);
    else
        QueueAndReplay(first);
}

// Takes ids from the queue until one can be started and leaves the rest for later calls. With 5, 9
// and 12 queued, 5 having no label and 9 one the script lacks, scene 12 starts. False means the
// queue ran out and the game state was not touched.
bool CMuseumMode::StartSceneReplay()
{
    CSystemParameter& sp = GetSystemParameter();
    std::u16string label;
    while (!queue_.empty()) {
        const int32_t id = queue_.front();
        queue_.pop_front();
        if (!SceneReplayLabel(id, &label)) continue;
        // A label the script lacks would replay from the reset script's
        // start: the id is dropped and the next one tried.
        if (sp.script.FindLabel(label) < 0) {
            GetLog()->WriteAndShow(GetMainWindow()->Handle(), u"CScript::LabelJump", u"指定されたlabelは登録されていません : %s\n", label);
            continue;
        }
        sp.ResetNewGame();
        GetObjectManager().ResetColourOps();
        sp.script.Reset();
        // Must follow Reset, which puts the script back to its start and would undo the jump.
        sp.script.LabelJump(label);
        if (!keepCutIn_ && !IsCutinDisplayOnSetting()) sp.cutIn = sp.cutIn ? 0 : 1;
        SetReplayBit(true);
        sp.gameState = 0;
        return true;
    }
    return false;
}

// Brings the scene page back after a replayed scene. The bit is cleared first, because Redraw
// would otherwise refresh viewer and editor and UpdatePage would skip the page's buttons.
void CMuseumMode::ReturnFromReplay(UDIB& target)
{
    SetReplayBit(false);
    GetObjectManager().CreateLayer(kLayerBase, u"black", 0, 0, 0);
    if (page_ != 2) EnterPage(2);
    selection_ = -2;
    Redraw(target, false);
}

// Cancels the topmost thing that is open and returns true, or returns false when there was nothing
// to cancel. Everything but the editor closes with a sound and an immediate redraw.
bool CMuseumMode::CancelPopup(UDIB& target)
{
    if (page_ == 2 && playlist_.IsOpen()) {
        playlist_.Close();
    } else if (page_ == 2 && routes_.IsOpen()) {
        routes_.Close();
    } else if (page_ == 1 && ReplayBit()) {
        CloseViewer();
    } else if (page_ == kEditorPage && ReplayBit()) {
        // Cancel hides the editor (the scene alone) and shows it again.
        uint32_t& word = GetScreenStateFlags().word0;
        // The overlay bit set means the editor is hidden. Clearing it needs a refresh request so
        // that the editor draws itself again.
        if (word & ScreenStateFlags::kOverlay) {
            word &= ~ScreenStateFlags::kOverlay;
            editor_.hoverId = BustupSceneEditor::kRefresh;
        } else {
            word |= ScreenStateFlags::kOverlay;
            GetScreenCompositor().DrawScene(target);
        }
        return true;
    } else {
        return false;
    }
    PlaySystemSound(screen_sound::kCancel);
    selection_ = -2;
    Redraw(target, false);
    return true;
}

// Steps back in whatever is in front: the previous picture in the viewer, a smaller value in the
// editor, or one line up in the open playlist. The viewer closes when there is no further picture.
void CMuseumMode::WheelUp()
{
    if (page_ == 1 && ReplayBit()) {
        viewer_.command = CCGViewWindow::kPrevious;
        if (viewer_.ShowCGCommand() < 0) CloseViewer();
    } else if (page_ == kEditorPage && ReplayBit()) {
        editor_.Wheel(-0.05f);
    } else if (page_ == 2 && !ReplayBit() && playlist_.IsOpen()) {
        playlist_.Scroll(-1);
    }
}

void CMuseumMode::WheelDown()
{
    if (page_ == 1 && ReplayBit()) {
        viewer_.command = CCGViewWindow::kNext;
        if (viewer_.ShowCGCommand() < 0) CloseViewer();
    } else if (page_ == kEditorPage && ReplayBit()) {
        editor_.Wheel(0.05f);
    } else if (page_ == 2 && !ReplayBit() && playlist_.IsOpen()) {
        playlist_.Scroll(1);
    }
}

// Numbers the replay kinds from 0: CG page 0, scene page 1, editor 2. The viewer is also told to
// exit.
int32_t CMuseumMode::EndReplay()
{
    if (page_ == 1) viewer_.command = CCGViewWindow::kExit;
    return page_ - 1;
}

// ---- Playlists in the system data ----

bool CMuseumMode::SavePlaylists(ByteWriter& out) { return playlist_.Save(out); }

bool CMuseumMode::LoadPlaylists(ByteReader& in)
{
    const CSystemParameter& sp = GetSystemParameter();
    // Enter sets this too, but playlists can be loaded before the museum was ever entered.
    geometry_ = ThumbnailGeometry{sp.screenWidth, sp.screenHeight, sp.thumbnailRatio, sp.thumbnailWidth,
                                  sp.thumbnailHeight};
    if (!playlist_.Load(in)) return false;
    // Their pictures are built when the scene page is next entered.
    return true;
}

// Makes the missing pictures of all playlist entries and returns only when the jobs are done. It
// has its own jobs and entry list, so the thumbnails of the page are not disturbed.
void CMuseumMode::RebuildPlaylistThumbnails()
{
    playlistJobs_.SetJobs(nullptr);
    playlistEntries_.clear();
    const std::u16string format = ConfigValue(sections_[3], u"thumbnail name").Text();
    const CThumbnail& list = GetSystemParameter().thumbnails;
    for (const Playlist& playlist : playlist_.Lists())
        for (const PlaylistEntry& item : playlist) {
            if (playlist_.HasThumbnail(item.group, item.index)) continue;
            // Group 2 with index 5 gives 131077, and the shift and mask further down get 2 and 5
            // back. The index must fit in 16 bits.
            const int32_t key = item.group << 16 | item.index;
            // The same scene may be in several playlists, or twice in one; a single request serves
            // them all.
            if (std::any_of(playlistEntries_.begin(), playlistEntries_.end(),
                            [&](const ThumbnailEntry& e) { return e.key == key; }))
                continue;
            // A scene not seen gets no picture: an entry left unqueued would
            // keep the job from ever finishing, and the wait below with it.
            if (list.AnySeen(item.group, item.index) <= 0) continue;
            ThumbnailEntry& entry = playlistEntries_.emplace_back();
            entry.name = FormatText(format, item.group, item.index);
            entry.geometry = &geometry_;
            entry.key = key;
            AddThumbnailLayersFromList(entry, item.group, item.index);
            entry.state.store(kThumbnailQueued);
        }
    // Without this the loop below would be started for a list that has no work in it.
    if (playlistEntries_.empty()) return;
    playlistJobs_.SetJobs(&playlistEntries_);
    uint8_t done = 0;
    while (!done) {
        QueueThumbnailJob(playlistJobs_, nullptr, nullptr, done);
        if (!done) WaitThumbnailJobs(playlistJobs_);
    }
    for (const ThumbnailEntry& entry : playlistEntries_)
        if (entry.state.load() == kThumbnailDone) playlist_.AddThumbnail(entry.key >> 16, entry.key & 0xFFFF, entry.image);
    // Detached before the list is emptied, as the jobs point into it.
    playlistJobs_.SetJobs(nullptr);
    playlistEntries_.clear();
}

void CMuseumMode::FinishThumbnails()
{
    // Locked or unseen items are never queued, so the job is not "done"
    // while the page has one: wait only for the queued ones.
    auto pending = [this] {
        return std::any_of(entries_.begin(), entries_.end(), [](const ThumbnailEntry& e) {
            const int32_t state = e.state.load();
            return state == kThumbnailQueued || state == kThumbnailRunning || state == kThumbnailFailed;
        });
    };
    while (pending()) {
        PollThumbnails(nullptr);
        // Asked again because the poll may have settled the last entry, and then there is nothing
        // to wait for.
        if (pending()) WaitThumbnailJobs(jobs_);
    }
    // Draws each slot once more from its final state, so image_ is up to date without another
    // Update.
    for (int32_t j = 0; j < int32_t(thumbPos_.size()); ++j) RedrawSlot(j);
}
