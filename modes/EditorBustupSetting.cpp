// The scene editor's tab 1: which characters stand in the scene, in which
// order from the front, where along the screen, and how each looks (pose,
// view, ngng, wear, under-wear, face). The layout also defines the
// characters and the six switch layouts.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/MainWindow.h"
#include "core/SystemParameter.h"
#include "modes/EditorPlacement.h"
#include "modes/SceneEditor.h"
#include "platform/Messages.h"
#include "scene/CameraController.h"
#include "scene/ObjectManager.h"
#include "screens/ConfirmKey.h"
#include "screens/DressScreen.h"

namespace {

// Passed with each camera call in these methods: aiming at a selected character's layer, aiming
// again after a view change, and going back to 0, 0 when the selection ends.
constexpr uint32_t kCameraMs = 1000;
// Init refuses a layout whose "switchs" array has any other length, because the rows are indexed
// by switch number from 0 to this count minus one.
constexpr int32_t kSwitchLayouts = SceneCharacter::kSwitches;
// Option cells of the "switch" button, and its blend modes.
constexpr uint32_t kOptionNormal = 0, kOptionChosen = 1, kOptionMissing = 2;
constexpr int32_t kBlendAvailable = kBlendAlpha, kBlendLocked = kBlendGrey;
// The ngng digit of the pose probes and of the under-wear probes.
constexpr int32_t kPoseProbeNgng = 5, kUnderWearProbeNgng = 0;
// Update leaves an icon on this cell alone, so moving the pointer over it or away from it does not
// wipe the mark. SelectCharacter and ForgetCharacterSelection put the icon back to cell 0.
constexpr uint32_t kIconSelected = 2;
// The under-wear variant is one digit of a picture name.
constexpr int32_t kMaxUnderWear = 9;

// The list is emptied first, so a missing node or one that is not an array gives an empty list
// instead of keeping old values.
void IntList(const ValueNode* node, std::vector<int32_t>& out)
{
    out.clear();
    if (node && node->type == kValueArray)
        for (const ValueNode* v = node->value.child; v; v = v->next) out.push_back(GetValueInt(v));
}

// A missing node or one of another type gives an empty string. For the letter tables this means a
// switch with no options.
std::u16string TextOf(const ValueNode* node)
{
    const char16_t* text = node && node->type == kValueString ? ValueToText(node) : nullptr;
    return text ? std::u16string(text) : std::u16string();
}

bool MainWindowActive()
{
    const MainWindow* window = GetMainWindow();
    return window && window->IsActive();
}

} // namespace

