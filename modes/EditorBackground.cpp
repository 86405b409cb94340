// The scene editor's tab 0 (background and event-CG choice) and the
// placement of the scene's pictures: the base layer, the bust-ups built from
// the characters' switches, their position, pose and dress.
#include <algorithm>
#include <cmath>

#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/NamePattern.h"
#include "core/Gallery.h"
#include "core/SystemParameter.h"
#include "modes/EditorPlacement.h"
#include "modes/Playlist.h"
#include "modes/SceneEditor.h"
#include "modes/ThumbnailSlot.h"
#include "scene/CameraController.h"
#include "scene/ObjectManager.h"
#include "screens/ConfirmKey.h"

namespace {

constexpr uint32_t kButtonNormal = 1, kButtonHovered = 2, kButtonChosen = 3;
constexpr uint32_t kCameraMs = 1000;

// Byte i of a selection code, lowest first: 0 the kind, 1 the page, 2 the entry, 3 the variant.
// The code 0x02050301 is kind 1, page 3, entry 5, variant 2. The unsigned cast keeps the sign bit
// out of the shift.
uint8_t CodeByte(int32_t code, int32_t i) { return uint8_t(uint32_t(code) >> (8 * i)); }

// A null manager means the running scene's own layers.
CVKXXObjectManagerBasic& Layers(CVKXXObjectManagerBasic* manager) { return manager ? *manager : GetObjectManager(); }

// The background name a selection code stands for (kind 0).
std::u16string BackgroundNameOf(const BustupSceneEditor& editor, int32_t code)
{
    // Pages are as long as the tab's thumbnail grid: with 12 places, page 2 and slot 5 give
    // background 29. A layout with another number of places therefore changes what a code means.
    const int32_t n = int32_t(CodeByte(code, 1)) * int32_t(editor.backgroundTab.thumbPositions.size()) +
                      int32_t(CodeByte(code, 2));
    return GetSystemParameter().GetBackgroundName(size_t(n));
}

// The event CG of a selection code (kind 1) on layer 0; false when the
// gallery gives no layers for it.
bool ApplyCGOfCode(int32_t code)
{
    const GalleryEntry* entry =
        GetSystemParameter().gallery.GetVariantEntry(CodeByte(code, 1), CodeByte(code, 2), CodeByte(code, 3));
    if (!entry) return false;
    ThumbnailEntry layers;
    AddThumbnailLayersFromIds(entry->names, layers);
    // Checked before the scene is touched, so a false result leaves the present picture standing.
    if (layers.layers.empty()) return false;
    BustupSceneEditor::ApplyEventCGLayers(nullptr, layers.layers);
    return true;
}

// The selected character and its layer (N - order position); null when none is selected.
SceneCharacter* Selected(BustupSceneEditor& editor, int32_t& layer)
{
    const int32_t s = editor.selectedCharacter;
    if (s < 0 || size_t(s) >= editor.order.size() || !editor.order[size_t(s)].character) return nullptr;
    // With four characters, order position 0 is on layer 4 and position 3 on layer 1; layer 0
    // stays free for the background. On a null result the layer argument is not written.
    layer = int32_t(editor.characters.size()) - s;
    return editor.order[size_t(s)].character;
}

// The character leaves the scene: a placeholder on its layer.
void HideCharacter(SceneCharacter& character, int32_t layer)
{
    // 0 is the middle of the screen, so a character that comes back starts there.
    character.position = 0.0f;
    character.state = SceneCharacter::kOffBit;
    // The layer is replaced rather than removed, which keeps the numbers of the other characters'
    // layers valid.
    LayerNode* node = GetObjectManager().ReplaceLayer(layer, u"reserved", kLayerParts, 0, 0);
    character.layerObject = node ? node->object.get() : nullptr;
}

template <class T>
const T* At(const std::vector<T>& list, int32_t i)
{
    // A negative index gives null too, so callers can pass a switch value or a lookup result
    // unchecked.
    return i >= 0 && size_t(i) < list.size() ? &list[size_t(i)] : nullptr;
}

char16_t LetterAt(std::u16string_view letters, int32_t i)
{
    return i >= 0 && size_t(i) < letters.size() ? letters[size_t(i)] : u'\0';
}

} // namespace

// ---------------------------------------------------------------- the scene's base layer

int32_t BustupSceneEditor::CountShownCharacters(const std::vector<SceneCharacter>* list) const
{
    const std::vector<SceneCharacter>& all = list ? *list : characters;
    return int32_t(std::count_if(all.begin(), all.end(), [](const SceneCharacter& c) { return c.Shown(); }));
}

