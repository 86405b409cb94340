#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "../base/ImageFixtures.h"
#include "base/GraphicsUtil.h"
#include "base/ImageFormat.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/ActionPart.h"
#include "scene/Bustup.h"
#include "scene/CameraController.h"
#include "scene/ObjectManager.h"
#include "ActionTestSupport.h"
#include "support/TestSupport.h"

namespace {

constexpr uint32_t kBody = 0xFF112233, kBodyB = 0xFF445566, kFace = 0xFF00FF00;
constexpr uint32_t kCells[4] = {0xFF0000F0, 0xFF0000F1, 0xFF0000F2, 0xFF0000F3};

// One "VKS-Graphics" image whose row y (from the top) has colour(y); rows
// are stored bottom-up.
std::vector<uint8_t> Picture(int32_t w, int32_t h, const std::function<uint32_t(int32_t)>& colour, int32_t x = 0,
                             int32_t y = 0)
{
    std::vector<uint8_t> pixels;
    for (int32_t row = 0; row < h; ++row)
        for (int32_t i = 0; i < w; ++i)
            for (int b = 0; b < 4; ++b) pixels.push_back(uint8_t(colour(h - 1 - row) >> (8 * b)));
    GraphicsImageParams p;
    p.width = w;
    p.height = h;
    p.offsetX = x;
    p.offsetY = y;
    p.pixels = pixels.data();
    std::vector<uint8_t> out;
    EXPECT_EQ(BuildGraphicsImage(p, out), 0);
    return out;
}

std::vector<uint8_t> Solid(int32_t w, int32_t h, uint32_t c) { return Picture(w, h, [c](int32_t) { return c; }); }

// Eyes: a face layer and a blink strip of four 2-row cells at (4, 10).
std::vector<uint8_t> Eyes(int32_t width)
{
    std::vector<uint8_t> out = CompositionHeader(2, 16, 100);
    const std::vector<uint8_t> face = Solid(width, 2, kFace);
    const std::vector<uint8_t> strip = Picture(4, 8, [](int32_t row) { return kCells[row / 2]; }, 4, 10);
    out.insert(out.end(), face.begin(), face.end());
    out.insert(out.end(), strip.begin(), strip.end());
    return out;
}

class Bustup : public ::testing::Test {
protected:
    FreshScene scene{64, 48};
    void SetUp() override
    {
        CSystemParameter& sp = GetSystemParameter();
        sp.eyePattern = 4;
        sp.eyeAnimeInterval = 50;
        sp.gameState = 1;
        sp.wearTable.assign(2, std::vector<WearItem>(3));
        clock.SetMilliseconds(10000);
    }
    void Files(std::initializer_list<std::pair<std::u16string, std::vector<uint8_t>>> files)
    {
        for (const auto& [name, bytes] : files) game.Write(u"graphics/" + name + u".vks", bytes);
        ProcessWide<CResourceManager>::Reset();
    }
    // The usual set: bodies of variant 0 in every size, variant 2 in 'u', eyes "e1".
    void Standard()
    {
        Files({{u"st01u0001a", Solid(16, 100, kBody)},
               {u"st01m0001a", Solid(16, 60, kBody)},
               {u"st01f0001a", Solid(16, 40, kBody)},
               {u"st01u2001a", Solid(16, 100, kBodyB)},
               {u"st01u0001ae1", Eyes(4)},
               {u"st01u2001ae1", Eyes(5)},
               {u"st01u0001ae2", Eyes(6)}});
    }

    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    TempDir game;
    ScopedCurrentDir cd{game.path()};
};

uint32_t Composed(CBustupObject& b, int32_t x, int32_t y) { return *b.Image().PixelAt(x, y); }

} // namespace

TEST(BustupNames, CharacterNumbers)
{
    const std::pair<std::u16string_view, int32_t> cases[] = {
        {u"st01u0001ae1", 1}, {u"st12", 12}, {u"st99x", 99}, {u"st00u0001ae1", 0},
        {u"st1xu0001ae1", 0}, {u"st-1u0001ae1", 0}, {u"st1", 0}, {u"", 0},
    };
    for (auto [name, n] : cases) EXPECT_EQ(BustupCharacterNumber(name), n) << std::string(name.begin(), name.end());
}

