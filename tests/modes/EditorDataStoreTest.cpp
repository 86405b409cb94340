/*
 * Saves scenes of the editor into slot files, loads them back and exports them as pictures, then
 * compares records, layers and pixels. A scene lives in two places, the editor's own records and
 * the shared system parameters with the dress state, and a slot has to carry both. The usual
 * course is to compose a scene, save it, forget it and load it, with a check in between that
 * forgetting did change something. The first half uses a hand-made configuration without pictures;
 * the second lays out the real tabs and compares drawn pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/DIB.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "modes/SceneEditor.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Jpeg.h"
#include "platform/SaveFileDialog.h"
#include "scene/MessageWindow.h"
#include "scene/ObjectManager.h"
#include "support/ScreenHarness.h"
#include "tests/modes/EditorTestSupport.h"

namespace {

constexpr char16_t kLoadFailed[] = u"LoadToObjectManager: 状態の読込に失敗しました。";
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

// What a saved and reloaded scene must give back.
struct SceneRecords {
    std::vector<int32_t> order;      // character numbers, front first
    std::vector<std::vector<int32_t>> switches;   // per character number
    std::vector<int32_t> states;
    int32_t sizeCode = 0;
    std::vector<std::u16string> nameLines, textLines;
    int32_t textCaretColumn = 0, textCaretLine = 0, textCharWidth = 0;
    std::vector<std::u16string> freeLines;
    std::vector<int32_t> freeFields;
    int32_t storedBackground = 0;
    float freeSightValue = 0;
    int32_t viewMode = 0, dressCharacter = 0;
    std::vector<uint8_t> worn;
    // The comparison covers the fields of this struct, but a new field counts only once Records()
    // fills it. Left at its default on both sides it would compare equal whatever the load did.
    bool operator==(const SceneRecords&) const = default;
};

struct EditorDataStoreTest : ::testing::Test {
    ScreenHarness h;
    BustupSceneEditor editor;

    void SetUp() override
    {
        // The object manager is shared by the whole process, so layers left by an earlier test
        // would spoil the layer counts here. TearDown drops them again for the test that follows.
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        // Long enough for the name and text lines the scenes hold.
        h.Config("[default font]\nline length = 20\nnumber of lines = 4\n");
        CSystemParameter& sp = GetSystemParameter();
        sp.thumbnailRatio = 0.25f;
        sp.thumbnailWidth = 16;
        sp.thumbnailHeight = 12;
        sp.wearTable = {std::vector<WearItem>(2), std::vector<WearItem>(3)};
        // The sizes agree with each other: 64 x 48 at ratio 0.25 gives the 16 x 12 thumbnail.
        // Saving checks this, so a change to one of them has to be made to the others too.
        editor.sizes = ThumbnailGeometry{64, 48, 0.25f, 16, 12};
        Configure(2);
        editor.switchLayouts.resize(6);
        editor.storeTab.slotPositions = {{0, 0}, {20, 0}, {40, 0}, {0, 14}};
        editor.storeTab.panelPositions = {{0, 30}, {16, 30}, {32, 30}, {48, 30}};
        Scene(kRed);
    }
    void TearDown() override { ProcessWide<CVKXXObjectManagerBasic>::Reset(); }

    // n characters: 2 poses (faces 2 and 1), 2 views, 3 ngng values, 1 wear
    // id, 2 under-wear variants; all off, in layout order.
    void Configure(size_t n)
    {
        // The order holds pointers into the characters vector. Assigning a new count may move the
        // elements, so the order is rebuilt in the same call; resizing one without the other would
        // leave pointers to characters that are gone.
        editor.characters.assign(n, SceneCharacter());
        editor.order.assign(n, CharacterOrderEntry());
        editor.poseLetters = u"ab";
        editor.viewLetters = u"fu";
        editor.ngngTable = {0, 1, 5};
        for (size_t i = 0; i < n; ++i) {
            SceneCharacter& c = editor.characters[i];
            c.number = int32_t(i) + 1;
            c.faces = {{0, 1}, {2}};
            c.wearIds = {0};
            c.underWearCount = 2;
            c.currentFaces = 0;
            const size_t options[6] = {2, 2, 3, 1, 2, 2};
            for (size_t j = 0; j < 6; ++j) c.switches[j].options.assign(options[j], DIBRect{});
            editor.order[i].character = &c;
        }
    }
    // The live scene: one base layer of a colour.
    void Scene(uint32_t argb)
    {
        // The name spells the colour as red, green, blue, alpha, while the argument has alpha on
        // top: 0xFF00FF00 becomes "*00FF00FF". A test that looks for the base layer by name has to
        // use this form.
        const std::u16string name = FormatText(u"*%02X%02X%02X%02X", argb >> 16 & 255, argb >> 8 & 255, argb & 255, argb >> 24);
        GetObjectManager().CreateLayer(kLayerBase, name.c_str(), 0, 0, 0);
    }
    void Compose()
    {
        CSystemParameter& sp = GetSystemParameter();
        editor.order[0].character = &editor.characters[1];
        editor.order[1].character = &editor.characters[0];
        // The values stay within what Configure() allows and differ between the two characters.
        // Character 2 is in pose 1, which has a single face, so its face index has to be 0;
        // character 1 is in pose 0 with two faces and can use 1.
        const int32_t second[6] = {1, 1, 2, 0, 1, 0}, first[6] = {0, 0, 1, 0, 0, 1};
        for (size_t j = 0; j < 6; ++j) {
            editor.characters[1].switches[j].value = second[j];
            editor.characters[0].switches[j].value = first[j];
        }
        MessageWindowRecord& r = editor.messageRecord;
        r.sizeCode = 1;
        r.nameEntry.lines = {u"花子"};
        r.nameEntry.charWidth = 16;
        r.textEntry.lines = {u"こんにちは", u"二行目"};
        r.textEntry.caretColumn = 2;
        r.textEntry.caretLine = 1;
        r.textEntry.charWidth = 24;
        FreeMessage& m = editor.freeMessages.emplace_back();
        m.balloonStyle = 2;
        m.sizeCode = -1;
        m.boxX = 3, m.boxY = 4, m.boxWidth = 30, m.boxHeight = 12;
        m.textColor = 0xFF112233;
        m.lines.lines = {u"やあ"};
        m.lines.vertical = 1;
        editor.storedBackground = 0xFF010000;
        sp.freeSightValue = 0.5f;
        sp.viewMode = 1;
        sp.dressCharacter = 2;
        sp.wearTable[1][2].worn = 1;
    }
    SceneRecords Records() const
    {
        const CSystemParameter& sp = GetSystemParameter();
        // Switches and states are listed by character and the order separately. Swapped characters
        // and swapped switch values thus show up as different errors instead of cancelling out.
        SceneRecords s;
        for (const CharacterOrderEntry& e : editor.order) s.order.push_back(e.character->number);
        for (const SceneCharacter& c : editor.characters) {
            std::vector<int32_t>& v = s.switches.emplace_back();
            for (const CharacterSwitch& sw : c.switches) v.push_back(sw.value);
            s.states.push_back(c.state);
        }
        const MessageWindowRecord& r = editor.messageRecord;
        s.sizeCode = r.sizeCode;
        s.nameLines.assign(r.nameEntry.lines.begin(), r.nameEntry.lines.end());
        s.textLines.assign(r.textEntry.lines.begin(), r.textEntry.lines.end());
        s.textCaretColumn = r.textEntry.caretColumn;
        s.textCaretLine = r.textEntry.caretLine;
        s.textCharWidth = r.textEntry.charWidth;
        for (const FreeMessage& m : editor.freeMessages) {
            s.freeLines.insert(s.freeLines.end(), m.lines.lines.begin(), m.lines.lines.end());
            s.freeFields.insert(s.freeFields.end(), {m.balloonStyle, m.sizeCode, m.boxX, m.boxY, m.boxWidth, m.boxHeight,
                                                     int32_t(m.textColor), int32_t(m.edgeColor), m.lines.vertical});
        }
        s.storedBackground = editor.storedBackground;
        s.freeSightValue = sp.freeSightValue;
        s.viewMode = sp.viewMode;
        s.dressCharacter = sp.dressCharacter;
        for (const auto& list : sp.wearTable)
            for (const WearItem& item : list) s.worn.push_back(item.worn);
        return s;
    }
    // Back to an empty scene, as a new entry of the editor leaves it.
    void Forget()
    {
        CSystemParameter& sp = GetSystemParameter();
        for (size_t i = 0; i < editor.order.size(); ++i) editor.order[i].character = &editor.characters[i];
        for (SceneCharacter& c : editor.characters) {
            // The off state, which is also what the saved characters have. The scene gets a green
            // base in place of the red one, so a load that leaves the old layers alone can be told
            // from one that rebuilds them.
            c.state = 2;
            for (CharacterSwitch& sw : c.switches) sw.value = 0;
        }
        editor.messageRecord = MessageWindowRecord();
        editor.freeMessages.clear();
        editor.storedBackground = 0;
        sp.freeSightValue = 0;
        sp.viewMode = 0;
        sp.dressCharacter = 0;
        for (auto& list : sp.wearTable)
            for (WearItem& item : list) item.worn = 0;
        Scene(kGreen);
    }
    std::u16string SlotPath(int32_t slot) const { return h.Game() / FormatText(u"save/buex_ds%02d.dat", slot); }
};

uint32_t Pixel(const UDIB& image, int32_t x, int32_t y) { return *image.PixelAt(x, y); }

} // namespace

// Takes one composed scene through the whole round: the file, as a separate tool reads it, then
// the records, then the live layers. The records must differ after Forget(), or the comparison
// after the load would prove nothing.
TEST_F(EditorDataStoreTest, ASavedSceneLoadsBackIntoTheEditorAndTheLiveScene)
{
    Compose();
    const SceneRecords saved = Records();
    SlotThumbnail thumbnail;
    ASSERT_TRUE(editor.SaveSceneSlot(0, thumbnail));
    EXPECT_EQ(thumbnail.hasData, 1);
    ASSERT_EQ(thumbnail.thumbnail.Width(), 16);
    ASSERT_EQ(thumbnail.thumbnail.Height(), 12);
    EXPECT_EQ(Pixel(thumbnail.thumbnail, 8, 6), kRed);

    // The tool lists what the editor wrote.
    std::string listing;
    ASSERT_EQ(RunCommand(std::string(VKXX_TOOL_PATH) + " buexslot show " + h.Game().native() + "/save/buex_ds00.dat --thumb 16x12",
                         &listing),
              0);
    // A line of the order reads number, state, position and the six switches, so "2 2 0 1 1 2 0 1
    // 0" is character 2, off, centred, with the values Compose() gave it. It comes first because
    // character 2 is in front. The two wear lines have lengths 2 and 3 like the configured lists,
    // with the one worn item last.
    EXPECT_NE(listing.find("order 2 2 0 1 1 2 0 1 0\norder 1 2 0 0 0 1 0 0 1\nwindow 1\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("buinfo 0.5 1 2\nwear 0 0\nwear 0 0 1\n"), std::string::npos) << listing;

    Forget();
    ASSERT_NE(Records(), saved);
    ASSERT_TRUE(editor.LoadToObjectManager(0, nullptr));
    EXPECT_EQ(Records(), saved);
    EXPECT_EQ(editor.appliedBackground, saved.storedBackground);
    // The stored pose's faces: the second character's pose 1 has one face.
    EXPECT_EQ(editor.characters[1].currentFaces, 1);
    EXPECT_EQ(editor.characters[1].switches[SceneCharacter::kFace].options.size(), 1u);
    // The base, one layer per character, the message layer in front.
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    // One base, two characters and the message layer make 4. Hidden characters count as well,
    // since they keep their layers.
    ASSERT_EQ(layers.CountLayers(), 4);
    EXPECT_EQ(editor.messageLayer, &layers.GetLayerNode(3)->object->Image());
    // Order position i on layer N - i: the front one last.
    EXPECT_EQ(editor.characters[1].layerObject, layers.GetLayerNode(2)->object.get());
    EXPECT_EQ(editor.characters[0].layerObject, layers.GetLayerNode(1)->object.get());
    EXPECT_TRUE(h.boxes.boxes.empty());
}

TEST_F(EditorDataStoreTest, ANameWithoutATextComesBackInTheWindow)
{
    Compose();
    // With the text lines empty only the name is left to restore. The displayed name is built from
    // its lines, so the load has to do that step even where there is no text to build.
    editor.messageRecord.textEntry.lines.clear();
    editor.BuildNameFromLines(editor.messageRecord);
    ASSERT_EQ(editor.messageRecord.name, u"花子");
    SlotThumbnail thumbnail;
    ASSERT_TRUE(editor.SaveSceneSlot(0, thumbnail));
    Forget();
    ASSERT_TRUE(editor.LoadToObjectManager(0, nullptr));
    EXPECT_EQ(editor.messageRecord.name, u"花子");
}

// A load must take effect as a whole or not at all. The cases fail at different depths: at the
// order count, at a switch value, at the dress state that is read last, and at opening the file.
// The late failures matter most, since by then nearly everything has been read and nothing of it
// may have reached the editor or the scene.
TEST_F(EditorDataStoreTest, ASlotThatDoesNotFitChangesNothing)
{
    Compose();
    SlotThumbnail thumbnail;
    ASSERT_TRUE(editor.SaveSceneSlot(0, thumbnail));
    const std::vector<uint8_t> bytes = ReadBytes(SlotPath(0));
    struct Case {
        const char* what;
        std::function<void()> change;
        std::u16string_view logged;
    } cases[] = {
        {"a character added to the configuration", [&] { Configure(3); }, u"order count 2, 3 characters configured"},
        {"fewer poses configured", [&] { editor.poseLetters = u"a"; }, u"switch 0 of character 2"},
        {"a wear list added (the dress state, read last)", [&] { GetSystemParameter().wearTable.emplace_back(1); },
         u"the dress state does not read"},
        {"the file cut short",
         [&] { h.Game().Write(u"save/buex_ds00.dat", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)); },
         u"the dress state does not read"},
        {"no file", [&] { platform::RemoveFile(SlotPath(0)); }, u"LoadSceneSlot : 開けませんでした"},
    };
    for (const Case& c : cases) {
        // Undoes the previous case before the next one: the characters and letters, the extra wear
        // list, and the file that may be cut short or removed. Configure() has to run before
        // Forget(), which walks the order it rebuilds.
        Configure(2);
        GetSystemParameter().wearTable.resize(2);
        h.Game().Write(u"save/buex_ds00.dat", bytes);
        Forget();
        c.change();
        // Taken after the change, because the change itself may alter the records: with a third
        // character configured there is one more entry in the order. What is compared is the
        // effect of the load alone.
        const SceneRecords before = Records();
        const int32_t layersBefore = GetObjectManager().CountLayers();
        h.boxes.boxes.clear();
        // The log keeps growing over the cases and two of them expect the same text, so the count
        // is compared with the one from before the load.
        const size_t logged = h.log.Count(c.logged);

        EXPECT_FALSE(editor.LoadToObjectManager(0, nullptr)) << c.what;
        EXPECT_EQ(Records(), before) << c.what;
        EXPECT_EQ(GetObjectManager().CountLayers(), layersBefore) << c.what;
        EXPECT_EQ(GetObjectManager().GetLayerNode(0)->name, u"*00FF00FF") << c.what;
        ASSERT_EQ(h.boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(h.boxes.boxes[0].text, kLoadFailed);
        EXPECT_EQ(h.log.Count(c.logged), logged + 1) << c.what;
    }
}

TEST_F(EditorDataStoreTest, AFailedWriteKeepsTheOldSlotAndItsThumbnail)
{
    SlotThumbnail kept;
    ASSERT_TRUE(editor.SaveSceneSlot(0, kept));
    const std::vector<uint8_t> bytes = ReadBytes(SlotPath(0));

    // The temporary file beside each slot cannot be made.
    h.Game().Write(u"save/buex_ds00.dat.tmp/in the way", "");
    h.Game().Write(u"save/buex_ds01.dat.tmp/in the way", "");
    Compose();
    Scene(kGreen);
    EXPECT_FALSE(editor.SaveSceneSlot(0, kept));
    EXPECT_EQ(ReadBytes(SlotPath(0)), bytes);
    EXPECT_EQ(kept.hasData, 1);
    // The scene is green by now, so red shows that the thumbnail in memory still belongs to the
    // file on disk. It may change only after the write has succeeded.
    EXPECT_EQ(Pixel(kept.thumbnail, 0, 0), kRed);

    SlotThumbnail empty;
    EXPECT_FALSE(editor.SaveSceneSlot(1, empty));
    EXPECT_EQ(empty.hasData, 0);
    EXPECT_FALSE(empty.thumbnail.HasPixels());
    EXPECT_FALSE(platform::FileExists(SlotPath(1)));
}

TEST_F(EditorDataStoreTest, AThumbnailOfTheWrongSizeFailsTheSaveWithALogLine)
{
    // The configured thumbnail is wider than the ratio makes it.
    editor.sizes.reducedWidth = 20;
    SlotThumbnail thumbnail;
    // The ratio still makes a picture 16 wide while 20 is configured. The mismatch is found before
    // anything is written, so there is neither a file nor a thumbnail marked as holding data.
    EXPECT_FALSE(editor.SaveSceneSlot(0, thumbnail));
    EXPECT_FALSE(platform::FileExists(SlotPath(0)));
    EXPECT_EQ(thumbnail.hasData, 0);
    EXPECT_EQ(h.log.Count(u"SaveSceneSlot : "), 1u);
    EXPECT_EQ(h.log.Count(u"768"), 1u);        // 16 x 12 x 4 bytes made
    EXPECT_EQ(h.log.Count(u"20 x 12"), 1u);    // the configured size
}

TEST_F(EditorDataStoreTest, SlotsPanelsAndTheCommandMenu)
{
    SlotStoreTab& tab = editor.storeTab;
    SlotThumbnail first;
    ASSERT_TRUE(editor.SaveSceneSlot(0, first));
    // A slot file shorter than its thumbnail still holds data; the rest is black.
    h.Game().Write(u"save/buex_ds03.dat", std::vector<uint8_t>(16 * 4, 0xFF));
    tab.Enter();
    ASSERT_EQ(tab.slotThumbnails.size(), 4u);
    EXPECT_EQ(tab.slotThumbnails[0].hasData, 1);
    EXPECT_EQ(tab.slotThumbnails[1].hasData, 0);
    EXPECT_EQ(tab.slotThumbnails[3].hasData, 1);
    EXPECT_EQ(Pixel(tab.slotThumbnails[3].thumbnail, 0, 11), 0xFFFFFFFFu);   // the first row stored is the bottom one
    EXPECT_EQ(Pixel(tab.slotThumbnails[3].thumbnail, 0, 0), 0u);

    // The ids used below are 0 to 3 for the slots, 4 to 7 for the panels, 101 for "clear", and
    // 110, 111 and 112 for "save", "load" and "toslot" in the menu.
    auto click = [&](int32_t id) {
        editor.hoverId = id;
        EXPECT_TRUE(tab.Click());
        EXPECT_EQ(editor.hoverId, BustupSceneEditor::kRefresh);
    };
    // An empty slot saves at once.
    click(1);
    EXPECT_EQ(tab.slotThumbnails[1].hasData, 1);
    EXPECT_TRUE(platform::FileExists(SlotPath(1)));
    // A slot with data opens the menu below it; any click closes it again.
    click(0);
    EXPECT_EQ(tab.commandMenu.shown, 1);
    EXPECT_EQ(tab.selectedSlot, 0);
    EXPECT_EQ(tab.commandMenu.y, 12);
    // Slot 2 is empty and a click on it would normally save at once. While the menu is open the
    // click does no more than close it, so no file may appear.
    click(2);
    EXPECT_EQ(tab.commandMenu.shown, 0);
    EXPECT_FALSE(platform::FileExists(SlotPath(2)));
    // "toslot" four times; the fifth is refused.
    for (int i = 0; i < 5; ++i) {
        click(i % 2);
        click(112);
    }
    EXPECT_EQ(tab.panels, (std::vector<int32_t>{0, 1, 0, 1}));
    // The pointer over panel 2 gives slots + 2.
    int32_t id = -1;
    editor.hoverId = -1;
    EXPECT_TRUE(tab.Update(id, 32 + 3, 30 + 3));
    EXPECT_EQ(id, 4 + 2);
    // Removes the panel at index 1 and closes the gap: 0, 1, 0, 1 becomes 0, 0, 1. It is the place
    // in the list that counts, as slot 1 also stands in the last panel and stays there.
    click(4 + 1);
    EXPECT_EQ(tab.panels, (std::vector<int32_t>{0, 0, 1}));
    click(101);
    EXPECT_TRUE(tab.panels.empty());

    // "save" overwrites the slot with the scene as it is now.
    Scene(kGreen);
    click(0);
    click(110);
    EXPECT_EQ(Pixel(tab.slotThumbnails[0].thumbnail, 0, 0), kGreen);
    // "load" reads it into the editor.
    editor.storedBackground = 77;
    click(0);
    click(111);
    EXPECT_EQ(editor.storedBackground, 0);
}

// Adds what an export needs from outside: a fixed time, since the proposed file name carries it,
// and an answer in place of the file dialog. The sink records the requests and hands back the
// fields answer and confirm, so a test steers the dialog by setting those two. Without a JPEG
// writer the export produces a BMP, which can be read back exactly.
struct PictureTest : EditorDataStoreTest {
    platform::ManualClock clock;
    std::unique_ptr<platform::ScopedClock> scope;
    std::vector<platform::SaveFileRequest> requests;
    std::u16string answer;
    bool confirm = true;
    platform::SaveFileSink old;

    void SetUp() override
    {
        EditorDataStoreTest::SetUp();
        clock.base = platform::LocalTime{2027, 3, 4, 4, 5, 6, 7, 0};
        scope = std::make_unique<platform::ScopedClock>(clock);
        answer = h.Game() / u"pic";
        old = platform::SetSaveFileSink([this](const platform::SaveFileRequest& r, std::u16string& chosen) {
            requests.push_back(r);
            chosen = answer;
            return confirm;
        });
        platform::ReplaceJpegWriterForTest(nullptr);
        // Four scenes; the overlay marks its top-left pixel.
        for (int32_t slot = 0; slot < 4; ++slot) {
            SlotThumbnail t;
            ASSERT_TRUE(editor.SaveSceneSlot(slot, t));
        }
        // The overlay has the size of a page of two by two scenes, 2 * 64 by 2 * 48. Its one white
        // pixel tells whether it was drawn, since the scenes below it are black.
        editor.storeTab.panelOverlay.CreateFilled(128, 96, 0);
        *editor.storeTab.panelOverlay.PixelAt(0, 0) = 0xFFFFFFFF;
    }
    void TearDown() override
    {
        // The JPEG writer, the dialog sink and the clock are process-wide and refer to members of
        // this fixture or to functions of a test, so they are put back before the fixture goes
        // away.
        platform::ResetJpegWriterForTest();
        platform::SetSaveFileSink(old);
        scope.reset();
        EditorDataStoreTest::TearDown();
    }
};

// Up to three panels are stacked: the width stays 64 and three of them are 3 * 48 = 144 high. Four
// make a page of 128 x 96, and that is the one layout that gets the overlay.
TEST_F(PictureTest, OneToThreePanelsMakeAStripAndFourAPageWithTheOverlay)
{
    struct Case {
        std::vector<int32_t> panels;
        int32_t width, height;
        bool overlay;
    } cases[] = {
        {{2}, 64, 48, false},
        {{0, 1, 1}, 64, 144, false},
        {{0, 1, 2, 3}, 128, 96, true},
    };
    for (const Case& c : cases) {
        editor.storeTab.panels = c.panels;
        h.boxes.boxes.clear();
        // Removed before each export, so the file loaded below cannot be the one from the case
        // before.
        platform::RemoveFile(answer + u".bmp");
        ASSERT_TRUE(editor.SaveScenePicture());
        ASSERT_FALSE(requests.empty());
        EXPECT_TRUE(requests.back().proposed.ends_with(u"/buex270304_050607"));
        UDIB picture;
        ASSERT_TRUE(picture.LoadFile(answer + u".bmp"));
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        // The loaded scenes are black bases here; only the overlay is white.
        EXPECT_EQ(Pixel(picture, 0, 0) & 0xFFFFFF, c.overlay ? 0xFFFFFFu : 0u);
        EXPECT_EQ(Pixel(picture, c.width - 1, c.height - 1) & 0xFFFFFF, 0u);
        ASSERT_EQ(h.boxes.boxes.size(), 1u);
        EXPECT_EQ(h.boxes.boxes[0].text, u"保存しました:\r\n" + answer + u".bmp");
        EXPECT_EQ(h.boxes.boxes[0].caption, GetSystemParameter().title);
    }
}

TEST_F(PictureTest, TheDressStateComesBackAndAFailedPanelStopsTheExport)
{
    CSystemParameter& sp = GetSystemParameter();
    // The slots were saved in SetUp() with an empty scene, so their dress state differs from this
    // one. Drawing a slot needs its own dress state in the shared parameters for a while; the
    // comparison fails if that is left there afterwards.
    Compose();   // the dress state the slots are drawn over
    const SceneRecords before = Records();
    editor.storeTab.panels = {0, 3};
    ASSERT_TRUE(editor.SaveScenePicture());
    EXPECT_EQ(Records(), before);

    platform::RemoveFile(answer + u".bmp");
    // Panel 0 can still be drawn and panel 3 cannot. One missing slot stops the export as a whole:
    // no partial picture is written, one message appears, and the dress state is put back on this
    // path too.
    platform::RemoveFile(SlotPath(3));
    h.boxes.boxes.clear();
    EXPECT_FALSE(editor.SaveScenePicture());
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(sp.viewMode, 1);
    EXPECT_FALSE(platform::FileExists(answer + u".bmp"));
    ASSERT_EQ(h.boxes.boxes.size(), 1u);
    EXPECT_EQ(h.boxes.boxes[0].text, kLoadFailed);
}

// The extension typed by the user is recognised in either case and replaced by the one of the
// format written, so "typed.BMP" ends up as "typed.bmp". Cancelling returns false without a
// message, whereas an empty panel list counts as success and does not open the dialog.
TEST_F(PictureTest, ANameTypedWithTheExtensionGetsItOnceAndACancelWritesNothing)
{
    editor.storeTab.panels = {0};
    answer = h.Game() / u"typed.BMP";
    ASSERT_TRUE(editor.SaveScenePicture());
    EXPECT_TRUE(platform::FileExists(h.Game() / u"typed.bmp"));
    EXPECT_FALSE(platform::FileExists(h.Game() / u"typed.BMP.bmp"));

    // With JPEG output the writer gets the name with ".jpg", and the message says so.
    static std::u16string written;
    platform::ReplaceJpegWriterForTest([](std::u16string_view path, int32_t, int32_t, const uint8_t*) {
        written = path;
        return true;
    });
    answer = h.Game() / u"photo.jpg";
    h.boxes.boxes.clear();
    ASSERT_TRUE(editor.SaveScenePicture());
    EXPECT_EQ(written, h.Game() / u"photo.jpg");
    ASSERT_EQ(h.boxes.boxes.size(), 1u);
    EXPECT_EQ(h.boxes.boxes[0].text, u"保存しました:\r\n" + written);

    confirm = false;
    answer = h.Game() / u"cancelled";
    h.boxes.boxes.clear();
    EXPECT_FALSE(editor.SaveScenePicture());
    EXPECT_FALSE(platform::FileExists(answer + u".bmp"));
    EXPECT_TRUE(h.boxes.boxes.empty());
    // Nothing chosen for the picture: nothing asked.
    editor.storeTab.panels.clear();
    requests.clear();
    EXPECT_TRUE(editor.SaveScenePicture());
    EXPECT_TRUE(requests.empty());
}

// The export borrows the message window to lay out the text of a slot. The window starts with a
// text that differs from the editor's record, so the final check holds only if the export sets the
// record's text again.
TEST_F(PictureTest, TheMessageWindowShowsTheEditorsTextAgainAfterwards)
{
    // Drawing a slot puts that slot's text into the window.
    CMessageWindow window;
    editor.messageWindow = &window;
    editor.messageRecord.text = u"いま";
    editor.messageRecord.name = u"花子";
    window.SetMessageText(u"ほか", u"", nullptr, -1);
    editor.storeTab.panels = {0};
    ASSERT_TRUE(editor.SaveScenePicture());
    EXPECT_EQ(window.MessageText().sourceText, u"いま");
}

// Reads a small layout, then follows the pointer and the drawing through slots, panels, buttons
// and menu. The cells have colours that differ in the last digit, so a single pixel tells which
// state of which button was drawn.
TEST_F(EditorDataStoreTest, TheLayoutNodeDrawsSlotsPanelsButtonsAndTheMenu)
{
    SlotStoreTab& tab = editor.storeTab;
    EXPECT_FALSE(tab.Init(nullptr));

    // Buttons of 8 x 4 with two cells (1 normal, 2 hovered; cell 0 unused).
    h.WriteCells(u"s_button", 8, 4, {0xFF000001, 0xFF000002, 0xFF000003});
    h.WriteCells(u"s_menu", 6, 3, {0xFF000011, 0xFF000012, 0xFF000013});
    h.WriteSolid(u"s_menu_base", 10, 12, 0xFF0000AA);
    ValueDocument layout;
    ASSERT_TRUE(layout.LoadText(
        "{ edit_command: { base: \"s_menu_base\" save: { name: \"s_menu\" max_state: 3 } "
        "  load: { name: \"s_menu\" max_state: 3 } toslot: { name: \"s_menu\" max_state: 3 } "
        "  output: { name: \"s_button\" max_state: 3 pos: [40, 40] } clear: { name: \"s_button\" max_state: 3 pos: [52, 40] } } "
        "  thumb_pos: [ [\"2\", 1.5] [20] ] slot_pos: [ [0, 30] ] }"));
    ASSERT_TRUE(tab.Init(layout.Root()));
    // Numbers as strings or reals; a missing one is 0. No "base": a transparent one.
    EXPECT_EQ(tab.slotPositions, (std::vector<Point>{{2, 1}, {20, 0}}));
    EXPECT_EQ(tab.panelPositions, (std::vector<Point>{{0, 30}}));
    EXPECT_EQ(tab.baseImage.Width(), 64);
    EXPECT_FALSE(tab.panelOverlay.HasPixels());

    SlotThumbnail t;
    ASSERT_TRUE(editor.SaveSceneSlot(1, t));
    tab.Enter();
    // The menu is centred on its button column: 6 x 9 against a base of 10 x 12.
    EXPECT_EQ(tab.menuOffset, (Point{3 - 5, 4 - 6}));
    tab.panels = {1};

    // The pointer on "output": hovered, which counts as a change.
    editor.hoverId = -1;
    int32_t id = -1;
    EXPECT_TRUE(tab.Update(id, 41, 41));
    EXPECT_EQ(id, 100);
    EXPECT_EQ(tab.output.currentCell, 2u);
    EXPECT_EQ(tab.clear.currentCell, 1u);

    h.main.CreateFilled(64, 48, 0xFF000000);
    tab.Draw(h.main);
    EXPECT_EQ(PixelAt(h.main, 20, 0), kRed);        // slot 1's thumbnail
    EXPECT_EQ(PixelAt(h.main, 2, 1), 0xFF000000u);  // slot 0 is empty
    // Panel 0 starts at (0, 30) and is 16 x 12, so this is its bottom right corner and shows that
    // the thumbnail fills the whole panel.
    EXPECT_EQ(PixelAt(h.main, 15, 41), kRed);       // panel 0 shows slot 1
    EXPECT_EQ(PixelAt(h.main, 41, 41), 0xFF000003u);   // "output" hovered
    EXPECT_EQ(PixelAt(h.main, 53, 41), 0xFF000002u);   // "clear" normal

    // Slot 1 opens the menu under its thumbnail; the pointer on "load" hovers it.
    editor.hoverId = 1;
    tab.Click();
    EXPECT_EQ(tab.commandMenu.x, 20);
    EXPECT_EQ(tab.commandMenu.y, 12);
    editor.hoverId = -1;
    id = -1;
    // The menu starts at (20, 12) with rows of 3 pixels: "save" covers y 12 to 14 and "load" 15 to
    // 17, so y 16 is on "load".
    EXPECT_TRUE(tab.Update(id, 21, 12 + 3 + 1));
    EXPECT_EQ(id, 111);
    tab.Draw(h.main);
    EXPECT_EQ(PixelAt(h.main, 21, 12 + 1), 0xFF000012u);      // "save" normal
    EXPECT_EQ(PixelAt(h.main, 21, 12 + 3 + 1), 0xFF000013u);  // "load" hovered
    // The buttons end at x 25 and the base reaches from 18 to 27, so x 27 shows the base itself.
    EXPECT_EQ(PixelAt(h.main, 20 + 6 + 1, 12 + 1), 0xFF0000AAu);   // the base beside the column
}

// ---------------------------------------------------------------- with tabs 0 and 1

namespace {

constexpr uint32_t kSky = 0xFF3060C0, kDusk = 0xFFC06030, kPoseB = 0xFF20C020;

// An editor whose tabs 0 and 1 are laid out, with scenes composed through
// them: a background, a shown and posed bust-up, a balloon.
struct StoredSceneTest : ::testing::Test, EditorFixture {
    void SetUp() override
    {
        h.WriteSolid(u"bu01f0001a", 8, 16, 0xFFC08040);
        h.WriteSolid(u"bu01f0001b", 8, 16, kPoseB);
        h.WriteSolid(u"bg2", 64, 48, kSky);
        h.WriteSolid(u"bg3", 64, 48, kDusk);
        ASSERT_TRUE(InitTabs());
        BuildScene();
    }
    // Background bg2, character 1 in pose b at position 0.5, a boxed balloon.
    void ComposeScene()
    {
        // The switch holds the pose as an index from 0, while SelectPose counts from 1; both name
        // pose b here. The position is set by hand afterwards, so the bust-up has to be reloaded
        // before its layer moves to it.
        editor.ApplySceneBackground(2);
        editor.SelectCharacter(0, true);
        Character(0).switches[SceneCharacter::kPose].value = 1;
        editor.SelectPose(2);
        Character(0).position = 0.5f;
        ASSERT_TRUE(editor.ReloadSceneBustup());
        FreeMessage& m = editor.freeMessages.emplace_back(editor.freeMessageTemplate);
        m.balloonStyle = 1;
        m.boxX = 4, m.boxY = 30, m.boxWidth = 16, m.boxHeight = 8;
        m.lines.lines = {u"やあ"};
        BustupSceneEditor::BuildFreeMessageText(m);
        editor.DrawMessageLayer(*editor.messageLayer, editor.freeMessages, false);
    }
    // Another scene: bg3 and nobody.
    void ComposeOtherScene()
    {
        BuildScene();
        editor.freeMessages.clear();
        editor.ApplySceneBackground(3);
        editor.DrawMessageLayer(*editor.messageLayer, editor.freeMessages, false);
    }
    // A new entry of the editor: an empty scene, switches back to 0.
    void Forget()
    {
        // The layers are built anew before the records are reset. Switch values and face lists go
        // back together, since a face index is only valid within the list of its pose.
        BuildScene();
        editor.freeMessages.clear();
        editor.storedBackground = editor.appliedBackground = 0;
        for (SceneCharacter& c : editor.characters) {
            for (CharacterSwitch& sw : c.switches) sw.value = 0;
            c.currentFaces = 0;
        }
    }
    UDIB DrawScene()
    {
        UDIB image;
        image.CreateFilled(64, 48, 0);
        GetObjectManager().DrawNodeTree(nullptr, image, 0, 0, GetObjectManager().Flags());
        return image;
    }
};

// Pixels of image inside (x, y, width, height) of picture, ignoring alpha
// (a BMP keeps none); the first that differs, or -1.
int32_t FirstDifference(const UDIB& picture, int32_t x, int32_t y, const UDIB& image)
{
    // The result is the pixel's index, row times width plus column, so a failing test tells where
    // to look. The size of image sets the range compared; picture must be large enough to hold it
    // at (x, y).
    for (int32_t j = 0; j < image.Height(); ++j)
        for (int32_t i = 0; i < image.Width(); ++i)
            if ((*picture.PixelAt(x + i, y + j) ^ *image.PixelAt(i, j)) & 0xFFFFFF) return j * image.Width() + i;
    return -1;
}

} // namespace

TEST_F(StoredSceneTest, ASceneWithAPosedBustupAndABalloonComesBackWhole)
{
    ComposeScene();
    const int32_t n = N();
    ASSERT_EQ(PictureOn(n), u"bu01f0001b02");
    const int32_t x = Layer(n)->object->X();
    // Position 0.5 puts the centre at 1.5 * 32 = 48, and half the picture's width of 8 is taken
    // off, so the bust-up covers x 44 to 51 in the top 16 rows.
    EXPECT_EQ(x, 48 - 4);
    const UDIB before = DrawScene();
    ASSERT_EQ(*before.PixelAt(x + 1, 1), kPoseB);
    ASSERT_EQ(*before.PixelAt(60, 2), kSky);
    ASSERT_NE(*before.PixelAt(12, 34), kSky);   // the balloon
    SlotThumbnail thumbnail;
    ASSERT_TRUE(editor.SaveSceneSlot(0, thumbnail));
    // The thumbnail, as saved and as read back, has the bust-up at the top.
    UDIB stored;
    ASSERT_TRUE(editor.ReadSlotThumbnail(0, stored));
    for (const UDIB* t : {&thumbnail.thumbnail, &stored}) {
        // At a quarter of the size the bust-up lies at x 11 to 12 in rows 0 to 3. Stored upside
        // down it would fill rows 8 to 11 instead, so the second point, in row 10, would show the
        // pose colour and not the sky.
        EXPECT_EQ(*t->PixelAt(11, 1), kPoseB);
        EXPECT_EQ(*t->PixelAt(11, 10), kSky);
    }

    Forget();
    ASSERT_NE(FirstDifference(DrawScene(), 0, 0, before), -1);
    ASSERT_TRUE(editor.LoadToObjectManager(0, nullptr));
    EXPECT_EQ(PictureOn(n), u"bu01f0001b02");
    EXPECT_EQ(Layer(0)->name, u"bg2");
    EXPECT_EQ(Layer(n)->object->X(), x);
    EXPECT_EQ(Character(0).layerObject, Layer(n)->object.get());
    EXPECT_TRUE(Character(0).Shown());
    EXPECT_EQ(Character(0).currentFaces, 1);
    EXPECT_FALSE(Character(1).Shown());
    ASSERT_EQ(editor.freeMessages.size(), 1u);
    EXPECT_EQ(editor.freeMessages[0].text, u"やあ");
    EXPECT_EQ(editor.messageLayer, &Layer(GetObjectManager().CountLayers() - 1)->object->Image());
    // Compares the whole scene, so a layer in the wrong order or a balloon that was restored but
    // not drawn is found even where the records above agree.
    EXPECT_EQ(FirstDifference(DrawScene(), 0, 0, before), -1);
    EXPECT_TRUE(h.boxes.boxes.empty());
}

TEST_F(StoredSceneTest, ExportedPanelsShowTheStoredScenesInPlace)
{
    ComposeScene();
    const UDIB first = DrawScene();
    SlotThumbnail thumbnail;
    ASSERT_TRUE(editor.SaveSceneSlot(0, thumbnail));
    ComposeOtherScene();
    const UDIB second = DrawScene();
    ASSERT_NE(FirstDifference(first, 0, 0, second), -1);
    ASSERT_TRUE(editor.SaveSceneSlot(1, thumbnail));

    const std::u16string answer = h.Game() / u"picture";
    const platform::SaveFileSink old = platform::SetSaveFileSink([&](const platform::SaveFileRequest&, std::u16string& chosen) {
        chosen = answer;
        return true;
    });
    platform::ReplaceJpegWriterForTest(nullptr);
    struct Case {
        std::vector<int32_t> panels;
        std::vector<Point> at;   // where each panel lies in the picture
    } const cases[] = {
        {{0}, {{0, 0}}},
        {{1, 0}, {{0, 0}, {0, 48}}},
        {{0, 1, 1, 0}, {{64, 0}, {64, 48}, {0, 0}, {0, 48}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panels.size());
        editor.storeTab.panels = c.panels;
        ASSERT_TRUE(editor.SaveScenePicture());
        UDIB picture;
        ASSERT_TRUE(picture.LoadFile(answer + u".bmp"));
        for (size_t k = 0; k < c.panels.size(); ++k)
            EXPECT_EQ(FirstDifference(picture, c.at[k].x, c.at[k].y, c.panels[k] == 0 ? first : second), -1) << k;
    }
    // The live scene is the one composed last.
    EXPECT_EQ(FirstDifference(DrawScene(), 0, 0, second), -1);
    platform::ResetJpegWriterForTest();
    platform::SetSaveFileSink(old);
}

TEST_F(StoredSceneTest, ABustupDraggedToTheRightEndOfAnOddRegionLoadsBack)
{
    // A region of odd width halves to less than its half: the right end lies past 1.0.
    editor.settingTab.posRegion.right = editor.settingTab.posRegion.left + 41;
    editor.SelectCharacter(0, true);
    GetSystemParameter().cursorX = 100;
    editor.DragSelectedBustup();
    const float position = Character(0).position;
    ASSERT_GT(position, 1.0f);
    SlotThumbnail thumbnail;
    ASSERT_TRUE(editor.SaveSceneSlot(0, thumbnail));

    Forget();
    ASSERT_TRUE(editor.LoadToObjectManager(0, nullptr));
    EXPECT_TRUE(Character(0).Shown());
    EXPECT_EQ(Character(0).position, position);
    EXPECT_EQ(Layer(N())->object->X(), int32_t(std::floor((position + 1.0f) * 32.0f)) - 4);
}

TEST_F(StoredSceneTest, ABustupWhosePictureIsMissingLoadsHidden)
{
    ComposeScene();
    SlotThumbnail thumbnail;
    ASSERT_TRUE(editor.SaveSceneSlot(0, thumbnail));
    // The costume stored names a picture the game no longer has.
    Forget();
    Character(0).wearIds = {7};
    ASSERT_TRUE(editor.LoadToObjectManager(0, nullptr));
    EXPECT_FALSE(Character(0).Shown());
    // The stored position was 0.5. A character that cannot be shown goes back to the centre, but
    // it still points at its reserved layer, so a later choice of wear has a layer to load into.
    EXPECT_EQ(Character(0).position, 0.0f);
    EXPECT_EQ(Layer(N())->name, u"reserved");
    EXPECT_EQ(Character(0).layerObject, Layer(N())->object.get());
}

TEST_F(StoredSceneTest, ASwitchWhoseOptionsTheLayoutHidesStillLoads)
{
    // Under-wear laid out with no row: its option boxes go when the character
    // is selected, its value stays what the variant search chose.
    h.WriteSolid(u"bu01f0002a", 8, 16, 0xFF8040C0);
    editor.switchLayouts[SceneCharacter::kUnderWear].repeatX = 0;
    editor.SelectCharacter(0, true);
    ASSERT_TRUE(Character(0).switches[SceneCharacter::kUnderWear].options.empty());
    // The stored value 1 would not fit an option list of size 0. The load therefore has to judge
    // it by the configured number of under-wear variants and not by the boxes, which say only what
    // the layout displays.
    Character(0).switches[SceneCharacter::kUnderWear].value = 1;
    ASSERT_TRUE(editor.ReloadSceneBustup());
    SlotThumbnail thumbnail;
    ASSERT_TRUE(editor.SaveSceneSlot(0, thumbnail));

    Forget();
    ASSERT_TRUE(editor.LoadToObjectManager(0, nullptr));
    EXPECT_EQ(PictureOn(N()), u"bu01f0002a00");
    EXPECT_EQ(Character(0).switches[SceneCharacter::kUnderWear].value, 1);
}

// The slot stores which background was chosen, not the rewritten name. Whether bg2 becomes bg2s is
// decided again at the load and depends on which bust-ups found their pictures then, so the same
// slot can give either name.
TEST_F(StoredSceneTest, TheBackgroundIsRewrittenOnlyForBustupsThatShow)
{
    h.Config("[main window]\nsfx bg = ^(bg\\d)$, $1s\n");
    h.WriteSolid(u"bg2s", 64, 48, kDusk);
    ComposeScene();
    ASSERT_EQ(Layer(0)->name, u"bg2s");
    SlotThumbnail thumbnail;
    ASSERT_TRUE(editor.SaveSceneSlot(0, thumbnail));

    Forget();
    ASSERT_TRUE(editor.LoadToObjectManager(0, nullptr));
    EXPECT_EQ(Layer(0)->name, u"bg2s");
    // The stored costume names no picture: nobody shows, the background is the plain one.
    Forget();
    Character(0).wearIds = {7};
    ASSERT_TRUE(editor.LoadToObjectManager(0, nullptr));
    EXPECT_FALSE(Character(0).Shown());
    EXPECT_EQ(Layer(0)->name, u"bg2");
}

TEST_F(StoredSceneTest, TabOneActsOnTheLoadedSceneAfterALoad)
{
    ComposeScene();   // character 1 in front, selected and shown
    SlotThumbnail thumbnail;
    ASSERT_TRUE(editor.SaveSceneSlot(0, thumbnail));
    // Before the load: character 2 selected and moved to the front.
    editor.SelectCharacter(1, true);
    // Moves character 2 to the front, so position 0 means a different character now than it does
    // in the saved slot.
    editor.hoverId = BustupSettingTab::kOrderUp;
    editor.settingTab.Click();
    ASSERT_EQ(editor.order[0].character, &Character(1));
    ASSERT_EQ(editor.selectedCharacter, 0);
    ASSERT_EQ(Character(1).icon.currentCell, 2u);
    GetCameraController().SetTarget(1000, 7, 5);   // aimed at the one selected

    ASSERT_TRUE(editor.LoadToObjectManager(0, nullptr));
    ASSERT_EQ(editor.order[0].character, &Character(0));
    // The selection is a position, and the load brings back another order. Kept at 0 it would now
    // point at character 1, and the click on the front icon below would switch that character off
    // instead of selecting it.
    EXPECT_EQ(editor.selectedCharacter, -1);
    // With nobody selected the camera goes back, as when one is switched off.
    EXPECT_EQ(GetCameraController().targetX, 0);
    EXPECT_EQ(GetCameraController().targetY, 0);
    for (int32_t i = 0; i < N(); ++i) EXPECT_EQ(Character(i).icon.currentCell, 0u) << i;

    // The front icon selects the loaded character, shown as it was stored.
    editor.SelectCharacter(0, true);
    EXPECT_EQ(editor.selectedCharacter, 0);
    EXPECT_TRUE(Character(0).Shown());
    EXPECT_EQ(PictureOn(N()), u"bu01f0001b02");
    EXPECT_EQ(Character(0).icon.currentCell, 2u);
    EXPECT_EQ(Character(1).icon.currentCell, 0u);
    // Its switches are laid out for the stored pose: one face option.
    const CharacterSwitch& face = Character(0).switches[SceneCharacter::kFace];
    ASSERT_EQ(face.options.size(), 1u);
    EXPECT_EQ(face.options[0].x, 0);
    EXPECT_EQ(face.options[0].y, 22);
}
