/*
 * Lets the player choose what the characters wear, either one common state for all or a dress and
 * level per character. Page 0 is the mode menu and page k the dress page of character k - 1.
 * Update turns the pointer into a code, composes the canvas where needed and redraws; Decide acts
 * on the stored code and writes the choice into the system parameter's wearTable or
 * dressCharacter. The bust-ups and the whole-body picture are built from those values, so they are
 * refreshed after each change. The dress page layout is loaded only when such a page is first
 * needed, and tables_ stays empty until then.
 */
#include "screens/DressScreen.h"

#include <algorithm>

#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "core/SystemParameter.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"

namespace {

constexpr char16_t kSection[] = u"dress screen";
// In this game state the screen works without the object manager: layers_ is null and the snapshot
// serves as background.
constexpr int32_t kGameStateMap = 7;
// The highest dress level ComposeWholeBody tries when it looks for a picture.
constexpr int32_t kMaxWholeBodyLevel = 5;

// Cell numbers of the buttons. kCurrent is more than a look: Pickable refuses a button showing it,
// so drawing also decides what can be clicked.
enum : uint32_t { kNormal = 1, kOver = 2, kCurrent = 3, kLocked = 4 };

// Returns a pointer into the live table, so writing through it changes the player's outfit.
// Negative numbers are refused before the cast to size_t would turn them into huge ones.
WearItem* FindWear(int32_t character, int32_t item)
{
    auto& table = GetSystemParameter().wearTable;
    if (character < 0 || size_t(character) >= table.size()) return nullptr;
    auto& items = table[size_t(character)];
    if (item < 0 || size_t(item) >= items.size()) return nullptr;
    return &items[size_t(item)];
}

// Position of slot k in a row: origin 100 and space 40 put slot 3 at 220. Computed in 64 bits and
// clamped, so extreme layout values can't overflow.
Point Step(Point origin, Point space, size_t k)
{
    const auto at = [k](int32_t o, int32_t s) {
        return int32_t(std::clamp<int64_t>(int64_t(o) + int64_t(s) * int64_t(k), INT32_MIN, INT32_MAX));
    };
    return Point{at(origin.x, space.x), at(origin.y, space.y)};
}

void Place(UDIB& image, Point p)
{
    image.offsetX = p.x;
    image.offsetY = p.y;
}

// A button that gives its code: under the pointer and not the current one.
bool Pickable(const UDIB& image, Point p) { return image.currentCell != kCurrent && image.HitTest(p.x, p.y); }

} // namespace

// Gives the stored byte as it is, or -1 for an unknown character or item. For item 0 the byte is
// the level plus one, with 0 meaning not worn.
int32_t GetDressLevel(int32_t character, int32_t item)
{
    const WearItem* wear = FindWear(character, item);
    return wear ? wear->worn : -1;
}

// An unknown character or item counts as locked.
uint8_t IsDressAvailable(int32_t character, int32_t item)
{
    const WearItem* wear = FindWear(character, item);
    return wear ? wear->unlocked : 0;
}

// ---------------------------------------------------------------- layout