TEST_F(Bustup, NamesThatLoadAndNamesThatAreRefused)
{
    Standard();
    struct Case {
        std::u16string name;
        int32_t viewMode;
        uint8_t freeSight;
        bool loads;
        std::u16string body;
    } cases[] = {
        {u"st01u0001ae1", 0, 0, true, u"st01u0001a"},
        {u"st01u0001ae1", 1, 0, true, u"st01m0001a"},   // 'u' follows the view mode
        {u"st01d0001ae1", 1, 0, true, u"st01m0001a"},
        {u"st01f0001ae1", 1, 0, true, u"st01f0001a"},   // 'f' is fixed
        {u"st01m0001ae1", 2, 1, true, u"st01m0001a"},   // free sight keeps the letter
        {u"st01m0001ae1", 2, 0, false, u""},             // no 'd' body: refused in a message box
        {u"st01u0001ae", 0, 0, false, u""},              // 11 characters
        {u"st00u0001ae1", 0, 0, false, u""},             // no character 0
        {u"stx1u0001ae1", 0, 0, false, u""},
    };
    for (const Case& c : cases) {
        GetSystemParameter().viewMode = c.viewMode;
        GetSystemParameter().freeSightMode = c.freeSight;
        MessageBoxRecorder boxes;
        CBustupObject b;
        EXPECT_EQ(b.Load(c.name), c.loads) << std::string(c.name.begin(), c.name.end());
        EXPECT_EQ(b.BodyName(), c.body);
    }
}