// Fills the tab's images and also the editor's shared tables: switch layouts, letters, ngng
// values, characters and their order. It returns false when "switchs" has the wrong count or
// "characters" is not an array; what was read before that point has already been replaced.
bool BustupSettingTab::Init(const ValueNode* node)
{
    if (!LoadImageSpecNode(FindValueChild(node, "base"), base)) LoadImageByName(u"transparent", base);
    const ValueNode* buttons = FindValueChild(node, "buttons");
    struct Button {
        const char* key;
        UDIB* image;
    } const list[] = {{"order_up", &orderUp},         {"order_down", &orderDown}, {"on_off_button", &onOffButton},
                      {"pos_pointer", &posPointer}, {"switch", &switchButton}};
    for (const Button& b : list) {
        b.image->Release();
        LoadImageSpecNode(FindValueChild(buttons, b.key), *b.image);
    }
    const ValueNode* region = FindValueChild(node, "pos_region");
    const int32_t rx = GetValueInt(GetValueChildAt(region, 0)), ry = GetValueInt(GetValueChildAt(region, 1));
    // The layout gives x, y, width and height, while the rect keeps edges: 100, 500, 400, 20
    // becomes left 100, top 500, right 500, bottom 520.
    posRegion = Rect{rx, ry, rx + GetValueInt(GetValueChildAt(region, 2)), ry + GetValueInt(GetValueChildAt(region, 3))};

    const ValueNode* switches = FindValueChild(node, "switchs");
    if (!switches || switches->type != kValueArray || GetValueChildCount(switches) != kSwitchLayouts) {
        LogWrite(1, u"BustupSettingTab::Init : switchsは6個ではありません\n");
        return false;
    }
    editor.switchLayouts.clear();
    for (const ValueNode* s = switches->value.child; s; s = s->next) {
        const ValueNode* pos = FindValueChild(s, "pos");
        const ValueNode* space = FindValueChild(s, "space");
        editor.switchLayouts.push_back(SwitchLayout{GetValueInt(GetValueChildAt(pos, 0)), GetValueInt(GetValueChildAt(pos, 1)),
                                                    GetValueInt(GetValueChildAt(space, 0)),
                                                    GetValueInt(GetValueChildAt(space, 1)),
                                                    GetValueInt(FindValueChild(s, "repeat_x"))});
    }
    // Each letter is one option: option k of the pose row stands for poseLetters[k], and likewise
    // for the view row. The string lengths therefore decide how many options those rows get below.
    editor.poseLetters = TextOf(FindValueChild(node, "pose_signature"));
    editor.viewLetters = TextOf(FindValueChild(node, "view_signature"));
    IntList(FindValueChild(node, "ngng_convert_table"), editor.ngngTable);

    const ValueNode* characters = FindValueChild(node, "characters");
    if (!characters || characters->type != kValueArray) {
        LogWrite(1, u"BustupSettingTab::Init : charactersがありません\n");
        return false;
    }
    const size_t count = size_t(GetValueChildCount(characters));
    // Both lists get their full size here, before the loop takes addresses. The order entries
    // point into this vector, so adding or removing characters later would leave those pointers
    // dangling.
    editor.characters.assign(count, SceneCharacter());
    editor.order.assign(count, CharacterOrderEntry());
    editor.selectedCharacter = -1;
    size_t c = 0;
    for (const ValueNode* entry = characters->value.child; entry && c < count; entry = entry->next, ++c) {
        SceneCharacter& ch = editor.characters[c];
        CharacterOrderEntry& place = editor.order[c];
        // Numbers start at 1. Code that indexes a table by character subtracts one again, as the
        // dress calls and the slot loader do.
        ch.number = int32_t(c) + 1;
        if (LoadImageSpecNode(FindValueChild(entry, "icon"), ch.icon)) {
            // The icon's offset moves to the order entry because it belongs to the place in the
            // row, not to the character. When two characters are swapped, their icons change
            // places with them. The image's own offset is zeroed so that the place alone positions
            // it.
            place.iconX = ch.icon.offsetX;
            place.iconY = ch.icon.offsetY;
            ch.icon.offsetX = ch.icon.offsetY = 0;
        }
        const ValueNode* info = FindValueChild(entry, "info");
        IntList(FindValueChild(info, "wear"), ch.wearIds);
        ch.faces.clear();
        // One list of faces per pose, picked through currentFaces. An entry that is not an array
        // still adds an empty list, so the later poses keep their index.
        if (const ValueNode* faces = FindValueChild(info, "face"); faces && faces->type == kValueArray)
            for (const ValueNode* f = faces->value.child; f; f = f->next) IntList(f, ch.faces.emplace_back());
        const int32_t underWear = GetValueInt(FindValueChild(info, "under_wear"));
        // A count of 12 becomes 9 and is logged below; a negative count becomes 0 without a
        // message, leaving the row without options.
        ch.underWearCount = std::clamp(underWear, 0, kMaxUnderWear);
        if (underWear > kMaxUnderWear)
            LogWrite(1, u"BustupSettingTab::Init : under_wearが多すぎます : %d\n", underWear);
        // Has to be set before the option counts are taken, since the last count comes from
        // CurrentFaces().
        ch.currentFaces = ch.faces.empty() ? -1 : 0;
        // The sequence must follow the switch indices (pose, view, ngng, wear, under-wear, face),
        // because j picks both the count here and the switch it goes to.
        const size_t options[kSwitchLayouts] = {editor.poseLetters.size(), editor.viewLetters.size(),
                                                editor.ngngTable.size(),    ch.wearIds.size(),
                                                size_t(ch.underWearCount), ch.CurrentFaces().size()};
        for (int32_t j = 0; j < kSwitchLayouts; ++j) ch.switches[size_t(j)] = CharacterSwitch{0, std::vector<DIBRect>(options[j])};
        place.character = &ch;
    }
    return true;
}

