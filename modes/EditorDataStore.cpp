// The scene editor's tab 3: slot thumbnails, the panel strip, the command
// menu, the slot files and the exported picture.
//
// A slot is written whole to a temporary file renamed over the old one; the
// slot's thumbnail and has-data flag change only when that succeeded. A slot
// is read and checked whole (its dress state too) before anything of the
// editor or the scene changes, so a bad file leaves both as they were.
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/MainWindow.h"
#include "core/SystemParameter.h"
#include "modes/SceneEditor.h"
#include "modes/SceneSlotFile.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Geometry.h"
#include "platform/Jpeg.h"
#include "platform/Text.h"
#include "platform/MessageBox.h"
#include "scene/MessageWindow.h"
#include "scene/ObjectManager.h"

namespace {

// Slots take the ids from 0 and panels follow directly after them, so slots and panels together
// must stay below this id or a thumbnail would be taken for a button.
constexpr int32_t kOutputId = 100;
constexpr int32_t kClearId = 101;
// The menu's buttons are numbered from here in the order of the names array in Init; the three ids
// below must follow that order.
constexpr int32_t kMenuBaseId = 110;   // "save", "load", "toslot"
constexpr int32_t kSaveId = 110;
constexpr int32_t kLoadId = 111;
constexpr int32_t kToSlotId = 112;
// Also the number of panels that switches the exported picture from one column to two by two.
constexpr size_t kMaxPanels = 4;
// Room for any path the save dialog gives back.
constexpr size_t kChosenPathCapacity = 32768;

const char16_t* const kLoadFailed = u"LoadToObjectManager: 状態の読込に失敗しました。";
const char16_t* const kPictureFailed = u"スナップショットが保存できませんでした。";

// A thumbnail-sized box at a slot's or panel's position holds the pointer.
bool InThumbnail(const ThumbnailGeometry& g, const Point& at, int32_t x, int32_t y)
{
    return PtInRect(MakeRect(at.x, at.y, g.reducedWidth, g.reducedHeight), Point{x, y});
}

// Each entry is an x, y pair. The length of the list matters as much as its values: it decides how
// many slots or panel places the tab has. A missing list gives none.
void LoadPositions(const ValueNode* node, const char* key, std::vector<Point>& out)
{
    out.clear();
    if (const ValueNode* list = FindValueChildOfType(node, key, kValueArray))
        for (const ValueNode* p = list->value.child; p; p = p->next)
            out.push_back(Point{GetValueInt(GetValueChildAt(p, 0)), GetValueInt(GetValueChildAt(p, 1))});
}

// Copies the typed lines with their layout and caret. The dirty mark is not part of a slot, and
// EntryOf clears it on the way back.
SlotTextBlock BlockOf(const SceneTextEntry& e)
{
    SlotTextBlock b;
    b.charWidth = e.charWidth, b.linePitch = e.linePitch, b.originX = e.originX, b.originY = e.originY;
    b.caretColumn = e.caretColumn, b.caretLine = e.caretLine, b.vertical = e.vertical;
    b.lines.assign(e.lines.begin(), e.lines.end());
    return b;
}

void EntryOf(const SlotTextBlock& b, SceneTextEntry& e)
{
    e.dirty = 0;
    e.charWidth = b.charWidth, e.linePitch = b.linePitch, e.originX = b.originX, e.originY = b.originY;
    e.caretColumn = b.caretColumn, e.caretLine = b.caretLine, e.vertical = b.vertical;
    e.lines.assign(b.lines.begin(), b.lines.end());
}

// A slot's thumbnail bytes: the configured size in 32-bit pixels.
size_t ThumbnailBytes(const ThumbnailGeometry& g) { return size_t(g.reducedWidth) * size_t(g.reducedHeight) * 4; }

// The thumbnail bytes (rows bottom-up, as stored) into a thumbnail-sized
// 32-bit image; bytes that are missing stay black.
bool FillThumbnail(const ThumbnailGeometry& g, const uint8_t* bytes, size_t size, UDIB& image)
{
    if (!image.CreateFilled(g.reducedWidth, g.reducedHeight, 0)) return false;
    // The smaller size wins, so neither buffer is overrun. A 160 x 120 thumbnail takes 76800
    // bytes: from a longer slot file the first 76800 are used, and from one of 50000 bytes those
    // 50000.
    std::copy_n(bytes, std::min(size, image.RowBytes() * size_t(image.Height())), image.pixels);
    return true;
}

// Where the message window's text comes back to after a slot was drawn.
void ShowRecordInWindow(CMessageWindow* window, const MessageWindowRecord& record)
{
    if (!window) return;
    window->ClearMessageText();
    // With neither text nor name the window simply stays cleared.
    if (record.text.empty() && record.name.empty()) return;
    window->SetMessageText(record.text, record.name, nullptr, -1);
    window->FinishMessageText();
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view tail)
{
    // The length test must come first; with a text shorter than the tail the subtraction would
    // wrap around and substr would throw.
    return text.size() >= tail.size() && EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

} // namespace

// ---------------------------------------------------------------- the tab

bool SlotStoreTab::Init(const ValueNode* node)
{
    // A missing node is the one case that fails. Images that do not load leave the tab usable, and
    // the base falls back to a transparent one.
    if (!node) return false;
    if (!LoadImageSpecNode(FindValueChild(node, "base"), baseImage)) LoadImageByName(u"transparent", baseImage);
    LoadImageSpecNode(FindValueChild(node, "komaban"), panelOverlay);
    const ValueNode* command = FindValueChild(node, "edit_command");
    LoadImageSpecNode(FindValueChild(command, "base"), commandMenu.base);
    commandMenu.buttons.assign(3, UDIB());
    const char* const names[] = {"save", "load", "toslot"};
    for (size_t i = 0; i < 3; ++i) LoadImageSpecNode(FindValueChild(command, names[i]), commandMenu.buttons[i]);
    LoadImageSpecNode(FindValueChild(command, "output"), output);
    LoadImageSpecNode(FindValueChild(command, "clear"), clear);
    // Here "thumb_pos" places the slots and "slot_pos" the panel strip. The first list also fixes
    // how many slot files the tab looks at.
    LoadPositions(node, "thumb_pos", slotPositions);
    LoadPositions(node, "slot_pos", panelPositions);
    return true;
}

// Each entry starts afresh: no menu, no selected slot, an empty panel strip, and thumbnails read
// again from the slot files.
void SlotStoreTab::Enter()
{
    commandMenu.shown = 0;
    commandMenu.LayoutVertical();
    // The base is centred on the button column.
    menuOffset.x = commandMenu.cellWidth / 2 - commandMenu.base.Width() / 2;
    menuOffset.y = commandMenu.cellHeight / 2 - commandMenu.base.Height() / 2;
    selectedSlot = -1;
    slotThumbnails.clear();
    slotThumbnails.resize(slotPositions.size());
    for (size_t i = 0; i < slotThumbnails.size(); ++i)
        slotThumbnails[i].hasData = editor.ReadSlotThumbnail(int32_t(i), slotThumbnails[i].thumbnail) ? 1 : 0;
    panels.clear();
    editor.ShowNotice(4, 123);
}

// An id other than -1 on entry means the pointer is already taken, so slots, panels and the two
// buttons are not searched. The return value says whether the tab has to be drawn again.
bool SlotStoreTab::Update(int32_t& hoverId, int32_t x, int32_t y)
{
    const ThumbnailGeometry& g = editor.sizes;
    const int32_t slots = int32_t(slotPositions.size());
    if (hoverId == -1) {
        for (int32_t i = 0; i < slots && hoverId == -1; ++i)
            if (InThumbnail(g, slotPositions[size_t(i)], x, y)) hoverId = i;
        for (size_t k = 0; k < panels.size() && k < panelPositions.size() && hoverId == -1; ++k)
            if (InThumbnail(g, panelPositions[k], x, y)) hoverId = slots + int32_t(k);
        if (hoverId == -1 && output.HitTest(x, y)) hoverId = kOutputId;
        if (hoverId == -1 && clear.HitTest(x, y)) hoverId = kClearId;
    }
    if (commandMenu.shown) commandMenu.HitTest(y, x, hoverId, kMenuBaseId);

    const int32_t previous = editor.hoverId;
    if (hoverId == previous) return false;
    // A thumbnail has no hover cell of its own, so moving onto one counts as a change by itself.
    // After a click the previous id is kRefresh, which forces a redraw too.
    bool changed = previous == BustupSceneEditor::kRefresh ||
                   (hoverId >= 0 && hoverId < slots + int32_t(panels.size()));
    // The |= form calls SetCell even when changed is already true; a short-circuiting test would
    // leave buttons on their old cell.
    changed |= output.SetCell(hoverId == kOutputId ? ButtonRow::kHovered : ButtonRow::kNormal);
    changed |= clear.SetCell(hoverId == kClearId ? ButtonRow::kHovered : ButtonRow::kNormal);
    if (commandMenu.shown) changed |= commandMenu.Hover(hoverId, kMenuBaseId);
    return changed;
}

void SlotStoreTab::Draw(UDIB& target)
{
    target.Draw(kBlendOwn, 0, 0, baseImage);
    for (size_t i = 0; i < slotThumbnails.size() && i < slotPositions.size(); ++i)
        if (slotThumbnails[i].hasData)
            target.Draw(kBlendOwn, slotPositions[i].x, slotPositions[i].y, slotThumbnails[i].thumbnail);
    for (size_t k = 0; k < panels.size() && k < panelPositions.size(); ++k) {
        // The strip holds slot numbers, not pictures, so saving over a slot also changes the
        // panels that show it.
        const size_t slot = size_t(panels[k]);
        if (slot < slotThumbnails.size())
            target.Draw(kBlendOwn, panelPositions[k].x, panelPositions[k].y, slotThumbnails[slot].thumbnail);
    }
    target.Draw(kBlendOwn, 0, 0, output);
    target.Draw(kBlendOwn, 0, 0, clear);
    // Drawn last so that the menu lies over the thumbnails and buttons it covers.
    if (commandMenu.shown) {
        target.Draw(kBlendOwn, commandMenu.x + menuOffset.x, commandMenu.y + menuOffset.y, commandMenu.base);
        commandMenu.Draw(target);
    }
}

bool SlotStoreTab::Click()
{
    const int32_t h = editor.hoverId;
    const int32_t slots = int32_t(slotPositions.size());
    // An open menu is handled before anything else, so a click on a slot or panel beside it closes
    // the menu and does nothing more.
    if (commandMenu.shown && selectedSlot >= 0 && selectedSlot < int32_t(slotThumbnails.size())) {
        // Any click closes the menu; its buttons act on the selected slot.
        SlotThumbnail& slot = slotThumbnails[size_t(selectedSlot)];
        if (h == kSaveId) {
            editor.SaveSceneSlot(selectedSlot, slot);
        } else if (h == kLoadId) {
            if (slot.hasData) editor.LoadToObjectManager(selectedSlot, nullptr);
        } else if (h == kToSlotId) {
            // A slot may be added several times. Both limits count: the number of panels the
            // picture can take and the number of places the layout gives.
            if (panels.size() < kMaxPanels && panels.size() < panelPositions.size()) panels.push_back(selectedSlot);
        }
        selectedSlot = -1;
        commandMenu.shown = 0;
    } else if (h >= 0 && h < slots && size_t(h) < slotThumbnails.size()) {
        SlotThumbnail& slot = slotThumbnails[size_t(h)];
        // A filled slot opens the menu, so overwriting takes a second click on its save button; an
        // empty slot is saved into at once.
        if (slot.hasData) {
            // The menu opens with its top at the thumbnail's lower edge. The box is then moved if
            // needed to stay on the screen, and the menu takes the corrected position.
            DIBRect box{slotPositions[size_t(h)].x, slotPositions[size_t(h)].y + editor.sizes.reducedHeight,
                        commandMenu.cellWidth, commandMenu.cellHeight};
            KeepRectOnScreen(box);
            commandMenu.x = box.x;
            commandMenu.y = box.y;
            commandMenu.shown = 1;
            selectedSlot = h;
        } else {
            editor.SaveSceneSlot(h, slot);
        }
    } else if (h >= slots && h < slots + int32_t(panels.size())) {
        // Panel ids begin after the slots: with 10 slots, id 12 removes panel 2, and the panels
        // behind it move up.
        panels.erase(panels.begin() + (h - slots));
    } else if (h == kOutputId) {
        editor.SaveScenePicture();
    } else if (h == kClearId) {
        panels.clear();
    }
    editor.hoverId = BustupSceneEditor::kRefresh;
    return true;
}

// ---------------------------------------------------------------- slot files

bool BustupSceneEditor::SlotFilePath(int32_t slot, std::u16string& path) const
{
    // Only digits join the folder, so the name stays inside the save folder.
    if (slot < 0) return false;
    // Slot 7 becomes buex_ds07.dat in the save folder under the base directory. Separators are
    // unified here because SaveSceneSlot searches the result for a slash to find the folder.
    path = platform::NormalizeSeparators(FormatText(u"%ssave\\buex_ds%02d.dat", GetSystemParameter().baseDirectory, slot));
    return true;
}

// Gathers the scene in memory first and touches the disk last. Each early return therefore comes
// before the old file or the slot's thumbnail has changed.
bool BustupSceneEditor::SaveSceneSlot(int32_t slot, SlotThumbnail& thumbnail)
{
    std::u16string path;
    if (!SlotFilePath(slot, path)) return false;
    CVKXXObjectManagerBasic& manager = GetObjectManager();
    UDIB scene;
    if (!scene.CreateFilled(sizes.fullWidth, sizes.fullHeight, 0)) return false;
    // The scene is drawn once more into a black image of full size, so the thumbnail shows the
    // scene itself without the editor's panels and buttons.
    manager.DrawNodeTree(nullptr, scene, 0, 0, manager.Flags() | kDrawOffscreen);

    SceneSlotFile file;
    if (!MakeReducedImage(scene, sizes.ratio, file.thumbnail)) {
        LogWrite(1, u"SaveSceneSlot : サムネイルが作れませんでした : 縮小率 %f\n", double(sizes.ratio));
        return false;
    }
    // The reader takes exactly the configured thumbnail size.
    const size_t expected = ThumbnailBytes(sizes);
    if (file.thumbnail.size() != expected) {
        LogWrite(1, u"SaveSceneSlot : サムネイルの大きさが違います : %zu バイト (%d x %d では %zu バイト)\n",
                 file.thumbnail.size(), sizes.reducedWidth, sizes.reducedHeight, expected);
        return false;
    }
    // The background is stored as its packed code, not as a name; LoadSceneSlot takes the bytes
    // apart again.
    file.background = uint32_t(storedBackground);
    for (const CharacterOrderEntry& entry : order) {
        if (!entry.character) return false;
        const SceneCharacter& c = *entry.character;
        // Records follow the display order, front first, and carry the character's number. That is
        // how both the order and the looks come back from one list.
        SlotOrderRecord& r = file.order.emplace_back();
        r.character = c.number;
        r.state = c.state;
        r.position = c.position;
        for (const CharacterSwitch& sw : c.switches) r.switches.push_back(sw.value);
    }
    file.windowSize = messageRecord.sizeCode;
    file.name = BlockOf(messageRecord.nameEntry);
    file.text = BlockOf(messageRecord.textEntry);
    for (const FreeMessage& m : freeMessages) {
        SlotFreeMessage& f = file.freeMessages.emplace_back();
        f.style = m.balloonStyle, f.sizeCode = m.sizeCode;
        f.x = m.boxX, f.y = m.boxY, f.width = m.boxWidth, f.height = m.boxHeight;
        f.textColour = m.textColor, f.edgeColour = m.edgeColor;
        f.lines = BlockOf(m.lines);
    }
    ByteWriter dress;
    GetSystemParameter().WriteDressState(dress);
    file.dressState = dress.Take();

    ByteWriter out;
    WriteSceneSlot(out, file);
    // For a path without a slash, find_last_of gives npos and adding 1 wraps to 0, so the folder
    // is empty and no directory is created.
    const std::u16string folder = path.substr(0, path.find_last_of(u'/') + 1);
    if (!folder.empty()) platform::CreateDirectory(folder);
    if (!platform::WriteFileAtomic(path, out.Data())) {
        LogWrite(1, u"SaveSceneSlot : 書き込めませんでした : %s\n", path);
        return false;
    }
    // Filled from the same bytes that went into the file, so the tab shows what ReadSlotThumbnail
    // would give on the next entry.
    FillThumbnail(sizes, file.thumbnail.data(), file.thumbnail.size(), thumbnail.thumbnail);
    thumbnail.hasData = 1;
    return true;
}

// False means the slot counts as empty: the file could not be read or the image could not be made.
// The content beyond the thumbnail is not checked here; that is left to LoadSceneSlot.
bool BustupSceneEditor::ReadSlotThumbnail(int32_t slot, UDIB& image) const
{
    std::u16string path;
    std::vector<uint8_t> bytes;
    if (!SlotFilePath(slot, path) || !platform::ReadWholeFile(path, bytes)) return false;
    // A file shorter than the thumbnail still holds data: the rest stays black.
    return FillThumbnail(sizes, bytes.data(), bytes.size(), image);
}

// The destinations decide which records are filled and the manager which layers are built. The
// system parameters' dress state and the editor's message window are shared, however, and change
// for a preview as well, so SaveScenePicture puts them back afterwards.
bool BustupSceneEditor::LoadSceneSlot(CVKXXObjectManagerBasic& manager, const std::u16string& path,
                                      const SceneSlotDestinations& to)
{
    // The message layer is the one optional destination; the others are written without further
    // tests.
    if (!to.storedBackground || !to.characters || !to.order || !to.messageWindow || !to.freeMessages) return false;
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        LogWrite(1, u"LoadSceneSlot : 開けませんでした : %s\n", path);
        return false;
    }
    CSystemParameter& sp = GetSystemParameter();