void BustupSceneEditor::RewriteBackgroundName(std::u16string& name)
{
    std::vector<std::u16string> rule;
    // The list holds the pattern and then its replacement. With fewer than two entries names stay
    // as they are.
    if (!ConfigValue(u"main window", u"sfx bg").AsTextList(rule) || rule.size() < 2) return;
    NamePattern pattern;
    if (!pattern.Compile(rule[0])) {
        LogWrite(1, u"BustupSceneEditor::RewriteBackgroundName : sfx bgの正規表現が正しくありません : %s\n", rule[0]);
        return;
    }
    // The replacement works on a copy, so the caller's name changes only when ReplaceAll reports
    // success.
    std::u16string rewritten = name;
    if (pattern.ReplaceAll(rewritten, rule[1])) name = std::move(rewritten);
}

void BustupSceneEditor::ApplyBackgroundByName(CVKXXObjectManagerBasic* manager, const std::u16string& name)
{
    CVKXXObjectManagerBasic& layers = Layers(manager);
    // The colour adjustment is configured under the background's own name and is set before the
    // bust-ups are recomposed, so that they take the new one.
    layers.SetColourOpB(ConfigValue(u"bu color adjustment", name).AsText());
    // Without this, the extra layers of an earlier event CG would stay above the new background.
    layers.ClearChildren(0);
    layers.ChangeImage(0, name.c_str());
    layers.RecomposeBustups();
}

void BustupSceneEditor::ApplyEventCGLayers(CVKXXObjectManagerBasic* manager, const std::vector<ThumbnailLayerSpec>& list)
{
    CVKXXObjectManagerBasic& layers = Layers(manager);
    layers.SetColourOpB(nullptr);
    layers.ClearChildren(0);
    // The first spec becomes the image of layer 0 and the others its children, in list order. An
    // empty list drops the children but keeps the image.
    if (!list.empty()) {
        layers.ChangeImage(0, list[0].name.c_str());
        for (size_t i = 1; i < list.size(); ++i)
            layers.CreateChild(0, list[i].type, list[i].name.c_str(), list[i].x, list[i].y, 0);
    }
    layers.RecomposeBustups();
}

// Takes a click on entry index. A background is applied at once. An event CG takes two clicks: the
// first stores the entry, marks the variant as not chosen and opens the variant list; the second
// stores the variant, closes the list and applies the picture.
void BustupSceneEditor::ApplySceneBackground(int32_t index)
{
    uint8_t* sel = backgroundSelection;
    BackgroundSelectTab& tab = backgroundTab;
    const bool cg = sel[0] == BackgroundSelectTab::kKindCG;
    // In an open variant list index is a variant, and the entry chosen before it must survive.
    if (!(cg && tab.variantList)) sel[2] = uint8_t(index);
    if (cg) {
        sel[3] = tab.variantList ? uint8_t(index) : BackgroundSelectTab::kNoChoice;
        tab.variantList ^= 1;
    }
    // Taken before Enter, which overwrites the variant byte with 0.
    appliedBackground = BackgroundSelectionCode();
    if (!tab.variantList) {
        storedBackground = appliedBackground;
        if (cg) {
            ApplyCGOfCode(appliedBackground);
        } else {
            // A negative index is cut to a byte above (-1 becomes 255), so it must not be looked
            // up; the empty name stands for no background.
            std::u16string name = index < 0 ? std::u16string() : BackgroundNameOf(*this, appliedBackground);
            if (CountShownCharacters() > 0) RewriteBackgroundName(name);
            ApplyBackgroundByName(nullptr, name);
        }
    }
    // Only a CG click changes which list is shown; a background stays on its page.
    if (cg) tab.Enter();
}

// Brings layer 0 into line with whether characters are shown: the configured rewrite applies while
// at least one is and is undone when none is. delta corrects the count for a change not yet in the
// characters' states; callers that have already updated the state pass 0.
void BustupSceneEditor::RefreshBackgroundForCharacters(int32_t delta)
{
    // A CG entry whose variant list was opened is not applied yet: the scene
    // still shows the stored background.
    int32_t code = appliedBackground;
    if (CodeByte(code, 0) == BackgroundSelectTab::kKindCG && CodeByte(code, 3) == BackgroundSelectTab::kNoChoice)
        code = storedBackground;
    // An event CG has no rewritten form, so its layers are simply set again.
    if (CodeByte(code, 0) == BackgroundSelectTab::kKindCG) {
        ApplyCGOfCode(code);
        return;
    }
    const LayerNode* base = GetObjectManager().GetLayerNode(0);
    const std::u16string current = base ? base->name : std::u16string();
    std::u16string wanted = BackgroundNameOf(*this, code);
    if (CountShownCharacters() + delta > 0) {
        // Already rewritten: a pattern that matches its own result is not
        // applied a second time.
        RewriteBackgroundName(wanted);
        // The scene already shows the rewritten form of the selected background.
        if (wanted == current) return;
        wanted = current;
        RewriteBackgroundName(wanted);
    }
    // With nobody shown, wanted is still the plain name, so a rewritten background goes back to
    // it. Equal names cause no reload.
    if (wanted != current) ApplyBackgroundByName(nullptr, wanted);
}

