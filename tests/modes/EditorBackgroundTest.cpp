#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Gallery.h"
#include "platform/Messages.h"
#include "scene/WindowManager.h"
#include "tests/modes/EditorTestSupport.h"

namespace {

GalleryEntry EntryOf(std::vector<int32_t> names)
{
    GalleryEntry e;
    e.names = std::move(names);
    return e;
}

// Event CGs: page 0 of the gallery holds two entries, the first with three
// variants (cg01; cg01 with cg01b over it; the locked cg02), the second
// only the locked one.
struct EditorBackgroundTest : ::testing::Test, EditorFixture {
    BackgroundSelectTab& tab = editor.backgroundTab;

    void SetUp() override
    {
        h.Config("[museum phase - cg]\nthumbnail name = cgthumb%d_%d\n"
                 "[main window]\nsfx bg = ^(bg\\d)$, $1s\n");
        for (const char16_t* name : {u"cg01", u"cg01b", u"cg02", u"bg1s"}) h.WriteSolid(name, 64, 48, 0xFF400000);
        h.WriteSolid(u"bu01f0001a", 8, 16, 0xFFC08040);
        CCGGallery& gallery = GetSystemParameter().gallery;
        gallery.names = {{1, u"cg01"}, {1, u"cg01b"}, {0, u"cg02"}};
        gallery.groups = {GalleryGroup{GalleryPage{EntryOf({0}), EntryOf({0, 1}), EntryOf({2})},
                                       GalleryPage{EntryOf({2})}}};
        ASSERT_TRUE(InitTabs());
        BuildScene();
        editor.SelectTab(0);
    }
    std::vector<std::u16string> JobNames()
    {
        std::vector<std::u16string> names;
        for (const ThumbnailEntry& e : tab.ShownJobs()) names.push_back(e.name);
        return names;
    }
    int32_t HoverAt(int32_t x, int32_t y)
    {
        editor.hoverId = BustupSceneEditor::kRefresh;
        int32_t id = -1;
        tab.Update(id, x, y);
        editor.hoverId = id;
        return id;
    }
    void ClickAt(int32_t x, int32_t y)
    {
        HoverAt(x, y);
        tab.Click();
    }
    std::u16string BaseName() { return Layer(0)->name; }
    std::vector<std::u16string> BaseChildren()
    {
        std::vector<std::u16string> names;
        LayerNode* base = Layer(0);
        if (base->children)
            for (LayerNode* n = UDIBNodeManager::Head(base->children); n != base->children; n = n->next)
                names.push_back(n->name);
        return names;
    }
};

TEST_F(EditorBackgroundTest, PagesOfBackgrounds)
{
    EXPECT_EQ(JobNames(), (std::vector<std::u16string>{u"bg_thumb0_0", u"bg_thumb0_1", u"bg_thumb0_2", u"bg_thumb0_3"}));
    EXPECT_EQ(tab.ShownJobs()[3].layers, (std::vector<ThumbnailLayerSpec>{{u"bg3", kLayerBase, 0, 0}}));
    FinishThumbnails();
    EXPECT_EQ(HoverAt(21, 1), 1);
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(64, 48, 0xFF000000));
    tab.Draw(target, 1);
    EXPECT_EQ(PixelAt(target, 21, 1), kThumbColour);   // hovered: not darkened
    EXPECT_NE(PixelAt(target, 1, 1), kThumbColour);
    EXPECT_NE(PixelAt(target, 1, 1), 0xFF000000u);

    // The second page holds what is left: one background, one frame.
    EXPECT_EQ(HoverAt(9, 41), BustupSceneEditor::kPageButtonBase + 1);
    EXPECT_EQ(tab.pageButtons[0][1].currentCell, 2u);
    tab.Click();
    EXPECT_EQ(tab.pageButtons[0][1].currentCell, 3u);
    EXPECT_EQ(tab.pageButtons[0][0].currentCell, 1u);
    EXPECT_EQ(editor.backgroundSelection[1], 1);
    EXPECT_EQ(editor.backgroundSelection[2], 255);
    EXPECT_EQ(JobNames(), (std::vector<std::u16string>{u"bg_thumb1_0"}));
    EXPECT_EQ(HoverAt(21, 1), -1);   // no second background on the page
    // A base with a frame per slot shows the frame of that one only.
    ASSERT_TRUE(tab.base.SetSubImageCount(5));
    for (uint32_t k = 0; k < 5; ++k) ASSERT_TRUE(tab.base.SubImage(k).CreateFilled(8, 8, 0xFF202020));
    tab.lastShownCode = -1;
    tab.Enter();
    for (uint32_t k = 1; k < 5; ++k) EXPECT_EQ(tab.base.SubImage(k).opacity, k == 1 ? 255 : 0) << k;
    FinishThumbnails();
    ClickAt(1, 1);
    EXPECT_EQ(BaseName(), u"bg4");
    EXPECT_EQ(editor.appliedBackground, 0x100);
    EXPECT_EQ(editor.storedBackground, 0x100);
    EXPECT_EQ(editor.hoverId, BustupSceneEditor::kRefresh);
}

