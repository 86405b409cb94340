/*
 * Runs the editor's frame and hands the rest to four tab objects. Init loads the layout until one
 * load succeeds, then resets the scene at each entry. Update hit-tests the menu, lets the current
 * tab adjust the id, and composes a picture when something changed. The id it finds is kept in
 * hoverId, and Click acts on that stored id instead of reading the cursor, so a click depends on
 * the Update before it. Storing kRefresh there requests a full redraw in the next frame.
 * ResetScene clears the pointers into the layers before it rebuilds them.
 */
#include "modes/SceneEditor.h"

#include <algorithm>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/TextEntry.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "scene/MessageWindow.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "screens/DressScreen.h"
#include "screens/ScreenSound.h"

namespace {

constexpr char16_t kLayoutSection[] = u"museum phase - bu";
// The position here is the notice number: LoadLayout stores image k in notices[k], and ShowNotice
// takes the same k.
constexpr const char* kNoticeNames[BustupSceneEditor::kNotices] = {"bg", "bu", "msgwnd", "freemsg", "data"};
// Entries follow the tab numbers, as LoadLayout pairs them by index with the four Init calls.
constexpr const char* kTabNodes[BustupSceneEditor::kTabs] = {"bg_select", "setting_bu", "edit_message", "data_store"};


// A clip of the dirty rectangle inside the image (an empty rectangle starts
// at the origin).
Rect DirtyClip(const CSystemParameter& sp, const UDIB& target)
{
    Rect r = sp.DirtyRect();
    if (r.left > r.right || r.top > r.bottom) {
        r.left = 0;
        r.top = 0;
    }
    // right and bottom are exclusive bounds, so they may equal the image size: on a 1280-wide
    // image, -5..1300 becomes 0..1280.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, target.Width());
    r.bottom = std::min(r.bottom, target.Height());
    return r;
}

void ResetEntry(SceneTextEntry& entry, int32_t charWidth, int32_t linePitch, const DIBRect& box)
{
    entry.dirty = 0;
    entry.caretColumn = 0;
    entry.caretLine = 0;
    entry.vertical = 0;
    entry.lines.clear();
    entry.charWidth = charWidth;
    entry.linePitch = linePitch;
    entry.originX = box.x;
    entry.originY = box.y;
}

// The shown buttons one cell after the other, across or down, each with
// cells shown normal (unless full, buttons 1 to 3 hidden); the cell size is
// the first button's, and the row's length along the stack replaces it.
void StackButtons(ButtonRow& row, bool across, bool full)
{
    row.cellWidth = row.buttons.empty() ? 0 : row.buttons[0].cell.width;
    row.cellHeight = row.buttons.empty() ? 0 : row.buttons[0].cell.height;
    // An alias of the row's size along the stack. It must keep one button's size during the loop
    // and receives the total only afterwards: three visible buttons 40 wide, laid across, get
    // offsets 0, 40 and 80 and a cellWidth of 120.
    int32_t& length = across ? row.cellWidth : row.cellHeight;
    int32_t sum = 0;
    for (size_t i = 0; i < row.buttons.size(); ++i) {
        UDIB& button = row.buttons[i];
        // Going back to normal first lets a full layout bring back buttons that an earlier partial
        // one hid.
        if (button.cellCount > 1) button.SetCell(ButtonRow::kNormal);
        if (!full && i >= 1 && i <= 3) button.SetCell(ButtonRow::kHidden);
        // A hidden button takes no room: five buttons 40 wide with 1 to 3 hidden put button 4 at
        // offset 40, and the row is 80 long.
        if (button.currentCell == ButtonRow::kHidden) continue;
        button.offsetX = across ? sum : 0;
        button.offsetY = across ? 0 : sum;
        sum += length;
    }
    length = sum;
}

} // namespace

// ---------------------------------------------------------------- records

const std::vector<int32_t>& SceneCharacter::CurrentFaces() const
{
    // The shared empty list allows returning a reference even when currentFaces is -1 or out of
    // range, so callers can loop over the result without a test.
    static const std::vector<int32_t> none;
    return currentFaces >= 0 && size_t(currentFaces) < faces.size() ? faces[size_t(currentFaces)] : none;
}

uint32_t ButtonRow::State(size_t i) const { return i < buttons.size() ? buttons[i].currentCell : 0; }