// ---------------------------------------------------------------- bust-ups

std::u16string BustupSceneEditor::BustupPictureName(const SceneCharacter& c) const
{
    // The lookups below index the switches directly, so a character with an incomplete set gets no
    // name.
    if (c.switches.size() < size_t(SceneCharacter::kSwitches)) return {};
    const auto value = [&](int32_t j) { return c.switches[size_t(j)].value; };
    const char16_t pose = LetterAt(poseLetters, value(SceneCharacter::kPose));
    const char16_t view = LetterAt(viewLetters, value(SceneCharacter::kView));
    // Tables are read through pointers because 0 may be a real table value; only null means the
    // index is outside.
    const int32_t* ngng = At(ngngTable, value(SceneCharacter::kNgng));
    const int32_t* wear = At(c.wearIds, value(SceneCharacter::kWear));
    const int32_t* face = At(c.CurrentFaces(), value(SceneCharacter::kFace));
    const int32_t underWear = value(SceneCharacter::kUnderWear);
    // An index outside its table names no picture.
    if (!pose || !view || !ngng || !wear || !face || underWear < 0) return {};
    // The switch counts underwear from 0 and the picture name from 1.
    return FormatBustupName(c.number, view, *ngng, *wear, underWear + 1, pose, *face);
}

// Builds the selected character's picture from its switches and puts it on its layer. When no
// picture results, the character is hidden and the result is false, so callers need not clean up
// the layer themselves.
bool BustupSceneEditor::ReloadSceneBustup()
{
    int32_t layer = 0;
    SceneCharacter* c = Selected(*this, layer);
    if (!c) return false;
    // A bust-up that comes or goes changes the background's rewrite.
    const bool wasShown = c->Shown();
    const std::u16string name = BustupPictureName(*c);
    LayerNode* node =
        name.empty() ? nullptr : GetObjectManager().ReplaceLayer(layer, name.c_str(), kLayerBustup, 0, 0);
    // A node in state -2 counts as a failed load, just like a missing node or object.
    if (!node || !node->object || node->state == -2) {
        HideCharacter(*c, layer);
        // HideCharacter has already changed the state, so the count is right with a delta of 0.
        if (wasShown) RefreshBackgroundForCharacters(0);
        return false;
    }
    // Cleared before the refresh below, which counts the characters shown.
    c->state = 0;
    if (!wasShown) RefreshBackgroundForCharacters(0);
    c->layerObject = node->object.get();
    const int32_t half = sizes.fullWidth / 2;
    // Position runs from -1 at the left edge to 1 at the right and marks the picture's centre. On
    // a screen 1280 wide, 0.5 gives 960, and a picture 400 wide starts at 760.
    node->object->SetPosition(int32_t(std::floor((c->position + 1.0f) * float(half))) - node->object->Width() / 2, 0);
    return true;
}

void BustupSceneEditor::DragSelectedBustup()
{
    int32_t layer = 0;
    SceneCharacter* c = Selected(*this, layer);
    const Rect& region = settingTab.posRegion;
    const int32_t halfRegion = (region.right - region.left) / 2;
    // A region less than two pixels wide would make the division below one by zero.
    if (!c || halfRegion <= 0) return;
    const int32_t x = std::clamp(GetSystemParameter().cursorX, region.left, region.right);
    // Runs from 0 to 2 across the region: from 100 to 500, the pointer at 400 gives 1.5, stored as
    // position 0.5.
    const float h = float(x - region.left) / float(halfRegion);
    c->position = h - 1.0f;
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    const LayerNode* node = layers.GetLayerNode(layer);
    const int32_t width = node && node->object ? node->object->Width() : 0;
    // Same formula as in ReloadSceneBustup, with h standing for position + 1. Change both
    // together, or the picture will jump at the next reload after a drag.
    layers.ImageAction(layer, 0, 1, int32_t(std::floor(h * float(sizes.fullWidth / 2))) - width / 2, 0, 1);
}