    // What the configured characters allow: their tables, not the option
    // boxes (a layout without a row for a switch leaves it none to show).
    std::vector<SlotCharacterShape> shapes;
    for (const SceneCharacter& c : *to.characters) {
        SlotCharacterShape& s = shapes.emplace_back();
        s.options = {int32_t(poseLetters.size()), int32_t(viewLetters.size()), int32_t(ngngTable.size()),
                     int32_t(c.wearIds.size()), c.underWearCount};
        // Face limits are kept per pose, because the number of faces depends on the pose chosen in
        // the same record.
        for (const std::vector<int32_t>& faces : c.faces) s.faces.push_back(int32_t(faces.size()));
    }
    // The dress state is checked on a scratch copy of the wear table.
    CSystemParameter scratch;
    // The scratch object starts with the present wear table, so the trial read works on a table of
    // the same shape while the real one stays untouched.
    scratch.wearTable = sp.wearTable;
    SceneSlotRules rules;
    rules.thumbnailBytes = ThumbnailBytes(sizes);
    rules.characters = &shapes;
    rules.readDressState = [&](ByteReader& in) { return scratch.ReadDressState(in); };
    SceneSlotFile file;
    std::string error;
    ByteReader reader(bytes);
    // The records below are written through indices into both lists, so the sizes have to agree.
    // With an error set here the file's content is not parsed at all.
    if (to.order->size() != to.characters->size()) error = "the order and the characters differ in number";
    if (!error.empty() || !ReadSceneSlot(reader, rules, file, error)) {
        LogWrite(1, u"LoadSceneSlot : %s : %S\n", path, error);
        return false;
    }

