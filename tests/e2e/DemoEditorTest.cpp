// The demo's scene editor (the museum's fourth page): its layout document
// and pictures as the built game folder has them, and the editor played
// headless through replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/MainWindow.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "base/ValueTree.h"
#include "core/Environment.h"
#include "core/SystemParameter.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "scene/Bustup.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowManager.h"
#include "support/TestSupport.h"
#include "DemoGame.h"
#include "DemoReplay.h"

namespace {

class DemoEditorData : public DemoGameFolder {
protected:
    void SetUp() override
    {
        DemoGameFolder::SetUp();
        CSystemParameter& sp = GetSystemParameter();
        ASSERT_TRUE(LoadStartupSettings(u"", sp));
        ASSERT_TRUE(sp.LoadConfiguration());
        ASSERT_TRUE(layout.LoadResource(ConfigValue(u"museum phase - bu", u"layout").AsText()));
        ASSERT_NE(layout.Root(), nullptr);
    }
    // The node at a path of names ("a/b/c") from the root.
    const ValueNode* At(const std::string& path) const
    {
        const ValueNode* node = layout.Root();
        for (size_t from = 0; node && from <= path.size();) {
            const size_t slash = std::min(path.find('/', from), path.size());
            node = FindValueChild(node, path.substr(from, slash - from).c_str());
            from = slash + 1;
        }
        return node;
    }
    ValueDocument layout;
};

// Every image specification under a node (an object with a "name" text).
void ImageSpecs(const ValueNode* node, const std::string& path, std::vector<std::pair<std::string, const ValueNode*>>& out)
{
    if (!node) return;
    if (node->type == kValueObject && FindValueChildOfType(node, "name", kValueString)) {
        out.emplace_back(path, node);
        return;
    }
    if (node->type != kValueObject && node->type != kValueArray) return;
    int32_t i = 0;
    for (const ValueNode* child = node->value.child; child; child = child->next, ++i)
        ImageSpecs(child, path + "/" + (child->name ? child->name : std::to_string(i)), out);
}

int32_t CodeAt(const UDIB& hit, int32_t x, int32_t y) { return hit.PixelRow(y)[x]; }

} // namespace

TEST_F(DemoEditorData, EveryNodeOfTheLayoutIsThere)
{
    EXPECT_EQ(GetValueChildCount(At("main_menu")), 5) << "four tabs and leave";
    for (const char* n : {"bg", "bu", "msgwnd", "freemsg", "data"}) EXPECT_NE(At(std::string("notice/") + n), nullptr) << n;
    const char* paths[] = {
        "loading", "bg_select/base", "bg_select/bar_base", "bg_select/number_font/next_pos", "bg_select/thumb_pos",
        "bg_select/scroll_bar/interval", "setting_bu/base", "setting_bu/buttons/order_up", "setting_bu/buttons/order_down",
        "setting_bu/buttons/on_off_button", "setting_bu/buttons/pos_pointer", "setting_bu/buttons/switch",
        "setting_bu/pos_region", "setting_bu/pose_signature", "setting_bu/view_signature",
        "setting_bu/ngng_convert_table", "edit_message/sub_menu", "edit_message/color_picker/base",
        "edit_message/color_picker/hit", "edit_message/color_picker/radio_button", "edit_message/color_picker/close",
        "edit_message/color_picker/target", "data_store/base", "data_store/komaban", "data_store/thumb_pos",
        "data_store/slot_pos"};
    for (const char* path : paths) EXPECT_NE(At(path), nullptr) << path;
    for (const char* n : {"fontsize", "fontcolor", "typesetting", "balloon", "delete"})
        EXPECT_NE(At(std::string("edit_message/edit_command/") + n), nullptr) << n;
    for (const char* n : {"base", "save", "load", "toslot", "output", "clear"})
        EXPECT_NE(At(std::string("data_store/edit_command/") + n), nullptr) << n;

    const ValueNode* pages = At("bg_select/page_select");
    ASSERT_EQ(GetValueChildCount(pages), 2) << "backgrounds and CG pages";
    for (int32_t g = 0; g < 2; ++g) EXPECT_EQ(GetValueChildAt(pages, g)->type, kValueArray);
    EXPECT_EQ(GetValueChildCount(At("setting_bu/switchs")), 6);
    EXPECT_EQ(GetValueChildCount(At("edit_message/color_picker/color_bar")), 4);
    EXPECT_EQ(GetValueChildCount(At("edit_message/color_picker/target")), 2);
    EXPECT_EQ(GetValueChildCount(At("data_store/slot_pos")), 4) << "at most four panels";
    // One character entry per bust-up character of the configuration.
    EXPECT_EQ(size_t(GetValueChildCount(At("setting_bu/characters"))), GetSystemParameter().wearTable.size());

    std::vector<std::pair<std::string, const ValueNode*>> specs;
    ImageSpecs(layout.Root(), "", specs);
    EXPECT_GT(specs.size(), 50u);
    for (const auto& [path, node] : specs) {
        UDIB image;
        EXPECT_TRUE(LoadImageSpecNode(node, image)) << path;
    }
}