// Takes the pose counted from 1, whereas the pose switch counts from 0. The switch itself is not
// written here, so the caller has to set it first.
void BustupSceneEditor::SelectPose(int32_t pose)
{
    int32_t layer = 0;
    SceneCharacter* c = Selected(*this, layer);
    if (!c) return;
    // A pose without a face list leaves the face switch empty: no picture.
    c->currentFaces = pose >= 1 && size_t(pose - 1) < c->faces.size() ? pose - 1 : -1;
    CharacterSwitch& face = c->switches[SceneCharacter::kFace];
    // Each pose has its own number of faces, so the option boxes are made anew and the face goes
    // back to 0; an old index could lie outside the new list.
    face.options.assign(c->CurrentFaces().size(), DIBRect{});
    if (const SwitchLayout* l = At(switchLayouts, int32_t(SceneCharacter::kFace))) LayoutSwitchOptions(face, *l, true);
    else face.value = 0;
    // Comes after the face list and face switch are set, since the picture name is built from
    // both.
    ReloadSceneBustup();
    // The camera moves only when the layer gives a key and that key has a configured position;
    // otherwise it stays where it is.
    const char16_t* key = GetObjectManager().CameraKeyOf(layer);
    if (!key) return;
    const auto& positions = GetSystemParameter().cameraPositions;
    const auto it = positions.find(key);
    if (it != positions.end()) GetCameraController().SetTarget(kCameraMs, it->second.x, it->second.y);
}

// Called for when the wanted combination may have no picture: starts from the current pose, view
// and wear, searches for a registered picture and writes what was found back into the switches and
// the stored dress choice.
void BustupSceneEditor::FindBustupVariant()
{
    int32_t layer = 0;
    SceneCharacter* c = Selected(*this, layer);
    if (!c) return;
    const int32_t* wear = At(c->wearIds, c->switches[SceneCharacter::kWear].value);
    const char16_t view = LetterAt(viewLetters, c->switches[SceneCharacter::kView].value);
    if (!wear || !view) {
        ReloadSceneBustup();   // no name: the character is hidden
        return;
    }
    const int32_t pose = c->switches[SceneCharacter::kPose].value;
    BustupVariantQuery query;
    query.character = c->number;
    query.view = view;
    query.wearId = *wear;
    query.poseLetters = poseLetters;
    query.pose = pose;
    query.underWearCount = c->underWearCount;
    query.ngngTable = &ngngTable;
    // Character numbers start at 1, the stored dress choices at 0.
    query.ngngIndex = CurrentNgngIndex(c->number - 1, *wear);
    const BustupVariant found = SearchBustupVariant(query, IsPictureRegistered);
    if (!found.found) {
        // Neither the pose nor 'a' nor 'b' has the wear: the switches stay
        // within their options and the character leaves the scene.
        const bool wasShown = c->Shown();
        HideCharacter(*c, layer);
        if (wasShown) RefreshBackgroundForCharacters(0);
        return;
    }
    // The choice is stored before the reload.
    SetDressChoice(c->number - 1, ngngTable, *wear, found.ngngIndex, true);
    c->switches[SceneCharacter::kUnderWear].value = found.underWear;
    // With the same pose a reload is enough, which keeps the chosen face. Another pose needs
    // SelectPose for its own face list, and that resets the face.
    if (found.pose == pose) {
        ReloadSceneBustup();
        return;
    }
    c->switches[SceneCharacter::kPose].value = found.pose;
    SelectPose(found.pose + 1);
}

// The argument is a place in the display order, not a character number. The switch values are
// kept; only the option boxes are laid out.
bool BustupSceneEditor::ShowCharacterSwitches(int32_t position)
{
    if (position < 0 || size_t(position) >= order.size() || !order[size_t(position)].character) return false;
    SceneCharacter& c = *order[size_t(position)].character;
    for (size_t j = 0; j < c.switches.size() && j < switchLayouts.size(); ++j) {
        // With no options left, the layout call below has nothing to place for this switch.
        if (switchLayouts[j].repeatX == 0) c.switches[j].options.clear();
        LayoutSwitchOptions(c.switches[j], switchLayouts[j], false);
    }
    // Cell 2 exists only in an icon with at least three cells.
    if (c.icon.cellCount >= 3) c.icon.SetCell(2);
    return true;
}

