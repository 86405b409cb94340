/*
 * Runs the bust-up setting tab against small solid pictures and checks the switches, the order of
 * characters, the picture names and the scene layers it leaves behind. The path under test goes
 * from a click or a pointer position to switch values, from those to a picture name, and from the
 * name to a scene layer. The positions in the order map to layers from the top down: with two
 * characters, position 0 lies on layer 2 and position 1 on layer 1. Which pictures exist decides
 * most results, so a test writes the files it needs before the click that looks for them.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/MainWindow.h"
#include "platform/Messages.h"
#include "tests/modes/EditorTestSupport.h"

namespace {

constexpr uint32_t kBody = 0xFFC08040;

// Picture names are read piece by piece: "bu01f5012a" is character 01, view f, ngng 5, wear 01,
// under-wear 2, pose a. The set written here is sparse on purpose, since the tests depend as much
// on the names that are missing as on those that exist. Adding a file to it can turn an option
// that a test expects to be unavailable into one that can be chosen.
struct EditorBustupSettingTest : ::testing::Test, EditorFixture {
    void SetUp() override
    {
        // Character 1, wear 0: under-wear 1 in pose a (body and its ngng-5
        // probe), under-wear 2 nowhere; pose b only for the probe.
        for (const char16_t* name : {u"bu01f0001a", u"bu01f5001a", u"bu02f0001a", u"bu02f5001a", u"bu01f5001b"})
            h.WriteSolid(name, 8, 16, kBody);
        // The tabs come before the scene because the layout creates the characters, and their
        // number decides which layer belongs to which position.
        ASSERT_TRUE(InitTabs());
        BuildScene();
    }
    void ClickOn(int32_t id)
    {
        editor.hoverId = id;
        editor.settingTab.Click();
    }
    // Builds the hover id of option k of switch j. The block for switch 0 starts at one
    // kSwitchBase, not at 0, so option 1 of switch 5 is kSwitchBase * 6 + 1.
    int32_t SwitchId(int32_t j, int32_t k) const { return BustupSettingTab::kSwitchBase * (j + 1) + k; }
    CharacterSwitch& Switch(int32_t character, int32_t j) { return Character(character).switches[size_t(j)]; }
};

TEST_F(EditorBustupSettingTest, LayoutDefinesTheCharacters)
{
    ASSERT_EQ(N(), 2);
    EXPECT_EQ(editor.poseLetters, u"ab");
    EXPECT_EQ(editor.ngngTable, (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(editor.switchLayouts.size(), 6u);
    EXPECT_EQ(editor.switchLayouts[5].spaceY, 4);
    const SceneCharacter& first = Character(0);
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(Character(1).number, 2);
    EXPECT_EQ(editor.order[1].character, &editor.characters[1]);
    EXPECT_EQ(editor.order[1].iconX, 48);
    EXPECT_EQ(first.icon.offsetX, 0);
    EXPECT_EQ(first.underWearCount, 2);
    // The counts follow the switch order pose, view, ngng, wear, under-wear, face. The last one
    // belongs to the current pose: pose a has the face list [0, 1], hence 2, while pose b would
    // give 1.
    const size_t options[6] = {2, 1, 2, 2, 2, 2};
    for (size_t j = 0; j < 6; ++j) EXPECT_EQ(first.switches[j].options.size(), options[j]) << j;
    EXPECT_EQ(first.CurrentFaces(), (std::vector<int32_t>{0, 1}));
}

// The tab needs exactly six switch layouts and at least the characters list; anything else makes
// Init fail. A character without any settings is still accepted, as the minimal document at the
// end shows.
TEST_F(EditorBustupSettingTest, LayoutFailures)
{
    struct Case {
        const char* what;
        const char* text;
    } const cases[] = {
        {"five switch layouts", "{ switchs: [ {} {} {} {} {} ] characters: [ {} ] }"},
        {"seven switch layouts", "{ switchs: [ {} {} {} {} {} {} {} ] characters: [ {} ] }"},
        {"no characters", "{ switchs: [ {} {} {} {} {} {} ] }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueDocument bad;
        ASSERT_TRUE(bad.LoadText(c.text));
        EXPECT_FALSE(editor.settingTab.Init(bad.Root()));
    }
    // A count the picture names cannot hold is cut to one digit.
    ValueDocument many;
    // The under-wear variant fills one digit of the picture name, so 2000000000 becomes 9. The
    // option list is built from the reduced count and gets 9 entries, and one log line names the
    // setting.
    ASSERT_TRUE(many.LoadText("{ switchs: [ {} {} {} {} {} {} ] characters: [ { info: { under_wear: 2000000000 } } ] }"));
    EXPECT_TRUE(editor.settingTab.Init(many.Root()));
    EXPECT_EQ(Character(0).underWearCount, 9);
    EXPECT_EQ(Character(0).switches[SceneCharacter::kUnderWear].options.size(), 9u);
    EXPECT_EQ(h.log.Count(u"under_wear"), 1u);

    ValueDocument minimal;
    ASSERT_TRUE(minimal.LoadText("{ switchs: [ {} {} {} {} {} {} ] characters: [ {} ] }"));
    EXPECT_TRUE(editor.settingTab.Init(minimal.Root()));
}

// Turns pointer positions into ids, one position per kind of control. A character is selected
// first because the option boxes of the switches are laid out for the selected one. The icon and
// the on/off button of a character share a column: at x 41, y 1 is the icon and y 5 the button.
TEST_F(EditorBustupSettingTest, HoverIdsOfTheTab)
{
    editor.SelectCharacter(0, true);
    struct Case {
        int32_t x, y, id;
    } const cases[] = {
        {1, 41, BustupSettingTab::kOrderUp},   {9, 41, BustupSettingTab::kOrderDown},
        {5, 31, BustupSettingTab::kPosition},  {40, 33, BustupSettingTab::kPosition},
        {41, 5, BustupSettingTab::kOnOffBase}, {49, 5, BustupSettingTab::kOnOffBase + 1},
        {41, 1, BustupSettingTab::kIconBase},  {49, 1, BustupSettingTab::kIconBase + 1},
        {5, 11, SwitchId(0, 1)},               {1, 27, SwitchId(5, 1)},
        {21, 15, SwitchId(3, 0)},              {57, 41, BustupSettingTab::kPanel},
        {30, 20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // With kRefresh as the previous id Update reports a change even for the position that hits
        // nothing, so the expectation of true holds for the -1 case as well.
        editor.hoverId = BustupSceneEditor::kRefresh;
        int32_t id = -1;
        bool redraw = false;
        EXPECT_TRUE(editor.settingTab.Update(id, c.x, c.y, redraw));
        EXPECT_EQ(id, c.id);
    }
    // The menu's id comes first.
    int32_t id = BustupSceneEditor::kMenuBase;
    // An id that arrives already set is kept, although the point (1, 41) lies on the order-up
    // button.
    bool redraw = false;
    editor.settingTab.Update(id, 1, 41, redraw);
    EXPECT_EQ(id, BustupSceneEditor::kMenuBase);
}

TEST_F(EditorBustupSettingTest, SelectingSwitchesCharactersOnAndOff)
{
    // The icon of a character that is off selects and shows it.
    editor.SelectCharacter(0, true);
    EXPECT_EQ(editor.selectedCharacter, 0);
    EXPECT_EQ(Character(0).state, 0);
    EXPECT_EQ(PictureOn(N()), u"bu01f0001a00");
    // The default position 0 centres the bust-up: the middle of the 64 pixel wide scene is 32,
    // less half of the 8 pixel wide picture.
    EXPECT_EQ(Layer(N())->object->X(), 32 - 4);
    EXPECT_EQ(Character(0).icon.currentCell, 2u);
    EXPECT_EQ(Switch(0, SceneCharacter::kPose).options[1], (DIBRect{4, 10, 3, 3}));
    EXPECT_EQ(Switch(0, SceneCharacter::kFace).options[1], (DIBRect{0, 26, 3, 3}));
    EXPECT_EQ(editor.hoverId, BustupSceneEditor::kRefresh);

    // The icon of another character selects it.
    editor.SelectCharacter(1, true);
    EXPECT_EQ(editor.selectedCharacter, 1);
    EXPECT_EQ(PictureOn(N() - 1), u"bu02f0001a00");
    EXPECT_EQ(Character(0).icon.currentCell, 0u);
    EXPECT_EQ(editor.CountShownCharacters(), 2);

    // The icon of the selected one switches it off.
    editor.SelectCharacter(1, true);
    EXPECT_EQ(editor.selectedCharacter, -1);
    EXPECT_EQ(Character(1).state, SceneCharacter::kOffBit);
    // A hidden character keeps its layer under the name "reserved". The number of layers stays the
    // same, so the mapping from position to layer holds for the other characters.
    EXPECT_EQ(Layer(N() - 1)->name, u"reserved");

    // The on/off button of a shown character switches it off, of a hidden one shows it.
    ClickOn(BustupSettingTab::kOnOffBase);
    EXPECT_FALSE(Character(0).Shown());
    EXPECT_EQ(Layer(N())->name, u"reserved");
    ClickOn(BustupSettingTab::kOnOffBase);
    EXPECT_TRUE(Character(0).Shown());
    EXPECT_EQ(editor.selectedCharacter, 0);
}

// The selection is a position in the order, not a character. Moving the selected character back
// therefore changes selectedCharacter from 0 to 1 while the character stays the same, and its
// layer node moves from layer 2 to layer 1 along with it.
TEST_F(EditorBustupSettingTest, OrderSwapsMoveLayersWithTheCharacters)
{
    LayerNode* front = Layer(N());
    LayerNode* back = Layer(N() - 1);
    // Nothing selected: neither button does anything.
    for (int32_t id : {BustupSettingTab::kOrderUp, BustupSettingTab::kOrderDown}) {
        ClickOn(id);
        EXPECT_EQ(editor.order[0].character, &editor.characters[0]);
        EXPECT_EQ(Layer(N()), front);
        EXPECT_EQ(editor.selectedCharacter, -1);
    }
    editor.SelectCharacter(0, true);
    // Taken again after the selection has loaded a picture on this layer, so the pointer compared
    // below is that of the present node.
    front = Layer(N());
    ClickOn(BustupSettingTab::kOrderUp);   // already in front
    EXPECT_EQ(editor.selectedCharacter, 0);
    EXPECT_EQ(Layer(N()), front);

    ClickOn(BustupSettingTab::kOrderDown);
    EXPECT_EQ(editor.selectedCharacter, 1);
    EXPECT_EQ(editor.order[0].character, &editor.characters[1]);
    EXPECT_EQ(editor.order[1].character, &editor.characters[0]);
    EXPECT_EQ(editor.order[1].iconX, 48);   // icon places stay with the positions
    EXPECT_EQ(Layer(N() - 1), front);
    EXPECT_EQ(Layer(N()), back);
    ClickOn(BustupSettingTab::kOrderDown);   // already at the back
    EXPECT_EQ(editor.selectedCharacter, 1);
    EXPECT_EQ(Layer(N() - 1), front);

    ClickOn(BustupSettingTab::kOrderUp);
    EXPECT_EQ(editor.selectedCharacter, 0);
    EXPECT_EQ(editor.order[0].character, &editor.characters[0]);
    EXPECT_EQ(Layer(N()), front);
    EXPECT_EQ(PictureOn(N()), u"bu01f0001a00");
}

TEST_F(EditorBustupSettingTest, SwitchClicksRebuildTheBustup)
{
    h.WriteSolid(u"bu01f0002a", 8, 16, kBody);
    editor.SelectCharacter(0, true);
    ClickOn(SwitchId(SceneCharacter::kFace, 1));
    EXPECT_EQ(PictureOn(N()), u"bu01f0001a01");
    ClickOn(SwitchId(SceneCharacter::kUnderWear, 1));
    // The script variable holds the under-wear number, which counts from 1, while the switch holds
    // an index from 0: option 1 gives 2, the same digit that appears in "bu01f0002a".
    EXPECT_EQ(h.Variable(u"@under1"), 2);
    EXPECT_EQ(PictureOn(N()), u"bu01f0002a01");

    // Pose b has face list [2]: the face switch is laid out anew from 0.
    h.WriteSolid(u"bu01f0002b", 8, 16, kBody);
    // Face 1 was chosen in pose a, whose list has two entries. Pose b has one, so an index carried
    // over would point past its end; it goes back to 0, and entry 0 of [2] gives the "02" at the
    // end of the name.
    ClickOn(SwitchId(SceneCharacter::kPose, 1));
    EXPECT_EQ(Switch(0, SceneCharacter::kFace).value, 0);
    EXPECT_EQ(Switch(0, SceneCharacter::kFace).options.size(), 1u);
    EXPECT_EQ(PictureOn(N()), u"bu01f0002b02");

    // The ngng choice goes into the dress state.
    ClickOn(SwitchId(SceneCharacter::kNgng, 1));
    EXPECT_EQ(GetSystemParameter().wearTable[0][0].worn, 1);
    // An option that does not exist does nothing.
    ClickOn(SwitchId(SceneCharacter::kNgng, 2));
    EXPECT_EQ(Switch(0, SceneCharacter::kNgng).value, 1);
}

TEST_F(EditorBustupSettingTest, PoseAndFaceOutsideTheirTablesHideTheCharacter)
{
    editor.SelectCharacter(0, true);
    ASSERT_TRUE(Character(0).Shown());
    // SelectPose counts from 1, so 3 asks for a third face list where there are two, and 0 asks
    // for the one before the first. Both leave the character without faces and therefore hidden,
    // until a valid pose brings it back.
    editor.SelectPose(3);   // no third face list
    EXPECT_TRUE(Switch(0, SceneCharacter::kFace).options.empty());
    EXPECT_FALSE(Character(0).Shown());
    EXPECT_EQ(Layer(N())->name, u"reserved");
    editor.SelectPose(0);
    EXPECT_FALSE(Character(0).Shown());

    editor.SelectPose(1);
    EXPECT_TRUE(Character(0).Shown());
    // A face list that is empty gives an empty face switch and no picture.
    Character(0).faces[1].clear();
    editor.SelectPose(2);
    EXPECT_TRUE(Switch(0, SceneCharacter::kFace).options.empty());
    EXPECT_FALSE(Character(0).Shown());
    EXPECT_EQ(editor.BustupPictureName(Character(0)), u"");

    struct Case {
        const char* what;
        int32_t j, value;
    } const cases[] = {{"wear", SceneCharacter::kWear, 2}, {"ngng", SceneCharacter::kNgng, 5},
                       {"view", SceneCharacter::kView, 1}, {"pose", SceneCharacter::kPose, -1},
                       {"under-wear", SceneCharacter::kUnderWear, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils one index in a fresh copy, so the real character stays intact and the
        // cases do not add up. The copy gets its face list by hand, and the full name is checked
        // first to show that the later empty name comes from the spoiled index.
        SceneCharacter copy = Character(1);
        copy.currentFaces = 0;
        EXPECT_EQ(editor.BustupPictureName(copy), u"bu02f0001a00");
        copy.switches[size_t(c.j)].value = c.value;
        EXPECT_EQ(editor.BustupPictureName(copy), u"");
    }
}

TEST_F(EditorBustupSettingTest, DrawingProbesTheOptions)
{
    editor.SelectCharacter(0, true);
    GetSystemParameter().wearTable[0][1].unlocked = 0;
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(64, 48, 0));
    // Drawing also decides what can be chosen: an option whose picture is missing, or whose wear
    // is locked, loses its box by getting width 0. A box without width cannot be hit by the
    // pointer either.
    editor.DrawCharacterSwitches(target);
    EXPECT_EQ(Switch(0, SceneCharacter::kPose).options[1].width, 3);   // pose b has its probe
    EXPECT_EQ(Switch(0, SceneCharacter::kNgng).options[1].width, 0);   // bu01f1001a missing
    EXPECT_EQ(Switch(0, SceneCharacter::kUnderWear).options[1].width, 0);   // bu01f0002a missing
    EXPECT_EQ(Switch(0, SceneCharacter::kWear).options[0].width, 3);
    EXPECT_EQ(Switch(0, SceneCharacter::kWear).options[1].width, 0);   // locked
    EXPECT_EQ(Switch(0, SceneCharacter::kFace).options[1].width, 3);
    EXPECT_EQ(h.log.Count(u"bu01f1001a"), 1u);
    EXPECT_EQ(h.log.Count(u"bu01f0002a"), 1u);
    // Each draw probes again; the chosen option keeps its look.
    editor.DrawCharacterSwitches(target);
    EXPECT_EQ(h.log.Count(u"bu01f0002a"), 2u);
    EXPECT_EQ(PixelAt(target, 1, 11), 0xFF020202u);   // pose a chosen
    EXPECT_EQ(PixelAt(target, 5, 15), 0xFF030303u);   // ngng 1 not available

    // A current value whose picture is missing moves on, never past the last option.
    Switch(0, SceneCharacter::kNgng).value = 1;
    Switch(0, SceneCharacter::kUnderWear).value = 0;
    editor.DrawCharacterSwitches(target);
    EXPECT_EQ(Switch(0, SceneCharacter::kNgng).value, 1);
    Character(0).wearIds = {3, 3};   // no picture of wear 3 at all
    Switch(0, SceneCharacter::kPose).value = 0;
    Switch(0, SceneCharacter::kUnderWear).value = 0;
    editor.DrawCharacterSwitches(target);
    EXPECT_EQ(Switch(0, SceneCharacter::kPose).value, 1);
    EXPECT_EQ(Switch(0, SceneCharacter::kUnderWear).value, 1);
    for (const DIBRect& box : Switch(0, SceneCharacter::kPose).options) EXPECT_EQ(box.width, 0);
}

TEST_F(EditorBustupSettingTest, WearChoiceFindsAVariant)
{
    // Wear 1 exists only with under-wear 2 and ngng 1.
    h.WriteSolid(u"bu01f5012a", 8, 16, kBody);
    h.WriteSolid(u"bu01f1012a", 8, 16, kBody);
    editor.SelectCharacter(0, true);
    // The wear alone is clicked, but under-wear 1 has no picture for it. The search moves on to
    // under-wear 2, index 1, where the probe "bu01f5012a" exists, and the dress state becomes 1
    // because "bu01f1012a" is the body that can be drawn.
    ClickOn(SwitchId(SceneCharacter::kWear, 1));
    EXPECT_EQ(Switch(0, SceneCharacter::kUnderWear).value, 1);
    EXPECT_EQ(GetSystemParameter().wearTable[0][1].worn, 1);
    EXPECT_TRUE(Character(0).Shown());
    // The name carries the ngng switch; the body follows the dress state.
    EXPECT_EQ(PictureOn(N()), u"bu01f0012a00");
    EXPECT_EQ(BodyOn(N()), u"bu01f1012a");

    // Pose b has no picture of wear 1: the search falls back to pose a.
    Switch(0, SceneCharacter::kPose).value = 1;
    // The pose switch is set directly here, so the face list that SelectPose would choose has to
    // be set along with it.
    Character(0).currentFaces = 1;
    ClickOn(SwitchId(SceneCharacter::kWear, 1));
    EXPECT_EQ(Switch(0, SceneCharacter::kPose).value, 0);
    EXPECT_EQ(Switch(0, SceneCharacter::kUnderWear).value, 1);
    EXPECT_EQ(Character(0).CurrentFaces(), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(Character(0).Shown());
    EXPECT_EQ(PictureOn(N()), u"bu01f0012a00");

    // A wear with no picture in any pose: hidden, the switches stay in range.
    Character(0).wearIds[1] = 7;
    ClickOn(SwitchId(SceneCharacter::kWear, 1));
    EXPECT_FALSE(Character(0).Shown());
    EXPECT_EQ(Layer(N())->name, u"reserved");
    EXPECT_EQ(Switch(0, SceneCharacter::kPose).value, 0);
    EXPECT_LT(Switch(0, SceneCharacter::kUnderWear).value, 2);
    // The search ends at the last configured pose letter, b; a name with pose c is not even tried.
    EXPECT_EQ(h.log.Count(u"bu01f5072c"), 0u);
}

TEST_F(EditorBustupSettingTest, DraggingKeepsTheBustupInTheRegion)
{
    GetMainWindow()->SetActive(true);
    editor.SelectCharacter(0, true);
    CSystemParameter& sp = GetSystemParameter();
    struct Case {
        int32_t x;
        float position;
        int32_t to;
    } const cases[] = {{-30, -1.0f, -4}, {100, 1.0f, 60}, {20, 0.0f, 28}, {10, -0.5f, 12}};
    // The pointer is turned into a position from -1 to 1: 20 is the middle and 20 pixels are one
    // unit, so 10 gives -0.5. The layer then goes to (position + 1) * 32 - 4, which is 12 for
    // -0.5. Pointers at -30 and 100 are held at the two ends.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        sp.cursorX = c.x;
        platform::SetKeyDown(platform::VK_LBUTTON, true);
        int32_t id = -1;
        bool redraw = false;
        editor.hoverId = -1;
        editor.settingTab.Update(id, 5, 31, redraw);
        platform::SetKeyDown(platform::VK_LBUTTON, false);
        EXPECT_EQ(id, BustupSettingTab::kPosition);
        EXPECT_TRUE(redraw);
        EXPECT_FLOAT_EQ(Character(0).position, c.position);
        ASSERT_FALSE(GetObjectManager().Tasks().empty());
        EXPECT_EQ(GetObjectManager().Tasks().back().value1, c.to);
    }
    // The next load keeps the position.
    editor.ReloadSceneBustup();
    EXPECT_EQ(Layer(N())->object->X(), 12);
}

TEST_F(EditorBustupSettingTest, MiddleButtonHighlightsThePointer)
{
    GetMainWindow()->SetActive(true);
    platform::SetKeyDown(platform::VK_MBUTTON, true);
    int32_t id = -1;
    bool redraw = false;
    editor.hoverId = -1;
    // The point (1, 41) belongs to the order-up button, but while the middle button is held the id
    // is that of the position pointer.
    EXPECT_TRUE(editor.settingTab.Update(id, 1, 41, redraw));
    platform::SetKeyDown(platform::VK_MBUTTON, false);
    EXPECT_EQ(id, BustupSettingTab::kPosition);
    EXPECT_EQ(editor.settingTab.posPointer.currentCell, 1u);
    EXPECT_FALSE(redraw);   // no drag without the decide key
}

} // namespace