TEST_F(DemoEditorData, ThePickersHitTableHoldsItsCodesUnderItsParts)
{
    UDIB hit;
    ASSERT_TRUE(LoadImageSpecNode(At("edit_message/color_picker/hit"), hit));
    ASSERT_EQ(hit.BitCount(), 8);
    const ValueNode* targets = At("edit_message/color_picker/target");
    for (int32_t t = 0; t < 2; ++t) {
        const ValueNode* p = GetValueChildAt(targets, t);
        EXPECT_EQ(CodeAt(hit, GetValueInt(GetValueChildAt(p, 0)) + 4, GetValueInt(GetValueChildAt(p, 1)) + 4), t);
    }
    const ValueNode* bars = At("edit_message/color_picker/color_bar");
    for (int32_t k = 0; k < 4; ++k) {
        const ValueNode* bar = GetValueChildAt(bars, k);
        UDIB image, min, max;
        ASSERT_TRUE(LoadImageSpecNode(FindValueChild(bar, "bar"), image));
        ASSERT_TRUE(LoadImageSpecNode(FindValueChild(bar, "min"), min));
        ASSERT_TRUE(LoadImageSpecNode(FindValueChild(bar, "max"), max));
        // The bar's ends give 0 and 1 when dragged: its code covers them.
        EXPECT_EQ(CodeAt(hit, image.offsetX, image.offsetY + 2), 100 + k);
        EXPECT_EQ(CodeAt(hit, image.offsetX + image.Width() - 1, image.offsetY + 2), 100 + k);
        EXPECT_EQ(CodeAt(hit, min.offsetX + 2, min.offsetY + 2), 2 + 2 * k);
        EXPECT_EQ(CodeAt(hit, max.offsetX + 2, max.offsetY + 2), 3 + 2 * k);
    }
    UDIB close;
    ASSERT_TRUE(LoadImageSpecNode(At("edit_message/color_picker/close"), close));
    EXPECT_EQ(CodeAt(hit, close.offsetX + 12, close.offsetY + 12), 125);
}