void BustupSceneEditor::LayoutSwitchOptions(CharacterSwitch& sw, const SwitchLayout& layout, bool reset) const
{
    // Options are only placed here; the caller decides how many there are by sizing the vector.
    if (reset) sw.value = 0;
    const DIBRect& cell = settingTab.switchButton.cell;
    int32_t column = 0, y = layout.posY;
    for (DIBRect& box : sw.options) {
        // With repeatX 3, option 4 falls in column 1 of the second row: posX + spaceX, posY +
        // spaceY.
        box = DIBRect{layout.posX + column * layout.spaceX, y, cell.width, cell.height};
        // A layout without a row length keeps every option on one row.
        if (++column == layout.repeatX) {
            column = 0;
            y += layout.spaceY;
        }
    }
}

void BustupSceneEditor::SetDressChoice(int32_t character, const std::vector<int32_t>& table, int32_t wearId,
                                       int32_t ngngIndex, bool wearTableOnly) const
{
    ::SetDressChoice(GetSystemParameter(), character, table, wearId, ngngIndex, wearTableOnly);
}

int32_t BustupSceneEditor::CurrentNgngIndex(int32_t character, int32_t wearId) const
{
    return ::CurrentNgngIndex(GetSystemParameter(), ngngTable, character, wearId);
}

int32_t BustupSceneEditor::NgngIndexOf(int32_t value) const { return ::NgngIndexOf(ngngTable, value); }

// ---------------------------------------------------------------- tab 0

bool BackgroundSelectTab::Init(const ValueNode* node)
{
    // The fallback image gives the canvas a base to draw even when the layout names none.
    if (!LoadImageSpecNode(FindValueChild(node, "base"), base)) LoadImageByName(u"transparent", base);
    // Released first, so that a layout without this image does not keep the one from an earlier
    // Init.
    barBase.Release();
    LoadImageSpecNode(FindValueChild(node, "bar_base"), barBase);
    const ValueNode* font = FindValueChild(node, "number_font");
    numberFont.Release();
    // A font image with too few cells is divided again, so that the count drawing can pick its
    // cells.
    if (LoadImageSpecNode(font, numberFont) && numberFont.cellCount < kThumbnailCountCells)
        numberFont.SetCellCount(kThumbnailCountCells);
    const ValueNode* step = FindValueChild(font, "next_pos");
    numberStep = Point{GetValueInt(GetValueChildAt(step, 0)), GetValueInt(GetValueChildAt(step, 1))};

    const ValueNode* pages = FindValueChild(node, "page_select");
    // Exactly two lists are required because Click stores the list's index as the kind of
    // selection: 0 backgrounds, 1 event CGs.
    if (!pages || pages->type != kValueArray || GetValueChildCount(pages) != 2) {
        LogWrite(1, u"BackgroundSelectTab::Init : page_selectは2つのリストではありません\n");
        return false;
    }
    for (int32_t g = 0; g < 2; ++g) {
        const ValueNode* group = GetValueChildAt(pages, g);
        if (!group || group->type != kValueArray) {
            LogWrite(1, u"BackgroundSelectTab::Init : page_selectは2つのリストではありません\n");
            return false;
        }
        pageButtons[g].clear();
        // The button is added whether or not its image loads, so its index keeps matching the page
        // number.
        for (const ValueNode* b = group->value.child; b; b = b->next) LoadImageSpecNode(b, pageButtons[g].emplace_back());
    }
    thumbPositions.clear();
    if (const ValueNode* list = FindValueChild(node, "thumb_pos"); list && list->type == kValueArray)
        for (const ValueNode* p = list->value.child; p; p = p->next)
            thumbPositions.push_back(Point{GetValueInt(GetValueChildAt(p, 0)), GetValueInt(GetValueChildAt(p, 1))});
    // Needs the number of thumbnail places, so it comes after the list above.
    scrollBar.Load(FindValueChild(node, "scroll_bar"), int32_t(thumbPositions.size()));
    return true;
}

// Clears both groups before marking one button, so at most one is chosen across the two. Arguments
// outside the groups leave none chosen. Hover skips buttons in the chosen cell, so the mark
// survives pointer movement.
void BackgroundSelectTab::SetPageButtons(int32_t group, int32_t k)
{
    for (auto& buttons : pageButtons)
        for (UDIB& b : buttons) b.SetCell(kButtonNormal);
    if (group >= 0 && group < 2 && k >= 0 && size_t(k) < pageButtons[group].size())
        pageButtons[group][size_t(k)].SetCell(kButtonChosen);
}

// Hover ids count places on the screen and lists count entries; this is the difference between
// them. At scroll position 2 with four items per row, place 0 shows entry 8.
int32_t BackgroundSelectTab::FirstShown() const { return variantList ? scrollBar.position * scrollBar.itemsPerRow : 0; }

