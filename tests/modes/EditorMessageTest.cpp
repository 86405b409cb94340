#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Config.h"
#include "base/Singleton.h"
#include "base/TextEntry.h"
#include "base/ValueTree.h"
#include "core/SystemParameter.h"
#include "modes/EditorMessageLayout.h"
#include "modes/SceneEditor.h"
#include "platform/Clock.h"
#include "platform/Font.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "scene/MessageWindow.h"
#include "scene/WindowManager.h"
#include "support/TestFont.h"

namespace {

// Opaque pixels of the layer in a rectangle.
int32_t InkIn(const UDIB& image, const DIBRect& r)
{
    int32_t n = 0;
    for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.height, image.Height()); ++y)
        for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.width, image.Width()); ++x)
            n += (*image.PixelAt(x, y) >> 24) != 0;
    return n;
}

// The message tab of an editor without a layout: no message window and no
// buttons, a 320 x 240 message layer, cells of 10 x 12 pixels.
class MessageTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSystemParameter& sp = GetSystemParameter();
        sp.screenWidth = 320;
        sp.screenHeight = 240;
        sp.fontWidth = 10;
        sp.fontHeight = 12;
        ASSERT_TRUE(ParseConfigText(GetConfigStore(), "[default font]\nline length = 4\nnumber of lines = 3\n"));
        editor = std::make_unique<BustupSceneEditor>();
        ASSERT_TRUE(layer.CreateFilled(320, 240, 0));
        editor->messageLayer = &layer;
        tab().subMenu.resize(2);   // ids 0 and 1; the command row from 2
        for (SceneTextEntry* entry : {&editor->messageRecord.nameEntry, &editor->messageRecord.textEntry}) {
            entry->charWidth = 10;
            entry->linePitch = 12;
        }
    }
    void TearDown() override
    {
        platform::SetKeyDown(platform::VK_LBUTTON, false);
        editor->ActivateTextEntry(nullptr);
        editor.reset();
        ResetImeComposition();
        SetActiveTextEntry(nullptr);
        ProcessWide<UWindowManager>::Reset();
        ProcessWide<ConfigStore>::Reset();
        ProcessWide<CSystemParameter>::Reset();
    }
    MessageEditTab& tab() { return editor->messageTab; }
    void Click(int32_t id)
    {
        editor->hoverId = id;
        EXPECT_TRUE(tab().Click());
        EXPECT_EQ(editor->hoverId, BustupSceneEditor::kRefresh);
    }
    // Free-message mode with one message per text, each typed at its own
    // place; the last one stays current.
    void AddMessages(std::initializer_list<const char16_t*> texts)
    {
        Click(1);
        int32_t x = 20;
        for (const char16_t* text : texts) {
            GetSystemParameter().cursorX = x;
            GetSystemParameter().cursorY = 30;
            Click(MessageEditTab::kEmptySpaceId);
            Type(text);
            x += 60;
        }
    }
    // Characters into the active entry, as the window procedure hands them.
    void Type(const std::u16string& text)
    {
        for (char16_t c : text) {
            TextEntry* entry = GetActiveTextEntry();
            ASSERT_NE(entry, nullptr);
            if (entry->lines.empty()) entry->lines.emplace_back();
            TextEntryInsertChar(c);
        }
        editor->RefreshMessages();
    }
    // The active entry is none or the lines of a message in the list.
    void ExpectActiveEntryLive()
    {
        TextEntry* active = GetActiveTextEntry();
        if (!active) return;
        bool live = active == &editor->messageRecord.nameEntry || active == &editor->messageRecord.textEntry;
        for (FreeMessage& m : editor->freeMessages) live = live || active == &m.lines;
        EXPECT_TRUE(live);
    }
    std::u16string MessageText(size_t i) { return editor->freeMessages[i].text; }
    int32_t CommandId(int32_t command) { return tab().CommandBase() + command; }

    std::unique_ptr<BustupSceneEditor> editor;
    UDIB layer;
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
};

