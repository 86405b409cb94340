#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Singleton.h"
#include "base/TextEntry.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "modes/GridScrollBar.h"
#include "modes/MuseumMode.h"
#include "modes/Playlist.h"
#include "modes/SceneEditor.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowManager.h"
#include "support/ScreenHarness.h"
#include "support/SteppedClock.h"
#include "tests/modes/EditorTestSupport.h"

namespace {

constexpr uint32_t kBackground = 0xFF203040;
constexpr uint32_t kMenuCells[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};

// The four tab nodes, each with the least its tab's layout load needs.
std::string TabNodes()
{
    return "bg_select: { page_select: [ [] [] ] } setting_bu: { switchs: [ {} {} {} {} {} {} ] characters: [] } "
           "edit_message: { sub_menu: [] edit_command: {} color_picker: { color_bar: [{}] } } data_store: {}";
}

// The frame's keys: five menu buttons of 8 x 4 across the top (four cells
// each), five help banners of 16 x 4 at the bottom left, and the four tab
// nodes.
std::string EditorLayout()
{
    std::string menu;
    for (int i = 0; i < 5; ++i) menu += "{ name: \"e_menu\" max_state: 4 pos: [" + std::to_string(8 * i) + ", 0] } ";
    std::string notices;
    for (const char* n : {"bg", "bu", "msgwnd", "freemsg", "data"})
        notices += std::string(n) + ": { name: \"e_notice\" pos: [0, 40] } ";
    return "{ main_menu: [" + menu + "] notice: { " + notices + "} loading: \"e_notice\" "
           + TabNodes() + " }";
}

// Fails the character layers from the given one on.
class FailingLayers : public CVKXXObjectManagerBasic {
public:
    int32_t reservedLeft = 0;
    LayerNode* CreateLayer(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state) override
    {
        if (name && std::u16string_view(name) == u"reserved" && reservedLeft-- <= 0) return nullptr;
        return CVKXXObjectManagerBasic::CreateLayer(type, name, x, y, state);
    }
};

// A scene that changes every frame in a small corner (top right).
class MovingLayers : public CVKXXObjectManagerBasic {
public:
    void Update(uint8_t& redraw) override
    {
        CVKXXObjectManagerBasic::Update(redraw);
        redraw = 1;
        GetSystemParameter().AddDirtyRect(56, 0, 60, 4);
    }
};

struct SceneEditorTest : ::testing::Test {
    ScreenHarness h;
    platform::ManualClock clock;
    std::unique_ptr<BustupSceneEditor> editor;

    void SetUp() override
    {
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        platform::SetClock(&clock);
        h.LoadScript(".global @museum\n.global @under1\n.global @under2\n.register 100 @under1\n.register 101 @under2\nboot:\n yield\n");
        h.Config("[museum phase - bu]\nlayout = ed_layout\n");
        h.WriteDocument(u"ed_layout", EditorLayout());
        h.WriteCells(u"e_menu", 8, 4, {kMenuCells[0], kMenuCells[1], kMenuCells[2], kMenuCells[3]});
        h.WriteSolid(u"e_notice", 16, 4, 0xFFFFFFFF);
        h.WriteSolid(u"bg_first", 64, 48, kBackground);
        h.WriteSolid(u"bg_other", 64, 48, 0xFF000000);
        h.main.CreateFilled(64, 48, 0xFF000000);
        CSystemParameter& sp = GetSystemParameter();
        sp.backgroundNames = {u"bg_first", u"bg_other"};
        sp.fontWidth = 10;
        sp.fontHeight = 12;
        GetWindowManager().CreateMessageWindow();   // tab 2 writes into "mesg"
        editor = std::make_unique<BustupSceneEditor>();
    }
    void TearDown() override
    {
        editor.reset();
        platform::SetClock(nullptr);
        platform::SetInputMethodOpen(false);
        SetActiveTextEntry(nullptr);
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        ProcessWide<UWindowManager>::Reset();
    }
    void Frame(int32_t x, int32_t y)
    {
        h.PointAt(x, y);
        editor->Update(h.main);
    }
    // Three characters in the layout's order, the first with two wears of
    // which only the second is unlocked.
    void AddCharacters(int32_t n = 3)
    {
        editor->characters.assign(size_t(n), SceneCharacter());
        editor->order.assign(size_t(n), CharacterOrderEntry());
        for (int32_t i = 0; i < n; ++i) {
            SceneCharacter& c = editor->characters[size_t(i)];
            c.number = i + 1;
            c.faces = {{1, 2, 3}, {4}};
            editor->order[size_t(i)].character = &c;
        }
        editor->characters[0].wearIds = {0, 1};
        GetSystemParameter().wearTable = {{WearItem{0, 0, 3}, WearItem{1, 0, 4}}};
    }
    std::u16string BaseLayerName() const
    {
        CVKXXObjectManagerBasic& layers = GetObjectManager();
        LayerNode* node = layers.GetLayerNode(0);
        return node ? node->name : std::u16string();
    }
};

} // namespace