TEST_F(Bustup, DressVariantsAndTheirSearch)
{
    Standard();
    CSystemParameter& sp = GetSystemParameter();
    sp.wearTable[0][0].worn = 3;   // item 0 worn: variant worn - 1 = 2
    CBustupObject b;
    ASSERT_TRUE(b.Load(u"st01u0001ae1"));
    EXPECT_EQ(b.BodyName(), u"st01u2001a");
    EXPECT_EQ(sp.wearTable[0][0].unlocked, 1);
    EXPECT_EQ(b.Eyes().SubImage(0).Width(), 5);   // the eyes of the chosen variant
    EXPECT_EQ(Composed(b, 0, 50), kBodyB);

    // A nude item means variant 0; the forced selection beats everything.
    Files({{u"st01u0011a", Solid(16, 100, kBody)}, {u"st01u3011a", Solid(16, 100, kBody)}});
    sp.wearTable[0][1].nude = 1;
    CBustupObject nude;
    ASSERT_TRUE(nude.Load(u"st01u0011ae1"));
    EXPECT_EQ(nude.BodyName(), u"st01u0011a");
    sp.dressCharacter = 4;   // forced variant 3
    EXPECT_EQ(nude.LoadPicture(nullptr), 1);
    EXPECT_EQ(nude.BodyName(), u"st01u3011a");

    // Variants 2 to 5 missing: the search ends on digit 5 and the load fails in a message box.
    sp.dressCharacter = 0;
    sp.wearTable[0][0].worn = 0;
    sp.wearTable[0][2].worn = 2;
    MessageBoxRecorder boxes;
    CBustupObject none;
    EXPECT_FALSE(none.Load(u"st01m0021ae1"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"立ち絵の読み込みに失敗しました : st01u5021a\n");
}

TEST_F(Bustup, EyesFallBackThroughSetDressAndVariant)
{
    Files({{u"st01u0023a", Solid(16, 100, kBody)},
           {u"st01u0023b", Solid(16, 100, kBody)},
           {u"st01u2023c", Solid(16, 100, kBody)},
           {u"st01u2023x", Solid(16, 100, kBody)},
           {u"st01u0021ae1", Eyes(7)},     // set 3 missing: set 1
           {u"st01u0001be1", Eyes(8)},     // then dress 00
           {u"st01u0001ce1", Eyes(9)}});   // then variant 0
    CBustupObject b;
    ASSERT_TRUE(b.Load(u"st01u0023ae1"));
    EXPECT_EQ(b.Eyes().SubImage(0).Width(), 7);
    ASSERT_TRUE(b.Load(u"st01u0023be1"));
    EXPECT_EQ(b.Eyes().SubImage(0).Width(), 8);
    GetSystemParameter().wearTable[0][2].worn = 2;
    ASSERT_TRUE(b.Load(u"st01u0023ce1"));
    EXPECT_EQ(b.BodyName(), u"st01u2023c");
    EXPECT_EQ(b.Eyes().SubImage(0).Width(), 9);
    ASSERT_TRUE(b.Load(u"st01u0023xe1"));
    EXPECT_EQ(b.Eyes().subImageCount, 0u);   // none at all: no eyes
    EXPECT_FALSE(b.Blinking());
    EXPECT_EQ(b.PictureName(), u"st01u0023xe1");
}

TEST_F(Bustup, BlinksThroughTheStripThenWaits)
{
    Standard();
    std::deque<int> random = {16383, 16383, 32767, 0};
    CBustupObject b;
    b.SetRandomSource([&] {
        const int r = random.front();
        random.pop_front();
        return r;
    });
    ASSERT_TRUE(b.Load(u"st01u0001ae1"));
    ASSERT_TRUE(b.Blinking());
    ASSERT_EQ(b.Eyes().SubImage(1).cellCount, 4u);
    EXPECT_EQ(Composed(b, 5, 11), kCells[0]);
    EXPECT_EQ(Composed(b, 1, 1), kFace);

    struct Step {
        uint32_t advance;
        bool redraw;
        uint32_t cell;
    } timeline[] = {
        {0, true, 1},  {30, false, 1}, {20, true, 2}, {50, true, 3},
        {50, true, 0},                       // strip done: 0.5 x 2000 + 4000 ms to wait
        {4999, false, 0}, {1, true, 1}, {50, true, 2}, {50, true, 3},
        {50, true, 0},                       // r1 = 1 > 0.8: a quick second blink in 200 ms
        {199, false, 0}, {1, true, 1},
    };
    for (const Step& s : timeline) {
        clock.Advance(s.advance);
        GetSystemParameter().ResetDirtyRect();
        uint8_t redraw = 0;
        b.Update(redraw);
        EXPECT_EQ(redraw, s.redraw) << clock.Milliseconds();
        EXPECT_EQ(b.Eyes().SubImage(1).currentCell, s.cell) << clock.Milliseconds();
        EXPECT_EQ(Composed(b, 5, 11), kCells[s.cell]) << clock.Milliseconds();
        EXPECT_EQ(Composed(b, 1, 1), kFace);
        if (s.redraw) {
            EXPECT_EQ(GetSystemParameter().DirtyRect(), (Rect{4, 10, 8, 12}));
        }
    }
    EXPECT_TRUE(random.empty());

    // Only while layers animate and the eye animation is on.
    GetSystemParameter().effectSetting1 = 0;
    clock.Advance(1000);
    uint8_t redraw = 0;
    b.Update(redraw);
    EXPECT_EQ(redraw, 0);
}

TEST_F(Bustup, ExpressionAndDressChanges)
{
    Standard();
    CSystemParameter& sp = GetSystemParameter();
    CBustupObject b;
    ASSERT_TRUE(b.Load(u"st01u0001ae1"));
    const std::u16string body = b.BodyName();
    // The same name again changes nothing.
    ASSERT_TRUE(b.Load(u"st01u0001ae1"));
    EXPECT_EQ(b.LoadPicture(nullptr), 0);
    // Another expression: new eyes on the same body.
    ASSERT_TRUE(b.Load(u"st01u0001ae2"));
    EXPECT_EQ(b.BodyName(), body);
    EXPECT_EQ(b.Eyes().SubImage(0).Width(), 6);
    EXPECT_FALSE(b.RefreshDress());   // nothing changed in the wear table

    // The dress changes: the body and the eyes of variant 2, composed anew.
    sp.wearTable[0][0].worn = 3;
    EXPECT_TRUE(b.RefreshDress());
    EXPECT_EQ(b.BodyName(), u"st01u2001a");
    EXPECT_EQ(b.PictureName(), u"st01u2001ae2");
    EXPECT_EQ(Composed(b, 0, 50), kBodyB);

    // The view mode changes the body; eyes show only in view mode 0 (or for 'f').
    sp.viewMode = 1;
    sp.wearTable[0][0].worn = 0;
    EXPECT_TRUE(b.RefreshDress());
    EXPECT_EQ(b.BodyName(), u"st01m0001a");
    EXPECT_EQ(b.Image().Height(), 60);
    EXPECT_FALSE(b.EyesShown());
    EXPECT_FALSE(b.Blinking());
    EXPECT_TRUE(b.IsSized());
}

TEST_F(Bustup, FreeSightOffsetAndRatio)
{
    Standard();
    CSystemParameter& sp = GetSystemParameter();
    sp.freeSightMode = 1;
    sp.fixedPositions = {80, 70, 60};
    CBustupObject b;
    ASSERT_TRUE(b.Load(u"st01u0001ae1"));   // body 100 high on a 48-pixel screen
    b.SetPosition(0, 5);
    EXPECT_EQ(b.ViewOffsetY(), 48 - 80);
    EXPECT_EQ(b.DrawY(), 5 - 32);
    EXPECT_FLOAT_EQ(b.FreeSightRatio(), 32.0f / 52.0f);
    sp.viewMode = 3;
    sp.freeSightValue = 0.5f;
    EXPECT_EQ(b.ViewOffsetY(), -26);
    EXPECT_EQ(b.FreeSightRatio(), 0.0f);

    // A body no taller than the screen has no ratio (and no division by zero).
    sp.viewMode = 0;
    Files({{u"st02u0001a", Solid(16, 48, kBody)}});
    CBustupObject low;
    ASSERT_TRUE(low.Load(u"st02u0001ae1"));
    EXPECT_EQ(low.FreeSightRatio(), 0.0f);
    sp.freeSightMode = 0;
    EXPECT_EQ(b.ViewOffsetY(), 0);
}

TEST_F(Bustup, OnALayerWithTheCameraAndTheAnchor)
{
    Standard();
    CSystemParameter& sp = GetSystemParameter();
    sp.cameraPositions[u"st01ua"] = Point{30, 40};
    sp.anchorPositions[u"st01ua"] = Point{5, 6};
    CVKXXObjectManagerBasic manager;
    LayerNode* node = manager.CreateLayer(kLayerBustup, u"st01u0001ae1", 10, 20, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, u"bu01");
    auto* b = dynamic_cast<CBustupObject*>(node->object.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::u16string(b->CameraKey()), u"st01ua");
    EXPECT_EQ(b->DrawX(), 15);
    EXPECT_EQ(b->DrawY(), 26);
    GetCameraController().SetTargetByLayer(manager, 0, 0);
    EXPECT_EQ(GetCameraController().CurrentX(), -30);
    EXPECT_EQ(GetCameraController().CurrentY(), -40);

    // The manager's colour operation tints the composition.
    manager.SetColourOpA(u"&FF000000");
    EXPECT_TRUE(manager.RecomposeBustups());
    EXPECT_EQ(Composed(*b, 0, 50) & 0x00FFFFFFu, 0u);

    // A second picture of the same character lands on the same layer.
    ASSERT_EQ(manager.CreateLayer(kLayerBustup, u"st01u0001ae2", 0, 0, 0), node);
    EXPECT_EQ(manager.CountLayers(), 1);
}

TEST_F(Bustup, ALayerStackTintsItsBustupsWithItsOwnColourOperation)
{
    Standard();
    CVKXXObjectManagerBasic saved;
    saved.SetColourOpA(u"&FF000000");
    ASSERT_NE(saved.CreateLayer(kLayerBustup, u"st01u0001ae1", 0, 0, 0), nullptr);
    ByteWriter out;
    ASSERT_TRUE(saved.SaveLayers(out));
    const std::vector<uint8_t> bytes = out.Take();

    // Read back by a manager with no colour operation of its own, and by one
    // whose own operation differs from the stored one.
    for (const char16_t* own : {static_cast<const char16_t*>(nullptr), u"+FFFFFFFF"}) {
        CVKXXObjectManagerBasic loaded;
        loaded.SetColourOpA(own);
        ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(loaded.LoadLayers(in));
        auto* b = dynamic_cast<CBustupObject*>(loaded.GetLayerNode(0)->object.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Composed(*b, 0, 50), kBody & 0xFF000000u);
        EXPECT_EQ(Composed(*b, 1, 1), kFace & 0xFF000000u);
    }
}