// Takes y before x, unlike HitMenu. The lowest-numbered button under the point wins, and id stays
// untouched on a miss, so the caller's earlier value survives.
bool ButtonRow::HitTest(int32_t atY, int32_t atX, int32_t& id, int32_t baseId) const
{
    if (!shown) return false;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const UDIB& button = buttons[i];
        // The first cell's alpha, the point relative to the row.
        if (button.currentCell == kHidden || !button.HitTest(atX - x, atY - y)) continue;
        id = baseId + int32_t(i);
        return true;
    }
    return false;
}

// An id outside the row, such as -1, returns the visible buttons to normal. With baseId 110, id
// 111 hovers button 1.
bool ButtonRow::Hover(int32_t id, int32_t baseId)
{
    bool changed = false;
    for (size_t i = 0; i < buttons.size(); ++i) {
        UDIB& button = buttons[i];
        if (button.currentCell == kHidden) continue;
        changed |= button.SetCell(baseId + int32_t(i) == id ? kHovered : kNormal);
    }
    return changed;
}

// The row's shown flag is tested by HitTest but not here, so a caller that hides the row has to
// skip this call itself.
void ButtonRow::Draw(UDIB& target)
{
    for (UDIB& button : buttons)
        if (button.currentCell != kHidden) target.Draw(kBlendOwn, x, y, button);
}

void ButtonRow::LayoutHorizontal(bool full) { StackButtons(*this, true, full); }

void ButtonRow::LayoutVertical() { StackButtons(*this, false, true); }

// ---------------------------------------------------------------- frame

BustupSceneEditor::BustupSceneEditor()
    : backgroundTab(*this), settingTab(*this), messageTab(*this), storeTab(*this)
{
}

// The workers write into entries of this object: they end before it goes.
BustupSceneEditor::~BustupSceneEditor() { thumbnailJobs.SetJobs(nullptr); }

bool BustupSceneEditor::Init()
{
    if (!layoutLoaded && !LoadLayout()) return false;
    EnterEditor();
    return true;
}

bool BustupSceneEditor::LoadLayout()
{
    // A retried load starts from nothing.
    thumbnailJobs.SetJobs(nullptr);
    // menuButtons grows by emplace_back below, so leftovers of a failed attempt would shift the
    // hover ids of the buttons.
    menuButtons.clear();
    loading.Release();
    notices.clear();
    currentNotice = nullptr;
    characters.clear();
    order.clear();
    switchLayouts.clear();
    poseLetters.clear();
    viewLetters.clear();
    ngngTable.clear();
    freeMessages.clear();
    messageLayer = nullptr;
    messageWindow = nullptr;

    const char16_t* name = ConfigValue(kLayoutSection, u"layout").AsText();
    if (!name || !*name) {
        GetLog()->Write(2, u"BustupSceneEditor: \"museum phase - bu\"/\"layout\" names no document\n");
        return false;
    }
    if (!layout.LoadResource(name) || !layout.Root()) {
        GetLog()->Write(2, u"BustupSceneEditor: the layout %s cannot be read\n", name);
        return false;
    }
    const ValueNode* root = layout.Root();
    const CSystemParameter& sp = GetSystemParameter();
    sizes.fullWidth = sp.screenWidth;
    sizes.fullHeight = sp.screenHeight;
    sizes.ratio = sp.thumbnailRatio;
    sizes.reducedWidth = sp.thumbnailWidth;
    sizes.reducedHeight = sp.thumbnailHeight;

    // Document order decides the ids: the first child answers to 120, and Click takes ids 120 to
    // 123 as tabs and 124 as leave.
    if (const ValueNode* list = FindValueChildOfType(root, "main_menu", kValueArray))
        for (const ValueNode* b = list->value.child; b; b = b->next) LoadImageSpecNode(b, menuButtons.emplace_back());
    const ValueNode* notice = FindValueChild(root, "notice");
    // The vector gets its final size before use because currentNotice points into it. Without
    // entries in the layout it stays empty, and ShowNotice then shows nothing.
    if (GetValueChildCount(notice) > 0) {
        notices.resize(kNotices);
        for (int32_t k = 0; k < kNotices; ++k) LoadImageSpecNode(FindValueChild(notice, kNoticeNames[k]), notices[size_t(k)].image);
    }
    LoadImageSpecNode(FindValueChild(root, "loading"), loading);

    // The chain stops at the first tab that fails. layoutLoaded then stays 0, and the next Init
    // repeats the whole load.
    const bool loaded = backgroundTab.Init(FindValueChild(root, kTabNodes[0])) &&
                        settingTab.Init(FindValueChild(root, kTabNodes[1])) &&
                        messageTab.Init(FindValueChild(root, kTabNodes[2])) &&
                        storeTab.Init(FindValueChild(root, kTabNodes[3]));
    if (!loaded) {
        GetLog()->Write(2, u"BustupSceneEditor: a tab of the layout %s cannot be loaded\n", name);
        return false;
    }
    layoutLoaded = 1;
    return true;
}