void UDress::LoadLayout()
{
    const ConfigSection* section = BindSection(kSection);
    auto has = [section](std::u16string_view key) { return section && section->HasKey(key); };
    // Each list counted first (consecutive keys), then loaded by key.
    auto list = [&](const char16_t* format, int32_t first, size_t limit, std::vector<UDIB>& images) {
        // Counting stops at the first missing key: with mode0, mode1 and mode3 only two images are
        // used.
        int32_t n = 0;
        while (has(FormatText(format, first + n))) ++n;
        // Hit codes are built from the list index, so the cap bounds the codes as well.
        if (size_t(n) > limit) {
            LogWrite(1, u"UDress::LoadLayout : too many images %s (%d), the first %d are used\n", format, n,
                     int32_t(limit));
            n = int32_t(limit);
        }
        // The slots are created before loading and none is removed afterwards, so index and code
        // keep matching even when a picture fails to load.
        images.assign(size_t(n), UDIB());
        for (int32_t k = 0; k < n; ++k) LoadImageByKey(FormatText(format, first + k), images[size_t(k)]);
    };

    LoadImageByKey(u"base", base_);
    LoadImageByKey(u"base2", base2_);
    list(u"target%d", 0, kMaxTargets, targets_);
    list(u"mode%d", 0, kMaxModes, modes_);
    convert_.clear();
    // Translates a button position into a level value. commonStates_ runs parallel to it, and the
    // level buttons of the dress pages look their value up here by position.
    ConfigValue(section, u"ngng convert table").AsIntList(convert_);
    commonStates_.assign(convert_.size(), UDIB());
    for (size_t i = 0; i < convert_.size(); ++i) {
        // Level codes 64 + value end below the mode codes.
        if (convert_[i] < 0 || convert_[i] > kMaxLevelValue) {
            LogWrite(1, u"UDress::LoadLayout : convert table value %d out of 0 to 15 is not used\n", convert_[i]);
            // Marked instead of erased, because removing it would shift the positions after it.
            // Users of the table skip negative values.
            convert_[i] = -1;
            continue;
        }
        // The key uses the value, not the position: a table of 0, 2, 3 loads "common state0",
        // "common state2" and "common state3".
        LoadImageByKey(FormatText(u"common state%d", convert_[i]), commonStates_[i]);
    }
    LoadImageByKey(u"back button", back_);
    wholeBodyPos_ = PointOf(section, u"whole body pos");
    menuType_ = ConfigValue(section, u"mode menu type").AsInt();
    showBu_ = ConfigValue(section, u"show bu").GetBool();
    viewControl_ = ConfigValue(section, u"enable view control").AsInt();
    showCommon_ = ConfigValue(section, u"show common button").GetBool();
    SetLoaded();
}

void UDress::LoadDressPageLayout()
{
    if (pageLayoutLoaded_) return;
    // Set before the work, so the layout is read at most once, whatever the section holds.
    pageLayoutLoaded_ = 1;
    const ConfigSection* section = GetSection();
    auto has = [section](std::u16string_view key) { return section && section->HasKey(key); };
    auto list = [&](const char16_t* format, std::vector<UDIB>& images) {
        int32_t n = 0;
        while (has(FormatText(format, n + 1))) ++n;
        // These keys count from 1, so "dress01" is index 0.
        images.assign(size_t(n), UDIB());
        for (int32_t k = 0; k < n; ++k) LoadImageByKey(FormatText(format, k + 1), images[size_t(k)]);
    };
    list(u"dress%02d", dressButtons_);
    list(u"level%d", levelButtons_);
    dressPos_ = PointOf(section, u"dress pos");
    dressSpace_ = PointOf(section, u"dress space");
    levelPos_ = PointOf(section, u"level pos");
    levelSpace_ = PointOf(section, u"level space");

    // A loaded image by number from 1; null for any other number.
    auto loaded = [](std::vector<UDIB>& images, int32_t number) -> UDIB* {
        if (number < 1 || size_t(number) > images.size() || !images[size_t(number - 1)].HasPixels()) return nullptr;
        return &images[size_t(number - 1)];
    };
    tables_.clear();
    // The first character without a "dress01" key ends the list. Character c of the keys becomes
    // tables_[c - 1].
    for (int32_t c = 1; has(FormatText(u"ch%02d dress%02d", c, 1)); ++c) {
        std::vector<DressEntry>& entries = tables_.emplace_back();
        for (int32_t d = 1; has(FormatText(u"ch%02d dress%02d", c, d)); ++d) {
            std::vector<int32_t> numbers;
            // The list holds the item, the dress button number, then one level button number per
            // position. With 3, 2, 1, 0, 4 the item is 3 on button dress02, position 0 shows
            // level1, position 1 has no button and position 2 shows level4.
            ConfigValue(section, FormatText(u"ch%02d dress%02d", c, d)).AsIntList(numbers);
            if (numbers.size() < 2) {
                LogWrite(2, u"UDress : ch%02d dress%02d names no dress button and is skipped\n", c, d);
                continue;
            }
            // An entry's index is its hit code, and the cap keeps it below the level codes.
            if (entries.size() >= size_t(kMaxEntries)) {
                LogWrite(1, u"UDress : ch%02d has more than 64 dresses, ch%02d dress%02d is not used\n", c, c, d);
                continue;
            }
            DressEntry entry;
            entry.item = numbers[0];
            // Each entry needs its own copy, because cell and offset differ even where entries
            // share a button picture.
            if (UDIB* button = loaded(dressButtons_, numbers[1])) entry.button.Copy(*button);
            // Placed by its index in the list, so a skipped key leaves no gap in the row.
            Place(entry.button, Step(dressPos_, dressSpace_, entries.size()));
            for (size_t j = 2; j < numbers.size(); ++j) {
                UDIB* level = loaded(levelButtons_, numbers[j]);
                if (!level) continue;
                LevelButton& b = entry.levels.emplace_back();
                // The position counts skipped numbers too; it must, as it is the index into
                // convert_. The picture's place keeps the same gap.
                b.position = int32_t(j - 2);
                b.image.Copy(*level);
                Place(b.image, Step(levelPos_, levelSpace_, j - 2));
            }
            entries.push_back(std::move(entry));
        }
    }
}

