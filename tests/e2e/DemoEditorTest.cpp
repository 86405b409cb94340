// The demo's scene editor (the museum's fourth page): its layout document
// and pictures as the built game folder has them, and the editor played
// headless through replays.
#include <gtest/gtest.h>

#include <string>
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
#include "platform/Text.h"
#include "scene/Bustup.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowManager.h"
#include "support/TestSupport.h"
#include "DemoGame.h"

namespace {

class DemoEditorData : public ::testing::Test {
protected:
    void SetUp() override
    {
        CopyDemoGame(game);
        Reset();
        CSystemParameter& sp = GetSystemParameter();
        ASSERT_TRUE(LoadStartupSettings(u"", sp));
        ASSERT_TRUE(sp.LoadConfiguration());
        ASSERT_TRUE(layout.LoadResource(ConfigValue(u"museum phase - bu", u"layout").AsText()));
        ASSERT_NE(layout.Root(), nullptr);
    }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        ProcessWide<UWindowManager>::Reset();
        ProcessWide<ScreenCompositor>::Reset();
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<ConfigStore>::Reset();
        ProcessWide<MainWindow>::Reset();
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
    TempDir game;
    ScopedCurrentDir cd{game.path()};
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