    // Everything is sound: the records take what was read.
    std::vector<SceneCharacter>& characters = *to.characters;
    std::vector<CharacterOrderEntry>& order = *to.order;
    for (size_t i = 0; i < file.order.size(); ++i) {
        const SlotOrderRecord& r = file.order[i];
        SceneCharacter& c = characters[size_t(r.character - 1)];
        // Points into the destination's own characters. For a preview this matters: the copied
        // order still points at the editor's characters until this line redirects each entry to
        // the copies.
        order[i].character = &c;
        c.state = r.state;
        c.position = r.position;
        for (size_t j = 0; j < c.switches.size() && j < r.switches.size(); ++j) c.switches[j].value = r.switches[j];
        // Read after the switch values have been taken over, since the pose selects the face list
        // and the face list gives the number of option boxes that are rebuilt below.
        const int32_t pose = c.switches[SceneCharacter::kPose].value;
        c.currentFaces = pose >= 0 && size_t(pose) < c.faces.size() ? pose : -1;
        CharacterSwitch& face = c.switches[SceneCharacter::kFace];
        face.options.assign(c.CurrentFaces().size(), DIBRect{});
        if (size_t(SceneCharacter::kFace) < switchLayouts.size())
            LayoutSwitchOptions(face, switchLayouts[SceneCharacter::kFace], false);
    }
    *to.storedBackground = int32_t(file.background);
    MessageWindowRecord& record = *to.messageWindow;
    record.sizeCode = file.windowSize;
    EntryOf(file.name, record.nameEntry);
    EntryOf(file.text, record.textEntry);
    std::vector<FreeMessage>& messages = *to.freeMessages;
    // Each message starts from the template, so fields the slot does not carry have their usual
    // values before the stored ones are laid over them.
    messages.assign(file.freeMessages.size(), freeMessageTemplate);
    for (size_t i = 0; i < messages.size(); ++i) {
        const SlotFreeMessage& f = file.freeMessages[i];
        FreeMessage& m = messages[i];
        m.balloonStyle = f.style, m.sizeCode = f.sizeCode;
        m.boxX = f.x, m.boxY = f.y, m.boxWidth = f.width, m.boxHeight = f.height;
        m.textColor = f.textColour, m.edgeColor = f.edgeColour;
        EntryOf(f.lines, m.lines);
    }
    ByteReader dress(file.dressState);
    // The real read, with bytes that the scratch copy has already accepted.
    sp.ReadDressState(dress);