// ---------------------------------------------------------------- pictures

void UDress::ComposeWholeBody(int32_t character, int32_t item, int32_t level)
{
    // Cleared first, so every early return leaves no picture instead of the previous dress.
    wholeBody_.Release();
    wholeBodyName_.clear();
    CSystemParameter& sp = GetSystemParameter();
    // Level 0 asks for the one held in the script's register, character + 100; if that is 0 as
    // well, there is no picture.
    if (level == 0) {
        // The register counts as 0 when the script has none.
        const int32_t* r = sp.script.ReferRegister(character + 100);
        level = r ? *r : 0;
        if (level == 0) return;
    }
    const int32_t dressLevel = GetDressLevel(character, item);
    if (dressLevel < 0) return;
    // Formatted in two passes: the doubled percent signs leave two places open for the loop.
    // Character 0 and item 2 give "co01%d02%d", and dress level 1 with level 3 then gives
    // "co011023".
    const std::u16string pattern = FormatText(u"co%02d%%d%02d%%d", character + 1, item);
    const CResourceManager& resources = GetResourceManager();
    // Starts at the level worn and climbs to the first one that has a picture: from 2 it tries 2,
    // 3, 4 and 5.
    for (int32_t l = dressLevel; l <= kMaxWholeBodyLevel; ++l) {
        const std::u16string name = FormatText(pattern, l, level);
        if (!resources.Search(ResourceCategory::Graphics, name.c_str())) continue;
        // A picture that exists but doesn't load ends the search; higher levels are not tried.
        if (!LoadImageByName(name.c_str(), wholeBody_)) break;
        wholeBodyName_ = name;
        // Centres the cell on the layout point: with x 400 and a width of 300 it starts at 250.
        wholeBody_.offsetX = wholeBodyPos_.x - wholeBody_.cell.width / 2;
        wholeBody_.offsetY = wholeBodyPos_.y - wholeBody_.cell.height / 2;
        return;
    }
    wholeBody_.Release();
}

// Builds the background under the buttons: the live scene where there is one, else the snapshot,
// with the base of the current page on top.
void UDress::ComposeCanvas()
{
    UDIB* canvas = GetCanvas();
    if (!canvas) return;
    if (layers_) GetScreenCompositor().DrawScene(*canvas);
    else if (UDIB* snapshot = GetSnapshot()) canvas->Copy(*snapshot);
    canvas->Draw(kBlendOwn, 0, 0, GetPage() >= 1 ? base2_ : base_);
}

// Skips the work while the bust-ups are not shown; Decide refreshes them on leaving in either
// case.
void UDress::RefreshBustups()
{
    if (showBu_ && layers_) layers_->RefreshDressAll();
}

