#pragma once
// A scene editor on a 64 x 48 screen with the layouts of its tabs 0 and 1
// and the scene its entry builds: the first background on layer 0, a
// "reserved" layer per character (character at order position i on layer
// N - i) and the "transparent" message layer on top.
//
// Tab 0: four thumbnail slots of 16 x 12 at (0, 0), (20, 0), (40, 0),
// (0, 20); page buttons at (0, 40) and (8, 40) (backgrounds) and (16, 40)
// (CG pages); the scroll bar at (60, 0), two items to a row.
// Tab 1: order up (0, 40), order down (8, 40), the position region x 0..40,
// y 30..34, the panel at (56, 40); character 1's icon at (40, 0) and its
// on/off button at (40, 4), character 2's at (48, 0) and (48, 4). Switch
// options are 3 x 3: pose at (0, 10) + 4k, view at (20, 10), ngng at
// (0, 14) + 4k, wear at (20, 14) + 4k, under-wear at (0, 18) + 4k, face at
// (0, 22) + 4k down.
// Character 1: wear ids 0 and 1, faces [0, 1] for pose a and [2] for b, two
// under-wear variants. Character 2: wear 0, face [0], one variant.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/Singleton.h"
#include "base/ValueTree.h"
#include "core/SystemParameter.h"
#include "modes/SceneEditor.h"
#include "scene/ActionPart.h"
#include "scene/Bustup.h"
#include "scene/CameraController.h"
#include "scene/ObjectManager.h"
#include "support/ScreenHarness.h"
#include "support/SteppedClock.h"

inline constexpr char kEditorLayout[] = R"({
  bg_select: {
    base: "e_base"
    bar_base: { name: "e_bar" pos: [56, 0] }
    number_font: { name: "e_num" max_state: 11 next_pos: [-2, 0] }
    page_select: [
      [ { name: "e_page" max_state: 4 pos: [0, 40] } { name: "e_page" max_state: 4 pos: [8, 40] } ]
      [ { name: "e_page" max_state: 4 pos: [16, 40] } ]
    ]
    thumb_pos: [ [0, 0] [20, 0] [40, 0] [0, 20] ]
    scroll_bar: { name: "e_scroll" pos: [60, 0] interval: 2 }
  }
  setting_bu: {
    base: { name: "e_panel" pos: [56, 40] }
    buttons: {
      order_up: { name: "e_button" max_state: 3 pos: [0, 40] }
      order_down: { name: "e_button" max_state: 3 pos: [8, 40] }
      on_off_button: { name: "e_onoff" max_state: 4 pos: [0, 4] }
      pos_pointer: { name: "e_pointer" max_state: 2 pos: [16, 34] }
      switch: { name: "e_switch" max_state: 3 }
    }
    pos_region: [0, 30, 40, 4]
    switchs: [
      { pos: [0, 10] space: [4, 0] repeat_x: 3 }
      { pos: [20, 10] space: [4, 0] repeat_x: 2 }
      { pos: [0, 14] space: [4, 0] repeat_x: 4 }
      { pos: [20, 14] space: [4, 0] repeat_x: 4 }
      { pos: [0, 18] space: [4, 0] repeat_x: 4 }
      { pos: [0, 22] space: [4, 4] repeat_x: 1 }
    ]
    pose_signature: "ab"
    view_signature: "f"
    ngng_convert_table: [0, 1]
    characters: [
      { icon: { name: "e_icon" max_state: 3 pos: [40, 0] } info: { wear: [0, 1] face: [[0, 1], [2]] under_wear: 2 } }
      { icon: { name: "e_icon" max_state: 3 pos: [48, 0] } info: { wear: [0] face: [[0]] under_wear: 1 } }
    ]
  }
})";

inline constexpr uint32_t kThumbColour = 0xFF40A040;
inline constexpr uint32_t kDigitColour = 0xFF100000;   // + the number font's cell

struct EditorFixture {
    ScreenHarness h{64, 48};
    ValueDocument doc;
    BustupSceneEditor editor;