    // The scene: black base, one placeholder per character, the message layer.
    manager.ResetColourOps();
    manager.CreateLayer(kLayerBase, u"black", 0, 0, 0);
    // With 3 characters the layers are 0 for the base, 1 to 3 for the characters and 4 for the
    // messages. The placeholders have to exist before the loop below, which replaces layers by
    // number.
    for (size_t i = 0; i < order.size(); ++i) manager.CreateLayer(kLayerParts, u"reserved", 0, 0, 0);
    LayerNode* layer = manager.CreateLayer(kLayerParts, u"transparent", 0, 0, 0);
    UDIB* messageImage = layer && layer->object ? &layer->object->Image() : nullptr;
    if (to.messageLayer) *to.messageLayer = messageImage;

    // Order position i lives on layer N - i, so position 0 is in front.
    const int32_t n = int32_t(order.size());
    const int32_t halfWidth = sizes.fullWidth / 2;
    for (int32_t i = 0; i < n; ++i) {
        SceneCharacter& c = *order[size_t(i)].character;
        LayerNode* node = nullptr;
        if (c.Shown()) {
            // The name is built from the character's restored choices. An empty name means there
            // is no picture, and the character takes the path of a failed load.
            const std::u16string name = BustupPictureName(c);
            node = name.empty() ? nullptr : manager.ReplaceLayer(n - i, name.c_str(), kLayerBustup, 0, 0);
        }
        // A picture that did not load (state -2) makes no bust-up either.
        if (node && node->object && node->state != -2) {
            c.layerObject = node->object.get();
            // Position runs in half screens from the middle, and the picture is centred on it. On
            // a screen 800 wide, 0.5 gives 1.5 * 400 = 600; a picture 300 wide then starts at 450.
            const int32_t x = int32_t(std::floor((c.position + 1.0f) * float(halfWidth))) - c.layerObject->Width() / 2;
            c.layerObject->SetPosition(x, 0);
        } else {
            c.position = 0.0f;
            // Switched off here so that the count of shown characters, which decides on the
            // background's name further down, leaves this one out.
            c.state = SceneCharacter::kOffBit;
            LayerNode* placeholder = manager.ReplaceLayer(n - i, u"reserved", kLayerParts, 0, 0);
            c.layerObject = placeholder ? placeholder->object.get() : nullptr;
        }
    }