// ---------------------------------------------------------------- pages

bool UDress::Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop)
{
    if (!IsLoaded()) LoadLayout();
    BeginOpen(id, snapshot, canvas, backdrop);
    layers_ = GetSystemParameter().gameState == kGameStateMap ? nullptr : &GetObjectManager();
    const int32_t page = GetPage();
    // Must precede the range test below, which would fail for every page while tables_ is still
    // empty.
    if (page >= 1) LoadDressPageLayout();
    if (page >= 1 && size_t(page) <= tables_.size()) {
        OpenDressPage(page - 1);
        return true;
    }
    if (page != 0)
        LogWrite(1, u"UDress::Open : no dress table for page %d, the mode menu opens\n", page);
    SetPage(0);
    BackToMenu();
    return true;
}

// Neither this nor OpenDressPage composes the canvas: every path leaves the
// hit code at kHitRedraw, so the next Update composes it once.
void UDress::BackToMenu()
{
    SetPage(0);
    // Also undoes the hiding that OpenDressPage did, as far as the layout shows bust-ups at all.
    if (layers_) layers_->EnableNodes(kLayerBustup, showBu_);
    if (viewControl_) control_.Open(kControlFirst);
    back_.SetCell(0);
}

void UDress::OpenDressPage(int32_t character)
{
    // The menu can lead here before any dress page was opened, so the tables may not exist yet.
    LoadDressPageLayout();
    // A target without a dress table leaves the current page as it is.
    if (character < 0 || size_t(character) >= tables_.size()) return;
    // The page shows the whole-body picture, so the bust-ups are hidden meanwhile.
    if (showBu_ && layers_) layers_->EnableNodes(kLayerBustup, false);
    underWear_ = ConfigValue(GetSection(), FormatText(u"ch%d under wear", character + 1)).AsInt();
    SetPage(character + 1);

    // The entry now worn: item 0 while its byte is set, else the first other.
    const std::vector<DressEntry>& entries = tables_[size_t(character)];
    const WearItem* under = FindWear(character, 0);
    const bool underWorn = under && under->worn != 0;
    chosen_ = -1;
    // With the byte of item 0 set, only an entry of item 0 matches; otherwise the first known
    // entry of another item does. If none matches, chosen_ stays -1 and no picture is made.
    for (size_t j = 0; j < entries.size() && chosen_ < 0; ++j)
        if ((entries[j].item == 0) == underWorn && ItemKnown(entries[j].item)) chosen_ = int32_t(j);
    if (const DressEntry* entry = Chosen()) ComposeWholeBody(character, entry->item, 0);
    else wholeBody_.Release();
    SetHitCode(kHitRedraw);
}

// Null when nothing is chosen or an index is out of range, so callers need only one test. The
// pointer leads into tables_.
const UDress::DressEntry* UDress::Chosen() const
{
    const int32_t c = Character();
    if (c < 0 || size_t(c) >= tables_.size() || chosen_ < 0 || size_t(chosen_) >= tables_[size_t(c)].size())
        return nullptr;
    return &tables_[size_t(c)][size_t(chosen_)];
}

// ---------------------------------------------------------------- update

int32_t UDress::MenuCode(Point p, uint8_t& dirty)
{
    const CSystemParameter& sp = GetSystemParameter();
    // Later tests overwrite earlier ones: where elements overlap, modes beat the targets or
    // states, and the back button beats them all.
    int32_t code = kHitNone;
    // With dressCharacter 0 the targets are active and give their index; otherwise the common
    // states are, and they give their plain level value without kLevelFirst.
    if (sp.dressCharacter == 0) {
        for (size_t k = 0; k < targets_.size(); ++k)
            if (targets_[k].HitTest(p.x, p.y)) code = int32_t(k);
    } else {
        for (size_t i = 0; i < convert_.size(); ++i)
            if (convert_[i] >= 0 && Pickable(commonStates_[i], p)) code = convert_[i];
    }
    for (size_t k = 0; k < modes_.size(); ++k)
        if (Pickable(modes_[k], p)) code = kModeFirst + int32_t(k);
    if (viewControl_ && control_.HitTest(code, p)) dirty = 1;
    if (back_.HitTest(p.x, p.y)) code = kResultClose;
    return code;
}