TEST_F(MessageTab, LayoutNeedsWindowMenusAndPicker)
{
    struct Case {
        const char* name;
        bool window;
        const char* node;
        bool want;
    };
    const char* full = "{ sub_menu: [\"a\", \"b\"] edit_command: { fontsize: \"c\" delete: \"d\" }"
                       "  color_picker: { color_bar: [{ bar: \"e\" }] } }";
    const Case cases[] = {
        {"complete", true, full, true},
        {"no message window", false, full, false},
        {"no sub menu", true, "{ edit_command: {} color_picker: { color_bar: [{}] } }", false},
        {"no command row", true, "{ sub_menu: [] color_picker: { color_bar: [{}] } }", false},
        {"picker without bars", true, "{ sub_menu: [] edit_command: {} color_picker: { color_bar: [] } }", false},
    };
    ASSERT_TRUE(ParseConfigText(GetConfigStore(), "[message window]\nname = 10, 20, 100, 30\ntext = 10, 60, 300, 90\n"));
    for (const Case& c : cases) {
        ProcessWide<UWindowManager>::Reset();
        if (c.window) GetWindowManager().CreateMessageWindow()->SetPosition(5, 7);
        ValueDocument doc;
        ASSERT_TRUE(doc.LoadText(c.node)) << c.name;
        EXPECT_EQ(tab().Init(doc.Root()), c.want) << c.name;
        if (!c.want) continue;
        EXPECT_EQ(tab().subMenu.size(), 2u) << c.name;
        EXPECT_EQ(tab().commandRow.buttons.size(), 5u) << c.name;
        EXPECT_EQ(editor->nameBox, (DIBRect{15, 27, 100, 30})) << c.name;
        EXPECT_EQ(editor->textBox, (DIBRect{15, 67, 300, 90})) << c.name;
    }
    ProcessWide<UWindowManager>::Reset();
}

TEST_F(MessageTab, EnterStartsOnTheWindowText)
{
    tab().Enter();
    EXPECT_EQ(tab().Mode(), MessageEditTab::kWindowMode);
    EXPECT_EQ(GetActiveTextEntry(), &editor->messageRecord.textEntry);
    EXPECT_TRUE(platform::IsInputMethodOpen());
    EXPECT_EQ(tab().currentFreeMessage, -1);
    Type(u"あいうえおか");
    EXPECT_EQ(editor->messageRecord.text, u"あいうえ\\nおか");
    // The caret followed the cut onto the new line.
    EXPECT_EQ(editor->messageRecord.textEntry.caretLine, 1);
    EXPECT_EQ(editor->messageRecord.textEntry.caretColumn, 2);

    Click(MessageEditTab::kNameBoxId);
    EXPECT_EQ(GetActiveTextEntry(), &editor->messageRecord.nameEntry);
    Type(u"やまだはなこ");
    EXPECT_EQ(editor->messageRecord.name, u"やまだは");

    // "fontsize" cycles normal, large, small; the window text follows.
    Click(MessageEditTab::kTextBoxId);
    Click(CommandId(MessageEditTab::kFontSize));
    EXPECT_EQ(editor->messageRecord.sizeCode, 1);
    EXPECT_EQ(editor->messageRecord.textEntry.charWidth, 15);
    EXPECT_EQ(editor->messageRecord.text.substr(0, 2), u"\\b");
    Click(CommandId(MessageEditTab::kFontSize));
    EXPECT_EQ(editor->messageRecord.sizeCode, -1);
    EXPECT_EQ(editor->messageRecord.textEntry.linePitch, 9);

    Click(CommandId(MessageEditTab::kDelete));
    EXPECT_EQ(editor->messageRecord.text, u"\\s");   // small text, no lines
    EXPECT_TRUE(editor->messageRecord.name.empty());
    EXPECT_TRUE(editor->messageRecord.textEntry.lines.empty());
}

TEST_F(MessageTab, FontSizeWhileTheNameIsActive)
{
    tab().Enter();
    Type(u"あいうえおか");
    Click(MessageEditTab::kNameBoxId);
    Type(u"はな");
    // The size is the window text's: it is laid out again in the new size
    // (2 characters, 2 lines), while the caret keeps the name's cell.
    Click(CommandId(MessageEditTab::kFontSize));
    EXPECT_EQ(editor->messageRecord.sizeCode, 1);
    EXPECT_EQ(editor->messageRecord.text, u"\\bあい\\nうえ\\n");
    EXPECT_EQ(editor->messageRecord.name, u"はな");
    EXPECT_EQ(GetActiveTextEntry(), &editor->messageRecord.nameEntry);
    const SceneTextEntry& name = editor->messageRecord.nameEntry;
    EXPECT_EQ(tab().caret, (DIBRect{name.originX + 20, name.originY, 10, 12}));
}