TEST_F(DemoEditorData, EveryChoiceOfTheSwitchesNamesABustupThatLoads)
{
    const std::u16string poses = WideFromUtf8(At("setting_bu/pose_signature")->value.text);
    const std::u16string views = WideFromUtf8(At("setting_bu/view_signature")->value.text);
    std::vector<int32_t> ngng;
    for (const ValueNode* n = At("setting_bu/ngng_convert_table")->value.child; n; n = n->next) ngng.push_back(GetValueInt(n));
    ASSERT_EQ(poses.size(), 2u);
    ASSERT_EQ(views.size(), 2u);
    ASSERT_EQ(ngng.size(), 2u);
    CResourceManager& rm = GetResourceManager();
    MessageBoxRecorder boxes;
    int32_t number = 0;
    for (const ValueNode* c = At("setting_bu/characters")->value.child; c; c = c->next) {
        ++number;
        const ValueNode* info = FindValueChild(c, "info");
        const ValueNode* faces = FindValueChild(info, "face");
        const int32_t underWear = GetValueInt(FindValueChild(info, "under_wear"));
        ASSERT_EQ(GetValueChildCount(faces), int32_t(poses.size())) << "one face list per pose";
        for (const ValueNode* w = FindValueChild(info, "wear")->value.child; w; w = w->next)
            for (int32_t u = 1; u <= underWear; ++u)
                for (size_t p = 0; p < poses.size(); ++p) {
                    // The probes of the pose and under-wear options and of the
                    // wear search: dress variants 5 and 0 of the body.
                    for (int32_t probe : {0, 5}) {
                        const std::u16string body =
                            FormatText(u"bu%02d%c%d%02d%d%c", number, views[1], probe, GetValueInt(w), u, poses[p]);
                        EXPECT_NE(rm.Search(ResourceCategory::Graphics, body.c_str()), nullptr) << Utf8FromWide(body);
                    }
                    for (const char16_t view : views)
                        for (int32_t value : ngng)
                            for (const ValueNode* f = GetValueChildAt(faces, int32_t(p))->value.child; f; f = f->next) {
                                const std::u16string name = FormatText(u"bu%02d%c%d%02d%d%c%02d", number, view, value,
                                                                       GetValueInt(w), u, poses[p], GetValueInt(f));
                                CBustupObject b;
                                EXPECT_TRUE(b.Load(name)) << Utf8FromWide(name);
                                EXPECT_EQ(b.Eyes().subImageCount, 2u) << Utf8FromWide(name) << ": the face and its blink";
                            }
                }
    }
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DemoEditorData, TheMuseumShowsTheEditorsTab)
{
    const ConfigSection* museum = FindConfigSection(u"museum phase");
    ASSERT_NE(museum, nullptr);
    UDIB tab;
    ASSERT_TRUE(LoadImageSpecText(museum, u"mode3", tab));
    // The title's special button sets "@museum_tabs" to 15 before it enters.
    EXPECT_NE(ConfigValue(museum, u"mode3 state").AsUnsigned() & 15u, 0u);
    for (const char16_t* page : {u"museum phase - bgm", u"museum phase - cg", u"museum phase - scene", u"museum phase - bu"}) {
        UDIB hit;
        ASSERT_TRUE(LoadImageByName(ConfigValue(page, u"hit table").AsText(), hit)) << Utf8FromWide(page);
        EXPECT_EQ(CodeAt(hit, tab.offsetX + 20, tab.offsetY + 20), 110) << Utf8FromWide(page);
    }
    EXPECT_NE(ReadDemoSource("script/demo.txt").find("@museum_tabs 15"), std::string::npos);
}

// ---------------------------------------------------------------- replays