TEST_F(EditorBackgroundTest, ShownBustupsSwapInTheRewrittenBackground)
{
    FinishThumbnails();
    ClickAt(21, 1);
    EXPECT_EQ(BaseName(), u"bg1");
    editor.SelectCharacter(0, true);
    ASSERT_TRUE(Character(0).Shown());
    EXPECT_EQ(BaseName(), u"bg1s");
    editor.SelectCharacter(0, true);
    EXPECT_EQ(BaseName(), u"bg1");

    editor.SelectCharacter(0, true);
    editor.SelectTab(0);
    ClickAt(41, 1);   // bg2 has no rewritten picture: the layer fails, the name stays
    EXPECT_EQ(BaseName(), u"bg2s");
    ClickAt(21, 1);
    EXPECT_EQ(BaseName(), u"bg1s");
    EXPECT_EQ(editor.CountShownCharacters(), 1);

    // Character 2 has no picture: selected, it stays hidden, and going off
    // it leaves the rewrite to character 1.
    editor.SelectCharacter(1, true);
    ASSERT_FALSE(Character(1).Shown());
    EXPECT_EQ(BaseName(), u"bg1s");
    editor.SelectCharacter(1, true);
    EXPECT_EQ(editor.selectedCharacter, -1);
    EXPECT_EQ(BaseName(), u"bg1s");

    // Alone, character 2 brings no rewrite until its picture exists, and
    // takes it away again with a wear that has none.
    editor.SelectCharacter(0, false);
    ASSERT_EQ(BaseName(), u"bg1");
    editor.SelectCharacter(1, true);
    EXPECT_EQ(BaseName(), u"bg1");
    h.WriteSolid(u"bu02f0001a", 8, 16, 0xFFC08040);
    editor.hoverId = BustupSettingTab::kSwitchBase * (SceneCharacter::kFace + 1);
    editor.settingTab.Click();
    EXPECT_TRUE(Character(1).Shown());
    EXPECT_EQ(BaseName(), u"bg1s");
    Character(1).wearIds = {7};
    editor.hoverId = BustupSettingTab::kSwitchBase * (SceneCharacter::kWear + 1);
    editor.settingTab.Click();
    EXPECT_FALSE(Character(1).Shown());
    EXPECT_EQ(BaseName(), u"bg1");

    // A rewrite that would match its own result is applied once, however
    // often characters come or are selected.
    h.Config("[main window]\nsfx bg = bg, bgs\n");
    Character(1).wearIds = {0};
    editor.SelectCharacter(0, true);
    EXPECT_EQ(BaseName(), u"bgs1");
    editor.SelectCharacter(1, true);
    EXPECT_TRUE(Character(1).Shown());
    editor.SelectCharacter(0, true);
    EXPECT_EQ(BaseName(), u"bgs1");
    editor.SelectCharacter(0, false);
    editor.SelectCharacter(1, false);
    EXPECT_EQ(BaseName(), u"bg1");
}