TEST_F(MessageTab, FreeMessagesTypedAndDrawn)
{
    AddMessages({u"あい", u"う"});
    ASSERT_EQ(editor->freeMessages.size(), 2u);
    EXPECT_EQ(tab().currentFreeMessage, 1);
    EXPECT_EQ(MessageText(0), u"あい");
    const FreeMessage& first = editor->freeMessages[0];
    EXPECT_EQ((DIBRect{first.boxX, first.boxY, first.boxWidth, first.boxHeight}), (DIBRect{20, 30, 20, 12}));

    // A balloon on the current message fills its grown box in the layer.
    Click(CommandId(MessageEditTab::kBalloon));
    EXPECT_EQ(editor->freeMessages[1].balloonStyle, 1);
    EXPECT_EQ(*layer.PixelAt(80, 36), 0xFFFFFFFFu);
    EXPECT_EQ(*layer.PixelAt(25, 36), 0u);   // no balloon on the first

    // Vertical writing: the box grows left of the origin.
    Click(CommandId(MessageEditTab::kTypesetting));
    GetActiveTextEntry()->lines.push_back(u"え");
    GetActiveTextEntry()->dirty = 1;
    editor->RefreshMessages();
    const FreeMessage& second = editor->freeMessages[1];
    EXPECT_EQ((DIBRect{second.boxX, second.boxY, second.boxWidth, second.boxHeight}), (DIBRect{66, 30, 24, 10}));

    // Lines without a character have no box and no balloon (not one at the
    // screen's corner), though their text holds a line break.
    GetActiveTextEntry()->lines.assign(2, u"");
    GetActiveTextEntry()->dirty = 1;
    editor->RefreshMessages();
    EXPECT_EQ(MessageText(1), u"\\n");
    EXPECT_EQ(InkIn(layer, {0, 0, 320, 240}), 0);   // no font here: the balloon would be all
}

TEST_F(MessageTab, DeleteLeavesNoEntryActive)
{
    AddMessages({u"あ", u"い", u"う"});
    Click(MessageEditTab::kFreeMessageBase + 1);
    ASSERT_EQ(tab().currentFreeMessage, 1);
    ASSERT_EQ(GetActiveTextEntry(), &editor->freeMessages[1].lines);
    Click(CommandId(MessageEditTab::kDelete));
    ASSERT_EQ(editor->freeMessages.size(), 2u);
    EXPECT_EQ(MessageText(0), u"あ");
    EXPECT_EQ(MessageText(1), u"う");
    EXPECT_EQ(GetActiveTextEntry(), nullptr);
    EXPECT_EQ(tab().currentFreeMessage, -1);
    EXPECT_FALSE(platform::IsInputMethodOpen());
    EXPECT_EQ(tab().commandRow.shown, 0);
    // Keys after the delete reach no message, and the frame's update finds nothing current.
    TextEntryInsertChar(u'ん');
    int32_t id = -1;
    tab().Update(id, 0, 0);
    EXPECT_EQ(MessageText(1), u"う");
    // The command row's ids do nothing without a current message.
    Click(CommandId(MessageEditTab::kDelete));
    EXPECT_EQ(editor->freeMessages.size(), 2u);
}