namespace {

std::string Line(int frame, const std::string& command) { return std::to_string(frame) + " " + command + "\n"; }
// The x of a layer's object in a dump ("name NAME at X,Y"); -9999 when absent.
int LayerX(const std::string& dump, const std::string& name)
{
    const size_t at = dump.find("name " + name + " at ");
    return at == std::string::npos ? -9999 : std::stoi(dump.substr(at + name.size() + 9));
}

// Screen places of the demo's editor (demo/data/editor.txt).
constexpr int kMenuY = 19;
constexpr int kMenuX[] = {50, 146, 242, 338, 446};   // tabs 0 to 3, leave
constexpr int kSlotX[] = {110, 300, 490, 680}, kSlotY = 144;

// Pixels of the message window's name box in the name's colour (0xFFE8A0).
int NamePixels(const UDIB& image)
{
    int n = 0;
    for (int32_t y = 440; y < 466; ++y)
        for (int32_t x = 42; x < 228; ++x) {
            const Colour c = At(image, x, y);
            if (c.r > 200 && c.g > 180 && c.b < 190) ++n;
        }
    return n;
}

// Whether the thumbnail box with its centre at (x, y) shows a scene: most of
// it differs from the empty box of the slot panel.
bool HoldsAScene(const UDIB& image, int32_t x, int32_t y)
{
    int differing = 0;
    for (int32_t dy = -60; dy < 60; dy += 4)
        for (int32_t dx = -80; dx < 80; dx += 4) {
            const Colour c = At(image, x + dx, y + dy);
            if (std::abs(c.r - 36) + std::abs(c.g - 40) + std::abs(c.b - 58) > 40) ++differing;
        }
    return differing > 40 * 30 / 2;
}

// 湊 in front at x 20, waving in his other dress (green), 春香 behind him
// to the right in her uniform (navy).
void ExpectTheScene(const UDIB& image)
{
    const Colour hand = At(image, 346, 297), dress = At(image, 300, 400), uniform = At(image, 520, 400);
    EXPECT_GT(hand.r, 230) << "湊's raised hand";
    EXPECT_GT(hand.g, 190);
    EXPECT_GT(dress.g, dress.r + 20) << "湊's other dress";
    EXPECT_GT(dress.g, dress.b + 20);
    EXPECT_GT(uniform.b, uniform.r + 30) << "春香's uniform";
}

// Width and height of a JPEG picture from its frame header; (0, 0) when none.
std::pair<int, int> JpegSize(const std::vector<uint8_t>& jpeg)
{
    for (size_t i = 2; i + 9 < jpeg.size();) {
        if (jpeg[i] != 0xFF) return {0, 0};
        const uint8_t marker = jpeg[i + 1];
        const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (marker >= 0xC0 && marker <= 0xC2)
            return {jpeg[i + 7] << 8 | jpeg[i + 8], jpeg[i + 5] << 8 | jpeg[i + 6]};
        i += 2 + length;
    }
    return {0, 0};
}

// From the title's special button into the museum, then its fourth tab: the
// editor opens on its bust-up page by frame 300.
std::string IntoTheEditor() { return Click(70, 700, 560) + Click(230, 660, 92); }

class DemoEditor : public ReplayRun {
protected:
    void SetUp() override
    {
        ReplayRun::SetUp();
        // Exported pictures go to the pictures folder of the home folder.
        ASSERT_TRUE(platform::CreateDirectory(game / u"Pictures"));
        environment = "HOME='" + game.native() + "' ";
    }
};

} // namespace