int32_t UDress::DressPageCode(Point p) const
{
    int32_t code = kHitNone;
    if (showCommon_) {
        for (size_t k = 0; k < targets_.size(); ++k)
            if (targets_[k].HitTest(p.x, p.y)) code = kPageTargetFirst + int32_t(k);
        for (size_t k = 0; k < modes_.size(); ++k)
            if (Pickable(modes_[k], p)) code = kModeFirst + int32_t(k);
    }
    // Indexing without a check relies on Update, which calls this only for a page that has a
    // table.
    const std::vector<DressEntry>& entries = tables_[size_t(Character())];
    for (size_t j = 0; j < entries.size(); ++j)
        if (ItemKnown(entries[j].item) && Pickable(entries[j].button, p)) code = int32_t(j);
    const DressEntry* chosen = Chosen();
    // A locked dress can still be picked for a look, but its level buttons give no code.
    if (chosen && IsDressAvailable(Character(), chosen->item)) {
        for (const LevelButton& b : chosen->levels) {
            const size_t i = size_t(b.position);
            // With level codes starting at 64, value 3 gives code 67.
            if (i < convert_.size() && convert_[i] >= 0 && Pickable(b.image, p)) code = kLevelFirst + convert_[i];
        }
    }
    if (back_.HitTest(p.x, p.y)) code = kResultClose;
    return code;
}

bool UDress::Update(UDIB& target)
{
    CSystemParameter& sp = GetSystemParameter();
    const Point pointer{sp.cursorX, sp.cursorY};
    uint8_t dirty = 0;
    // Reset before the layers move, so the rectangle covers only this frame's changes.
    sp.ResetDirtyRect();
    if (showBu_ && layers_) layers_->Update(dirty);
    // A page without a table is treated as the menu. Decide makes the same test, and the two must
    // agree or a code would be read under the wrong page.
    const bool menu = GetPage() < 1 || size_t(GetPage()) > tables_.size();
    // Has to run before the canvas is composed, because the view control can set dirty in here.
    const int32_t code = menu ? MenuCode(pointer, dirty) : DressPageCode(pointer);
    UDIB* canvas = GetCanvas();
    // A forced redraw composes everything, a moving scene only its dirty rectangle. Without
    // layers, a dirty frame falls back to the full composition.
    if (GetHitCode() == kHitRedraw) ComposeCanvas();
    else if (dirty && canvas && layers_) RecomposeScreenCanvas(*canvas, menu ? base_ : base2_, sp.DirtyRect());
    else if (dirty) ComposeCanvas();
    const bool sameCode = IsUnchanged(code);
    if (sameCode && !dirty) return true;
    BeginRedraw(target);
    if (menu) DrawMenu(target, code);
    else DrawDressPage(target, code);
    // A scene that moves under a pointer that stays is no new element.
    EndRedraw(target, code, sameCode ? CheckSound::Never : CheckSound::UnlessForced);
    return true;
}