TEST_F(EditorBackgroundTest, EventCGsOpenTheirVariants)
{
    EXPECT_EQ(HoverAt(17, 41), BustupSceneEditor::kPageButtonBase + 2);
    tab.Click();
    EXPECT_EQ(editor.backgroundSelection[0], BackgroundSelectTab::kKindCG);
    EXPECT_EQ(tab.pageButtons[1][0].currentCell, 3u);
    EXPECT_EQ(JobNames(), (std::vector<std::u16string>{u"cgthumb0_0", u"cgthumb0_1"}));
    EXPECT_EQ(tab.ShownJobs()[0].layers.size(), 1u);
    EXPECT_EQ(tab.ShownJobs()[1].state.load(), kThumbnailNone);   // locked: no thumbnail
    FinishThumbnails();
    // Each entry's counts, right to left from its slot: total, slash, unlocked.
    EXPECT_EQ(PixelAt(tab.canvas, 21, 1), kDigitColour + 1);
    EXPECT_EQ(PixelAt(tab.canvas, 19, 1), kDigitColour + 10);
    EXPECT_EQ(PixelAt(tab.canvas, 17, 1), kDigitColour + 0);
    EXPECT_EQ(HoverAt(21, 1), -1);   // the locked entry cannot be chosen
    tab.Click();
    EXPECT_EQ(tab.variantList, 0);

    // The first click opens the variant list and applies nothing.
    ClickAt(1, 1);
    EXPECT_EQ(tab.variantList, 1);
    EXPECT_EQ(BaseName(), u"bg0");
    EXPECT_EQ(uint32_t(editor.appliedBackground) >> 24, 255u);
    EXPECT_EQ(JobNames(), (std::vector<std::u16string>{u"cgthumb0_0_0", u"cgthumb0_0_1", u"cgthumb0_0_2"}));
    EXPECT_EQ(tab.ShownJobs()[2].state.load(), kThumbnailNone);
    EXPECT_EQ(tab.scrollBar.totalRows, 2);
    FinishThumbnails();
    EXPECT_EQ(HoverAt(41, 1), -1);   // the locked variant

    // A variant applies the CG with its layers and closes the list.
    ClickAt(21, 1);
    EXPECT_EQ(tab.variantList, 0);
    EXPECT_EQ(BaseName(), u"cg01");
    EXPECT_EQ(BaseChildren(), (std::vector<std::u16string>{u"cg01b"}));
    EXPECT_EQ(editor.appliedBackground, 0x01000001);
    EXPECT_EQ(editor.storedBackground, 0x01000001);
    EXPECT_EQ(JobNames(), (std::vector<std::u16string>{u"cgthumb0_0", u"cgthumb0_1"}));

    // Bust-ups coming and going apply the same CG again.
    BustupSceneEditor::ApplyBackgroundByName(nullptr, u"bg2");
    editor.RefreshBackgroundForCharacters(+1);
    EXPECT_EQ(BaseName(), u"cg01");
    EXPECT_EQ(BaseChildren(), (std::vector<std::u16string>{u"cg01b"}));
}

TEST_F(EditorBackgroundTest, VariantListScrollsByRows)
{
    CCGGallery& gallery = GetSystemParameter().gallery;
    gallery.groups[0][0] = GalleryPage(7, EntryOf({0}));
    gallery.groups[0][0][6] = EntryOf({1});
    ClickAt(17, 41);
    FinishThumbnails();
    ClickAt(1, 1);
    ASSERT_EQ(tab.variantList, 1);
    EXPECT_EQ(tab.scrollBar.totalRows, 4);
    EXPECT_TRUE(tab.scrollBar.SetPosition(5));   // clamped to the last page
    EXPECT_EQ(tab.FirstShown(), 4);
    // Dragging the bar to its top while the decide key is held.
    platform::SetKeyDown(platform::VK_LBUTTON, true);
    EXPECT_EQ(HoverAt(61, 0), BustupSceneEditor::kScrollBarId);
    EXPECT_EQ(tab.FirstShown(), 0);
    EXPECT_EQ(HoverAt(61, 20), BustupSceneEditor::kScrollBarId);
    platform::SetKeyDown(platform::VK_LBUTTON, false);
    EXPECT_EQ(HoverAt(61, 0), -1);
    EXPECT_EQ(tab.FirstShown(), 4);
    EXPECT_EQ(HoverAt(40, 1), 2);   // entry 6
    EXPECT_EQ(HoverAt(1, 21), -1);  // entry 7 does not exist
    ClickAt(41, 1);
    EXPECT_EQ(editor.appliedBackground, 0x06000001);
    EXPECT_EQ(BaseName(), u"cg01b");
}

// The frame draws only what Update reports: a drag that moves the list
// shows the rows it moved to, so a click lands on the thumbnail it shows.
TEST_F(EditorBackgroundTest, DraggingTheBarRedrawsTheRows)
{
    CCGGallery& gallery = GetSystemParameter().gallery;
    gallery.groups[0][0] = GalleryPage(7, EntryOf({0}));
    ClickAt(17, 41);
    FinishThumbnails();
    ClickAt(1, 1);
    ASSERT_EQ(tab.variantList, 1);
    FinishThumbnails();
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(64, 48, 0));
    editor.hoverId = -1;
    const auto frame = [&](int32_t x, int32_t y) {
        int32_t id = -1;
        if (tab.Update(id, x, y)) tab.Draw(target, id);
        editor.hoverId = id;
    };
    platform::SetKeyDown(platform::VK_LBUTTON, true);
    frame(61, 0);
    EXPECT_EQ(editor.hoverId, BustupSceneEditor::kScrollBarId);
    frame(61, 23);   // to the last rows: entries 4 to 6
    platform::SetKeyDown(platform::VK_LBUTTON, false);
    frame(30, 30);
    EXPECT_EQ(tab.FirstShown(), 4);
    EXPECT_EQ(PixelAt(tab.canvas, 1, 21), 0u);   // no entry 7
    EXPECT_NE(PixelAt(tab.canvas, 1, 1), 0u);    // entry 4

    // Slots drawn by the poll are shown also in the frame the bar is let go.
    ClickAt(1, 1);   // variant 4 closes the list
    ASSERT_EQ(tab.variantList, 0);
    FinishThumbnails();
    ClickAt(1, 1);
    ASSERT_EQ(tab.variantList, 1);
    editor.hoverId = -1;
    int32_t id = -1;
    tab.Update(id, 30, 30);   // the workers start
    editor.hoverId = BustupSceneEditor::kScrollBarId;
    EXPECT_TRUE(tab.Update(id, 30, 30));   // and report: their slots are drawn again
    EXPECT_EQ(id, -1);
}

