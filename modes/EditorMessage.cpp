// Tab 2 of the scene editor: the message window's name and text typed into
// the window's areas, and free messages (balloons placed anywhere), drawn
// with the message window and the input-method composition into the scene's
// message layer.
//
// Whenever the list of free messages changes (a message added, removed as
// empty or deleted) the active entry and the current index are set again, so
// that neither refers to a message that moved or went away.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/TextEntry.h"
#include "core/SystemParameter.h"
#include "modes/EditorMessageLayout.h"
#include "modes/Playlist.h"
#include "modes/SceneEditor.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "scene/MessageWindow.h"
#include "scene/WindowManager.h"
#include "screens/ConfirmKey.h"

using namespace editor_message;

namespace {

// The hover colour frames free messages under the pointer. The other two frame the name and text
// areas, in window mode only.
constexpr uint32_t kHoverFrame = 0xFF00FF00;
constexpr uint32_t kNameFrame = 0xFFFF0000;
constexpr uint32_t kTextFrame = 0xFFFFFF00;
constexpr int32_t kNoticeWindow = 2, kNoticeFree = 3;
constexpr int32_t kWindowNoticeId = 122;

// The position in this list is the button's index in the command row. Hover ids are CommandBase()
// plus that index, so the order here has to agree with the command constants that FreeCommand and
// WindowCommand compare with.
const char* const kCommandNames[MessageEditTab::kCommands] = {"fontsize", "fontcolor", "typesetting", "balloon",
                                                             "delete"};

// The right and bottom edges are outside: x = 10 with width 5 covers 10 to 14, and a zero width
// contains nothing. The sums are made in 64 bits so that a rectangle near the int32_t limit does
// not wrap.
bool Contains(const DIBRect& r, int32_t x, int32_t y)
{
    return x >= r.x && y >= r.y && int64_t(x) < int64_t(r.x) + r.width && int64_t(y) < int64_t(r.y) + r.height;
}

DIBRect BoxOf(const FreeMessage& m) { return {m.boxX, m.boxY, m.boxWidth, m.boxHeight}; }

// The rectangle a layout value gives, moved by the window's draw position.
DIBRect WindowArea(const char16_t* key, const CMessageWindow& window)
{
    DIBRect r;
    ConfigValue(CMessageWindow::kSection, key).AsRect(r.x, r.y, r.width, r.height);
    r.x += window.DrawX();
    r.y += window.DrawY();
    return r;
}

// Image specifications of an array (or of an object's children, in order).
void LoadButtonList(const ValueNode* node, std::vector<UDIB>& buttons)
{
    buttons.clear();
    const int32_t n = GetValueChildCount(node);
    // A negative count must not reach the cast to size_t, where it would become a huge size. Each
    // image keeps its child's position, and that position later serves as the button's hover id.
    buttons.resize(size_t(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) LoadImageSpecNode(GetValueChildAt(node, i), buttons[size_t(i)]);
}

} // namespace

// ---------------------------------------------------------------- tab

bool MessageEditTab::Init(const ValueNode* node)
{
    BustupSceneEditor& e = editor;
    // The cast gives null both when no such window exists and when it is of another type, and Init
    // fails in either case.
    e.messageWindow = dynamic_cast<CMessageWindow*>(GetWindowManager().FindByName("mesg"));
    if (!e.messageWindow) return false;
    e.nameBox = WindowArea(u"name", *e.messageWindow);
    e.textBox = WindowArea(u"text", *e.messageWindow);

    const ValueNode* subMenuNode = FindValueChild(node, "sub_menu");
    const ValueNode* commandNode = FindValueChild(node, "edit_command");
    if (!subMenuNode || !commandNode) return false;
    LoadButtonList(subMenuNode, subMenu);
    // The row gets exactly kCommands fresh images, so a second Init leaves nothing behind from the
    // first.
    commandRow.buttons.assign(kCommands, UDIB{});
    for (int32_t k = 0; k < kCommands; ++k)
        LoadImageSpecNode(FindValueChild(commandNode, kCommandNames[k]), commandRow.buttons[size_t(k)]);
    if (!e.colorPicker.Load(FindValueChild(node, "color_picker"))) return false;

    // The message window's record is reset by every entry of the editor.
    const CSystemParameter& sp = GetSystemParameter();
    // AddFreeMessage copies this template for each new message, so its values are the starting
    // ones for size, colours and balloon.
    e.freeMessageTemplate = FreeMessage{};
    e.freeMessages.clear();
    // A starting cell only: SetEntryMetrics replaces the width and height as soon as an entry gets
    // its size, and UpdateCaret sets the position.
    caret = DIBRect{0, 0, sp.fontWidth, sp.fontHeight};

    const int32_t size = ConfigValue(u"default font", u"size").AsInt();
    const std::u16string& face = sp.defaultFont.FaceName();
    horizontalFont.Create(size, sp.defaultFont.Weight(), face.c_str(), nullptr);
    // On Windows a face name starting with "@" selects the variant whose glyphs are turned for
    // vertical writing. Both fonts share size and weight, and FontFor picks between them.
    verticalFont.Create(size, sp.defaultFont.Weight(), (u"@" + face).c_str(), nullptr);
    return true;
}

// Matches the global active entry by address against the name, the text and each free message's
// lines. The result is null when nothing is active or the active entry belongs to something else.
// As addresses are compared, the active entry has to be set again after the message list moves in
// memory.
SceneTextEntry* MessageEditTab::ActiveEntry() const
{
    TextEntry* active = GetActiveTextEntry();
    if (!active) return nullptr;
    MessageWindowRecord& r = editor.messageRecord;
    if (active == &r.nameEntry) return &r.nameEntry;
    if (active == &r.textEntry) return &r.textEntry;
    for (FreeMessage& m : editor.freeMessages)
        if (active == &m.lines) return &m.lines;
    return nullptr;
}

// An index of -1 means no current message. The pointer refers to an element of the vector, so it
// must not be kept across an insertion or removal.
FreeMessage* MessageEditTab::CurrentMessage()
{
    if (currentFreeMessage < 0 || size_t(currentFreeMessage) >= editor.freeMessages.size()) return nullptr;
    return &editor.freeMessages[size_t(currentFreeMessage)];
}

void MessageEditTab::SetSubMenuStates(uint32_t first, uint32_t second)
{
    if (subMenu.size() > 0) subMenu[0].SetCell(first);
    if (subMenu.size() > 1) subMenu[1].SetCell(second);
}

// The given point is where the row's bottom left corner goes: y = 200 with a cell height of 30
// puts the top at 170. The position is then corrected to stay on screen, so the row may end up
// elsewhere.
void MessageEditTab::PlaceCommandRow(int32_t x, int32_t y)
{
    DIBRect box{x, y - commandRow.cellHeight, commandRow.cellWidth, commandRow.cellHeight};
    KeepRectOnScreen(box);
    commandRow.x = box.x;
    commandRow.y = box.y;
}

// Uses the caret as it stands, so UpdateCaret must have run after any change to the entry's origin
// or cell.
void MessageEditTab::ShowCommandRowAtCaret()
{
    PlaceCommandRow(caret.x, caret.y);
    commandRow.shown = 1;
}

void MessageEditTab::EnterWindowMode()
{
    BustupSceneEditor& e = editor;
    MessageWindowRecord& r = e.messageRecord;
    commandRow.value = kWindowMode;
    // Activating an entry does not touch the free message index, only deactivating does. It is
    // therefore cleared here, or Update could go on dragging a message in window mode.
    currentFreeMessage = -1;
    dragArmed = 0;
    dragX = dragY = -1;
    // The cell size comes before the activation, because that places the caret by it.
    e.SetEntryMetrics(r.sizeCode, r.textEntry);
    e.ActivateTextEntry(&r.textEntry);
    commandRow.LayoutHorizontal(false);
    PlaceCommandRow(r.nameEntry.originX, r.nameEntry.originY);
    SetSubMenuStates(ButtonRow::kSelected, ButtonRow::kNormal);
    e.RefreshMessages();
}

void MessageEditTab::EnterFreeMode()
{
    // The mode is set before RefreshMessages runs, since that reads it to decide whether the
    // windows are drawn into the layer.
    commandRow.value = kFreeMode;
    // Besides closing the input method this clears the current message and hides the command row,
    // so free mode starts with nothing selected.
    editor.ActivateTextEntry(nullptr);
    commandRow.LayoutHorizontal(true);
    SetSubMenuStates(ButtonRow::kNormal, ButtonRow::kSelected);
    editor.RefreshMessages();
    editor.ShowNotice(kNoticeFree, kEmptySpaceId);
}

void MessageEditTab::Enter()
{
    // The panel never outlives the tab: its colours may belong to a message
    // that has gone since.
    editor.colorPicker.open = false;
    editor.colorPicker.SetTargets(nullptr, nullptr);
    EnterWindowMode();
    editor.ShowNotice(kNoticeWindow, kWindowNoticeId);
}

FontHolder* MessageEditTab::FontFor(bool vertical) { return vertical ? &verticalFont : &horizontalFont; }

// The scan does not stop at the first hit: of overlapping messages the last in the list wins,
// which is also the one whose text is drawn last. With messages 0 and 2 under the pointer, id
// becomes kFreeMessageBase + 2. Without a hit id is left alone. The caller clears the old hovered
// marks first.
bool MessageEditTab::HoverFreeMessages(int32_t x, int32_t y, int32_t& id)
{
    FreeMessage* found = nullptr;
    for (size_t i = 0; i < editor.freeMessages.size(); ++i) {
        FreeMessage& m = editor.freeMessages[i];
        if (!Contains(BoxOf(m), x, y)) continue;
        found = &m;
        id = kFreeMessageBase + int32_t(i);
    }
    if (found) found->hovered = 1;
    return found != nullptr;
}

// Finds what the pointer is over, moves a dragged message and picks up typing. hoverId goes in as
// -1 if nothing has claimed the pointer yet and comes out as the id found. The result is true when
// something has to be drawn again.
bool MessageEditTab::Update(int32_t& hoverId, int32_t x, int32_t y)
{
    BustupSceneEditor& e = editor;
    const int32_t previous = e.hoverId;
    bool changed = false;

    // An open colour picker takes the whole update: the return below keeps buttons, messages,
    // drags and typing from reacting behind it.
    if (e.colorPicker.IsOpen()) {
        int32_t code = hoverId;
        // The picker's calls, like the command row's HitTest, take y before x or in an order of
        // their own, so check the arguments when changing them.
        if (hoverId == -1 && e.colorPicker.DragBar(y, code, x)) {
            e.RefreshMessages();
            changed = true;
        }
        if (code != previous && e.colorPicker.Hover(code)) changed = true;
        hoverId = code;
        return changed || code != previous;
    }

    // Hit test.
    for (FreeMessage& m : e.freeMessages) m.hovered = 0;
    if (hoverId == -1) {
        for (size_t i = 0; i < subMenu.size(); ++i) {
            // Cells from kSelected on take no hits, so the button of the mode already entered
            // cannot be chosen again.
            if (subMenu[i].currentCell < ButtonRow::kSelected && subMenu[i].HitTest(x, y)) {
                hoverId = int32_t(i);
                break;
            }
        }
    }
    // Tested before the messages and areas, so that a command row lying over one of them gets the
    // click.
    if (hoverId == -1 && commandRow.shown) commandRow.HitTest(y, x, hoverId, CommandBase());
    if (hoverId == -1) {
        if (Mode() == kFreeMode) {
            // Empty space is the default in free mode, and a message under the pointer overwrites
            // it. A click there adds a message.
            hoverId = kEmptySpaceId;
            HoverFreeMessages(x, y, hoverId);
        } else if (Contains(e.nameBox, x, y)) {
            hoverId = kNameBoxId;
        } else if (Contains(e.textBox, x, y)) {
            hoverId = kTextBoxId;
        }
    }

    // Dragging the current free message.
    if (FreeMessage* m = CurrentMessage()) {
        // A drag has three stages: it is armed by a touch on the current message, follows the
        // pointer while the confirm key is down, and ends at the first update with the key up.
        if (!dragArmed) {
            if (hoverId == kFreeMessageBase + currentFreeMessage && GetSystemParameter().touchState != 0) {
                e.StartFreeMessageDrag(x, y);
                changed = true;
            }
        } else if (IsConfirmKeyDown()) {
            // The message moves by the difference from the last position, not to the pointer: from
            // x = 100 to 107 adds 7 to originX. The grabbed spot thus stays under the pointer. The
            // box follows the origin, so it is computed before the layer is redrawn.
            if (x != dragX || y != dragY) {
                m->lines.originX += x - dragX;
                m->lines.originY += y - dragY;
                dragX = x;
                dragY = y;
                e.ComputeFreeMessageBox();
                e.RefreshMessages();
                changed = true;
            }
        } else {
            dragArmed = 0;
            dragX = dragY = -1;
            // The caret was left behind during the drag. It is placed at the new origin first,
            // because the command row is then put at the caret.
            e.UpdateCaret();
            ShowCommandRowAtCaret();
            changed = true;
        }
    }

    // Typing, caret keys and the composition.
    if (SceneTextEntry* active = ActiveEntry()) {
        const ImeComposition& ime = GetImeComposition();
        // The shown values are those RefreshMessages stored when it last drew. Comparing with them
        // catches a composition or caret change that leaves the entry's dirty flag unset, and the
        // refresh makes them equal again.
        const bool composed = ime.text != shownComposition.text || ime.attributes != shownComposition.attributes ||
                              ime.cursor != shownComposition.cursor;
        if (active->dirty || composed || active->caretLine != shownCaretLine || active->caretColumn != shownCaretColumn) {
            e.RefreshMessages();
            changed = true;
        }
    }

    if (hoverId != previous) {
        for (size_t i = 0; i < subMenu.size(); ++i) {
            if (subMenu[i].currentCell < ButtonRow::kSelected)
                subMenu[i].SetCell(int32_t(i) == hoverId ? ButtonRow::kHovered : ButtonRow::kNormal);
        }
        commandRow.Hover(hoverId, CommandBase());
        changed = true;
    }

    // The caret does not blink while the input method composes.
    if (caretShown && GetImeComposition().text.empty() && CaretBlinkDue(caretTime, platform::GetMilliseconds()))
        changed = true;
    return changed;
}

// Draws only the overlays of the tab. The colour picker comes last, so it covers the buttons and
// frames, just as it takes the pointer before them in Update.
void MessageEditTab::Draw(UDIB& target)
{
    BustupSceneEditor& e = editor;
    if (Mode() == kFreeMode) {
        for (const FreeMessage& m : e.freeMessages) {
            if (!m.hovered) continue;
            // A copy is clipped to the screen, so the message's own box keeps its full size for
            // hit tests.
            DIBRect frame = BoxOf(m);
            ClipRectToScreen(frame);
            target.DrawFrame(kHoverFrame, frame);
        }
    } else {
        target.DrawFrame(kNameFrame, e.nameBox);
        target.DrawFrame(kTextFrame, e.textBox);
    }
    e.BlinkCaret(target);
    for (const UDIB& button : subMenu)
        if (button.currentCell != ButtonRow::kHidden) target.Draw(kBlendOwn, 0, 0, button);
    if (commandRow.shown) commandRow.Draw(target);
    if (e.colorPicker.IsOpen()) e.colorPicker.Draw(target);
}

// Applies a command to the current free message and returns true when the layer needs a refresh.
// It does nothing while the row is hidden, as during a drag, or without a current message.
bool MessageEditTab::FreeCommand(int32_t command)
{
    BustupSceneEditor& e = editor;
    FreeMessage* m = CurrentMessage();
    if (!commandRow.shown || !m) return false;
    switch (command) {
    case kFontSize:
        m->sizeCode = NextSizeCode(m->sizeCode);
        // New cell size first: the text box and the caret position are both calculated from it.
        e.SetEntryMetrics(m->sizeCode, m->lines);
        e.ComputeFreeMessageBox();
        e.UpdateCaret();
        break;
    case kFontColor:
        // The targets are addresses inside an element of the message list, which is why they are
        // reset before messages are erased.
        e.colorPicker.SetTargets(&m->textColor, &m->edgeColor);
        e.colorPicker.SelectTarget(0);
        // The panel opens beside the first line instead of over it: one cell to the right of
        // vertical text, one line below horizontal text. Open takes y first.
        if (m->lines.vertical) e.colorPicker.Open(m->lines.originY, m->lines.originX + m->lines.charWidth);
        else e.colorPicker.Open(m->lines.originY + m->lines.linePitch, m->lines.originX);
        break;
    case kTypesetting:
        m->lines.vertical = m->lines.vertical ? 0 : 1;
        e.ComputeFreeMessageBox();
        e.UpdateCaret();   // the caret runs the other way now
        break;
    // Steps through 0, 1, 2 and back to 0.
    case kBalloon: m->balloonStyle = (m->balloonStyle + 1) % 3; break;
    case kDelete: {
        // The index is saved because ActivateTextEntry(nullptr) sets the current one to -1.
        const size_t index = size_t(currentFreeMessage);
        e.ActivateTextEntry(nullptr);   // before the entry goes away
        e.colorPicker.SetTargets(nullptr, nullptr);
        dragArmed = 0;
        dragX = dragY = -1;
        e.freeMessages.erase(e.freeMessages.begin() + std::ptrdiff_t(index));
        break;
    }
    default: return false;
    }
    return true;
}

// Window mode handles size and delete only; other commands change nothing here.
void MessageEditTab::WindowCommand(int32_t command)
{
    BustupSceneEditor& e = editor;
    MessageWindowRecord& r = e.messageRecord;
    if (command == kFontSize) {
        r.sizeCode = NextSizeCode(r.sizeCode);
        // This also gives the caret the text's cell, which has to be undone below when the name is
        // being edited.
        e.SetEntryMetrics(r.sizeCode, r.textEntry);
        SceneTextEntry* active = ActiveEntry();
        if (active == &r.nameEntry) {
            // The size is the text's: laid out in it now, as the refresh
            // only builds the name; the caret keeps the name's cell.
            e.LayoutMessageText(r);
            caret.width = r.nameEntry.charWidth;
            caret.height = r.nameEntry.linePitch;
        }
        // Marks the entry so that the refresh Click makes next rebuilds its text and passes it to
        // the window.
        if (active) active->dirty = 1;
    } else if (command == kDelete) {
        // The texts and the lines they are built from are emptied together. With the lines left in
        // place, the next rebuild would bring the old text back.
        r.name.clear();
        r.nameEntry.lines.clear();
        r.text.clear();
        r.textEntry.lines.clear();
        if (e.messageWindow) e.messageWindow->ClearMessageText();
        TextEntryPlaceCaret();
    }
}

// Acts on the id the editor last stored as hovered and not on the pointer's position. An open
// colour picker gets the click first, whatever lies below it.
bool MessageEditTab::Click()
{
    BustupSceneEditor& e = editor;
    const int32_t h = e.hoverId;
    if (e.colorPicker.IsOpen()) {
        int32_t code = h;
        e.colorPicker.Command(code);
        if (code != h) e.RefreshMessages();
        // The panel was closed by this command, so the caret is placed again and its blinking
        // restarted.
        if (!e.colorPicker.IsOpen()) e.UpdateCaret();
    } else if (h == 0) {
        EnterWindowMode();
    } else if (h == 1) {
        EnterFreeMode();
    } else if (Mode() == kFreeMode) {
        if (h == kEmptySpaceId) {
            e.AddFreeMessage();
        } else if (h >= kFreeMessageBase) {
            // Message ids have no upper bound and are tested before the commands, so command ids
            // must lie below kFreeMessageBase.
            e.SelectFreeMessage(h - kFreeMessageBase);
        } else if (h >= CommandBase() && h < CommandBase() + kCommands) {
            if (FreeCommand(h - CommandBase())) e.RefreshMessages();
        }
    } else {
        MessageWindowRecord& r = e.messageRecord;
        if (h == kNameBoxId) {
            e.ActivateTextEntry(&r.nameEntry);
            // The name has a cell of its own. The caret may still have the text's size from
            // SetEntryMetrics and is set to the name's here.
            caret.width = r.nameEntry.charWidth;
            caret.height = r.nameEntry.linePitch;
        } else if (h == kTextBoxId) {
            e.SetEntryMetrics(r.sizeCode, r.textEntry);
            e.ActivateTextEntry(&r.textEntry);
        } else if (h >= CommandBase() && h < CommandBase() + kCommands) {
            WindowCommand(h - CommandBase());
            e.RefreshMessages();
        }
    }
    // Replacing the stored id makes the next Update see a change of hover, so the button cells are
    // set again and the tab is redrawn.
    e.hoverId = BustupSceneEditor::kRefresh;
    return true;
}

// ---------------------------------------------------------------- editor operations

void BustupSceneEditor::ActivateTextEntry(SceneTextEntry* entry)
{
    // Makes an entry current with the caret at its start, or with null ends editing altogether.
    // For a free message the caller sets currentFreeMessage itself, since only the null case
    // touches it.
    MessageEditTab& t = messageTab;
    platform::SetInputMethodOpen(entry != nullptr);
    if (entry) {
        entry->dirty = 0;
        entry->caretColumn = 0;
        entry->caretLine = 0;
        // Has to precede UpdateCaret, which looks up the active entry and would otherwise hide the
        // caret and close the input method.
        SetActiveTextEntry(entry);
        UpdateCaret();
        t.commandRow.shown = 1;
    } else {
        SetActiveTextEntry(nullptr);
        t.currentFreeMessage = -1;
        t.caretShown = 0;
        t.commandRow.shown = 0;
    }
}

// Sets the entry's cell from a size code and gives the caret the same cell, even if the entry is
// not the active one.
void BustupSceneEditor::SetEntryMetrics(int32_t sizeCode, SceneTextEntry& entry)
{
    const CSystemParameter& sp = GetSystemParameter();
    ScaledCellSize(sizeCode, sp.fontWidth, sp.fontHeight, entry.charWidth, entry.linePitch);
    messageTab.caret.width = entry.charWidth;
    messageTab.caret.height = entry.linePitch;
}

void BustupSceneEditor::RefreshMessages()
{
    // Brings the texts up to date with the typed lines and redraws the message layer. The text is
    // rebuilt only for a dirty active entry, while the layer is redrawn on each call, so changes
    // of colour or balloon appear without marking anything dirty.
    MessageEditTab& t = messageTab;
    SceneTextEntry* active = t.ActiveEntry();
    if (active && active->dirty) {
        if (t.Mode() == MessageEditTab::kFreeMode) {
            if (FreeMessage* m = t.CurrentMessage()) {
                BuildFreeMessageText(*m);
                ComputeFreeMessageBox();
            }
        } else if (active == &messageRecord.nameEntry) {
            BuildNameFromLines(messageRecord);
        } else {
            LayoutMessageText(messageRecord);
        }
        TextEntryPlaceCaret();
        if (messageWindow) {
            // Passes both texts, whichever was edited, since the window is given name and text in
            // one call.
            messageWindow->SetMessageText(messageRecord.text, messageRecord.name, nullptr, -1);
            messageWindow->FinishMessageText();
        }
        UpdateCaret();
        // Cleared after the rebuild, so that Update does not find the same edit again.
        active->dirty = 0;
    } else if (active && (active->caretLine != t.shownCaretLine || active->caretColumn != t.shownCaretColumn)) {
        UpdateCaret();
    }
    // Records what the layer is about to show, for the comparison in Update.
    if (active) {
        t.shownCaretLine = active->caretLine;
        t.shownCaretColumn = active->caretColumn;
        t.shownComposition = GetImeComposition();
    }
    if (messageLayer)
        DrawMessageLayer(*messageLayer, freeMessages, t.Mode() == MessageEditTab::kWindowMode || !messageRecord.text.empty());
}

void BustupSceneEditor::BuildNameFromLines(MessageWindowRecord& record) const
{
    record.name = BuildNameFromEntryLines(record.nameEntry.lines, ReadMessageTextLimits().lineLength);
}

void BustupSceneEditor::LayoutMessageText(MessageWindowRecord& record) const
{
    record.text = LayoutMessageLines(record.textEntry.lines, record.sizeCode, ReadMessageTextLimits());
}

void BustupSceneEditor::BuildFreeMessageText(FreeMessage& message) { message.text = JoinFreeMessageLines(message.lines.lines); }

void BustupSceneEditor::ComputeFreeMessageBox()
{
    // Works on the current message only, so the index must be set before calling. Call it again
    // after changing lines, cell size, origin or direction, because hit tests, hover frames and
    // balloons all use the stored box.
    FreeMessage* m = messageTab.CurrentMessage();
    if (!m) return;
    const SceneTextEntry& l = m->lines;
    const DIBRect box = FreeMessageTextBox(l.lines, l.charWidth, l.linePitch, l.originX, l.originY, l.vertical != 0);
    m->boxX = box.x;
    m->boxY = box.y;
    m->boxWidth = box.width;
    m->boxHeight = box.height;
}

void BustupSceneEditor::DrawMessageLayer(UDIB& image, std::vector<FreeMessage>& messages, bool windowTextPresent)
{
    MessageEditTab& t = messageTab;
    image.Clear();
    // Lines without a character have an empty box at 0, 0, though their text
    // may hold line breaks: no balloon there.
    for (const FreeMessage& m : messages)
        if (m.balloonStyle != kBalloonNone && !m.text.empty() && m.boxWidth > 0 && m.boxHeight > 0)
            FillBalloon(image, m.balloonStyle, BoxOf(m));
    // Glyphs go in a second pass, after all balloons, so that one message's balloon cannot cover
    // another's text.
    for (const FreeMessage& m : messages) {
        const MessageGlyphs glyphs{t.FontFor(m.lines.vertical != 0), SizeCodeScale(m.sizeCode), m.lines.charWidth,
                                   m.lines.linePitch, m.lines.vertical != 0};
        DrawMessageGlyphs(image, glyphs, m.lines.originX, m.lines.originY, m.text, m.textColor, m.edgeColor);
    }
    if (windowTextPresent) {
        // The windows are shown only for this drawing: those the game had
        // hidden (all of them in the museum) stay hidden on screen.
        UWindowManager& windows = GetWindowManager();
        // The hidden windows are noted before ShowAll, which would wipe out the difference between
        // them and the visible ones.
        std::vector<IWindowWithSystemButtons*> hidden;
        for (size_t i = 0; i < windows.Count(); ++i)
            if (windows.At(i)->HideWord() & IWindow::kHiddenFirst) hidden.push_back(windows.At(i));
        windows.ShowAll(true);
        windows.Draw(image, 0, 0, 0);
        windows.DrawButtons(image, 0, 0, 0);
        // The plain hide: the message window's own one would drop its text.
        for (IWindowWithSystemButtons* w : hidden) w->IWindow::Show(false);
    }
    const ImeComposition& ime = GetImeComposition();
    SceneTextEntry* active = t.ActiveEntry();
    // What follows draws the unfinished composition on top of everything else, at the caret, so
    // the caret must be up to date by now.
    if (!active || ime.text.empty()) return;
    // The name has no size code of its own and keeps 0. The text and the current free message
    // supply theirs, so the composition matches the text around it.
    int32_t sizeCode = 0;
    if (active == &messageRecord.textEntry) sizeCode = messageRecord.sizeCode;
    else if (FreeMessage* m = t.CurrentMessage(); m && active == &m->lines) sizeCode = m->sizeCode;
    const MessageGlyphs glyphs{t.FontFor(active->vertical != 0), SizeCodeScale(sizeCode), active->charWidth,
                               active->linePitch, active->vertical != 0};
    DrawCompositionCells(image, glyphs, t.caret.x, t.caret.y, ime);
}

void BustupSceneEditor::UpdateCaret()
{
    MessageEditTab& t = messageTab;
    SceneTextEntry* e = t.ActiveEntry();
    if (!e) {
        // Without an active entry there is nothing to type into: the input method is closed and
        // the caret hidden.
        platform::SetInputMethodOpen(false);
        t.caretShown = 0;
        t.caret.x = t.caret.y = 0;
        return;
    }
    if (e->vertical) {
        t.caret.x = e->originX - e->caretLine * e->charWidth;
        t.caret.y = e->originY + e->caretColumn * e->linePitch;
    } else {
        t.caret.x = e->originX + e->caretColumn * e->charWidth;
        t.caret.y = e->originY + e->caretLine * e->linePitch;
    }
    platform::SetInputMethodPosition(t.caret.x, t.caret.y);
    t.caretShown = 1;
    // The blink restarts in its visible phase, so the caret can be seen right after each move.
    t.caretOn = 1;
    t.caretTime = platform::GetMilliseconds();
}

void BustupSceneEditor::BlinkCaret(UDIB& target)
{
    MessageEditTab& t = messageTab;
    // The caret is inverted on the target and not in the message layer, so blinking needs no new
    // layout or layer.
    if (!t.ActiveEntry() || !t.caretShown || !GetImeComposition().text.empty()) return;
    AdvanceCaretBlink(t.caretOn, t.caretTime, platform::GetMilliseconds());
    if (t.caretOn) InvertRect(target, t.caret);
}

void BustupSceneEditor::InvertRect(UDIB& image, DIBRect rect) const
{
    // The rectangle is passed by value, so clipping does not alter the caret itself.
    ClipRectToScreen(rect);
    InvertPixels(image, rect);
}

void BustupSceneEditor::PurgeEmptyFreeMessages()
{
    MessageEditTab& t = messageTab;
    // The active entry may be a message's lines: it is dropped before the
    // messages move, and the caller makes an entry current again.
    const bool activeIsMessage = t.ActiveEntry() && GetActiveTextEntry() != &messageRecord.nameEntry &&
                                 GetActiveTextEntry() != &messageRecord.textEntry;
    const auto empty = [](const FreeMessage& m) { return LinesAreEmpty(m.lines.lines); };
    if (std::any_of(freeMessages.begin(), freeMessages.end(), empty)) {
        // Only the global entry is reset. ActivateTextEntry(nullptr) would also hide the command
        // row and close the input method, which the caller decides.
        if (activeIsMessage) SetActiveTextEntry(nullptr);
        colorPicker.SetTargets(nullptr, nullptr);
        std::erase_if(freeMessages, empty);
    }
    // Cleared even when nothing was erased, so a caller must always choose the current message
    // anew.
    t.currentFreeMessage = -1;
}

void BustupSceneEditor::AddFreeMessage()
{
    MessageEditTab& t = messageTab;
    const CSystemParameter& sp = GetSystemParameter();
    // Purging comes before the insertion, because the new message is itself empty and would be
    // removed at once. If nothing is typed into it, a later add or a selection of another message
    // removes it.
    PurgeEmptyFreeMessages();
    FadeOutNotice();
    freeMessages.push_back(freeMessageTemplate);
    t.currentFreeMessage = int32_t(freeMessages.size()) - 1;
    // Taken after push_back, which may move the whole list and would invalidate an earlier
    // reference.
    FreeMessage& m = freeMessages.back();
    SetEntryMetrics(m.sizeCode, m.lines);
    m.lines.originX = sp.cursorX;
    m.lines.originY = sp.cursorY;
    m.lines.vertical = 0;
    // The list may have moved in memory: every message's lines are new.
    // Activating the entry places the caret.
    ActivateTextEntry(&m.lines);
    t.PlaceCommandRow(t.caret.x, t.caret.y);
}

void BustupSceneEditor::SelectFreeMessage(int32_t index)
{
    MessageEditTab& t = messageTab;
    const CSystemParameter& sp = GetSystemParameter();
    if (index < 0) return;
    // A click on the message that is already current starts moving it instead of activating it
    // again, which would send the caret back to the start.
    if (index == t.currentFreeMessage || size_t(index) >= freeMessages.size()) {
        StartFreeMessageDrag(sp.cursorX, sp.cursorY);
        return;
    }
    // Where the clicked message stands once the empty ones before it are gone.
    const bool clickedIsEmpty = LinesAreEmpty(freeMessages[size_t(index)].lines.lines);
    const int32_t emptyBefore = int32_t(std::count_if(freeMessages.begin(), freeMessages.begin() + index,
                                                      [](const FreeMessage& m) { return LinesAreEmpty(m.lines.lines); }));
    PurgeEmptyFreeMessages();
    // The clicked message was itself purged, so nothing is left to select.
    if (clickedIsEmpty) {
        ActivateTextEntry(nullptr);
        return;
    }
    t.currentFreeMessage = index - emptyBefore;
    FreeMessage& m = freeMessages[size_t(t.currentFreeMessage)];
    SetEntryMetrics(m.sizeCode, m.lines);
    ActivateTextEntry(&m.lines);   // places the caret
    t.dragArmed = 0;
    t.dragX = t.dragY = -1;
    t.ShowCommandRowAtCaret();
}

void BustupSceneEditor::StartFreeMessageDrag(int32_t x, int32_t y)
{
    MessageEditTab& t = messageTab;
    // The caret and the command row are hidden while the message moves, and Update brings them
    // back at the release. A negative position starts no drag: it cancels one and shows both at
    // the message again.
    if (x >= 0 && y >= 0) {
        t.dragArmed = 1;
        t.dragX = x;
        t.dragY = y;
        t.caretShown = 0;
        t.commandRow.shown = 0;
        return;
    }
    t.dragArmed = 0;
    t.dragX = t.dragY = -1;
    UpdateCaret();
    t.ShowCommandRowAtCaret();
}