void UDress::DrawMenu(UDIB& target, int32_t code)
{
    // 0 means dressing by character; any other number is a common level value plus one.
    const int32_t v = GetSystemParameter().dressCharacter;
    for (size_t k = 0; k < targets_.size(); ++k) {
        if (v == 0) targets_[k].SetCell(code == int32_t(k) ? kOver : kNormal);
        else if (menuType_ == 0) targets_[k].SetCell(0);
        else continue;
        target.Draw(kBlendOwn, 0, 0, targets_[k]);
    }
    for (size_t i = 0; i < convert_.size(); ++i) {
        if (convert_[i] < 0) continue;
        // Value 2 is the current one while dressCharacter is 3.
        if (v != 0) commonStates_[i].SetCell(v == convert_[i] + 1 ? kCurrent : code == convert_[i] ? kOver : kNormal);
        else if (menuType_ == 0) commonStates_[i].SetCell(0);
        else continue;
        target.Draw(kBlendOwn, 0, 0, commonStates_[i]);
    }
    for (size_t k = 0; k < modes_.size(); ++k) {
        // Mode 0 is current while dressing by character, mode 1 while a common state applies. Mode
        // 2 is drawn as current at all times, which also keeps Pickable from giving its code.
        const bool current = (k == 0 && v == 0) || (k == 1 && v != 0) || k == 2;
        modes_[k].SetCell(current ? kCurrent : code == kModeFirst + int32_t(k) ? kOver : kNormal);
        target.Draw(kBlendOwn, 0, 0, modes_[k]);
    }
    back_.SetCell(code == kResultClose ? kOver : kNormal);
    target.Draw(kBlendOwn, 0, 0, back_);
    if (viewControl_) control_.Update(target, code);
}

void UDress::DrawDressPage(UDIB& target, int32_t code)
{
    const int32_t c = Character();
    if (showCommon_) {
        for (size_t k = 0; k < targets_.size(); ++k) {
            const int32_t n = int32_t(k);
            targets_[k].SetCell(n == c ? kCurrent : code == kPageTargetFirst + n ? kOver : kNormal);
            target.Draw(kBlendOwn, 0, 0, targets_[k]);
        }
        for (size_t k = 0; k < modes_.size(); ++k) {
            // Dress pages belong to mode 0, so it is shown as current and can't be picked here.
            modes_[k].SetCell(k == 0 ? kCurrent : code == kModeFirst + int32_t(k) ? kOver : kNormal);
            target.Draw(kBlendOwn, 0, 0, modes_[k]);
        }
    }
    const DressEntry* chosen = Chosen();
    // Item 0 gets no whole-body picture on the page.
    if (chosen && chosen->item != 0) target.Draw(kBlendOwn, 0, 0, wholeBody_);
    std::vector<DressEntry>& entries = tables_[size_t(c)];
    for (size_t j = 0; j < entries.size(); ++j) {
        DressEntry& e = entries[j];
        if (!ItemKnown(e.item)) continue;
        // Locked comes before current, so a chosen but locked dress still looks locked.
        e.button.SetCell(!IsDressAvailable(c, e.item) ? kLocked
                         : int32_t(j) == chosen_      ? kCurrent
                         : code == int32_t(j)         ? kOver
                                                      : kNormal);
        target.Draw(kBlendOwn, 0, 0, e.button);
    }
    if (chosen && IsDressAvailable(c, chosen->item)) {
        // Takes off the one that item 0 stores on top: a byte of 3 is level 2. A byte of 0 gives
        // -1, which matches no button.
        const int32_t worn = GetDressLevel(c, chosen->item) - (chosen->item == 0 ? 1 : 0);
        for (LevelButton& b : entries[size_t(chosen_)].levels) {
            const size_t i = size_t(b.position);
            if (i >= convert_.size() || convert_[i] < 0) continue;
            b.image.SetCell(convert_[i] == worn ? kCurrent : code == kLevelFirst + convert_[i] ? kOver : kNormal);
            target.Draw(kBlendOwn, 0, 0, b.image);
        }
    }
    back_.SetCell(code == kResultClose ? kOver : kNormal);
    target.Draw(kBlendOwn, 0, 0, back_);
}

// ---------------------------------------------------------------- decide

bool UDress::Decide()
{
    const int32_t code = GetHitCode();
    if (code < 0) return false;
    const bool menu = GetPage() < 1 || size_t(GetPage()) > tables_.size();
    if (code < kResultToSave) {
        // Set before the action, so whatever it changes, the next Update composes and draws anew.
        SetHitCode(kHitRedraw);
        if (menu) DecideMenu(code);
        else DecideDressPage(code);
        return true;
    }
    // On a dress page the back button leads to the menu; only from the menu does it leave the
    // screen.
    if (code == kResultClose && !menu) {
        SetHitCode(kHitRedraw);
        BackToMenu();
        return true;
    }
    // Leaving the screen: the scene gets its bust-ups back, dressed anew.
    if (layers_) {
        // Without showBu_ the menu had switched this layer off, so the scene needs it on again.
        if (!showBu_) layers_->EnableNodes(kLayerBustup, true);
        layers_->RefreshDressAll();
    }
    return true;
}

