/*
 * Exercises the layer manager, which keeps its layers as pooled nodes in a list from back to front
 * and addresses them by index. A node carries type, name, state and object; state 0 is shown, -1
 * hidden and -2 a picture that failed. The tests create, replace, swap and remove layers, then
 * draw and update the list with its children and filters. Refused calls are checked through their
 * return value and often through the logged message as well. Most tests use the fixture's own
 * manager, the last one the process-wide instance.
 */
#include <gtest/gtest.h>

#include "base/DIBText.h"
#include "LayerTestSupport.h"

using namespace layertest;

namespace {

using Names = std::vector<std::u16string>;

class LayerManager : public LayerTest {
protected:
    CVKXXObjectManagerBasic m;

    // The names of the top list from back to front.
    Names LayerNames()
    {
        std::vector<std::u16string> out;
        // GetLayerNode gives null past the last index, which ends the loop.
        for (int32_t i = 0; LayerNode* node = m.GetLayerNode(i); ++i) out.push_back(node->name);
        return out;
    }
    // The index must exist; the node is used without a null check.
    int8_t StateOf(int32_t index) { return m.GetLayerNode(index)->state; }
};


uint32_t PixelOf(const UDIB& image, int32_t x, int32_t y) { return *image.PixelAt(x, y); }

} // namespace

TEST_F(LayerManager, PoolGrowsByOneAndReusesFreedNodes)
{
    EXPECT_EQ(m.Pool().PoolSize(), 8u);
    for (int i = 0; i < 7; ++i) ASSERT_NE(m.CreateLayer(15, u"reserved", 0, 0, 0), nullptr);
    EXPECT_EQ(m.Pool().PoolSize(), 8u);   // seven layers and the sentinel
    // The eight nodes are used up by now, so this call adds exactly one.
    LayerNode* eighth = m.CreateLayer(15, u"reserved", 0, 0, 0);
    EXPECT_EQ(m.Pool().PoolSize(), 9u);
    LayerNode* second = m.GetLayerNode(1);
    m.SetLayerState(1, -1);
    EXPECT_EQ(m.CountLayers(), 7);
    // The freed node is used again but joins the list at its end: the removal moved the eighth
    // layer from index 7 to 6, and the new one takes 7.
    EXPECT_EQ(m.CreateLayer(15, u"again", 0, 0, 0), second);   // first free node first
    EXPECT_EQ(m.GetLayerNode(7), second);
    EXPECT_EQ(m.GetLayerNode(6), eighth);
    EXPECT_EQ(m.GetLayerNode(8), nullptr);
    EXPECT_EQ(m.GetLayerNode(-1), nullptr);
}