TEST_F(MessageTab, PurgeWithTheEmptiedMessageActive)
{
    AddMessages({u"あ", u"い", u"う"});
    // Empty message 1, then click message 2: message 1 goes, and the clicked
    // one (now at index 1) becomes current.
    Click(MessageEditTab::kFreeMessageBase + 1);
    GetActiveTextEntry()->caretColumn = 1;
    TextEntryBackspace();
    editor->RefreshMessages();
    EXPECT_TRUE(MessageText(1).empty());
    Click(MessageEditTab::kFreeMessageBase + 2);
    ASSERT_EQ(editor->freeMessages.size(), 2u);
    EXPECT_EQ(tab().currentFreeMessage, 1);
    EXPECT_EQ(GetActiveTextEntry(), &editor->freeMessages[1].lines);
    Type(u"え");
    EXPECT_EQ(MessageText(1), u"えう");
    EXPECT_EQ(MessageText(0), u"あ");

    // A purge that moves the active message drops the entry rather than
    // leaving it on the moved lines.
    ASSERT_EQ(GetActiveTextEntry(), &editor->freeMessages[1].lines);
    editor->freeMessages[0].lines.lines.assign(1, u"");
    editor->PurgeEmptyFreeMessages();
    ASSERT_EQ(editor->freeMessages.size(), 1u);
    EXPECT_EQ(MessageText(0), u"えう");
    ExpectActiveEntryLive();
    EXPECT_EQ(tab().currentFreeMessage, -1);
    TextEntryInsertChar(u'お');
    EXPECT_EQ(editor->freeMessages[0].lines.lines[0], u"えう");
}

TEST_F(MessageTab, AddingKeepsTheEntryOnTheNewMessage)
{
    // Enough messages that the list moves in memory; a new empty message is
    // purged when the next one is added.
    Click(1);
    for (int i = 0; i < 20; ++i) {
        GetSystemParameter().cursorX = 10 + i;
        Click(MessageEditTab::kEmptySpaceId);
        ExpectActiveEntryLive();
        ASSERT_EQ(GetActiveTextEntry(), &editor->freeMessages.back().lines);
        if (i % 2 == 0) Type(u"あ");
    }
    EXPECT_EQ(editor->freeMessages.size(), 11u);   // ten typed, the last one empty and current
    editor->PurgeEmptyFreeMessages();
    EXPECT_EQ(editor->freeMessages.size(), 10u);
    EXPECT_EQ(GetActiveTextEntry(), nullptr);
}

TEST_F(MessageTab, DraggingTheCurrentMessageMovesIt)
{
    AddMessages({u"あい"});
    // A click on the current message arms the drag at the pointer.
    GetSystemParameter().cursorX = 25;
    GetSystemParameter().cursorY = 35;
    Click(MessageEditTab::kFreeMessageBase + 0);
    EXPECT_EQ(tab().dragArmed, 1);
    EXPECT_EQ(tab().commandRow.shown, 0);
    platform::SetKeyDown(platform::VK_LBUTTON, true);
    int32_t id = -1;
    EXPECT_TRUE(tab().Update(id, 45, 65));
    const FreeMessage& m = editor->freeMessages[0];
    EXPECT_EQ(m.lines.originX, 40);
    EXPECT_EQ(m.lines.originY, 60);
    EXPECT_EQ((DIBRect{m.boxX, m.boxY, m.boxWidth, m.boxHeight}), (DIBRect{40, 60, 20, 12}));
    // Held still: once the pointer's hover has caught up with the moved
    // message, nothing to draw again.
    for (bool want : {true, false}) {
        editor->hoverId = id;
        id = -1;
        EXPECT_EQ(tab().Update(id, 45, 65), want);
    }
    EXPECT_EQ(id, MessageEditTab::kFreeMessageBase + 0);
    // Released: the drag ends and the caret and the row come back at the message.
    platform::SetKeyDown(platform::VK_LBUTTON, false);
    id = -1;
    EXPECT_TRUE(tab().Update(id, 45, 65));
    EXPECT_EQ(tab().dragArmed, 0);
    EXPECT_EQ(tab().commandRow.shown, 1);
    EXPECT_EQ(tab().caret.x, 60);   // after the two characters
    EXPECT_EQ(tab().caret.y, 60);
}