    EditorFixture()
    {
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        ProcessWide<CameraController>::Reset();
        InstallSceneObjectFactories();
        for (const char16_t* name : {u"e_base", u"e_panel"}) h.WriteSolid(name, 8, 8, 0xFF202020);
        h.WriteSolid(u"e_bar", 8, 24, 0xFF303030);
        std::vector<uint32_t> digits;
        for (uint32_t k = 0; k < 11; ++k) digits.push_back(kDigitColour + k);
        h.WriteCells(u"e_num", 2, 2, digits);
        h.WriteCells(u"e_page", 4, 4, {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000});
        h.WriteSolid(u"e_scroll", 4, 24, 0xFF808080);
        h.WriteCells(u"e_button", 4, 4, {0xFF000010, 0xFF000020, 0xFF000030});
        h.WriteCells(u"e_onoff", 4, 4, {0xFF001000, 0xFF002000, 0xFF003000, 0xFF004000});
        h.WriteCells(u"e_pointer", 4, 4, {0xFF000100, 0xFF000200});
        h.WriteCells(u"e_switch", 3, 3, {0xFF010101, 0xFF020202, 0xFF030303});
        h.WriteCells(u"e_icon", 4, 4, {0xFF100010, 0xFF200020, 0xFF300030});
        h.LoadScript(".global @under1\n.global @under2\n.register 100 @under1\n.register 101 @under2\nboot:\n yield\n");
        CSystemParameter& sp = GetSystemParameter();
        sp.backgroundNames = {u"bg0", u"bg1", u"bg2", u"bg3", u"bg4"};
        for (const std::u16string& name : sp.backgroundNames) h.WriteSolid(name, 64, 48, 0xFF000040);
        sp.wearTable.assign(2, std::vector<WearItem>(2));
        for (auto& items : sp.wearTable)
            for (WearItem& w : items) w.unlocked = 1;
        editor.sizes = ThumbnailGeometry{64, 48, 0.25f, 16, 12};
        // Thumbnails are solid pictures made on the workers.
        editor.thumbnailJobs.build = [](ThumbnailEntry& entry) { return entry.image.CreateFilled(16, 12, kThumbColour); };
        EXPECT_TRUE(doc.LoadText(kEditorLayout));
    }
    ~EditorFixture()
    {
        WaitThumbnailJobs(editor.thumbnailJobs);
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        ProcessWide<CameraController>::Reset();
    }

    const ValueNode* Node(const char* name) const { return FindValueChild(doc.Root(), name); }
    bool InitTabs() { return editor.backgroundTab.Init(Node("bg_select")) && editor.settingTab.Init(Node("setting_bu")); }

    // The scene of an editor entry.
    void BuildScene()
    {
        editor.ResetScene();
        ASSERT_NE(editor.messageLayer, nullptr);
    }

    int32_t N() const { return int32_t(editor.characters.size()); }
    LayerNode* Layer(int32_t i) { return GetObjectManager().GetLayerNode(i); }
    // The bust-up picture name shown on a layer; empty for another object.
    std::u16string PictureOn(int32_t layer)
    {
        LayerNode* node = Layer(layer);
        auto* bustup = node ? dynamic_cast<IBustupLayer*>(node->object.get()) : nullptr;
        return bustup ? bustup->PictureName() : std::u16string();
    }
    std::u16string BodyOn(int32_t layer)
    {
        LayerNode* node = Layer(layer);
        auto* bustup = node ? dynamic_cast<CBustupObject*>(node->object.get()) : nullptr;
        return bustup ? bustup->BodyName() : std::u16string();
    }
    SceneCharacter& Character(int32_t i) { return editor.characters[size_t(i)]; }

    // Polls tab 0's jobs until none is queued or running.
    void FinishThumbnails()
    {
        const bool settled = WaitUntil([&] {
            int32_t id = -1;
            editor.backgroundTab.Update(id, -100, -100);
            bool busy = false;
            for (const ThumbnailEntry& e : editor.backgroundTab.ShownJobs()) {
                const int32_t s = e.state.load();
                busy = busy || s == kThumbnailQueued || s == kThumbnailRunning || s == kThumbnailFailed;
            }
            return !busy;
        });
        if (!settled) ADD_FAILURE() << "thumbnails did not finish";
    }
};