// Resets what the player edited and keeps the loaded images and tables. The order of the last
// steps counts: ResetScene reads the order and switches prepared here, and SelectTab may draw into
// the message layer it creates.
void BustupSceneEditor::EnterEditor()
{
    CSystemParameter& sp = GetSystemParameter();
    backgroundTab.SetPageButtons(0, 0);

    messageRecord.sizeCode = 0;
    ResetEntry(messageRecord.nameEntry, sp.fontWidth, sp.fontHeight, nameBox);
    ResetEntry(messageRecord.textEntry, sp.fontWidth, sp.fontHeight, textBox);
    messageRecord.name.clear();
    messageRecord.text.clear();
    if (messageWindow) messageWindow->ClearMessageText();

    freeMessages.clear();
    messageTab.currentFreeMessage = -1;
    messageTab.caret = DIBRect{0, 0, sp.fontWidth, sp.fontHeight};

    // All zero means the background kind, page 0, entry 0, which agrees with the page button set
    // above and with the first background name ResetScene uses.
    std::fill(std::begin(backgroundSelection), std::end(backgroundSelection), uint8_t(0));
    currentNotice = nullptr;
    noticeTime = 0;
    noticeFading = 0;
    appliedBackground = 0;
    storedBackground = 0;
    backgroundTab.lastShownCode = -1;

    // The order and the switches back to the layout's before the scene is
    // rebuilt: each character gets the layer of its own position, and the
    // wear the reset picks (the first unlocked one) stays.
    for (size_t i = 0; i < order.size() && i < characters.size(); ++i) order[i].character = &characters[i];
    for (size_t i = 0; i < order.size(); ++i) {
        SceneCharacter* c = order[i].character;
        if (!c) continue;
        // With -1, CurrentFaces returns the empty list, so the face switch below ends up with no
        // options.
        c->currentFaces = c->faces.empty() ? -1 : 0;
        for (CharacterSwitch& sw : c->switches) sw.value = 0;
        c->icon.SetCell(0);
        if (c->switches.size() > size_t(SceneCharacter::kFace))
            c->switches[SceneCharacter::kFace].options.assign(c->CurrentFaces().size(), DIBRect{});
    }
    ResetScene();
    SelectTab(1);
}

void BustupSceneEditor::ResetScene()
{
    CSystemParameter& sp = GetSystemParameter();
    // Nothing keeps a pointer into the layers about to be replaced.
    for (SceneCharacter& c : characters) c.layerObject = nullptr;
    messageLayer = nullptr;
    selectedCharacter = -1;
    sp.viewMode = 0;
    sp.dressCharacter = 0;
    for (std::vector<WearItem>& wear : sp.wearTable)
        for (WearItem& item : wear) item.worn = 0;

    CVKXXObjectManagerBasic& layers = GetObjectManager();
    const std::u16string background = sp.backgroundNames.empty() ? std::u16string() : sp.backgroundNames[0];
    layers.CreateLayer(kLayerBase, background.c_str(), 0, 0, 0);
    bool placed = true;
    // Order position i stands on layer N - i (position 0 in front, drawn
    // last): the layers are made from the back-most position on.
    for (size_t i = order.size(); i-- > 0;) {
        // A layer is made even for a position without a character, or the numbering would slip.
        // With three positions, position 2 gets the first of these layers, then 1, then 0.
        LayerNode* node = layers.CreateLayer(kLayerParts, u"reserved", 0, 0, 0);
        if (!node || !node->object) {
            GetLog()->Write(2, u"BustupSceneEditor::ResetScene: a character layer cannot be made\n");
            // The characters not yet reached keep the null layerObject set above, and messageLayer
            // stays null too, so users of either must test it.
            placed = false;
            break;
        }
        SceneCharacter* c = order[i].character;
        if (!c) continue;
        c->position = 0.0f;
        c->state = SceneCharacter::kOffBit;
        c->layerObject = node->object.get();
        // The value is an index into wearIds, not a wear id: with ids 3 and 7 and only 7 available
        // it becomes 1. With none available it is left as it was.
        if (c->switches.size() > size_t(SceneCharacter::kWear))
            for (size_t w = 0; w < c->wearIds.size(); ++w)
                if (IsDressAvailable(c->number - 1, c->wearIds[w])) {
                    c->switches[SceneCharacter::kWear].value = int32_t(w);
                    break;
                }
        // Character 1 sets register 100, character 2 register 101. A null register is skipped.
        if (int32_t* reg = sp.script.ReferRegister(c->number + 99)) *reg = 1;
    }
    if (placed) {
        // Created after the characters, so the messages lie in front of position 0. The image
        // belongs to the layer; messageLayer only borrows it.
        LayerNode* node = layers.CreateLayer(kLayerParts, u"transparent", 0, 0, 0);
        messageLayer = node && node->object ? &node->object->Image() : nullptr;
    }
    freeSight.Open(kFreeSightBase);
}