TEST_F(SceneEditorTest, EnteringTwiceLoadsTheLayoutOnceAndStartsOverOnTabOne)
{
    ASSERT_TRUE(editor->Init());
    EXPECT_EQ(editor->layoutLoaded, 1);
    EXPECT_EQ(editor->menuButtons.size(), 5u);
    EXPECT_EQ(editor->notices.size(), 5u);
    EXPECT_EQ(editor->currentTab, 1);
    EXPECT_EQ(editor->sizes.fullWidth, 64);
    EXPECT_EQ(BaseLayerName(), u"bg_first");

    // What the player changed during the first visit.
    editor->SelectTab(3);
    editor->freeMessages.emplace_back();
    editor->backgroundSelection[1] = 2;
    editor->appliedBackground = 7;
    GetObjectManager().CreateLayer(kLayerBase, u"bg_other", 0, 0, 0);
    // The layout is not read again: a changed document changes nothing.
    h.WriteDocument(u"ed_layout", "{ main_menu: [] }");

    ASSERT_TRUE(editor->Init());
    EXPECT_EQ(editor->menuButtons.size(), 5u);
    EXPECT_EQ(editor->currentTab, 1);
    EXPECT_TRUE(editor->freeMessages.empty());
    EXPECT_EQ(editor->BackgroundSelectionCode(), 0);
    EXPECT_EQ(editor->appliedBackground, 0);
    EXPECT_EQ(editor->backgroundTab.lastShownCode, -1);
    EXPECT_EQ(BaseLayerName(), u"bg_first");
    EXPECT_EQ(editor->messageRecord.textEntry.charWidth, 10);
    EXPECT_EQ(editor->messageRecord.textEntry.linePitch, 12);

    // Tab 1's button shows "selected", the others normal.
    EXPECT_EQ(editor->menuButtons[1].currentCell, 3u);
    EXPECT_EQ(editor->menuButtons[0].currentCell, 1u);
}

TEST_F(SceneEditorTest, AMissingLayoutIsRetriedOnTheNextEntry)
{
    h.Config("[museum phase - bu]\nlayout = missing\n");
    EXPECT_FALSE(editor->Init());
    EXPECT_EQ(editor->layoutLoaded, 0);
    h.Config("");
    EXPECT_FALSE(editor->Init());
    h.Config("[museum phase - bu]\nlayout = ed_layout\n");
    ASSERT_TRUE(editor->Init());
    EXPECT_EQ(editor->menuButtons.size(), 5u);
}

TEST_F(SceneEditorTest, ANoticeNodeWithoutChildrenGivesNoNotices)
{
    h.WriteDocument(u"ed_layout", "{ main_menu: [] notice: {} " + TabNodes() + " }");
    ASSERT_TRUE(editor->Init());
    EXPECT_TRUE(editor->notices.empty());
    editor->ShowNotice(1, 121);
    EXPECT_EQ(editor->currentNotice, nullptr);
}

TEST_F(SceneEditorTest, TheSceneIsResetWithPlaceholdersAndTheMessageLayer)
{
    ASSERT_TRUE(editor->Init());
    AddCharacters();
    GetSystemParameter().viewMode = 2;
    GetSystemParameter().dressCharacter = 1;
    editor->selectedCharacter = 1;
    editor->ResetScene();

    CSystemParameter& sp = GetSystemParameter();
    EXPECT_EQ(editor->selectedCharacter, -1);
    EXPECT_EQ(sp.viewMode, 0);
    EXPECT_EQ(sp.dressCharacter, 0);
    EXPECT_EQ(sp.wearTable[0][0].worn, 0);
    EXPECT_EQ(sp.wearTable[0][1].worn, 0);
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    // Order position i stands on layer 3 - i, where the tabs replace its
    // picture: position 0 is drawn last, in front.
    for (int32_t i = 0; i < 3; ++i) {
        const SceneCharacter& c = *editor->order[size_t(i)].character;
        EXPECT_EQ(c.state, 2);
        EXPECT_EQ(c.position, 0.0f);
        ASSERT_NE(layers.GetLayerNode(3 - i), nullptr);
        EXPECT_EQ(layers.GetLayerNode(3 - i)->name, u"reserved");
        EXPECT_EQ(c.layerObject, layers.GetLayerNode(3 - i)->object.get()) << i;
    }
    // The first unlocked wear is chosen; the under-wear registers are 1.
    EXPECT_EQ(editor->characters[0].switches[SceneCharacter::kWear].value, 1);
    EXPECT_EQ(h.Variable(u"@under1"), 1);
    EXPECT_EQ(h.Variable(u"@under2"), 1);
    ASSERT_NE(layers.GetLayerNode(4), nullptr);
    EXPECT_EQ(layers.GetLayerNode(4)->name, u"transparent");
    EXPECT_EQ(editor->messageLayer, &layers.GetLayerNode(4)->object->Image());
}