void BustupSettingTab::Enter() { editor.ShowNotice(1, BustupSceneEditor::kMenuBase + 1); }

// Finds what the pointer is on and sets the hover cells. The return value says whether the hovered
// id changed; redraw is set apart from it, for changes that happen while the id stays the same.
bool BustupSettingTab::Update(int32_t& hoverId, int32_t x, int32_t y, bool& redraw)
{
    int32_t id = hoverId;
    const bool active = MainWindowActive();
    // Holding the middle button, or left and right together, takes hold of the position pointer
    // wherever the mouse is, overriding an id that was already found.
    const bool pointerHeld = platform::IsKeyDown(platform::VK_MBUTTON) ||
                             (platform::IsKeyDown(platform::VK_LBUTTON) && platform::IsKeyDown(platform::VK_RBUTTON));
    if (active && pointerHeld) id = kPosition;
    if (id == -1) {
        if (orderUp.HitTest(x, y)) {
            id = kOrderUp;
        } else if (orderDown.HitTest(x, y)) {
            id = kOrderDown;
        } else if (x >= posRegion.left && x <= posRegion.right && y >= posRegion.top && y < posRegion.bottom) {
            id = kPosition;
        } else {
            for (size_t i = 0; i < editor.order.size() && id == -1; ++i) {
                const CharacterOrderEntry& place = editor.order[i];
                // The on/off button is tested before the icon at the same place because Draw
                // paints it over the icon.
                if (onOffButton.HitTest(x - place.iconX, y - place.iconY))
                    id = kOnOffBase + int32_t(i);
                else if (place.character && place.character->icon.HitTest(x - place.iconX, y - place.iconY))
                    id = kIconBase + int32_t(i);
            }
        }
    }
    const int32_t s = editor.selectedCharacter;
    if (id < 1 && s >= 0 && size_t(s) < editor.order.size() && editor.order[size_t(s)].character) {
        const SceneCharacter& c = *editor.order[size_t(s)].character;
        // An option's id is kSwitchBase * (j + 1) + k, which Click takes apart again: row 2,
        // option 3 gives 3 * kSwitchBase + 3, then 3 - 1 = 2 and remainder 3. This needs fewer
        // than kSwitchBase options per row. The boxes tested here get their size in
        // DrawCharacterSwitches.
        for (size_t j = 0; j < c.switches.size() && id < 1; ++j)
            for (size_t k = 0; k < c.switches[j].options.size() && id < 1; ++k)
                if (BoxHolds(c.switches[j].options[k], x, y)) id = kSwitchBase * int32_t(j + 1) + int32_t(k);
    }
    if (id < 1 && base.HitTest(x, y)) id = kPanel;
    if (editor.freeSight.HitTest(id, Point{x, y})) redraw = true;
    // Stands before the comparison of ids, so a drag goes on from call to call although the
    // hovered id no longer changes.
    if (id == kPosition && active && IsConfirmKeyDown()) {
        editor.DragSelectedBustup();
        redraw = true;
    }
    hoverId = id;
    // After a click editor.hoverId holds kRefresh instead of the id under the pointer, so the next
    // call gets past this line and sets the cells anew.
    if (id == editor.hoverId) return false;
    orderUp.SetCell(id == kOrderUp ? 2 : 1);
    orderDown.SetCell(id == kOrderDown ? 2 : 1);
    posPointer.SetCell(id == kPosition ? 1 : 0);
    for (size_t i = 0; i < editor.order.size(); ++i) {
        SceneCharacter* c = editor.order[i].character;
        if (!c) continue;
        // Replaces the hovered bit and keeps the others. Draw uses the whole state as the cell
        // number of the on/off button, so the bits together choose its picture.
        c->state = (c->state & ~SceneCharacter::kHoveredBit) |
                   (id == kOnOffBase + int32_t(i) ? SceneCharacter::kHoveredBit : 0);
        if (c->icon.currentCell != kIconSelected) c->icon.SetCell(id == kIconBase + int32_t(i) ? 1 : 0);
    }
    editor.freeSight.SetCells(id);
    return true;
}