    // The background after the bust-ups: its sfx rewrite follows those that
    // show, and applying it recomposes them over it.
    const uint32_t code = file.background;
    // One byte each, lowest first: kind, page, index, variant. The code 0x00020100 is kind 0, page
    // 1, index 2, variant 0.
    const int32_t kind = int32_t(code & 0xFF), page = int32_t(code >> 8 & 0xFF), index = int32_t(code >> 16 & 0xFF),
                  variant = int32_t(code >> 24 & 0xFF);
    if (kind == 0) {
        // Pages are as long as the background tab has thumbnail places: with 12 places, page 1 and
        // index 2 give entry 14.
        const int32_t entry = page * int32_t(backgroundTab.thumbPositions.size()) + index;
        std::u16string name = entry >= 0 ? sp.GetBackgroundName(size_t(entry)) : std::u16string();
        if (CountShownCharacters(&characters) > 0) RewriteBackgroundName(name);
        ApplyBackgroundByName(&manager, name);
    } else if (const GalleryEntry* entry = sp.gallery.GetVariantEntry(page, index, variant)) {
        // The code's bytes name the gallery's group, page and entry, as tab 0 applies them.
        ThumbnailEntry layers;
        AddThumbnailLayersFromIds(entry->names, layers);
        if (!layers.layers.empty()) ApplyEventCGLayers(&manager, layers.layers);
    }