void BustupSceneEditor::Update(UDIB& target)
{
    CSystemParameter& sp = GetSystemParameter();
    ScreenCompositor& compositor = GetScreenCompositor();
    const int32_t x = sp.cursorX, y = sp.cursorY;
    sp.ResetDirtyRect();
    uint8_t sceneChanged = 0;
    GetObjectManager().Update(sceneChanged);

    // During the overlay only the scene is drawn, without tab, menu or notice, and no control is
    // hit-tested.
    if (GetScreenStateFlags().IsOverlay()) {
        if (sceneChanged) {
            const Rect area = DirtyClip(sp, target);
            compositor.DrawScene(target, &area);
            target.SetClipRect(0, 0, target.Width(), target.Height());
            sp.redrawAll = 1;
        }
        hoverId = 0;
        return;
    }

    // The menu is tested first, and the tab receives the id by reference, so it can put its own in
    // place.
    int32_t id = HitMenu(x, y);
    bool redraw = sceneChanged != 0;
    bool changed = TabUpdate(id, x, y, redraw);
    if (id != hoverId) changed |= SetMenuStates(id);
    // A click, a wheel turn or a tab change left kRefresh, and its effects can be anywhere on the
    // screen.
    if (hoverId == kRefresh) changed = true;

    bool clipped = false;
    Rect area{0, 0, target.Width(), target.Height()};
    // Only a pure scene change may use the dirty rectangle: a control that changed its look can
    // lie outside it.
    if (!changed && redraw) {
        area = DirtyClip(sp, target);
        clipped = true;
        changed = true;
    }
    // Called even when a redraw is already certain, because this call also advances the fade.
    const bool fading = AnimateNotice(id);
    if (!changed && !fading) {
        // Stored even when nothing is drawn, since Click works from it.
        hoverId = id;
        return;
    }
    // The banner may lie outside the dirty rectangle: a fade step is drawn
    // in full.
    if (fading && clipped) {
        area = Rect{0, 0, target.Width(), target.Height()};
        clipped = false;
    }

    if (clipped) compositor.DrawScene(target, &area);
    else compositor.DrawScene(target);
    // Keeps the controls inside the area the scene has just repainted. Outside it they would be
    // blended a second time over their own earlier pixels.
    target.SetClipRect(area.left, area.top, area.right, area.bottom);
    TabDraw(target, id);
    for (UDIB& button : menuButtons) target.Draw(kBlendOwn, 0, 0, button);
    if (currentNotice) target.Draw(kBlendOwn, 0, 0, currentNotice->image);

    // Sounds when the pointer reaches a new id from 0 to 255, so page buttons and free messages
    // stay silent. After an action hoverId is kRefresh and any id would look new, hence the last
    // test. It must run before hoverId is overwritten.
    if (id != hoverId && id >= 0 && id <= 255 && hoverId != kRefresh) PlaySystemSound(screen_sound::kCheck);
    target.SetClipRect(0, 0, target.Width(), target.Height());
    sp.redrawAll = 1;
    hoverId = id;
}