TEST_F(LayerManager, CreateLayerEdgeCases)
{
    // All four calls are refused before a node is added, so the count stays 0 and no image message
    // is logged.
    EXPECT_EQ(m.CreateLayer(15, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(m.CreateLayer(15, u"**x", 0, 0, 0), nullptr);
    EXPECT_EQ(m.CreateLayer(99, u"white", 0, 0, 0), nullptr);
    EXPECT_EQ(m.CreateLayer(145, u"white", 0, 0, 0), nullptr);   // only through ReplaceLayer
    EXPECT_EQ(m.CountLayers(), 0);
    EXPECT_EQ(LogText().find(u"image"), std::u16string::npos);

    // Parts and fixed images reuse a layer by name, except "reserved".
    for (int32_t type : {2, 15}) {
        SCOPED_TRACE(type);
        m.Clear();
        m.CreateLayer(type, u"reserved", 0, 0, 0);
        m.CreateLayer(type, u"reserved", 0, 0, 0);
        EXPECT_EQ(m.CountLayers(), 2);
        LayerNode* a = m.CreateLayer(type, u"white", 1, 2, 0);
        m.CreateLayer(type, u"black", 0, 0, 0);
        m.SetLayerState(3, 0);
        // White moves from index 2 to the end of the list, over the hidden black, and takes the
        // new position. "reserved" makes a new node each time, which lets it serve as a
        // placeholder.
        EXPECT_EQ(m.CreateLayer(type, u"white", 5, 6, 0), a);
        EXPECT_EQ(LayerNames(), (Names{u"reserved", u"reserved", u"black", u"white"}));
        EXPECT_EQ(a->object->X(), 5);
        EXPECT_EQ(a->state, 0);
    }

    // A picture that fails keeps its layer in the failed state.
    m.Clear();
    LayerNode* failed = m.CreateLayer(15, u"no such picture", 0, 0, 0);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->state, -2);
    EXPECT_FALSE(m.HasFailedLayerImage());
    m.SetLayerState(0, -1);
    // The answer turns true once the layer has been removed, not while it stands in the list with
    // state -2.
    EXPECT_TRUE(m.HasFailedLayerImage());
}

TEST_F(LayerManager, BaseImageClearsTheSceneAndSetsColourOpB)
{
    SetConfig("[bu color adjustment]\nnight = *FF404080\n");
    m.CreateLayer(15, u"black", 0, 0, 0);
    m.SetColourOpA(u"+00101010");
    // The base image removes the black layer and looks up its own name among the colour settings,
    // even though its picture fails to load. The entry found becomes operation B.
    m.CreateLayer(129, u"night", 0, 0, 0);
    EXPECT_EQ(LayerNames(), Names{u"night"});
    EXPECT_EQ(m.GetLayerNode(0)->state, -2);   // no such picture
    uint32_t colour = 0;
    EXPECT_EQ(m.ColourOp(colour), '+');         // A wins while set
    EXPECT_EQ(colour, 0x00101010u);
    m.SetColourOpA(nullptr);
    EXPECT_EQ(m.ColourOp(colour), '*');
    EXPECT_EQ(colour, 0xFF404080u);
    // Switched off, ColourOp answers 0 although B is still set. The next base image has no entry
    // and clears B, so switching on again brings nothing back.
    m.SetColourOpsEnabled(0);
    EXPECT_EQ(m.ColourOp(colour), 0);
    m.CreateLayer(1, u"white", 0, 0, 0);        // no key: B cleared
    m.SetColourOpsEnabled(1);
    EXPECT_EQ(m.ColourOp(colour), 0);
}

TEST_F(LayerManager, ColourOperationTexts)
{
    // The first character is the operation and the rest a hex colour. Nine digits do not fit 32
    // bits and give 0xFFFFFFFF, and no digits give 0. An op of 0 marks texts that leave A unset,
    // and for these the colour column is not compared.
    const struct {
        const char16_t* text;
        int32_t op;
        uint32_t colour;
    } cases[] = {
        {u"&FF00FF00", '&', 0xFF00FF00}, {u"*808080", '*', 0x00808080}, {u"+1", '+', 1}, {u"-ff", '-', 0xFF},
        {u"/80000000", '/', 0x80000000}, {u"^0000ffff", '^', 0xFFFF}, {u"x12", 0, 0x12}, {u"", 0, 0},
        {nullptr, 0, 0}, {u"+123456789", '+', 0xFFFFFFFF}, {u"&", '&', 0},
    };
    for (const auto& c : cases) {
        // B is set in each round, so an unset A shows up as B's '+'.
        m.SetColourOpB(u"+1234");
        m.SetColourOpA(c.text);
        uint32_t colour = 0;
        const int32_t op = m.ColourOp(colour);
        if (c.op != 0) {
            EXPECT_EQ(op, c.op);
            EXPECT_EQ(colour, c.colour);
        } else {
            EXPECT_EQ(op, '+');   // A not set: B answers
        }
    }
    m.ResetColourOps();
    // Starts at 7 to show that the colour is written as 0 even when there is no operation.
    uint32_t colour = 7;
    EXPECT_EQ(m.ColourOp(colour), 0);
    EXPECT_EQ(colour, 0u);
}

TEST_F(LayerManager, BustupsKeepOneLayerPerCharacter)
{
    LayerNode* first = m.CreateLayer(3, u"xx01u00", 10, 0, 0);
    ASSERT_NE(first, nullptr);
    // The third and fourth characters of the picture name are the character's number: xx01u00 and
    // yy01m12 both give bu01 and share one node. A name as short as xx0 has no full number and is
    // refused.
    EXPECT_EQ(first->name, u"bu01");
    m.CreateLayer(15, u"black", 0, 0, 0);
    EXPECT_EQ(m.CreateLayer(3, u"yy01m12", 20, 0, 0), first);
    EXPECT_EQ(LayerNames(), (Names{u"bu01", u"black"}));   // keeps its place
    EXPECT_EQ(first->object->X(), 20);
    EXPECT_EQ(dynamic_cast<FakeBustup&>(*first->object).PictureName(), u"yy01m12");
    EXPECT_EQ(m.CreateLayer(3, u"xx0", 0, 0, 0), nullptr);
    // The picture is missing, but the character's number is there, so the node is kept and only
    // its state tells of the failure.
    EXPECT_EQ(m.CreateLayer(3, u"xx01missing", 0, 0, 0), first);
    EXPECT_EQ(first->state, -2);

    ASSERT_NE(m.CameraKeyOf(0), nullptr);
    EXPECT_EQ(std::u16string(m.CameraKeyOf(0)), u"hero");
    EXPECT_EQ(m.CameraKeyOf(5), nullptr);
    EXPECT_TRUE(Logged(u"set camera : 存在しないlayerです(layer5)"));
    EXPECT_TRUE(m.RefreshDressAll());
    EXPECT_TRUE(m.RecomposeBustups());
    EXPECT_EQ(dynamic_cast<FakeBustup&>(*first->object).recomposed, 1);

    // Without the bust-up class no layer is made.
    CVKXXObjectManagerBasic::SetBustupFactory(nullptr);
    EXPECT_EQ(m.CreateLayer(3, u"xx02u00", 0, 0, 0), nullptr);
    EXPECT_EQ(m.CountLayers(), 2);
}

TEST_F(LayerManager, CutinStateFollowsTheSettings)
{
    CSystemParameter& sp = GetSystemParameter();
    // A cut-in is hidden only when effects are on, cut-ins are off and state 0 is asked for. A
    // request of 5 is kept as it is, and 0x100 becomes 0 because the state is a single signed
    // byte.
    const struct {
        uint8_t allEffects, cutIn;
        int32_t requested;
        int8_t state;
    } cases[] = {{1, 1, 0, 0}, {1, 0, 0, -1}, {0, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0x100, 0}, {1, 0, 5, 5}};
    for (const auto& c : cases) {
        m.Clear();
        sp.allEffects = c.allEffects;
        sp.cutIn = c.cutIn;
        LayerNode* node = m.CreateLayer(11, u"white", 0, 0, c.requested);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->state, c.state);
    }
    sp.allEffects = 1;
    sp.cutIn = 1;
    m.GetLayerNode(0)->state = -1;
    // The settings would now allow the cut-in and state 0 is asked for, but the name is found
    // again and the hidden state stays.
    EXPECT_EQ(m.CreateLayer(11, u"white", 0, 0, 0)->state, -1);   // reused: keeps its state

    EXPECT_TRUE(m.EnableNodes(11, true));
    EXPECT_EQ(StateOf(0), 0);
    EXPECT_TRUE(m.EnableNodes(11, false));
    EXPECT_EQ(StateOf(0), -1);
    EXPECT_FALSE(m.EnableNodes(15, true));
}