TEST_F(DemoEditor, ComposeSaveRestartLoadAndExport)
{
    std::string r = IntoTheEditor() + Line(300, "capture editor.bmp");
    // Tab 0: the CG page, its entry and the entry's first variant; then the
    // backgrounds' second, the evening road.
    r += Click(320, kMenuX[0], kMenuY) + Click(400, 68, 488) + Click(480, 204, 480) + Click(560, 204, 480) +
         Line(640, "dump cg.txt") + Line(640, "capture cg.bmp") + Click(660, 68, 438) + Click(740, 366, 480) +
         Line(820, "dump bg.txt");
    // Tab 1: 春香, then 湊 on; 湊 to the front; dragged (Space held) to a
    // quarter of the screen; 春香 chosen again (her icon is now second) and
    // put at three quarters with a click on the track; 湊 chosen, waving, in
    // his other dress.
    r += Click(840, kMenuX[1], kMenuY) + Click(900, 56, 120) + Click(960, 56, 196) + Line(1020, "dump two.txt") +
         Click(1040, 140, 98) + Line(1100, "dump order.txt") + Line(1110, "move 400 574") + Line(1120, "down Space") +
         Line(1130, "move 350 574") + Line(1140, "move 300 574") + Line(1150, "move 250 574") + Line(1160, "up Space") +
         Line(1200, "dump drag.txt") + Click(1220, 56, 196) + Click(1280, 550, 574) + Line(1330, "dump drag2.txt") +
         Click(1400, 56, 120) + Click(1460, 158, 247) + Click(1520, 158, 337) + Line(1580, "capture pose.bmp");
    // Tab 2: a name and a text in the message window, then a balloon with
    // its rounded box, its text's red taken out in the colour picker (opened
    // below the balloon's first line), written down a column.
    r += Click(1600, kMenuX[2], kMenuY) + Click(1660, 100, 452) + Line(1670, "text 春香") + Click(1690, 300, 530) +
         Line(1700, "text こんにちは、いい天気だね。") + Click(1740, 194, 59) + Click(1800, 200, 150) +
         Line(1810, "text やっほー！") + Click(1840, 452, 137) + Click(1855, 308, 137) + Click(1870, 200 + 46, 176 + 74) +
         Line(1880, "capture picker.bmp") + Click(1890, 200 + 270, 176 + 18) + Click(1905, 380, 137) +
         Line(1915, "capture message.bmp");
    // Tab 3: saved into the empty slot 0 with one click; then four times
    // "to a panel" from its menu, and the picture.
    r += Click(1920, kMenuX[3], kMenuY) + Click(1980, kSlotX[0], kSlotY) + Line(2030, "capture saved.bmp");
    for (int i = 0; i < 4; ++i) r += Click(2040 + i * 60, kSlotX[0], kSlotY) + Click(2070 + i * 60, 80, 279);
    r += Line(2320, "capture panels.bmp") + Click(2340, 540, 394) + Line(2400, "quit");
    ASSERT_NO_FATAL_FAILURE(Play(r));

    // The editor opens on its bust-up page, its tab lit.
    const UDIB editor = Capture(u"editor.bmp");
    EXPECT_GT(At(editor, 104, 8).r, 180) << "立ち絵 is the current tab";
    EXPECT_GT(At(editor, 20, 100).b, At(editor, 20, 100).r + 20) << "the bust-up panel";
    EXPECT_NE(Dump(u"cg.txt").find("layer 0 type 1 state 0 name ev01"), std::string::npos) << Dump(u"cg.txt");
    const Colour figure = At(Capture(u"cg.bmp"), 400, 300);
    EXPECT_GT(figure.r, 200) << "the CG's figure";
    EXPECT_LT(figure.g, 150);
    EXPECT_NE(Dump(u"bg.txt").find("layer 0 type 1 state 0 name bg02"), std::string::npos) << Dump(u"bg.txt");
    // Order position 0 (the front) is the last bust-up layer: 湊 switched
    // on second stands behind until "前へ".
    const std::string two = Dump(u"two.txt"), order = Dump(u"order.txt"), drag = Dump(u"drag.txt");
    EXPECT_NE(two.find("layer 1 type 3 state 0 name bu02"), std::string::npos) << two;
    EXPECT_NE(two.find("layer 2 type 3 state 0 name bu01"), std::string::npos) << two;
    EXPECT_NE(order.find("layer 2 type 3 state 0 name bu02"), std::string::npos) << order;
    // Dragged to x 250 of the track (100 to 700): position -0.5, the bust-up
    // centred at x 200.
    EXPECT_NEAR(LayerX(drag, "bu02"), 200 - 180, 8) << drag;
    EXPECT_EQ(LayerX(drag, "bu01"), 400 - 180) << "春香 stays at the centre";
    EXPECT_NEAR(LayerX(Dump(u"drag2.txt"), "bu01"), 600 - 180, 8) << Dump(u"drag2.txt");
    ExpectTheScene(Capture(u"pose.bmp"));

    // The picker over the scene, its red bar emptied.
    const UDIB picker = Capture(u"picker.bmp");
    EXPECT_GT(At(picker, 200 + 60 + 175, 176 + 100).g, 180) << "the green bar full";
    EXPECT_LT(At(picker, 200 + 150, 176 + 74).r, 60) << "the red bar empty";
    // The name and the text in the message window, the balloon in white.
    const UDIB message = Capture(u"message.bmp");
    EXPECT_GT(TextPixels(message), 100);
    EXPECT_GT(NamePixels(message), 20);
    const Colour balloon = At(message, 194, 160);
    EXPECT_GT(std::min({balloon.r, balloon.g, balloon.b}), 235) << "the balloon";
    // The slot's thumbnail and the four panels of the same slot.
    EXPECT_TRUE(HoldsAScene(Capture(u"saved.bmp"), kSlotX[0], kSlotY));
    const UDIB panels = Capture(u"panels.bmp");
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(HoldsAScene(panels, kSlotX[k], 300)) << "panel " << k;

    // The slot file holds the scene as it was composed.
    std::string slot;
    ASSERT_EQ(RunCommand("'" VKXX_TOOL_PATH "' buexslot show '" + game.native() +
                             "/save/buex_ds00.dat' --thumb 160x120 | grep -v '^thumb'",
                         &slot),
              0)
        << slot;
    // Background page 0 item 1; 湊 (front) waving in dress 1 at -0.5, 春香
    // at 0.5; the name and text lines; the balloon: rounded, its text
    // colour without red, its box down from its origin (vertical).
    for (const char* line : {"background 0 0 1 0", "order 2 0 -0.5 1 0 0 1 0 0", "order 1 0 0.5 0 0 0 0 0 0",
                             "line \"春香\"", "line \"こんにちは、いい天気だね。\"",
                             "free 1 0 196 150 26 110 0xFF00FFFF 0xFF000000", "lines 22 26 200 150 5 0 1",
                             "line \"やっほー！\""})
        EXPECT_NE(slot.find(line), std::string::npos) << line << "\n" << slot;

    // The picture: no dialog here, so the proposed name in the pictures
    // folder; four panels make a page twice the screen each way.
    EXPECT_NE(output.find("保存しました"), std::string::npos) << output;
    const std::vector<platform::DirEntry> pictures = platform::ListDirectory(game / u"Pictures");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].name.rfind(u"buex", 0), 0u) << Utf8FromWide(pictures[0].name);
    EXPECT_EQ(JpegSize(ReadBytes(game / u"Pictures" + u"/" + pictures[0].name)), std::make_pair(1600, 1200));

    // The program again: the slot is there, and its scene loads.
    ASSERT_NO_FATAL_FAILURE(Play(IntoTheEditor() + Click(320, kMenuX[3], kMenuY) + Line(380, "capture slots.bmp") +
                                 Click(400, kSlotX[0], kSlotY) + Click(460, 80, 249) + Line(520, "dump loaded.txt") +
                                 Click(540, kMenuX[2], kMenuY) + Line(600, "capture loaded.bmp") +
                                 Click(620, kMenuX[4], kMenuY) + Line(700, "capture left.bmp") +
                                 Click(720, 660, 92) + Line(800, "dump again.txt") + Line(801, "quit")));
    EXPECT_TRUE(HoldsAScene(Capture(u"slots.bmp"), kSlotX[0], kSlotY));
    EXPECT_FALSE(HoldsAScene(Capture(u"slots.bmp"), kSlotX[1], kSlotY)) << "slot 1 is empty";
    const std::string loaded = Dump(u"loaded.txt");
    EXPECT_NE(loaded.find("layer 0 type 1 state 0 name bg02"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("layer 1 type 3 state 0 name bu01"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("layer 2 type 3 state 0 name bu02"), std::string::npos) << loaded;
    EXPECT_NEAR(LayerX(loaded, "bu02"), 200 - 180, 8) << loaded;
    EXPECT_NEAR(LayerX(loaded, "bu01"), 600 - 180, 8) << loaded;
    const UDIB reloaded = Capture(u"loaded.bmp");
    ExpectTheScene(reloaded);
    EXPECT_GT(TextPixels(reloaded), 100) << "the message window's text";
    const Colour balloonAgain = At(reloaded, 194, 160);
    EXPECT_GT(std::min({balloonAgain.r, balloonAgain.g, balloonAgain.b}), 235) << "the balloon";
    // Leaving the editor returns to the museum's music page; entering it
    // again starts from an empty scene on the first background.
    EXPECT_GT(At(Capture(u"left.bmp"), 60, 90).r, 180) << "the music tab is the current page";
    const std::string again = Dump(u"again.txt");
    EXPECT_NE(again.find("layer 0 type 1 state 0 name bg01"), std::string::npos) << again;
    EXPECT_NE(again.find("layer 1 type 2 state 0 name reserved"), std::string::npos) << again;
    EXPECT_NE(again.find("layer 2 type 2 state 0 name reserved"), std::string::npos) << again;
}