bool BackgroundSelectTab::Selectable(int32_t entry)
{
    const uint8_t* sel = editor.backgroundSelection;
    // Places beyond the end of the list are empty and cannot be chosen.
    if (entry < 0 || size_t(entry) >= ShownJobs().size()) return false;
    if (sel[0] != kKindCG) return true;
    CCGGallery& gallery = GetSystemParameter().gallery;
    // On a CG page an entry opens its variant list, so an unlocked variant within it is enough; in
    // the variant list the variant itself must be unlocked.
    if (!variantList) return gallery.PageHasUnlocked(sel[1], entry);
    GalleryEntry* variant = gallery.GetVariantEntry(sel[1], sel[2], entry);
    return variant && gallery.IsEntryUnlocked(*variant);
}

void BackgroundSelectTab::Enter()
{
    const int32_t code = editor.BackgroundSelectionCode();
    // The thumbnails are rebuilt only for a changed selection; entering again with the same one
    // keeps the finished pictures.
    if (code != lastShownCode) {
        lastShownCode = code;
        const uint8_t* sel = editor.backgroundSelection;
        const int32_t perPage = int32_t(thumbPositions.size());
        CSystemParameter& sp = GetSystemParameter();
        CCGGallery& gallery = sp.gallery;
        const std::u16string cgName = ConfigValue(u"museum phase - cg", u"thumbnail name").Text();
        int32_t count = 0;
        if (variantList) {
            const GalleryGroup* group = sel[1] < gallery.groups.size() ? &gallery.groups[sel[1]] : nullptr;
            count = group && sel[2] < group->size() ? int32_t((*group)[sel[2]].size()) : 0;
            scrollBar.SetItemCount(count);
        } else {
            // With 40 backgrounds and 12 places, page 3 has 4 entries; page 4 would have -8, which
            // the clamp turns into 0.
            count = sel[0] == kKindCG ? gallery.PageCount(sel[1])
                                      : int32_t(sp.backgroundNames.size()) - int32_t(sel[1]) * perPage;
            count = std::clamp(count, 0, perPage);
            scrollBar.SetItemCount(0);
        }
        ThumbnailJobOwner& jobs = editor.thumbnailJobs;
        // The job owner lets go of the list before it is cleared and refilled, and gets it back
        // once the entries are complete.
        jobs.SetJobs(nullptr);
        // A deque leaves existing elements in place when it grows at the end.
        std::deque<ThumbnailEntry>& list = ShownJobs();
        list.clear();
        for (int32_t k = 0; k < count; ++k) {
            ThumbnailEntry& entry = list.emplace_back();
            entry.key = k;
            entry.geometry = &editor.sizes;
            bool queued = false;
            if (variantList) {
                // The configured name takes page and entry; the added part takes the variant.
                entry.name = FormatText(cgName + u"_%d", sel[1], sel[2], k);
                if (GalleryEntry* v = gallery.GetVariantEntry(sel[1], sel[2], k)) {
                    AddThumbnailLayersFromIds(v->names, entry);
                    queued = gallery.IsEntryUnlocked(*v);
                }
            } else if (sel[0] == kKindCG) {
                entry.name = FormatText(cgName, sel[1], k);
                // Variant 0 stands for the whole entry on the page.
                if (const GalleryEntry* first = gallery.GetVariantEntry(sel[1], k, 0))
                    AddThumbnailLayersFromIds(first->names, entry);
                queued = gallery.PageHasUnlocked(sel[1], k);
            } else {
                entry.name = FormatText(u"bg_thumb%d_%d", sel[1], k);
                entry.layers.push_back(
                    ThumbnailLayerSpec{sp.GetBackgroundName(size_t(sel[1] * perPage + k)), kLayerBase, 0, 0});
                queued = true;
            }
            // Set last, when name and layers are filled in. Locked entries are not queued but stay
            // in the list, so that list indices remain entry numbers.
            if (queued) entry.state.store(kThumbnailQueued);
        }
        jobs.SetJobs(&list);
        DrawCanvas();
    }
    // The variant is chosen afresh from the open list.
    editor.backgroundSelection[3] = 0;
    editor.ShowNotice(0, BustupSceneEditor::kMenuBase);
}