int32_t BustupSceneEditor::HitMenu(int32_t x, int32_t y) const
{
    for (size_t i = 0; i < menuButtons.size(); ++i) {
        const UDIB& button = menuButtons[i];
        // The selected button is skipped, so the current tab's own button gives no menu id.
        if (button.currentCell < ButtonRow::kSelected && button.HitTest(x, y)) return kMenuBase + int32_t(i);
    }
    return -1;
}

bool BustupSceneEditor::SetMenuStates(int32_t id)
{
    bool changed = false;
    for (size_t i = 0; i < menuButtons.size(); ++i) {
        UDIB& button = menuButtons[i];
        if (button.currentCell >= ButtonRow::kSelected) continue;
        changed |= button.SetCell(kMenuBase + int32_t(i) == id ? ButtonRow::kHovered : ButtonRow::kNormal);
    }
    return changed;
}

// A notice goes from kNever to kShown in ShowNotice, fades in, stays, then passes through
// kFadingOut to kDone. One step is taken per frame, and the time since noticeTime sets the
// opacity, so the frame rate does not alter the length of a fade.
bool BustupSceneEditor::AnimateNotice(int32_t id)
{
    if (!currentNotice) return false;
    NoticeEntry& notice = *currentNotice;
    // Unsigned subtraction gives the right span even when the 32-bit clock wraps to 0 in between.
    const uint32_t elapsed = platform::GetMilliseconds() - noticeTime;
    switch (notice.state) {
    case NoticeEntry::kShown:
        if (noticeFading) {
            if (elapsed >= kNoticeFade) {
                notice.image.opacity = 255;
                noticeFading = 0;
            } else {
                // At 100 ms this is 100 * 255 / 500 = 51. elapsed is below 500 here, so the result
                // is at most 254 and fits the byte.
                notice.image.opacity = uint8_t(elapsed * 255 / kNoticeFade);
            }
            return true;
        }
        // Pointing at nothing (-1) leaves the notice up; only a control other than the one it was
        // raised for starts the fade-out.
        if (id >= 0 && id != noticeId) {
            notice.state = NoticeEntry::kFadingOut;
            noticeTime = platform::GetMilliseconds();
            noticeFading = 1;
            return true;
        }
        return false;
    case NoticeEntry::kFadingOut:
        if (elapsed >= kNoticeFade) {
            notice.image.opacity = 0;
            notice.state = NoticeEntry::kDone;
            noticeFading = 0;
            noticeTime = 0;
        } else {
            notice.image.opacity = uint8_t((kNoticeFade - elapsed) * 255 / kNoticeFade);
        }
        // True also for the last step, so the frame that removes the banner is still drawn. The
        // next call finds kDone and drops the pointer.
        return true;
    default:
        currentNotice = nullptr;
        return false;
    }
}

void BustupSceneEditor::ShowNotice(int32_t k, int32_t id)
{
    if (k < 0 || size_t(k) >= notices.size()) {
        currentNotice = nullptr;
        return;
    }
    NoticeEntry& notice = notices[size_t(k)];
    // A notice shown before is ignored, and whichever one is current stays. One not yet shown
    // replaces the current notice at once.
    if (notice.state != NoticeEntry::kNever) return;
    notice.state = NoticeEntry::kShown;
    notice.image.opacity = 0;
    currentNotice = &notice;
    noticeTime = platform::GetMilliseconds();
    noticeFading = 1;
    noticeId = id;
}

void BustupSceneEditor::FadeOutNotice()
{
    // A fade-out already running is left alone, so repeated calls do not restart its clock.
    if (!currentNotice || currentNotice->state != NoticeEntry::kShown) return;
    currentNotice->state = NoticeEntry::kFadingOut;
    noticeTime = platform::GetMilliseconds();
    noticeFading = 1;
}

void BustupSceneEditor::CloseInputMethod()
{
    platform::SetInputMethodOpen(false);
    SetActiveTextEntry(nullptr);
}