TEST_F(LayerManager, BottomPlacedImages)
{
    // On an empty scene: one hidden gap layer, the image at index 1.
    LayerNode* node = m.CreateLayer(14, u"*FF0000FF", 30, 0, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(LayerNames(), (Names{u"reserved", u"*FF0000FF"}));
    EXPECT_EQ(m.GetLayerNode(0)->type, 2);
    EXPECT_EQ(StateOf(0), -1);
    // For this type x is a percentage of half the screen width, measured from the centre, and the
    // image is centred on that point: 32 + 9 - 32 = 9.
    EXPECT_EQ(node->object->X(), 32 + 30 * 32 / 100 - 32);
    EXPECT_EQ(node->object->Y(), 0);

    // Over an existing layer of another class the layer becomes an image.
    m.CreateLayer(2, u"walk", 0, 0, 0);
    // The fourth argument is the layer index for this type, with 0 taken as 1 in the call above.
    // Index 2 holds the walk layer, whose parts object is exchanged for an image.
    LayerNode* over = m.CreateLayer(14, u"black", -50, 2, 0);
    EXPECT_EQ(over, m.GetLayerNode(2));
    EXPECT_EQ(over->type, 14);
    EXPECT_EQ(dynamic_cast<CPartsObject*>(over->object.get()), nullptr);
    EXPECT_EQ(over->object->X(), 32 - 16 - 32);

    // Gap layers up to the index, and an index past the cap is refused.
    m.CreateLayer(14, u"white", 0, 6, 0);
    // Index 6 needs seven layers: three existed, three gaps were added and the image is the last.
    EXPECT_EQ(m.CountLayers(), 7);
    EXPECT_EQ(m.CreateLayer(14, u"white", 0, kMaxLayerIndex + 1, 0), nullptr);
    EXPECT_EQ(m.CountLayers(), 7);
    EXPECT_TRUE(Logged(u"存在しない、または置き換え不可能なlayerです"));
}

TEST_F(LayerManager, ReplaceLayer)
{
    EXPECT_EQ(m.ReplaceLayer(0, nullptr, 15, 0, 0), nullptr);
    EXPECT_TRUE(Logged(u"image 0, NULL : ファイル名が指定されていない"));
    EXPECT_EQ(m.ReplaceLayer(0, u"white", 1, 0, 0), nullptr);
    EXPECT_TRUE(Logged(u"image 0, \"white\", 1 : 指定できない種類です"));

    // On an empty list the two indexes below are filled with reserved layers first.
    LayerNode* image = m.ReplaceLayer(2, u"white", 145, 3, 4);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(LayerNames(), (Names{u"reserved", u"reserved", u"white"}));
    EXPECT_EQ(image->state, 0);
    EXPECT_EQ(image->object->X(), 3);

    // Another type replaces the object; the node keeps its place.
    LayerNode* parts = m.ReplaceLayer(1, u"black", 2, 0, 0);
    EXPECT_EQ(parts, m.GetLayerNode(1));
    EXPECT_NE(dynamic_cast<CPartsObject*>(parts->object.get()), nullptr);
    EXPECT_EQ(parts->name, u"black");

    // A negative index lands on an existing layer: the count is still 3 afterwards.
    EXPECT_EQ(m.ReplaceLayer(-3, u"xx07u00", 3, 0, 0)->name, u"bu07");
    EXPECT_EQ(m.ReplaceLayer(0, u"xx", 3, 0, 0), nullptr);   // too short: the node stays
    EXPECT_EQ(m.CountLayers(), 3);

    GetSystemParameter().cutIn = 0;
    EXPECT_EQ(m.ReplaceLayer(0, u"white", 11, 0, 0)->state, -1);
    // The failed state takes precedence over hiding the cut-in.
    EXPECT_EQ(m.ReplaceLayer(0, u"no such picture", 11, 0, 0)->state, -2);

    // 100 percent puts the image's centre on the right edge, so its left side is at 32.
    LayerNode* bottom = m.ReplaceLayer(2, u"*FF00FF00", 14, 100, 0);
    EXPECT_EQ(bottom->object->X(), 32 + 32 - 32);
    EXPECT_EQ(bottom->object->Y(), 0);

    EXPECT_EQ(m.ReplaceLayer(kMaxLayerIndex + 1, u"white", 145, 0, 0), nullptr);
    // The largest integer checks that the limit holds where index + 1 would overflow.
    EXPECT_EQ(m.ReplaceLayer(INT32_MAX, u"white", 145, 0, 0), nullptr);
    EXPECT_EQ(m.CountLayers(), 3);
    // The limit itself is still a valid index; reaching it fills all the gaps below.
    EXPECT_NE(m.ReplaceLayer(kMaxLayerIndex, u"white", 145, 0, 0), nullptr);
    EXPECT_EQ(m.CountLayers(), kMaxLayerIndex + 1);
}

TEST_F(LayerManager, ChangeImageAndLayerStates)
{
    m.CreateLayer(15, u"black", 0, 0, 0);
    // The value passed is not the state stored: 0 hides and stores -1, other positive values show
    // and store 0, and -1 removes the layer.
    m.SetLayerState(0, 0);
    EXPECT_EQ(StateOf(0), -1);
    EXPECT_TRUE(m.ChangeImage(0, u"white"));
    EXPECT_EQ(StateOf(0), 0);   // a hidden layer becomes shown
    EXPECT_EQ(m.GetLayerNode(0)->name, u"white");
    m.SetLayerState(0, 7);
    EXPECT_EQ(StateOf(0), 0);
    EXPECT_FALSE(m.ChangeImage(0, u"no such picture"));
    EXPECT_EQ(StateOf(0), -2);
    EXPECT_FALSE(m.ChangeImage(0, nullptr));
    EXPECT_FALSE(m.ChangeImage(4, u"white"));
    EXPECT_TRUE(Logged(u"image 4, \"white\" : 存在しない、または置き換え不可能なlayerです"));

    m.CreateLayer(3, u"xx01u00", 0, 0, 0);
    // Another character's picture also renames the node, from bu01 to bu02.
    EXPECT_TRUE(m.ChangeImage(1, u"zz02m01"));
    EXPECT_EQ(m.GetLayerNode(1)->name, u"bu02");

    m.SetLayerState(9, 1);
    EXPECT_TRUE(Logged(u"image 9, ON : 存在しないlayerです"));
    m.SetLayerState(1, -1);
    EXPECT_EQ(m.CountLayers(), 1);

    m.SetCell(0, 1, 4);
    EXPECT_EQ(m.GetLayerNode(0)->object->Image().cellCount, 4u);
    EXPECT_EQ(m.GetLayerNode(0)->object->Image().currentCell, 1u);
    m.SetCell(3, 1, 0);
    EXPECT_TRUE(Logged(u"image 3, 1 : 存在しないlayerです"));
    // A single layer is left, so the filter gets index 1. It has no cells to select, and SetCell
    // refuses it.
    m.AddFilterNode(0, 0, 0, 0);
    m.SetCell(1, 1, 0);
    EXPECT_TRUE(Logged(u"image 1, 1 : 変更できないlayerです"));
    EXPECT_FALSE(m.SetPart(0, u"walk"));
    EXPECT_TRUE(Logged(u"image 0, walk : 変更できないlayerです"));
    // The failed ChangeImage above still gave layer 0 this name, so removal by name finds it and
    // just the filter remains.
    m.CreateLayer(0, u"no such picture", 0, 0, 0);   // removal by name
    EXPECT_EQ(LayerNames(), Names{u"reverse"});
}

TEST_F(LayerManager, SwapLayers)
{
    for (const char16_t* name : {u"a", u"b", u"c", u"d"}) m.CreateLayer(15, u"reserved", 0, 0, 0)->name = name;
    // Each case starts from the order the one before left behind. They cover neighbours, both ends
    // in reversed order and layers further apart, then equal, missing and negative indexes, which
    // change nothing.
    const struct {
        int32_t a, b;
        bool ok;
        Names after;
    } cases[] = {
        {0, 1, true, {u"b", u"a", u"c", u"d"}},
        {3, 0, true, {u"d", u"a", u"c", u"b"}},
        {1, 3, true, {u"d", u"b", u"c", u"a"}},
        {2, 3, true, {u"d", u"b", u"a", u"c"}},
        {2, 2, false, {u"d", u"b", u"a", u"c"}},
        {0, 5, false, {u"d", u"b", u"a", u"c"}},
        {-1, 1, false, {u"d", u"b", u"a", u"c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.SwapLayers(c.a, c.b), c.ok) << c.a << " " << c.b;
        EXPECT_EQ(LayerNames(), c.after);
    }
    EXPECT_TRUE(Logged(u"image 2, 2 : 同じlayerです"));
    EXPECT_TRUE(Logged(u"image 0, 5 : layer2は存在しません"));
    EXPECT_TRUE(Logged(u"image -1, 1 : layer2は存在しません"));   // -1 counts as the largest index
}

TEST_F(LayerManager, DrawsTheTreeWithFiltersAndChildren)
{
    m.CreateLayer(1, u"white", 0, 0, 0);
    m.CreateChild(0, 15, u"*FF0000FF", 0, 0, 0)->object->Image().SetCellCount(1);
    LayerNode* child = m.CreateChild(0, 1, u"*00FF00FF", 0, 0, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(m.CreateChild(0, 160, u"white", 0, 0, 0), nullptr);
    m.GetLayerNode(0)->object->SetPosition(0, 0);
    UDIB target;
    ASSERT_TRUE(target.CreateFilled(64, 48, 0));
    m.DrawNodeTree(nullptr, target, 0, 0, m.Flags());
    EXPECT_EQ(PixelOf(target, 1, 1), 0xFF00FF00u);   // the last child drawn on top

    // Children are drawn from the parent's draw position; hidden layers and filters skip.
    m.ClearChildren(0);
    EXPECT_EQ(m.GetLayerNode(0)->children, nullptr);
    LayerNode* small = m.CreateChild(0, 1, u"*000000FF", 0, 0, 0);
    // With the cell cut to 4 x 4 the black child covers 10 to 13 in both directions once the
    // parent stands at 10, 10.
    small->object->Image().cell = DIBRect{0, 0, 4, 4};
    m.GetLayerNode(0)->object->SetPosition(10, 10);
    m.AddFilterNode(0, 0, 0, 0);
    // This second inverting filter is hidden. If it ran as well, the two would cancel out and the
    // checks below would see the plain picture.
    m.AddFilterNode(0, 0, 0, -1);
    ASSERT_TRUE(target.CreateFilled(64, 48, 0));
    m.DrawNodeTree(nullptr, target, 0, 0, 0);
    EXPECT_EQ(PixelOf(target, 12, 12) & 0xFFFFFF, 0xFFFFFFu);   // black inverted
    EXPECT_EQ(PixelOf(target, 20, 20) & 0xFFFFFF, 0u);          // white inverted
    EXPECT_EQ(PixelOf(target, 5, 5) & 0xFFFFFF, 0xFFFFFFu);     // nothing drawn there, inverted

    // Kinds 1 and 2 leave an evenly white picture white, while kind 3 turns it to opaque black.
    const struct {
        int32_t kind, p1, p2;
        uint32_t white;   // the white base after the filter
    } filters[] = {{1, 0, 0, 0xFFFFFFFF}, {2, 2, 2, 0xFFFFFFFF}, {3, 0, 0, 0xFF000000}};
    for (const auto& f : filters) {
        m.Clear();
        m.CreateLayer(1, u"white", 0, 0, 0);
        LayerNode* filter = m.AddFilterNode(f.kind, f.p1, f.p2, 0);
        EXPECT_EQ(filter->type, 224 + f.kind);
        ASSERT_TRUE(target.CreateFilled(64, 48, 0));
        m.DrawNodeTree(nullptr, target, 0, 0, 0);
        EXPECT_EQ(PixelOf(target, 30, 20), f.white) << f.kind;
    }
    // Kinds run from 0 to 3; on either side no node is made.
    EXPECT_EQ(m.AddFilterNode(4, 0, 0, 0), nullptr);
    EXPECT_EQ(m.AddFilterNode(-1, 0, 0, 0), nullptr);
}

TEST_F(LayerManager, UpdateRunsTheCameraThenShownLayers)
{
    Parts()[u"white"] = {10, 9, 0};
    LayerNode* shown = m.CreateLayer(2, u"white", 0, 0, 0);
    LayerNode* hidden = m.CreateLayer(2, u"reserved", 0, 0, -1);
    auto& hiddenParts = dynamic_cast<CPartsObject&>(*hidden->object);
    Parts()[u"still"] = {10, 9, 0};
    // The hidden layer gets a moving part too; without one, its frame staying at 0 would prove
    // nothing.
    ASSERT_TRUE(hiddenParts.SetPart(u"still"));
    EXPECT_TRUE(m.AnyBusy());
    clock.Advance(300);
    uint8_t redraw = 0;
    m.Update(redraw);
    EXPECT_EQ(redraw, 1);
    EXPECT_EQ(ShownFrame(dynamic_cast<CPartsObject&>(*shown->object)), 3);
    EXPECT_EQ(ShownFrame(hiddenParts), 0);
    EXPECT_TRUE(m.SetPart(0, u"*stop"));

    m.Clear();
    redraw = 0;
    // The list is empty here, so the redraw can come only from the camera. A shake does not count
    // as busy.
    GetCameraController().StartShake(1, 1000);
    m.Update(redraw);
    EXPECT_EQ(redraw, 1);
    EXPECT_FALSE(m.AnyBusy());
}

TEST_F(LayerManager, TextImageTagChangesTheGameLayer)
{
    CVKXXObjectManagerBasic& game = GetObjectManager();
    EXPECT_EQ(&game, &GetObjectManager());
    game.CreateLayer(15, u"black", 0, 0, -1);
    TextEffectHooks& hooks = GetTextEffectHooks();
    ASSERT_TRUE(hooks.changeImage);
    // The hook works on the process-wide manager, which is why the fixture's own one is left
    // alone. It also shows the layer, which was created hidden.
    EXPECT_TRUE(hooks.changeImage(0, u"white"));
    EXPECT_EQ(game.GetLayerNode(0)->name, u"white");
    EXPECT_EQ(game.GetLayerNode(0)->state, 0);
    EXPECT_FALSE(hooks.changeImage(3, u"white"));

    // A changed picture then gets the no-motion action that brings its opacity
    // back and reports its area on the next update.
    ASSERT_TRUE(hooks.imageAction);
    game.GetLayerNode(0)->object->Image().opacity = 100;
    // The action keeps the opacity of 100 found at this call. The 7 written afterwards stands for
    // a value the action has to replace when it ends.
    hooks.imageAction(0, 1999, 0, 0, 0, 0);
    ASSERT_TRUE(game.HasTasks());
    game.GetLayerNode(0)->object->Image().opacity = 7;
    uint8_t redraw = 0;
    // The redraw flag is not cleared between the two updates, so either of them may set it.
    for (int i = 0; i < 2; ++i) game.Update(redraw);
    EXPECT_FALSE(game.HasTasks());
    EXPECT_EQ(game.GetLayerNode(0)->object->Image().opacity, 100);
    EXPECT_EQ(redraw, 1);
}