void BustupSettingTab::Draw(UDIB& target)
{
    editor.DrawCharacterSwitches(target);
    editor.freeSight.Draw(target);
    target.Draw(kBlendOwn, 0, 0, orderUp);
    target.Draw(kBlendOwn, 0, 0, orderDown);
    const int32_t s = editor.selectedCharacter;
    if (s >= 0 && size_t(s) < editor.order.size() && editor.order[size_t(s)].character) {
        // Position 0 is the middle of the region and half its width is one unit. In a region 400
        // wide, 0.5 shifts the pointer by 100 and -0.5 by -100.
        const int32_t half = (posRegion.right - posRegion.left) / 2;
        const float position = editor.order[size_t(s)].character->position;
        target.Draw(kBlendOwn, int32_t(std::floor(position * float(half))), 0, posPointer);
    }
    for (const CharacterOrderEntry& place : editor.order) {
        if (!place.character) continue;
        onOffButton.SetCell(uint32_t(place.character->state));
        target.Draw(kBlendOwn, place.iconX, place.iconY, place.character->icon);
        target.Draw(kBlendOwn, place.iconX, place.iconY, onOffButton);
    }
}

// Branches that act fall through to the end and ask for a refresh. A click on the bare panel, on
// an unknown id or on an option that no longer exists returns before that.
bool BustupSettingTab::Click()
{
    const int32_t id = editor.hoverId;
    const int32_t s = editor.selectedCharacter;
    const int32_t n = int32_t(editor.order.size());
    const bool selected = s >= 0 && s < n;
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    // Order position s lives on layer n - s: moving it forward swaps it with
    // the next layer up.
    const auto swapWith = [&](int32_t other) {
        // The character pointers are swapped, not the entries, so the icon places stay put. Layers
        // and selection must follow together: with 5 characters, moving position 2 up trades
        // layers 3 and 4 and selects position 1.
        std::swap(editor.order[size_t(s)].character, editor.order[size_t(other)].character);
        layers.SwapLayers(n - s, n - other);
        editor.selectedCharacter = other;
    };
    if (id == kPanel) return true;
    if (id == kOrderUp) {
        if (selected && s >= 1) swapWith(s - 1);
    } else if (id == kOrderDown) {
        if (selected && s < n - 1) swapWith(s + 1);
    } else if (id == kPosition) {
        editor.DragSelectedBustup();
    } else if (id >= kOnOffBase && id < kOnOffBase + n) {
        editor.SelectCharacter(id - kOnOffBase, false);
    } else if (id >= kIconBase && id < kIconBase + n) {
        editor.SelectCharacter(id - kIconBase, true);
    } else if (id >= 0 && id < kSwitchBase) {
        // This range takes the ids below kSwitchBase that no branch above has claimed, so the more
        // specific tests have to stay in front of it.
        editor.freeSight.Apply(id);
    } else if (id >= kSwitchBase && selected && editor.order[size_t(s)].character) {
        SceneCharacter& c = *editor.order[size_t(s)].character;
        const int32_t j = id / kSwitchBase - 1, k = id % kSwitchBase;
        if (j >= int32_t(c.switches.size()) || size_t(k) >= c.switches[size_t(j)].options.size()) return true;
        c.switches[size_t(j)].value = k;
        const int32_t layer = n - s;
        CSystemParameter& sp = GetSystemParameter();
        switch (j) {
        case SceneCharacter::kPose: editor.SelectPose(k + 1); break;
        case SceneCharacter::kView:
            // Options 0 and 1 both give view mode 0; from there on it is one less than the option,
            // so option 2 gives 1 and option 3 gives 2.
            sp.viewMode = k == 0 ? 0 : k - 1;
            editor.ReloadSceneBustup();
            GetCameraController().SetTargetByLayer(layers, layer, kCameraMs);
            break;
        case SceneCharacter::kNgng: {
            // The ngng choice is stored for a character together with a wear id, so the chosen
            // wear is looked up first; -1 stands for no valid wear. The drawing code asks
            // CurrentNgngIndex for this row's choice and does not rely on the switch value.
            const int32_t w = c.switches[SceneCharacter::kWear].value;
            const int32_t wearId = w >= 0 && size_t(w) < c.wearIds.size() ? c.wearIds[size_t(w)] : -1;
            editor.SetDressChoice(c.number - 1, editor.ngngTable, wearId, k, false);
            layers.RefreshDressAll();
            break;
        }
        case SceneCharacter::kWear: editor.FindBustupVariant(); break;
        case SceneCharacter::kUnderWear:
            // Character 1 uses register 100, character 2 register 101. The stored variant counts
            // from 1 while the option counts from 0. A register that cannot be had is skipped, and
            // the picture is reloaded all the same.
            if (int32_t* r = sp.script.ReferRegister(c.number + 99)) *r = k + 1;
            editor.ReloadSceneBustup();
            break;
        default: editor.ReloadSceneBustup(); break;
        }
    } else {
        return true;
    }
    editor.hoverId = BustupSceneEditor::kRefresh;
    return true;
}