TEST_F(SceneEditorTest, ANewEntryPutsTheCharactersBackInLayoutOrderInAnUnlockedWear)
{
    ASSERT_TRUE(editor->Init());
    AddCharacters();
    // What the player changed: the front two swapped, a pose with its faces,
    // the locked first wear.
    std::swap(editor->order[0].character, editor->order[1].character);
    SceneCharacter& first = editor->characters[0];
    first.switches[SceneCharacter::kPose].value = 1;
    first.currentFaces = 1;
    first.switches[SceneCharacter::kWear].value = 0;

    ASSERT_TRUE(editor->Init());
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(editor->order[size_t(i)].character, &editor->characters[size_t(i)]);
        ASSERT_NE(layers.GetLayerNode(3 - i), nullptr);
        EXPECT_EQ(editor->characters[size_t(i)].layerObject, layers.GetLayerNode(3 - i)->object.get()) << i;
    }
    EXPECT_EQ(first.switches[SceneCharacter::kPose].value, 0);
    EXPECT_EQ(first.CurrentFaces(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(first.switches[SceneCharacter::kFace].options.size(), 3u);
    // Wear 0 is locked: the first unlocked one is worn.
    EXPECT_EQ(first.switches[SceneCharacter::kWear].value, 1);
    EXPECT_EQ(editor->characters[1].switches[SceneCharacter::kWear].value, 0);
}

TEST(SceneEditorLayersTest, SwitchingTheFrontCharacterOnReplacesItsOwnLayerOnly)
{
    EditorFixture f;
    for (const char16_t* name : {u"bu01f0001a", u"bu01f5001a"}) f.h.WriteSolid(name, 8, 16, 0xFFC08040);
    ASSERT_TRUE(f.InitTabs());
    f.BuildScene();
    f.editor.SelectCharacter(0, true);
    ASSERT_EQ(f.N(), 2);
    EXPECT_FALSE(f.PictureOn(2).empty());
    // Each character still holds the object on its own layer.
    for (int32_t i = 0; i < f.N(); ++i) {
        ASSERT_NE(f.Layer(f.N() - i), nullptr);
        EXPECT_EQ(f.editor.order[size_t(i)].character->layerObject, f.Layer(f.N() - i)->object.get()) << i;
    }
}

TEST(SceneEditorTabDrawTest, TheThumbnailShownBrightIsTheOneUnderThePointer)
{
    EditorFixture f;
    ASSERT_TRUE(f.InitTabs());
    f.BuildScene();
    f.h.main.CreateFilled(64, 48, 0xFF000000);
    f.editor.SelectTab(0);
    f.FinishThumbnails();
    UDIB dim;
    dim.CreateFilled(1, 1, kThumbColour);
    dim.FillBlend(nullptr, 0x80000000u);
    // From nothing onto slot 0, then onto slot 1, where the pointer rests.
    for (Point at : {Point{30, 30}, Point{1, 1}, Point{21, 1}, Point{22, 2}}) {
        f.h.PointAt(at.x, at.y);
        f.editor.Update(f.h.main);
    }
    EXPECT_EQ(f.editor.hoverId, 1);
    EXPECT_EQ(PixelAt(f.h.main, 21, 1), kThumbColour);
    EXPECT_EQ(PixelAt(f.h.main, 1, 1), PixelAt(dim, 0, 0));

    // The frame after the click on it still shows it bright.
    ASSERT_TRUE(f.editor.Click());   // slot 1's background is applied
    ASSERT_EQ(f.editor.hoverId, BustupSceneEditor::kRefresh);
    f.editor.Update(f.h.main);
    EXPECT_EQ(f.editor.hoverId, 1);
    EXPECT_EQ(PixelAt(f.h.main, 21, 1), kThumbColour);
}

TEST_F(SceneEditorTest, ALayerFailingMidResetStopsThePlacementAndLeavesNoMessageLayer)
{
    ASSERT_TRUE(editor->Init());
    AddCharacters();
    auto failing = std::make_unique<FailingLayers>();
    failing->reservedLeft = 1;
    ProcessWide<CVKXXObjectManagerBasic>::Replace(std::move(failing));
    // Pointers into the layers of an earlier scene.
    static IVKXXObjectBasic* const stale = reinterpret_cast<IVKXXObjectBasic*>(uintptr_t(0x1000));
    for (SceneCharacter& c : editor->characters) c.layerObject = stale;

    editor->ResetScene();
    // The back-most position got the one layer made (layer 1 = 3 - 2); the
    // others have none.
    ASSERT_NE(GetObjectManager().GetLayerNode(1), nullptr);
    EXPECT_EQ(editor->characters[2].layerObject, GetObjectManager().GetLayerNode(1)->object.get());
    EXPECT_EQ(editor->characters[0].layerObject, nullptr);
    EXPECT_EQ(editor->characters[1].layerObject, nullptr);
    EXPECT_EQ(editor->messageLayer, nullptr);
    EXPECT_EQ(GetObjectManager().GetLayerNode(2), nullptr);
    // Frames and tab switches run without a message layer.
    Frame(50, 30);
    editor->SelectTab(2);
    Frame(50, 30);
}

TEST_F(SceneEditorTest, NoticesFadeInStayFadeOutAndNeverShowAgain)
{
    clock.SetMilliseconds(0);   // a clock at 0 is a valid fade start
    ASSERT_TRUE(editor->Init());
    Frame(50, 20);
    editor->ShowNotice(1, 121);
    ASSERT_EQ(editor->currentNotice, &editor->notices[1]);
    struct Step {
        uint32_t at;
        int32_t x, y;   // pointer
        int32_t state, opacity;
    };
    // Pointer on nothing, then on the current tab's own button (not a
    // control: it is "selected"), then on tab 0's button.
    for (const Step& s : {Step{0, 50, 20, 1, 0}, Step{250, 50, 20, 1, 127}, Step{499, 50, 20, 1, 254},
                          Step{500, 50, 20, 1, 255}, Step{2000, 50, 20, 1, 255}, Step{2100, 9, 1, 1, 255},
                          Step{2200, 1, 1, 2, 255}, Step{2450, 1, 1, 2, 127}, Step{2700, 50, 20, 3, 0}}) {
        clock.SetMilliseconds(s.at);
        Frame(s.x, s.y);
        ASSERT_NE(editor->currentNotice, nullptr) << s.at;
        EXPECT_EQ(editor->currentNotice->state, s.state) << s.at;
        EXPECT_EQ(int32_t(editor->currentNotice->image.opacity), s.opacity) << s.at;
    }
    Frame(50, 20);
    EXPECT_EQ(editor->currentNotice, nullptr);
    // Never again, not even on a new entry.
    editor->ShowNotice(1, 121);
    EXPECT_EQ(editor->currentNotice, nullptr);
    ASSERT_TRUE(editor->Init());
    editor->ShowNotice(1, 121);
    EXPECT_EQ(editor->currentNotice, nullptr);
    // An index out of range shows none.
    editor->ShowNotice(0, 120);
    EXPECT_NE(editor->currentNotice, nullptr);
    editor->ShowNotice(7, 120);
    EXPECT_EQ(editor->currentNotice, nullptr);
}

TEST_F(SceneEditorTest, ABannerFadesOnScreenWhileTheSceneChangesElsewhere)
{
    clock.SetMilliseconds(0);
    ASSERT_TRUE(editor->Init());
    Frame(50, 20);
    ProcessWide<CVKXXObjectManagerBasic>::Replace(std::make_unique<MovingLayers>());
    editor->ResetScene();
    editor->ShowNotice(1, 121);
    // Fade in: halfway, then shown.
    clock.SetMilliseconds(250);
    Frame(50, 20);
    EXPECT_NE(PixelAt(h.main, 1, 41), kBackground);
    EXPECT_NE(PixelAt(h.main, 1, 41), 0xFFFFFFFFu);
    clock.SetMilliseconds(600);
    Frame(50, 20);
    EXPECT_EQ(PixelAt(h.main, 1, 41), 0xFFFFFFFFu);
    // Fade out from the pointer on tab 0's button, to nothing.
    Frame(1, 1);
    clock.SetMilliseconds(1200);
    Frame(1, 1);
    EXPECT_EQ(PixelAt(h.main, 1, 41), kBackground);
}

TEST_F(SceneEditorTest, TheCheckSoundPlaysOnANewControlButNotRightAfterAnAction)
{
    ASSERT_TRUE(editor->Init());
    Frame(50, 20);   // the first frame after the entry's refresh
    EXPECT_EQ(h.SoundCount(u"check"), 0u);
    Frame(1, 1);     // tab 0's button
    EXPECT_EQ(editor->hoverId, 120);
    EXPECT_EQ(editor->menuButtons[0].currentCell, 2u);
    EXPECT_EQ(h.SoundCount(u"check"), 1u);
    Frame(2, 2);     // the same control
    EXPECT_EQ(h.SoundCount(u"check"), 1u);
    Frame(33, 1);    // leave
    EXPECT_EQ(h.SoundCount(u"check"), 2u);
    EXPECT_EQ(editor->menuButtons[0].currentCell, 1u);
    // After an action the next control under the pointer is silent.
    editor->Wheel(0.05f);
    EXPECT_EQ(editor->hoverId, BustupSceneEditor::kRefresh);
    Frame(1, 1);
    EXPECT_EQ(h.SoundCount(u"check"), 2u);
    // Nothing under the pointer is no control.
    Frame(50, 20);
    EXPECT_EQ(h.SoundCount(u"check"), 2u);
}

TEST_F(SceneEditorTest, FramesDrawTheSceneAndTheMenuOnlyWhenSomethingChanged)
{
    ASSERT_TRUE(editor->Init());
    Frame(50, 20);
    EXPECT_EQ(PixelAt(h.main, 50, 30), kBackground);
    EXPECT_EQ(PixelAt(h.main, 1, 1), kMenuCells[1]);
    EXPECT_EQ(PixelAt(h.main, 9, 1), kMenuCells[3]);
    EXPECT_EQ(GetSystemParameter().redrawAll, 1);
    // Tab 1's help banner fades in first.
    clock.Sleep(BustupSceneEditor::kNoticeFade);
    Frame(50, 20);
    // Nothing changed: nothing drawn.
    GetSystemParameter().redrawAll = 0;
    h.main.Fill(nullptr, 0xFF000000);
    Frame(51, 20);
    EXPECT_EQ(PixelAt(h.main, 50, 30), 0xFF000000u);
    EXPECT_EQ(GetSystemParameter().redrawAll, 0);
}

TEST_F(SceneEditorTest, MenuClicksSwitchTabsAndLeave)
{
    ASSERT_TRUE(editor->Init());
    platform::SetInputMethodOpen(true);
    // The current tab's button is "selected" and not under the pointer: a
    // click there is no action and keeps the input method.
    Frame(9, 1);
    EXPECT_TRUE(editor->Click());
    EXPECT_TRUE(platform::IsInputMethodOpen());
    // Another tab closes the input method and opens that tab (tab 0: tab 2
    // opens it again for its own text field).
    Frame(1, 1);
    EXPECT_EQ(editor->hoverId, 120);
    EXPECT_TRUE(editor->Click());
    EXPECT_EQ(editor->currentTab, 0);
    EXPECT_FALSE(platform::IsInputMethodOpen());
    EXPECT_EQ(editor->hoverId, BustupSceneEditor::kRefresh);
    // The current tab's id, had it been hovered, does nothing either.
    editor->hoverId = 120;
    EXPECT_TRUE(editor->Click());
    EXPECT_EQ(editor->currentTab, 0);
    // Leaving: false, no active field, input method closed.
    SceneTextEntry field;
    SetActiveTextEntry(&field);
    platform::SetInputMethodOpen(true);
    Frame(33, 1);
    EXPECT_FALSE(editor->Click());
    EXPECT_EQ(GetActiveTextEntry(), nullptr);
    EXPECT_FALSE(platform::IsInputMethodOpen());
}

TEST_F(SceneEditorTest, HiddenModeShowsTheSceneAloneAndAClickOnlyBringsTheEditorBack)
{
    ASSERT_TRUE(editor->Init());
    editor->SelectTab(0);
    GridScrollBar& bar = editor->backgroundTab.scrollBar;
    bar.image.CreateFilled(4, 40, 0xFFFFFFFF);
    bar.Init(4, 2);
    bar.SetItemCount(20);
    editor->Wheel(0.05f);
    EXPECT_EQ(bar.Position(), 1);

    GetScreenStateFlags().word0 |= ScreenStateFlags::kOverlay;
    Frame(9, 1);
    EXPECT_EQ(editor->hoverId, 0);
    EXPECT_EQ(editor->menuButtons[1].currentCell, 1u);
    editor->Wheel(0.05f);
    EXPECT_EQ(bar.Position(), 1);
    // The click on tab 1's button only shows the editor again.
    EXPECT_TRUE(editor->Click());
    EXPECT_EQ(GetScreenStateFlags().word0 & ScreenStateFlags::kOverlay, 0u);
    EXPECT_EQ(editor->currentTab, 0);
    EXPECT_EQ(editor->hoverId, BustupSceneEditor::kRefresh);
    editor->Wheel(-0.05f);
    EXPECT_EQ(bar.Position(), 0);
    editor->Wheel(-0.05f);
    EXPECT_EQ(bar.Position(), 0);
}

TEST(GridScrollBarTest, TheKnobShowsTheVisibleShareAndFollowsThePointer)
{
    ScreenHarness h;
    GridScrollBar bar;
    bar.image.CreateFilled(4, 40, 0xFFFFFFFF);
    bar.image.offsetY = 5;
    bar.Init(6, 3);   // two rows of three visible
    EXPECT_EQ(bar.trackTop, 5);
    EXPECT_EQ(bar.visibleRows, 2);
    bar.SetItemCount(28);   // ten rows
    EXPECT_EQ(bar.totalRows, 10);
    EXPECT_EQ(bar.knobLength, 8);
    EXPECT_EQ(bar.image.cell, (DIBRect{0, 0, 4, 8}));
    EXPECT_TRUE(bar.SetPosition(3));
    EXPECT_EQ(bar.image.cell, (DIBRect{0, 12, 4, 8}));
    // Past the last page: the last page, the knob down to the end.
    EXPECT_TRUE(bar.SetPosition(99));
    EXPECT_EQ(bar.Position(), 8);
    EXPECT_EQ(bar.image.cell, (DIBRect{0, 32, 4, 8}));
    EXPECT_FALSE(bar.SetPosition(8));
    EXPECT_TRUE(bar.SetPosition(-4));
    EXPECT_EQ(bar.Position(), 0);

    // Dragging needs the confirm key; the knob centres on the pointer.
    EXPECT_FALSE(bar.Drag(25));
    h.HoldConfirm(true);
    EXPECT_TRUE(bar.Drag(25));   // (25 - 5) / 40 x 10 - 1 = 4
    EXPECT_EQ(bar.Position(), 4);
    EXPECT_TRUE(bar.Drag(-100));
    EXPECT_EQ(bar.Position(), 0);
    h.HoldConfirm(false);
}

TEST(GridScrollBarTest, ListsThatFitOnePageAndBarsWithoutHeightNeverMove)
{
    ScreenHarness h;
    h.HoldConfirm(true);
    struct Case {
        int32_t height, visible, perRow, items;
    };
    for (const Case& c : {Case{40, 4, 2, 3}, Case{40, 4, 2, 0}, Case{40, 0, 0, 5}, Case{1, 2, 1, 9}, Case{0, 2, 1, 9}}) {
        GridScrollBar bar;
        if (c.height > 0) bar.image.CreateFilled(4, c.height, 0xFFFFFFFF);
        bar.Init(c.visible, c.perRow);
        EXPECT_GE(bar.itemsPerRow, 1);
        bar.SetItemCount(c.items);
        for (int32_t y : {0, 1, 20, 39}) bar.Drag(y);
        if (c.items <= c.visible || c.height < 2) {
            EXPECT_EQ(bar.Position(), 0) << c.height << " " << c.items;
            EXPECT_FALSE(bar.Drag(30));
        }
        if (c.items <= c.visible) {
            EXPECT_FALSE(bar.SetPosition(1));
            EXPECT_EQ(bar.knobLength, c.height);
        }
    }
    h.HoldConfirm(false);
}

TEST(GridScrollBarTest, ThePlaylistScrollsByRowsAndDrawsItsKnobAlongTheBar)
{
    ScreenHarness h;   // 64 x 48
    h.WriteSolid(u"pl_base", 64, 48, 0xFF000000);
    h.WriteSolid(u"pl_bar", 4, 40, 0xFFFFFFFF);
    h.WriteHitTable(u"pl_hit", HitTableBuilder(64, 48, 255).Fill(0, 0, 10, 10, 0));
    // Two slots to a row, two rows shown; the bar at (60, 8), 40 high.
    h.Config("[scene playlist]\nbase = pl_base\nhit table = pl_hit\nscroll bar = pl_bar, 1, 60, 8\n"
             "thumb = 0, 0, 10, 10\nthumb x count = 2\nslot max = 4\n");
    ScenePlaylist playlist;
    playlist.Init();
    ASSERT_TRUE(playlist.Enabled());
    // Ten entries in five rows, entry k's picture in colour k.
    for (int32_t k = 0; k < 10; ++k) {
        UDIB picture;
        picture.CreateFilled(8, 8, 0xFF000010u + uint32_t(k));
        playlist.Add(0, k, 0, picture);
    }
    // Slots not under the pointer are darkened.
    auto shown = [](int32_t k) {
        UDIB pixel;
        pixel.CreateFilled(1, 1, 0xFF000010u + uint32_t(k));
        pixel.FillBlend(nullptr, 0x80000000u);
        return PixelAt(pixel, 0, 0);
    };
    playlist.Open();
    UDIB target;
    target.CreateFilled(64, 48, 0);

    // The wheel stops at the last page: rows 3 and 4.
    for (int32_t i = 0; i < 5; ++i) playlist.Scroll(1);
    playlist.Draw(target);
    EXPECT_EQ(PixelAt(target, 1, 1), shown(6));
    EXPECT_EQ(PixelAt(target, 11, 11), shown(9));
    // The knob is the bar's lower share from 3 / 5 of it: y 32 to 47.
    EXPECT_EQ(PixelAt(target, 61, 31), 0xFF000000u);
    EXPECT_EQ(PixelAt(target, 61, 32), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(target, 61, 47), 0xFFFFFFFFu);

    // A click on the first shown slot removes entry 6; the bar keeps its
    // rows until the list is opened again.
    h.PointAt(2, 2);
    EXPECT_EQ(playlist.HitTest(), -2);   // the scroll's redraw first
    EXPECT_EQ(playlist.HitTest(), kPopupCodeBase + 0);
    std::list<int32_t> queue;
    EXPECT_FALSE(playlist.Act(queue));
    ASSERT_EQ(playlist.Lists()[0].size(), 9u);
    EXPECT_EQ(playlist.Lists()[0][6].index, 7);
    playlist.Scroll(-3);
    target.Fill(nullptr, 0);
    playlist.Draw(target);
    EXPECT_EQ(PixelAt(target, 11, 1), shown(1));
    // Back at the top, the knob is the bar's first 16 rows.
    EXPECT_EQ(PixelAt(target, 61, 8), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(target, 61, 23), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(target, 61, 24), 0xFF000000u);
}

TEST(SceneEditorRecordsTest, ButtonRowsLayOutHitTestAndHover)
{
    ScreenHarness h;
    // Four-cell buttons of 6 x 4; the left column of each is transparent.
    UDIB button;
    button.CreateFilled(6, 16, 0xFFFFFFFF);
    for (int32_t y = 0; y < 16; ++y) *button.PixelAt(0, y) = 0x00FFFFFF;
    button.SetCellCount(4);
    ButtonRow row;
    row.buttons.assign(5, button);
    row.x = 10;
    row.y = 20;
    row.LayoutHorizontal(false);
    // Only buttons 0 and 4 remain, side by side.
    EXPECT_EQ(row.cellWidth, 12);
    EXPECT_EQ(row.State(1), 0u);
    EXPECT_EQ(row.buttons[4].offsetX, 6);
    row.shown = 1;
    int32_t id = -1;
    EXPECT_FALSE(row.HitTest(21, 10, id, 50));   // the transparent column
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(row.HitTest(21, 17, id, 50));
    EXPECT_EQ(id, 54);
    EXPECT_TRUE(row.Hover(54, 50));
    EXPECT_EQ(row.State(4), 2u);
    EXPECT_FALSE(row.Hover(54, 50));
    EXPECT_EQ(row.State(1), 0u);   // hidden buttons stay hidden

    row.LayoutHorizontal(true);
    EXPECT_EQ(row.cellWidth, 30);
    row.LayoutVertical();
    EXPECT_EQ(row.cellHeight, 20);
    EXPECT_EQ(row.buttons[2].offsetY, 8);
    row.shown = 0;
    EXPECT_FALSE(row.HitTest(21, 11, id, 50));
}

TEST(SceneEditorRecordsTest, RectanglesStayOnTheScreen)
{
    ScreenHarness h;   // 64 x 48
    struct Case {
        DIBRect in, clipped, kept;
    };
    for (const Case& c : {
             Case{{10, 10, 5, 5}, {10, 10, 5, 5}, {10, 10, 5, 5}},
             Case{{-4, -2, 10, 10}, {0, 0, 6, 8}, {0, 0, 10, 10}},
             Case{{60, 40, 10, 10}, {60, 40, 3, 7}, {53, 37, 10, 10}},
             Case{{-20, 5, 10, 4}, {0, 5, 0, 4}, {0, 5, 10, 4}},
             // Wider than the screen: the kept box starts left of it.
             Case{{5, 5, 80, 4}, {5, 5, 58, 4}, {-17, 5, 80, 4}},
         }) {
        DIBRect r = c.in;
        ClipRectToScreen(r);
        EXPECT_EQ(r, c.clipped) << c.in.x << "," << c.in.y;
        r = c.in;
        KeepRectOnScreen(r);
        EXPECT_EQ(r, c.kept) << c.in.x << "," << c.in.y;
    }
}

// ---- The museum's page 3 ----

namespace {

struct MuseumEditorPageTest : SceneEditorTest {
    void SetUp() override
    {
        SceneEditorTest::SetUp();
        h.Variable(u"@museum") = -1;
        h.WriteSolid(u"m_base", 64, 48, 0xFF000080);
        h.WriteCells(u"m_tab", 8, 4, {0xFF101010, 0xFF202020, 0xFF303030, 0xFF404040});
        h.WriteHitTable(u"m_hit", HitTableBuilder(64, 48, 255));
    }
    // The museum opened on page 3 through its tab.
    void OpenEditorPage(CMuseumMode& museum, bool withEditor)
    {
        h.Config(std::string("[museum phase]\nmode state = @museum\nbase = m_base\n"
                             "mode0 = m_tab, 4\nmode0 state = 1\nmode1 = m_tab, 4\nmode1 state = 2\n"
                             "mode2 = m_tab, 4\nmode2 state = 4\nmode3 = m_tab, 4\nmode3 state = 8\n"
                             "return to title = m_tab, 4\n"
                             "[museum phase - bgm]\nhit table = m_hit\n"
                             "[museum phase - bu]\nhit table = m_hit\n") +
                 (withEditor ? "layout = ed_layout\n" : ""));
        ASSERT_TRUE(museum.Enter(h.main));
        museum.Select(110);
        EXPECT_FALSE(museum.Act());
        EXPECT_EQ(museum.CurrentPage(), 3);
    }
    bool ReplayBit() const { return (GetScreenStateFlags().word0 & ScreenStateFlags::kReplay) != 0; }
};

} // namespace

TEST_F(MuseumEditorPageTest, AnEditorThatCannotStartLeavesThePagePlain)
{
    // A 4:3 display: the message window stands where that layout puts it.
    GetSystemParameter().aspectState = 1;
    IWindowWithSystemButtons* window = GetWindowManager().FindByName("mesg");
    ASSERT_NE(window, nullptr);
    GetWindowManager().Place(true);
    const Point placed{window->X(), window->Y()};
    GetWindowManager().Place(false);
    ASSERT_NE((Point{window->X(), window->Y()}), placed);
    GetWindowManager().Place(true);

    CMuseumMode museum;
    OpenEditorPage(museum, false);
    EXPECT_FALSE(ReplayBit());
    EXPECT_EQ(museum.Editor().layoutLoaded, 0);
    h.PointAt(33, 1);
    museum.Update(h.main);
    EXPECT_EQ(museum.Editor().hoverId, -1);
    // Without the editor the windows keep the 4:3 layout.
    EXPECT_EQ((Point{window->X(), window->Y()}), placed);
}

TEST_F(MuseumEditorPageTest, ThePageRunsTheEditorUntilItIsLeft)
{
    CMuseumMode museum;
    OpenEditorPage(museum, true);
    ASSERT_TRUE(ReplayBit());
    BustupSceneEditor& e = museum.Editor();
    EXPECT_EQ(e.currentTab, 1);

    // Frames and clicks go to the editor: tab 2.
    h.PointAt(17, 1);
    museum.Update(h.main);
    EXPECT_EQ(e.hoverId, 122);
    EXPECT_FALSE(museum.Act());
    EXPECT_EQ(e.currentTab, 2);
    museum.WheelDown();

    // Cancel hides the editor; a click brings it back and does nothing else.
    EXPECT_TRUE(museum.CancelPopup(h.main));
    EXPECT_NE(GetScreenStateFlags().word0 & ScreenStateFlags::kOverlay, 0u);
    h.PointAt(1, 1);
    museum.Update(h.main);
    EXPECT_FALSE(museum.Act());
    EXPECT_EQ(GetScreenStateFlags().word0 & ScreenStateFlags::kOverlay, 0u);
    EXPECT_EQ(e.currentTab, 2);

    // Leaving: page 0, the replay bit cleared.
    h.PointAt(33, 1);
    museum.Update(h.main);
    EXPECT_EQ(e.hoverId, 124);
    EXPECT_FALSE(museum.Act());
    EXPECT_EQ(museum.CurrentPage(), 0);
    EXPECT_FALSE(ReplayBit());
}

// ---- Thumbnail workers of the editor ----

TEST(ThumbnailSceneEditorTest, AtMostFourWorkersRunAndAllEndBeforeTheEditorGoes)
{
    ScreenHarness h;
    SteppedClock clock;
    platform::SetClock(&clock);
    std::atomic<int32_t> running{0}, most{0}, finished{0};
    std::atomic<bool> release{false};
    auto editor = std::make_unique<BustupSceneEditor>();
    std::deque<ThumbnailEntry>& list = editor->backgroundTab.backgroundThumbnails;
    for (int32_t k = 0; k < 6; ++k) {
        ThumbnailEntry& e = list.emplace_back();
        e.key = k;
        e.geometry = &editor->sizes;
        e.state = kThumbnailQueued;
    }
    editor->thumbnailJobs.build = [&](ThumbnailEntry& entry) {
        const int32_t now = ++running;
        int32_t seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        entry.image.CreateFilled(2, 2, 0xFF00FF00);
        --running;
        ++finished;
        return true;
    };
    editor->thumbnailJobs.SetJobs(&list);
    uint8_t done = 0;
    QueueThumbnailJob(editor->thumbnailJobs, nullptr, nullptr, done);
    ASSERT_TRUE(WaitUntil([&] { return running.load() == 4; }));
    QueueThumbnailJob(editor->thumbnailJobs, nullptr, nullptr, done);
    EXPECT_EQ(most.load(), 4);
    EXPECT_EQ(done, 0);
    // The editor goes while four workers write into its entries.
    std::thread destroy([&] { editor.reset(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    release = true;
    destroy.join();
    EXPECT_EQ(running.load(), 0);
    EXPECT_EQ(finished.load(), 4);
    platform::SetClock(nullptr);
}