    // Name and text are derived from the typed lines, so they are cleared and built again. When no
    // lines were typed they stay empty, and no older text survives.
    record.name.clear();
    record.text.clear();
    // A name typed without a text still shows, as it did when it was saved.
    if (!record.textEntry.lines.empty() || !record.nameEntry.lines.empty()) {
        BuildNameFromLines(record);
        LayoutMessageText(record);
    }
    if (messageWindow) {
        messageWindow->ClearMessageText();
        messageWindow->SetMessageText(record.text, record.name, nullptr, -1);
        messageWindow->FinishMessageText();
    }
    // Each message's text has to be built from its lines before the message layer is drawn.
    for (FreeMessage& m : messages) BuildFreeMessageText(m);
    if (messageImage) DrawMessageLayer(*messageImage, messages, !record.text.empty());
    return true;
}

// With a target the slot is drawn into that image and the editor's records are left alone; without
// one it replaces the editor's scene. A failure is shown to the user in both cases, so callers
// need no message of their own.
bool BustupSceneEditor::LoadToObjectManager(int32_t slot, UDIB* target)
{
    std::u16string path;
    bool loaded = false;
    if (SlotFilePath(slot, path)) {
        if (target) {
            // Temporaries and a layer manager of its own: the editor stays as it is.
            std::vector<SceneCharacter> copies = characters;
            std::vector<CharacterOrderEntry> copyOrder = order;
            MessageWindowRecord window;
            std::vector<FreeMessage> messages;
            int32_t stored = 0;
            auto manager = std::make_unique<CVKXXObjectManagerBasic>();
            manager->SetFlags(kDrawOffscreen);
            // No message layer is asked for: the pointer would refer to an image owned by this
            // temporary manager, which is gone at the end of the block.
            loaded = LoadSceneSlot(*manager, path, {&stored, &copies, &copyOrder, &window, &messages, nullptr});
            if (loaded) manager->DrawNodeTree(nullptr, *target, 0, 0, manager->Flags());
        } else {
            loaded = LoadSceneSlot(GetObjectManager(), path,
                                   {&storedBackground, &characters, &order, &messageRecord, &freeMessages, &messageLayer});
            if (loaded) {
                // The loader has just applied this background, so the applied code has to match
                // the stored one. The selection is dropped as well, since its position may now
                // belong to someone else.
                appliedBackground = storedBackground;
                ForgetCharacterSelection();
            }
        }
    }
    if (!loaded) {
        MainWindow* window = GetMainWindow();
        GetLog()->WriteAndShow(window->Handle(), window->Title(), kLoadFailed);
    }
    return loaded;
}