// An icon click turns a character off only if it is the selected one, and otherwise selects it. An
// on/off click turns off any character that is shown, selected or not. In the remaining cases the
// character becomes the selection and its picture is loaded.
void BustupSceneEditor::SelectCharacter(int32_t position, bool fromIcon)
{
    const int32_t n = int32_t(order.size());
    if (position < 0 || position >= n || !order[size_t(position)].character) return;
    if (selectedCharacter >= 0 && selectedCharacter < n && order[size_t(selectedCharacter)].character)
        order[size_t(selectedCharacter)].character->icon.SetCell(0);
    SceneCharacter& c = *order[size_t(position)].character;
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    const int32_t layer = int32_t(characters.size()) - position;
    if ((fromIcon && position == selectedCharacter) || (!fromIcon && c.Shown())) {
        // A selected character whose picture is missing is not counted.
        RefreshBackgroundForCharacters(c.Shown() ? -1 : 0);
        GetCameraController().SetTarget(kCameraMs, 0, 0);
        selectedCharacter = -1;
        // Set after the background call above, which still has to ask Shown() about the old state.
        c.state = SceneCharacter::kOffBit;
        // A placeholder takes over the layer instead of the layer being removed, so the rule that
        // position s lives on layer n - s keeps holding for the others.
        LayerNode* node = layers.ReplaceLayer(layer, u"reserved", kLayerParts, 0, 0);
        c.layerObject = node ? node->object.get() : nullptr;
    } else {
        selectedCharacter = position;
        if (ShowCharacterSwitches(position)) {
            RefreshBackgroundForCharacters(+1);
            // No picture: the character stays off and so does the rewrite.
            if (!ReloadSceneBustup()) RefreshBackgroundForCharacters(0);
            GetCameraController().SetTargetByLayer(layers, layer, kCameraMs);
        }
    }
    hoverId = kRefresh;
}

// LoadToObjectManager calls this after a slot has replaced the editor's scene.
void BustupSceneEditor::ForgetCharacterSelection()
{
    // The order was rebuilt: the old position may now hold another character.
    selectedCharacter = -1;
    for (SceneCharacter& c : characters) c.icon.SetCell(0);
    GetCameraController().SetTarget(kCameraMs, 0, 0);
    freeSight.Open(kFreeSightBase);
}