TEST_F(MessageTab, ColourPickerWritesTheCurrentMessage)
{
    AddMessages({u"あ"});
    Click(CommandId(MessageEditTab::kFontColor));
    EXPECT_TRUE(editor->colorPicker.IsOpen());
    EXPECT_EQ(editor->colorPicker.targets[0], &editor->freeMessages[0].textColor);
    EXPECT_EQ(editor->colorPicker.targets[1], &editor->freeMessages[0].edgeColor);
    Click(ColorPicker::kClose);
    EXPECT_FALSE(editor->colorPicker.IsOpen());
    // Entering the tab again finds the panel closed and without targets, so
    // that it cannot write into messages that went away meanwhile.
    Click(CommandId(MessageEditTab::kFontColor));
    tab().Enter();
    EXPECT_FALSE(editor->colorPicker.IsOpen());
    EXPECT_EQ(editor->colorPicker.targets[0], nullptr);
    Click(1);
    Click(MessageEditTab::kFreeMessageBase + 0);
    // Deleting the message takes the picker's references with it.
    Click(CommandId(MessageEditTab::kDelete));
    EXPECT_EQ(editor->colorPicker.targets[0], nullptr);
    EXPECT_EQ(editor->colorPicker.targets[1], nullptr);
}

TEST_F(MessageTab, CaretBlinksOnTheClock)
{
    clock.SetMilliseconds(1000);
    tab().Enter();
    const DIBRect caret = tab().caret;
    EXPECT_EQ(caret, (DIBRect{editor->textBox.x, editor->textBox.y, 10, 12}));
    auto caretInverted = [&] {
        UDIB target;
        EXPECT_TRUE(target.CreateFilled(320, 240, 0xFF000000));
        editor->BlinkCaret(target);
        return *target.PixelAt(caret.x + 1, caret.y + 1) == 0xFFFFFFFFu;
    };
    int32_t id = -1;
    EXPECT_TRUE(caretInverted());
    clock.SetMilliseconds(1499);
    EXPECT_TRUE(caretInverted());
    id = editor->hoverId = -1;
    EXPECT_FALSE(tab().Update(id, 0, 0));
    clock.SetMilliseconds(1500);
    EXPECT_TRUE(tab().Update(id, 0, 0));   // the blink asks for a redraw
    EXPECT_FALSE(caretInverted());
    clock.SetMilliseconds(2000);
    EXPECT_TRUE(caretInverted());

    // While the input method composes, the composition's own caret stands in.
    GetImeComposition().text = u"か";
    clock.SetMilliseconds(3000);
    EXPECT_FALSE(caretInverted());
    clock.SetMilliseconds(3500);
    EXPECT_FALSE(caretInverted());
    ResetImeComposition();

    // No caret without an entry.
    editor->ActivateTextEntry(nullptr);
    clock.SetMilliseconds(4000);
    EXPECT_FALSE(caretInverted());
    EXPECT_FALSE(platform::IsInputMethodOpen());
}

TEST_F(MessageTab, CompositionDrawnAtTheCaret)
{
    AddMessages({u"あ"});
    ImeComposition& ime = GetImeComposition();
    ime.text = u"かな";
    ime.attributes = {1};   // shorter than the text
    ime.cursor = 0;
    // The input method's change alone has the layer drawn again.
    int32_t id = editor->hoverId = -1;
    EXPECT_TRUE(tab().Update(id, 0, 0));
    const DIBRect caret = tab().caret;
    EXPECT_EQ(caret.x, 30);
    EXPECT_EQ(*layer.PixelAt(caret.x + 1, caret.y + 1), 0xFF7F7FFFu);
    EXPECT_EQ(*layer.PixelAt(caret.x + 11, caret.y + 1), 0xFFFFFFFFu);
    // As the frame does: the hover id kept, the next frame's hit from -1.
    // The caret does not blink under a composition, so its time asks for no
    // redraw either.
    editor->hoverId = id;
    id = -1;
    EXPECT_FALSE(tab().Update(id, 0, 0));
    clock.Advance(600);
    EXPECT_FALSE(tab().Update(id, 0, 0));
    // The composition committed: its cells go.
    ResetImeComposition();
    id = -1;
    EXPECT_TRUE(tab().Update(id, 0, 0));
    EXPECT_EQ(*layer.PixelAt(caret.x + 1, caret.y + 1), 0u);
}