void BackgroundSelectTab::DrawCanvas()
{
    const int32_t count = int32_t(ShownJobs().size());
    const int32_t perPage = int32_t(thumbPositions.size());
    // With 20 entries, the first shown being 16 and 12 places, 4 are visible.
    const int32_t visible = std::clamp(count - FirstShown(), 0, perPage);
    // Sub-image k belongs to place k - 1, so those beyond the last visible entry are made
    // transparent.
    for (uint32_t k = 1; base.HasSubImageArray() && k < base.subImageCount; ++k)
        base.SubImage(k).opacity = int32_t(k) <= visible ? 255 : 0;
    if (canvas.Width() != editor.sizes.fullWidth || canvas.Height() != editor.sizes.fullHeight)
        canvas.Create(editor.sizes.fullWidth, editor.sizes.fullHeight);
    canvas.Clear();
    canvas.Draw(kBlendOwn, 0, 0, base);
    // Runs to the end of the list; DrawSlot drops entries below the grid.
    for (int32_t i = FirstShown(); i < count; ++i) DrawSlot(canvas, i, false);
    if (variantList) canvas.Draw(kBlendOwn, 0, 0, barBase);
}

void BackgroundSelectTab::DrawSlot(UDIB& target, int32_t entry, bool hovered)
{
    std::deque<ThumbnailEntry>& list = ShownJobs();
    const int32_t slot = entry - FirstShown();
    if (entry < 0 || size_t(entry) >= list.size() || slot < 0 || size_t(slot) >= thumbPositions.size()) return;
    const Point at = thumbPositions[size_t(slot)];
    DrawThumbnailPicture(target, at, list[size_t(entry)], editor.loading, hovered);
    // The unlocked and total numbers belong to CG entries on a page; backgrounds and single
    // variants have none.
    if (variantList || editor.backgroundSelection[0] != kKindCG || numberFont.cellCount == 0) return;
    int32_t total = 0;
    const int32_t unlocked = GetSystemParameter().gallery.PageUnlockedCount(editor.backgroundSelection[1], entry, total);
    DrawThumbnailCount(target, numberFont, at, numberStep, total, unlocked);
}

// Redraws one place of the canvas when its thumbnail changes, without touching the rest.
void BackgroundSelectTab::RedrawCanvasSlot(int32_t entry)
{
    const int32_t slot = entry - FirstShown();
    if (slot < 0 || size_t(slot) >= thumbPositions.size()) return;
    const Point at = thumbPositions[size_t(slot)];
    const UDIB& loading = editor.loading;
    // The area covers both the thumbnail and the loading picture, which may stick out: at x 100
    // with offset -10, it starts at 90. A smaller area would leave parts of the loading picture
    // behind.
    const int32_t left = std::min(at.x, at.x + loading.offsetX), top = std::min(at.y, at.y + loading.offsetY);
    const int32_t right = std::max(at.x + editor.sizes.reducedWidth, at.x + loading.offsetX + loading.cell.width);
    const int32_t bottom = std::max(at.y + editor.sizes.reducedHeight, at.y + loading.offsetY + loading.cell.height);
    const DIBRect area{left, top, right - left, bottom - top};
    canvas.Fill(&area, 0);
    canvas.Draw(kBlendOwn, area.x, area.y, base, &area);
    if (variantList) canvas.Draw(kBlendOwn, area.x, area.y, barBase, &area);
    DrawSlot(canvas, entry, false);
}