// Besides drawing, this sets the size of each option box and moves choices away from missing
// pictures. Update's hit test relies on those boxes, so a selection can be clicked properly once
// it has been drawn.
void BustupSceneEditor::DrawCharacterSwitches(UDIB& target)
{
    BustupSettingTab& tab = settingTab;
    target.Draw(kBlendOwn, 0, 0, tab.base);
    const int32_t s = selectedCharacter;
    if (s < 0 || size_t(s) >= order.size() || !order[size_t(s)].character) return;
    SceneCharacter& c = *order[size_t(s)].character;
    if (c.switches.size() < size_t(kSwitchLayouts)) return;
    const auto valueOf = [&](int32_t j) { return c.switches[size_t(j)].value; };
    const int32_t view = valueOf(SceneCharacter::kView), wear = valueOf(SceneCharacter::kWear);
    // A body name needs a view letter and a wear id. Without either, the pose, ngng and under-wear
    // options are drawn as missing, while view, wear and face are not probed at all.
    const bool named = view >= 0 && size_t(view) < viewLetters.size() && wear >= 0 && size_t(wear) < c.wearIds.size();
    // Whether the body picture exists (a miss is logged by the search).
    const auto exists = [&](int32_t ngng, int32_t underWear, int32_t pose) {
        if (!named || pose < 0 || size_t(pose) >= poseLetters.size()) return false;
        return IsPictureRegistered(FormatBustupBodyName(c.number, viewLetters[size_t(view)], ngng,
                                                        c.wearIds[size_t(wear)], underWear, poseLetters[size_t(pose)]));
    };
    UDIB& button = tab.switchButton;
    const DIBRect& cell = button.cell;
    const int32_t ngngNow = named ? CurrentNgngIndex(c.number - 1, c.wearIds[size_t(wear)]) : -1;
    for (int32_t j = 0; j < kSwitchLayouts; ++j) {
        CharacterSwitch& sw = c.switches[size_t(j)];
        const int32_t count = int32_t(sw.options.size());
        for (int32_t k = 0; k < count; ++k) {
            DIBRect& box = sw.options[size_t(k)];
            // The size is restored on each draw because the end of this loop may have zeroed it
            // the last time.
            box.width = cell.width;
            box.height = cell.height;
            button.blendMode = kBlendAvailable;
            uint32_t look = k == sw.value ? kOptionChosen : kOptionNormal;
            bool present = true;
            const int32_t underWear = valueOf(SceneCharacter::kUnderWear) + 1;
            const int32_t pose = valueOf(SceneCharacter::kPose);
            switch (j) {
            // Poses are probed with a fixed ngng digit, so which poses are offered does not depend
            // on the ngng now chosen.
            case SceneCharacter::kPose: present = exists(kPoseProbeNgng, underWear, k); break;
            case SceneCharacter::kNgng:
                look = k == ngngNow ? kOptionChosen : kOptionNormal;
                present = size_t(k) < ngngTable.size() && exists(ngngTable[size_t(k)], underWear, pose);
                break;
            case SceneCharacter::kWear:
                if (!IsDressAvailable(c.number - 1, size_t(k) < c.wearIds.size() ? c.wearIds[size_t(k)] : -1))
                    button.blendMode = kBlendLocked;
                break;
            case SceneCharacter::kUnderWear: present = exists(kUnderWearProbeNgng, k + 1, pose); break;
            default: break;
            }
            if (!present) {
                look = kOptionMissing;
                // The choice moves on to the next option, never past the last.
                if (k == sw.value && k + 1 < count) sw.value = k + 1;
            }
            button.SetCell(look);
            target.Draw(kBlendOwn, box.x, box.y, button);
            // An option that is missing or locked keeps its place but loses its area, so that the
            // pointer finds nothing to pick there.
            if (look == kOptionMissing || button.blendMode == kBlendLocked) box.width = box.height = 0;
        }
    }
    // The one button image serves all the options, so the blend mode of the last one must not stay
    // on it.
    button.blendMode = kBlendAvailable;
}