// ---------------------------------------------------------------- the picture

bool BustupSceneEditor::SaveScenePicture()
{
    std::vector<int32_t>& panels = storeTab.panels;
    // With nothing in the strip this counts as done, and no dialog opens.
    if (panels.empty()) return true;
    const platform::LocalTime t = platform::GetLocalTime();
    const std::u16string proposed = FormatText(u"buex%02d%02d%02d_%02d%02d%02d", t.year % 100, t.month, t.day, t.hour,
                                               t.minute, t.second);
    MainWindow* window = GetMainWindow();
    std::u16string chosen;
    // Leaving the dialog without a name ends here, before any shared state has been touched, so
    // nothing has to be restored.
    if (!window->ChooseSaveFile(chosen, kChosenPathCapacity, proposed)) return false;

    // Loading the panels overwrites the dress state; it comes back on every path.
    CSystemParameter& sp = GetSystemParameter();
    const float freeSightValue = sp.freeSightValue;
    const int32_t viewMode = sp.viewMode, dressCharacter = sp.dressCharacter;
    const std::vector<std::vector<WearItem>> wearTable = sp.wearTable;
    // The saved values are copies, the wear table included, so loading several slots in a row
    // cannot alter them. Each exit after the first load has to call this.
    auto restore = [&] {
        sp.freeSightValue = freeSightValue;
        sp.viewMode = viewMode;
        sp.dressCharacter = dressCharacter;
        sp.wearTable = wearTable;
        // Drawing a slot put its text into the message window.
        ShowRecordInWindow(messageWindow, messageRecord);
    };

    const int32_t w = sizes.fullWidth, h = sizes.fullHeight;
    const size_t n = std::min(panels.size(), kMaxPanels);
    std::vector<UDIB> pictures(n);
    for (size_t k = 0; k < n; ++k) {
        // One panel that fails ends the export. LoadToObjectManager has already told the user, so
        // only the shared state is put back.
        if (!pictures[k].CreateFilled(w, h, 0) || !LoadToObjectManager(panels[k], &pictures[k])) {
            restore();
            return false;
        }
    }
    UDIB canvas;
    bool made;
    if (n == kMaxPanels) {
        // Read right column first, top to bottom, then the left column.
        made = canvas.CreateFilled(2 * w, 2 * h, 0);
        // For scenes of 800 x 600 the canvas is 1600 x 1200, and panels 0 to 3 go to (800, 0),
        // (800, 600), (0, 0) and (0, 600).
        const Point at[kMaxPanels] = {{w, 0}, {w, h}, {0, 0}, {0, h}};
        for (size_t k = 0; made && k < n; ++k) canvas.Draw(kBlendCopy, at[k].x, at[k].y, pictures[k]);
        // The overlay is laid over the finished picture of four panels; the single column below
        // goes without it.
        if (made) canvas.Draw(kBlendOwn, 0, 0, storeTab.panelOverlay);
    } else {
        // One to three panels are stacked in the order of the strip: three scenes of 800 x 600
        // make a picture of 800 x 1800.
        made = canvas.CreateFilled(w, int32_t(n) * h, 0);
        for (size_t k = 0; made && k < n; ++k) canvas.Draw(kBlendCopy, 0, int32_t(k) * h, pictures[k]);
    }
    // Done before the file is written, so a failed write also leaves the dress state and the
    // message window as they were.
    restore();

    // The writer adds the extension; a name typed with it does not get it twice.
    const std::u16string extension = platform::GetJpegWriter() ? u".jpg" : u".bmp";
    std::u16string name = chosen;
    // The comparison ignores case, so "scene.JPG" is cut to "scene" when the extension is .jpg. A
    // different extension stays part of the name.
    if (EndsWithNoCase(name, extension)) name.resize(name.size() - extension.size());
    // A canvas that could not be made ends in the same message as a failed write, and the writer
    // is then not called.
    if (!made || !SaveImageJPEG(name, canvas)) {
        GetLog()->WriteAndShow(window->Handle(), window->Title(), kPictureFailed);
        return false;
    }
    platform::ShowMessageBox(window->Handle(), FormatText(u"保存しました:\r\n%s", name + extension), sp.title,
                             platform::kMbOk);
    return true;
}