bool BackgroundSelectTab::Update(int32_t& hoverId, int32_t x, int32_t y)
{
    int32_t id = hoverId;
    bool dragged = false;   // the rows moved: the canvas is drawn again
    // An id the caller has already found takes precedence, and the tab's own parts are then not
    // tested.
    if (id == -1) {
        const DIBRect size{0, 0, editor.sizes.reducedWidth, editor.sizes.reducedHeight};
        for (size_t slot = 0; slot < thumbPositions.size() && id == -1; ++slot) {
            const int32_t entry = int32_t(slot) + FirstShown();
            const DIBRect box{thumbPositions[slot].x, thumbPositions[slot].y, size.width, size.height};
            if (BoxHolds(box, x, y) && Selectable(entry)) id = int32_t(slot);
        }
        if (id == -1 && variantList) {
            const UDIB& bar = scrollBar.image;
            const DIBRect box{bar.offsetX, scrollBar.trackTop, bar.Width(), bar.Height()};
            // The bar takes the pointer only while the key is held; a mere hover leaves the id at
            // -1.
            if (BoxHolds(box, x, y) && IsConfirmKeyDown()) {
                dragged = scrollBar.Drag(y);
                id = BustupSceneEditor::kScrollBarId;
            }
        }
    }
    // Button ids run on through both groups; Click divides them again in the same order.
    int32_t number = BustupSceneEditor::kPageButtonBase;
    for (auto& buttons : pageButtons)
        for (UDIB& b : buttons) {
            if (id == -1 && b.currentCell < kButtonChosen && b.HitTest(x, y)) id = number;
            ++number;
        }

    // Handed over as context because only a lambda without captures converts to a plain function
    // pointer.
    struct Poll {
        BackgroundSelectTab* tab;
        bool redrawn;
    } poll{this, false};
    uint8_t done = 0;
    // Polled before the early return below, so finished thumbnails appear even while the pointer
    // rests.
    QueueThumbnailJob(
        editor.thumbnailJobs, &poll,
        [](void* context, size_t index) {
            auto* p = static_cast<Poll*>(context);
            p->tab->RedrawCanvasSlot(int32_t(index));
            p->redrawn = true;
        },
        done);

    hoverId = id;
    const int32_t old = editor.hoverId;
    if (id == old) return poll.redrawn || dragged;
    bool buttonChanged = false;
    number = BustupSceneEditor::kPageButtonBase;
    for (auto& buttons : pageButtons)
        for (UDIB& b : buttons) {
            // The chosen page button is skipped, or the hover would wipe out its mark.
            if (b.currentCell < kButtonChosen && b.SetCell(number == id ? kButtonHovered : kButtonNormal))
                buttonChanged = true;
            ++number;
        }
    const auto thumbnail = [](int32_t v) { return v >= 0 && v < BustupSceneEditor::kPageButtonBase; };
    // A slot the poll drew is shown in this frame whatever the pointer did.
    return thumbnail(id) || (id == -1 && thumbnail(old)) || buttonChanged || old == BustupSceneEditor::kRefresh ||
           id == BustupSceneEditor::kScrollBarId || poll.redrawn;
}

void BackgroundSelectTab::Draw(UDIB& target, int32_t hoverId, bool refresh)
{
    refresh = refresh || hoverId == BustupSceneEditor::kRefresh;
    // Scrolling changes which entry stands in each place, so the stored canvas no longer fits.
    if (variantList && (refresh || hoverId == BustupSceneEditor::kScrollBarId))
        DrawCanvas();
    target.Draw(kBlendOwn, 0, 0, canvas);
    for (auto& buttons : pageButtons)
        for (UDIB& b : buttons) target.Draw(kBlendOwn, 0, 0, b);
    if (hoverId >= 0 && hoverId < BustupSceneEditor::kPageButtonBase) {
        const int32_t entry = hoverId + FirstShown();
        std::deque<ThumbnailEntry>& list = ShownJobs();
        // Only a finished thumbnail has a picture to put over the canvas; otherwise what DrawSlot
        // painted stays visible.
        if (size_t(hoverId) < thumbPositions.size() && size_t(entry) < list.size() &&
            list[size_t(entry)].state.load() == kThumbnailDone) {
            const Point at = thumbPositions[size_t(hoverId)];
            target.Draw(kBlendCopy, at.x, at.y, list[size_t(entry)].image);
        }
    }
    if (variantList) scrollBar.Draw(target);
}

bool BackgroundSelectTab::Click()
{
    const int32_t id = editor.hoverId;
    if (id >= 0 && id < BustupSceneEditor::kPageButtonBase) {
        const int32_t entry = id + FirstShown();
        if (Selectable(entry)) {
            editor.ApplySceneBackground(entry);
            // Makes the next Draw treat the tab as changed, including the canvas of a variant
            // list.
            editor.hoverId = BustupSceneEditor::kRefresh;
        }
        // A click on a thumbnail that cannot be chosen is still taken, with no effect.
        return true;
    }
    int32_t k = id - BustupSceneEditor::kPageButtonBase;
    if (k < 0 || id >= BustupSceneEditor::kScrollBarId) return true;
    int32_t group = 0;
    // With five buttons in the first group, button 7 is number 2 of the second.
    if (size_t(k) >= pageButtons[0].size()) {
        k -= int32_t(pageButtons[0].size());
        group = 1;
    }
    if (size_t(k) >= pageButtons[group].size()) return true;
    SetPageButtons(group, k);
    // Closed before Enter, which picks the list and its length by this flag.
    variantList = 0;
    uint8_t* sel = editor.backgroundSelection;
    sel[0] = uint8_t(group);
    sel[1] = uint8_t(k);
    // The new page has no entry chosen yet. The changed bytes give a new code, which makes Enter
    // rebuild the thumbnails.
    sel[2] = kNoChoice;
    editor.hoverId = BustupSceneEditor::kRefresh;
    Enter();
    return true;
}