// The variant list of a CG entry open (nothing applied): the scene's
// background is still the one chosen before.
TEST_F(EditorBackgroundTest, AnOpenVariantListKeepsTheSceneBackground)
{
    FinishThumbnails();
    ClickAt(21, 1);
    ClickAt(17, 41);
    FinishThumbnails();
    ClickAt(1, 1);
    ASSERT_EQ(tab.variantList, 1);
    editor.SelectTab(1);
    editor.SelectCharacter(0, true);
    EXPECT_EQ(BaseName(), u"bg1s");
    editor.SelectCharacter(0, true);
    EXPECT_EQ(BaseName(), u"bg1");
}

TEST_F(EditorBackgroundTest, PageSelectNeedsTwoLists)
{
    for (const char* text : {"{ page_select: [ [] ] }", "{ page_select: [ [] [] [] ] }", "{ page_select: [ [] 3 ] }", "{}"}) {
        SCOPED_TRACE(text);
        ValueDocument bad;
        ASSERT_TRUE(bad.LoadText(text));
        EXPECT_FALSE(tab.Init(bad.Root()));
    }
    ValueDocument good;
    ASSERT_TRUE(good.LoadText("{ page_select: [ [] [] ] }"));
    EXPECT_TRUE(tab.Init(good.Root()));
}

// The frame hands the pointer and the decide to both tabs.
TEST_F(EditorBackgroundTest, TheFrameRunsBothTabs)
{
    std::string layout = kEditorLayout;
    layout.resize(layout.rfind('}'));
    layout += " edit_message: { sub_menu: [] edit_command: {} color_picker: { color_bar: [{}] } } data_store: {} }";
    h.WriteDocument(u"ed_layout", layout);
    h.Config("[museum phase - bu]\nlayout = ed_layout\n[museum phase - cg]\nthumbnail name = cgthumb%d_%d\n"
             "[main window]\nsfx bg = ^(bg\\d)$, $1s\n");
    GetWindowManager().CreateMessageWindow();
    GetSystemParameter().thumbnailRatio = 0.25f;
    GetSystemParameter().thumbnailWidth = 16;
    GetSystemParameter().thumbnailHeight = 12;
    BustupSceneEditor& e = editor;
    ASSERT_TRUE(e.Init());
    EXPECT_EQ(e.currentTab, 1);
    const auto frame = [&](int32_t x, int32_t y) {
        h.PointAt(x, y);
        e.Update(h.main);
    };
    frame(41, 1);
    EXPECT_EQ(e.hoverId, BustupSettingTab::kIconBase);
    EXPECT_TRUE(e.Click());
    EXPECT_TRUE(Character(0).Shown());
    EXPECT_EQ(BaseName(), u"bg0s");   // the rewrite, whether or not it has a picture

    e.SelectTab(0);
    FinishThumbnails();
    frame(21, 1);
    EXPECT_EQ(e.hoverId, 1);
    EXPECT_TRUE(e.Click());
    EXPECT_EQ(BaseName(), u"bg1s");   // a bust-up is shown
    EXPECT_EQ(e.storedBackground, 0x10000);
    ProcessWide<UWindowManager>::Reset();
}

} // namespace

TEST_F(EditorBackgroundTest, AFailedThumbnailLeavesNoLoadingPictureBehind)
{
    FinishThumbnails();
    constexpr uint32_t kLoading = 0xFF00FF00;
    ASSERT_TRUE(editor.loading.CreateFilled(16, 12, kLoading));
    editor.thumbnailJobs.build = [](ThumbnailEntry&) { return false; };
    tab.lastShownCode = -1;
    tab.Enter();
    EXPECT_EQ(PixelAt(tab.canvas, 1, 1), kLoading);   // the slot waits
    FinishThumbnails();
    EXPECT_NE(PixelAt(tab.canvas, 1, 1), kLoading);
}