TEST_F(MessageTab, VerticalMessagesUseTheAtFace)
{
    ASSERT_FALSE(SharedTestFontFile().empty());
    ASSERT_TRUE(platform::AddPrivateFontFile(SharedTestFontFile()));
    ASSERT_TRUE(GetSystemParameter().defaultFont.Create(12, 400, u"VkxxTestFont", nullptr));
    ASSERT_TRUE(ParseConfigText(GetConfigStore(), "[default font]\nsize = 12\n"));
    GetWindowManager().CreateMessageWindow();
    ValueDocument doc;
    ASSERT_TRUE(doc.LoadText("{ sub_menu: [\"a\", \"b\"] edit_command: {} color_picker: { color_bar: [{}] } }"));
    ASSERT_TRUE(tab().Init(doc.Root()));
    EXPECT_EQ(tab().horizontalFont.FaceName(), u"VkxxTestFont");
    EXPECT_EQ(tab().verticalFont.FaceName(), u"@VkxxTestFont");

    // "AA" along a row, then down a column from the same origin.
    Click(1);
    GetSystemParameter().cursorX = 100;
    GetSystemParameter().cursorY = 100;
    Click(MessageEditTab::kEmptySpaceId);
    GetActiveTextEntry()->lines.assign(1, u"AA");   // the font has "A"; typing takes wide characters only
    GetActiveTextEntry()->dirty = 1;
    editor->RefreshMessages();
    EXPECT_GT(InkIn(layer, {110, 96, 20, 20}), 0);    // the second glyph beside the first
    EXPECT_EQ(InkIn(layer, {90, 118, 60, 40}), 0);    // nothing below the row
    Click(tab().CommandBase() + MessageEditTab::kTypesetting);
    editor->RefreshMessages();
    EXPECT_GT(InkIn(layer, {90, 112, 30, 20}), 0);    // the second glyph below the first
    EXPECT_EQ(InkIn(layer, {120, 80, 60, 60}), 0);    // nothing to the right of the column

    editor.reset();
    ProcessWide<UWindowManager>::Reset();
    GetSystemParameter().defaultFont.Release();
    platform::RemovePrivateFontFile(SharedTestFontFile());
    editor = std::make_unique<BustupSceneEditor>();
}

} // namespace

namespace {

// A window that notes whether it was visible when it was drawn.
class VisibilityProbe : public IWindowWithSystemButtons {
public:
    bool Load(const std::u16string&) override { return true; }
    void Draw(UDIB& target, int32_t, int32_t, DrawFlags) override
    {
        drawnVisible = IsVisible();
        if (drawnVisible) *target.PixelAt(0, 0) = 0xFF0000FF;
    }
    void DrawIncremental(UDIB&, UDIB&) override {}
    void Place(bool) override {}
    bool drawnVisible = false;
};

} // namespace

TEST_F(MessageTab, WindowsDrawnIntoTheLayerAreHiddenAgainAfterwards)
{
    // As in the museum: every window hidden, the editor's text in "mesg".
    UWindowManager& windows = GetWindowManager();
    auto* mesg = static_cast<CMessageWindow*>(windows.Register("mesg", std::make_unique<CMessageWindow>()));
    auto* game = static_cast<VisibilityProbe*>(windows.Register("game", std::make_unique<VisibilityProbe>()));
    auto* info = static_cast<VisibilityProbe*>(windows.Register("info", std::make_unique<VisibilityProbe>()));
    ASSERT_TRUE(mesg && game && info);
    windows.ShowAll(false);
    info->Show(true);   // one the game had left shown
    mesg->SetMessageText(u"いま", u"花子", nullptr, -1);

    editor->DrawMessageLayer(layer, editor->freeMessages, true);
    EXPECT_TRUE(game->drawnVisible);
    EXPECT_FALSE(mesg->IsVisible());
    EXPECT_FALSE(game->IsVisible());
    EXPECT_TRUE(info->IsVisible());
    // Hidden again without losing the text the next drawing needs.
    EXPECT_EQ(mesg->MessageText().sourceText, u"いま");

    // Leaving the tab with the text emptied takes the windows out of the
    // layer again, though none is shown on screen.
    ASSERT_EQ(*layer.PixelAt(0, 0), 0xFF0000FFu);
    editor->messageWindow = mesg;
    editor->SelectTab(1);
    EXPECT_EQ(*layer.PixelAt(0, 0), 0u);
}