void UDress::DecideMenu(int32_t code)
{
    CSystemParameter& sp = GetSystemParameter();
    // Tested first, and consumed even when the view control is off, so these codes can't be taken
    // for a target or state.
    if (code >= kControlFirst && code < kControlFirst + CFreeSightControl::kCodes) {
        if (viewControl_) control_.Apply(code);
        return;
    }
    if (code >= kModeFirst && code < kModeFirst + int32_t(modes_.size())) {
        // Mode 0 returns to dressing by character; mode 1 stores 1, which is the common level
        // value 0.
        sp.dressCharacter = code - kModeFirst;
        RefreshBustups();
        return;
    }
    if (sp.dressCharacter == 0) {
        if (code < int32_t(targets_.size())) OpenDressPage(code);
        return;
    }
    // Accepts only values the table really holds. Entries marked -1 can't match, as Decide lets no
    // negative code through.
    if (std::find(convert_.begin(), convert_.end(), code) != convert_.end()) {
        // Stored plus one, because 0 already means dressing by character.
        sp.dressCharacter = code + 1;
        RefreshBustups();
    }
}

void UDress::DecideDressPage(int32_t code)
{
    CSystemParameter& sp = GetSystemParameter();
    const int32_t c = Character();
    const std::vector<DressEntry>& entries = tables_[size_t(c)];
    if (code < kLevelFirst) {
        // Choosing the current dress again, or an item that is not known, changes nothing.
        if (size_t(code) >= entries.size() || code == chosen_ || !ItemKnown(entries[size_t(code)].item)) return;
        chosen_ = code;
        const int32_t item = entries[size_t(code)].item;
        // Item 0 is worn by setting its byte to 1, its level 0; any other dress clears the byte.
        // This has to precede ComposeWholeBody, which reads the byte back as the dress level.
        if (WearItem* under = FindWear(c, 0)) under->worn = item == 0 ? 1 : 0;
        ComposeWholeBody(c, item, 0);
        RefreshBustups();
        return;
    }
    if (code < kModeFirst) {
        const DressEntry* chosen = Chosen();
        if (!chosen || !IsDressAvailable(c, chosen->item)) return;
        WearItem* wear = FindWear(c, chosen->item);
        // Code 66 is level 2: stored as 2 for a dress, but as 3 for item 0, where 0 must remain
        // free for not worn.
        const uint8_t worn = uint8_t(code - kLevelFirst + (chosen->item == 0 ? 1 : 0));
        if (!wear || wear->worn == worn) return;
        wear->worn = worn;
        // Only after the new level is stored, since the picture's name is built from it.
        ComposeWholeBody(c, chosen->item, 0);
        RefreshBustups();
        return;
    }
    if (!showCommon_) return;
    if (code < kPageTargetFirst) {
        // Mode 1 goes to the menu with a common state; any other mode returns to dressing by
        // character.
        sp.dressCharacter = code - kModeFirst == 1 ? 1 : 0;
        BackToMenu();
        return;
    }
    const int32_t k = code - kPageTargetFirst;
    // Switches straight to another character's page; the current one, or a target without a table,
    // is ignored.
    if (code < kControlFirst && k != c && size_t(k) < tables_.size()) OpenDressPage(k);
}

void UDress::Wheel(float step)
{
    // The wheel has an effect only in free sight mode.
    if (!GetSystemParameter().freeSightMode) return;
    control_.Wheel(step);
    // Forces the next Update to compose the whole canvas, as the pointer itself may not have
    // moved.
    SetHitCode(kHitRedraw);
}