bool BustupSceneEditor::Click()
{
    // This click only ends the overlay; no control under the pointer is triggered.
    if (GetScreenStateFlags().IsOverlay()) {
        GetScreenStateFlags().word0 &= ~ScreenStateFlags::kOverlay;
        hoverId = kRefresh;
        return true;
    }
    const int32_t id = hoverId;
    // Covers kRefresh as well as -1: after an action, clicks do nothing until the next Update has
    // found an id.
    if (id < 0) return true;
    if (id == kLeave) {
        CloseInputMethod();
        return false;
    }
    if (id >= kMenuBase && id < kMenuBase + kTabs) {
        if (id - kMenuBase == currentTab) return true;
        // Comes before the switch so that the active text entry does not outlast the tab it was
        // being edited in.
        CloseInputMethod();
        SelectTab(id - kMenuBase);
        return true;
    }
    return TabClick();
}

void BustupSceneEditor::Wheel(float delta)
{
    if (GetScreenStateFlags().IsOverlay()) return;
    if (currentTab == 0) {
        if (delta != 0.0f) {
            GridScrollBar& bar = backgroundTab.scrollBar;
            // One step per call, whatever the size of delta.
            bar.SetPosition(bar.Position() + (delta > 0.0f ? 1 : -1));
        }
        hoverId = kRefresh;
    } else if (currentTab == 1) {
        if (GetSystemParameter().freeSightMode) freeSight.Wheel(delta);
        hoverId = kRefresh;
    }
}

void BustupSceneEditor::SelectTab(int32_t tab)
{
    if (tab < 0 || tab >= kTabs) return;
    // The window drawn into the layer for a text that is gone leaves it. Its
    // being shown on screen says nothing here: it is hidden again after each
    // drawing into the layer.
    if (messageLayer && messageWindow && messageRecord.text.empty())
        DrawMessageLayer(*messageLayer, freeMessages, false);
    hoverId = kRefresh;
    currentTab = tab;
    backgroundTab.variantList = 0;
    // SetMenuStates passes over selected buttons, so the previous tab's button has to be released
    // here.
    for (UDIB& button : menuButtons) button.SetCell(ButtonRow::kNormal);
    if (size_t(tab) < menuButtons.size() && menuButtons[size_t(tab)].cellCount > 3)
        menuButtons[size_t(tab)].SetCell(ButtonRow::kSelected);
    PurgeEmptyFreeMessages();
    // Dispatches on currentTab, which must therefore be set by now. Empty free messages are
    // already gone when the tab builds its state.
    TabEnter();
}

bool BustupSceneEditor::TabUpdate(int32_t& id, int32_t x, int32_t y, bool& redraw)
{
    switch (currentTab) {
    case 0: return backgroundTab.Update(id, x, y);
    // Only this tab gets redraw, so it can ask for the dirty area alone by setting it while
    // returning false.
    case 1: return settingTab.Update(id, x, y, redraw);
    case 2: return messageTab.Update(id, x, y);
    case 3: return storeTab.Update(id, x, y);
    default: return false;
    }
}

void BustupSceneEditor::TabDraw(UDIB& target, int32_t id)
{
    switch (currentTab) {
    // Tab 0 brightens the thumbnail under the pointer now, also on the frame
    // after an action (which rebuilds the variant list).
    case 0: backgroundTab.Draw(target, id, hoverId == kRefresh); break;
    case 1: settingTab.Draw(target); break;
    case 2: messageTab.Draw(target); break;
    case 3: storeTab.Draw(target); break;
    default: break;
    }
}

bool BustupSceneEditor::TabClick()
{
    switch (currentTab) {
    case 0: return backgroundTab.Click();
    case 1: return settingTab.Click();
    case 2: return messageTab.Click();
    case 3: return storeTab.Click();
    // False would mean leaving the editor, so an unknown tab answers true.
    default: return true;
    }
}

void BustupSceneEditor::TabEnter()
{
    switch (currentTab) {
    case 0: backgroundTab.Enter(); break;
    case 1: settingTab.Enter(); break;
    case 2: messageTab.Enter(); break;
    case 3: storeTab.Enter(); break;
    default: break;
    }
}

int32_t BustupSceneEditor::BackgroundSelectionCode() const
{
    // Each byte is widened to unsigned before its shift, so a high byte of 128 or more does not
    // overflow a signed int. Bytes 1, 2, 3, 0 give 1 + 512 + 196608 = 197121.
    return int32_t(uint32_t(backgroundSelection[0]) | uint32_t(backgroundSelection[1]) << 8 |
                   uint32_t(backgroundSelection[2]) << 16 | uint32_t(backgroundSelection[3]) << 24);
}
