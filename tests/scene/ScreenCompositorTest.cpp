/*
 * Tests the compositor that turns layers, transitions, the notice banner and movies into presented
 * frames by way of four buffers: main, backup, second and transition. A recording effect takes the
 * place of the drawing one, so the transition tests compare operation, level and buffer addresses
 * instead of pixels. Presented frames are caught as pixel copies through the present callback. The
 * scene tests at the end use real layers and compare the buffers with the same layers drawn
 * straight onto a cleared image. Images store their bottom row first, so the pixel at x, y has
 * index (kH - 1 - y) * kW + x in these copies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/DIBText.h"
#include "base/MainWindow.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "base/GraphicsUtil.h"
#include "scene/NoticePopup.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "support/FakeWindowSystem.h"
#include "support/TestSupport.h"

namespace {

constexpr int32_t kW = 64, kH = 48;

// Every effect operation records its number, its picture operands and its
// level, and draws nothing.
class RecordingEffect : public CEffect {
public:
    // Pictures an operation does not use are null, and Invert, which takes no level, records -1.
    struct Call {
        int operation;
        const void* dst;
        const void* in[3];
        int level;
    };
    using CEffect::CEffect;
    std::vector<Call> calls;

// These write the overrides for operations with one or two source pictures. The number is the one
// the operation column of kTypes refers to.
#define RECORD1(name, n) \
    bool name(uint32_t* d, const uint32_t* a, int l) override { return Record(n, d, a, nullptr, nullptr, l); }
#define RECORD2(name, n) \
    bool name(uint32_t* d, const uint32_t* a, const uint32_t* b, int l) override { return Record(n, d, a, b, nullptr, l); }
    RECORD1(Darken, 1)
    RECORD2(Crossfade, 2)
    RECORD1(Blur, 3)
    bool Invert(uint32_t* d, const uint32_t* a) override { return Record(4, d, a, nullptr, nullptr, -1); }
    RECORD1(TowardsGrey, 5)
    RECORD2(Add, 6)
    RECORD2(Subtract, 7)
    RECORD2(GridDissolve, 8)
    bool RuleCut(uint32_t* d, const uint32_t* a, const uint32_t* b, const uint32_t* r, int l) override { return Record(9, d, a, b, r, l); }
    // RuleCut and SoftRule take a third picture, the rule, so they are written out and fill the
    // last operand.
    bool SoftRule(uint32_t* d, const uint32_t* a, const uint32_t* b, const uint32_t* r, int l) override { return Record(10, d, a, b, r, l); }
    RECORD2(RotatingStar, 11)
    RECORD2(SpiralStar, 12)
    RECORD1(Swing, 13)
    RECORD1(SwingHorizontal, 14)
    RECORD1(SwingVertical, 15)
    RECORD1(Rotate, 16)
    RECORD1(ZoomIn, 17)
    RECORD1(ZoomOut, 18)
    RECORD1(Mosaic, 19)
    RECORD2(BlindsLeftToRight, 20)
    RECORD2(BlindsTopToBottom, 21)
    RECORD2(BlindsBottomToTop, 22)
    RECORD2(OrderedDither, 23)
    RECORD2(ZoomGlow, 24)
    RECORD2(TileFlip, 25)
#undef RECORD1
#undef RECORD2

private:
    bool Record(int n, const void* d, const void* a, const void* b, const void* c, int l)
    {
        calls.push_back(Call{n, d, {a, b, c}, l});
        // The result is what lets Transition report success, though nothing was drawn.
        return true;
    }
};

// The compositor owns the movie and drops it at its end, so the count of presents lives in the
// test and is reached through a pointer.
struct FakeMovie : IFullScreenMovie {
    int* presents = nullptr;
    int framesLeft = 2;
    bool loads = true;
    bool Load(const std::u16string&) override { return loads; }
    bool Update(UDIB& main, UDIB&) override
    {
        main.Fill(nullptr, 0xFF112233);
        // With two frames left the first update gives true and the second false.
        return --framesLeft > 0;
    }
    void Present(UDIB&) override { ++*presents; }
};

std::vector<uint32_t> Pixels(const UDIB& image)
{
    // Reads the pixels as one block, which needs a 32-bit image; at four bytes a pixel the rows
    // have no gaps between them.
    const uint32_t* p = reinterpret_cast<const uint32_t*>(image.pixels);
    return std::vector<uint32_t>(p, p + size_t(image.Width()) * size_t(image.Height()));
}

// Within the 64 x 48 buffers y * 131 + x is different for each pixel and at most 6220. That is
// below 7919, so patterns of different seeds share no value and a mixed-up buffer is noticed.
void FillPattern(UDIB& image, uint32_t seed)
{
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) *image.PixelAt(x, y) = 0xFF000000u | (seed * 7919u + uint32_t(y * 131 + x));
}

class CompositorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAll();
        CSystemParameter& sp = GetSystemParameter();
        sp.screenWidth = kW;
        sp.screenHeight = kH;
        c = &GetScreenCompositor();
        // The effect's constructor takes the height first.
        auto effect = std::make_unique<RecordingEffect>(kH, kW);
        // Kept before ownership moves to the compositor. The pointer is valid only until the
        // effect is replaced, so tests that call Init or SetEffect no longer use it.
        effect_ = effect.get();
        c->SetEffect(std::move(effect));
        ASSERT_TRUE(c->AllocateBuffers(kW, kH));
        // Copies the pixels, because the same buffer may be drawn over before the test looks at
        // the frame.
        c->present = [this](const UDIB& frame) { presented.push_back(Pixels(frame)); };
    }
    void TearDown() override { ResetAll(); }
    static void ResetAll()
    {
        ProcessWide<ScreenCompositor>::Reset();
        ProcessWide<NoticePopup>::Reset();
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<MainWindow>::Reset();
        ProcessWide<ConfigStore>::Reset();
    }

    ScreenCompositor* c = nullptr;
    RecordingEffect* effect_ = nullptr;
    std::vector<std::vector<uint32_t>> presented;
};

// The transition table: operation and operands, D main, F backup (old),
// T second (new), R transition (rule); reversed types pass 255 - level.
struct TypeCase {
    int type;
    int operation;
    // The first letter is the destination, and the rest follow the order of the operation's source
    // pictures.
    const char* operands;
    bool reversed;
};
constexpr TypeCase kTypes[] = {
    {1, 23, "DFT", false},  {2, 2, "DFT", false},   {3, 9, "DFTR", false},  {4, 10, "DFTR", false},
    {5, 13, "DT", false},   {6, 14, "DT", false},   {7, 15, "DT", false},   {8, 19, "DT", false},
    {9, 19, "DT", true},    {10, 20, "DFT", false}, {11, 21, "DFT", false}, {12, 22, "DFT", false},
    {13, 6, "DFT", false},  {14, 7, "DFT", false},  {15, 16, "DT", false},  {16, 11, "DFT", false},
    {17, 12, "DFT", false}, {18, 17, "DT", false},  {19, 17, "DT", true},   {20, 18, "DT", true},
    {21, 18, "DT", false},  {22, 3, "DT", false},   {23, 8, "DFT", false},  {24, 1, "DT", false},
    {25, 24, "DTR", false}, {26, 25, "DFT", false},
};

// Runs every type at one level and compares with the table; rows is the
// buffers' height (the effect covers their top kH rows).
void CheckTypeTable(ScreenCompositor& c, RecordingEffect& effect, int32_t rows)
{
    // With the bottom row stored first, the top kH rows lie at the end of the memory. For 60 rows
    // the effect starts 12 * 64 = 768 pixels in; for kH rows the shift is 0.
    const size_t shift = size_t(rows - kH) * kW;
    auto top = [shift](UDIB& image) { return reinterpret_cast<const void*>(reinterpret_cast<uint32_t*>(image.pixels) + shift); };
    for (const TypeCase& t : kTypes) {
        // Emptied for each type, so that the single call checked is this type's own.
        effect.calls.clear();
        ASSERT_TRUE(c.Transition(40, t.type)) << t.type;
        ASSERT_EQ(effect.calls.size(), 1u) << t.type;
        const RecordingEffect::Call& call = effect.calls[0];
        EXPECT_EQ(call.operation, t.operation) << t.type;
        // Types 8 and 9 run the same operation; the reversed one gets 255 - 40 = 215 and so plays
        // backwards.
        EXPECT_EQ(call.level, t.reversed ? 215 : 40) << t.type;
        EXPECT_EQ(call.dst, top(c.Main())) << t.type;
        const std::string operands = t.operands;
        // Starts at 1 because letter 0, the destination, was compared above. The rule is expected
        // at the very start of the transition buffer, without the shift that applies to the other
        // pictures.
        for (size_t k = 1; k < operands.size(); ++k) {
            const void* want = operands[k] == 'F'   ? top(c.Backup())
                               : operands[k] == 'T' ? top(c.Second())
                                                    : reinterpret_cast<const void*>(c.TransitionBuffer().pixels);
            EXPECT_EQ(call.in[k - 1], want) << "type " << t.type << " operand " << k;
        }
    }
}

TEST_F(CompositorTest, EveryTransitionTypeRunsItsOperation)
{
    CheckTypeTable(*c, *effect_, kH);
}

TEST_F(CompositorTest, TransitionOnTallerBuffersCoversTheTopScreenRows)
{
    FakeWindowSystem::Settings s;
    ScopedFakeWindowSystem fake(s);
    // The game becomes 12 rows taller while the effect keeps its kH rows.
    GetMainWindow()->SetGameSize(kW, kH + 12);
    ASSERT_TRUE(c->AllocateBuffers(kW, kH + 12));
    CheckTypeTable(*c, *effect_, kH + 12);
}

TEST_F(CompositorTest, TransitionEdges)
{
    FillPattern(c->Main(), 1);
    const std::vector<uint32_t> before = Pixels(c->Main());
    // Types run from 1 to 26. Outside that range the effect is not called and the main buffer
    // keeps its pixels.
    EXPECT_FALSE(c->Transition(100, 27));
    EXPECT_FALSE(c->Transition(100, 0));
    EXPECT_TRUE(effect_->calls.empty());
    EXPECT_EQ(Pixels(c->Main()), before);

    // A reversed type at level 0 reaches the other end of the range, 255.
    ASSERT_TRUE(c->Transition(0, 9));
    ASSERT_EQ(effect_->calls.size(), 1u);
    EXPECT_EQ(effect_->calls[0].operation, 19);
    EXPECT_EQ(effect_->calls[0].level, 255);
}

TEST_F(CompositorTest, TransitionRefusesBuffersThatDoNotFitTheEffect)
{
    const struct {
        const char* what;
        int32_t w, h, bytes;
    } cases[] = {
        {"8-bit second buffer", kW, kH, 1},
        {"narrower second buffer", kW - 1, kH, 4},
        {"shorter second buffer", kW, kH - 1, 4},
    };
    for (const auto& k : cases) {
        // Allocating again undoes the second buffer left by the previous case, so each case has
        // just one mismatch.
        ASSERT_TRUE(c->AllocateBuffers(kW, kH));
        ASSERT_TRUE(c->Second().Create(k.w, k.h, k.bytes));
        effect_->calls.clear();
        EXPECT_FALSE(c->Transition(10, 2)) << k.what;
        EXPECT_TRUE(effect_->calls.empty()) << k.what;
    }
    // Buffers of the game size but shorter than the effect's screen.
    GetSystemParameter().screenHeight = kH - 8;
    ASSERT_TRUE(c->AllocateBuffers(kW, kH - 8));
    // The buffers agree with each other at 40 rows, but the effect was made for 48 and would reach
    // past them.
    EXPECT_FALSE(c->Transition(10, 2));
    EXPECT_TRUE(effect_->calls.empty());
}

TEST_F(CompositorTest, BufferCopies)
{
    FillPattern(c->Main(), 3);
    c->SaveMainToBackup();
    c->CopyMainToTransition();
    EXPECT_EQ(Pixels(c->Backup()), Pixels(c->Main()));
    EXPECT_EQ(Pixels(c->TransitionBuffer()), Pixels(c->Main()));
    // A new pattern in the main buffer makes sure that the restore really brings the older one
    // back.
    FillPattern(c->Main(), 4);
    c->RestoreMainFromBackup();
    EXPECT_EQ(Pixels(c->Main()), Pixels(c->Backup()));
}

TEST_F(CompositorTest, FlashAlternatesColourAndFrame)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    FillPattern(c->Main(), 5);
    // With effects off, or further down with effect level 0, a flash neither presents a frame nor
    // lets time pass.
    GetSystemParameter().allEffects = 0;
    c->Flash(0xFFFF0000u, 2);
    EXPECT_TRUE(presented.empty());
    EXPECT_EQ(clock.Milliseconds(), 0u);

    GetSystemParameter().allEffects = 1;
    GetSystemParameter().effectLevel = 0;
    c->Flash(0xFFFF0000u, 2);
    EXPECT_TRUE(presented.empty());

    GetSystemParameter().effectLevel = 1;
    c->Flash(0xFFFF0000u, 2);
    // Two flashes give four frames, colour and picture in turn, and take 100 ms each on the clock.
    ASSERT_EQ(presented.size(), 4u);
    const std::vector<uint32_t> colour(size_t(kW) * kH, 0xFFFF0000u);
    EXPECT_EQ(presented[0], colour);
    EXPECT_EQ(presented[1], Pixels(c->Main()));
    EXPECT_EQ(presented[2], colour);
    EXPECT_EQ(presented[3], Pixels(c->Main()));
    EXPECT_EQ(clock.Milliseconds(), 200u);
}

TEST_F(CompositorTest, TextFlashTagFlashesInArgb)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    ASSERT_TRUE(c->Init());
    // The flash works without an effect object.
    c->SetEffect(nullptr);
    ASSERT_TRUE(GetTextEffectHooks().flash);
    GetTextEffectHooks().flash(ParseMarkupColor(u"FF8000"), 1);
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(presented[0][0], 0xFFFF8000u);
    ProcessWide<ScreenCompositor>::Reset();
    // The hook outlives the compositor. Calling it now must not bring a new one into being, and
    // from here on c no longer points to a live object.
    GetTextEffectHooks().flash(0, 1);
    EXPECT_FALSE(ProcessWide<ScreenCompositor>::Exists());
    // The hooks are shared, so the entry is cleared for later tests.
    GetTextEffectHooks().flash = nullptr;
}

TEST_F(CompositorTest, InitCreatesTheEffectAndConnectsTheManager)
{
    ASSERT_TRUE(c->Init());
    // Init has put its own effect in place of the recording one.
    ASSERT_NE(c->Effect(), nullptr);
    EXPECT_EQ(c->Effect()->Width(), kW);
    EXPECT_EQ(c->Effect()->Height(), kH);
    EXPECT_EQ(c->Main().Width(), kW);
    EXPECT_TRUE(c->Main().Is32Bit() && c->Second().Is32Bit() && c->Backup().Is32Bit() && c->TransitionBuffer().Is32Bit());
    EXPECT_NE(GetSystemParameter().layerManager, nullptr);
    EXPECT_EQ(GetSystemParameter().databases.notice, &GetNoticePopup());
}

// A banner of 16 x 8 pixels, opaque, shown until 1000 ms.
void ShowBanner(NoticePopup& n, int32_t x, int32_t y, uint32_t colour)
{
    // Sets the popup's fields directly, so neither settings nor a picture file are needed.
    n.enabled = 1;
    n.visible = 1;
    // Reads the clock in use, so a test must install its manual clock before calling this.
    n.end = platform::GetMilliseconds() + 1000;
    ASSERT_TRUE(n.base.CreateFilled(16, 8, colour));
    n.banner.Copy(n.base);
    n.banner.opacity = 255;
    // Same size as the banner, just as LoadSettings makes it.
    ASSERT_TRUE(n.saveUnder.CreateFilled(16, 8, 0));
    n.x = x;
    n.y = y;
}

TEST_F(CompositorTest, PresentLaysTheBannerOverTheFrameOnly)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    // Inside the frame, over the right and bottom edges (56 + 16 = 72, 44 + 8 = 52), over the top
    // left corner, and wholly outside on the right and on the left.
    const struct {
        int32_t x, y;
    } places[] = {{10, 5}, {56, 44}, {-4, -3}, {kW, 0}, {-20, 0}};
    for (const auto& p : places) {
        presented.clear();
        ShowBanner(GetNoticePopup(), p.x, p.y, 0xFF00FF00u);
        FillPattern(c->Main(), 7);
        const std::vector<uint32_t> before = Pixels(c->Main());
        c->Present();
        ASSERT_EQ(presented.size(), 1u);
        // The banner belongs to the presented frame alone; left in the main buffer, it would turn
        // up in later drawing.
        EXPECT_EQ(Pixels(c->Main()), before) << p.x << "," << p.y;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const bool under = x >= p.x && x < p.x + 16 && y >= p.y && y < p.y + 8;
                const uint32_t got = presented[0][size_t(kH - 1 - y) * kW + size_t(x)];
                ASSERT_EQ(got, under ? 0xFF00FF00u : before[size_t(kH - 1 - y) * kW + size_t(x)]) << x << "," << y;
            }
        EXPECT_EQ(GetNoticePopup().redrawRequest, 0);
    }
}

TEST_F(CompositorTest, PresentDropsAnEndedBannerAndRespectsTheEffectsSetting)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    NoticePopup& n = GetNoticePopup();
    ShowBanner(n, 0, 0, 0xFF00FF00u);
    FillPattern(c->Main(), 8);
    GetSystemParameter().allEffects = 0;
    // The setting hides the banner from this frame but does not end it, so it is still visible
    // afterwards.
    c->Present();
    EXPECT_EQ(presented.back(), Pixels(c->Main()));
    EXPECT_EQ(n.visible, 1);

    GetSystemParameter().allEffects = 1;
    // The banner ends at 1000 and the clock now stands exactly there: the end itself is no longer
    // shown, and presenting clears the visible flag.
    clock.Advance(1000);
    c->Present();
    EXPECT_EQ(presented.back(), Pixels(c->Main()));
    EXPECT_EQ(n.visible, 0);
}

TEST_F(CompositorTest, PresentOfAnotherBufferShowsIt)
{
    FillPattern(c->Second(), 9);
    c->Present(&c->Second());
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0], Pixels(c->Second()));
}

TEST_F(CompositorTest, MovieHooks)
{
    int presents = 0;
    int made = 0;
    bool loads = true;
    // The factory captures by reference and reads loads at each call, so the test can change the
    // outcome between movies.
    c->createMovie = [&]() -> std::unique_ptr<IFullScreenMovie> {
        ++made;
        auto m = std::make_unique<FakeMovie>();
        m->presents = &presents;
        m->loads = loads;
        return m;
    };
    bool skipping = true;
    c->isSkipping = [&] { return skipping; };
    // While the player is skipping, the factory is not even asked.
    c->PlayMovie(u"op");
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(c->MoviePlays());

    skipping = false;
    c->PlayMovie(u"op");
    ASSERT_TRUE(c->MoviePlays());
    c->PlayMovie(u"staffroll");   // one plays already
    EXPECT_EQ(made, 1);

    // A running movie presents the frame itself, and the present callback gets nothing.
    c->Present();
    EXPECT_EQ(presents, 1);
    EXPECT_TRUE(presented.empty());
    EXPECT_TRUE(c->UpdateMovie());
    EXPECT_EQ(*c->Main().PixelAt(0, 0), 0xFF112233u);
    // The second frame is the last, so the movie is dropped. Updating or stopping after that gives
    // false.
    EXPECT_FALSE(c->UpdateMovie());
    EXPECT_FALSE(c->MoviePlays());
    EXPECT_FALSE(c->UpdateMovie());
    EXPECT_FALSE(c->StopMovie());

    // A movie whose file does not load is made but not kept.
    loads = false;
    c->PlayMovie(u"missing");
    EXPECT_FALSE(c->MoviePlays());

    loads = true;
    c->PlayMovie(u"op");
    EXPECT_TRUE(c->StopMovie());
    EXPECT_FALSE(c->MoviePlays());
}

TEST_F(CompositorTest, AMovieThatCannotBeMadeIsReported)
{
    MessageBoxRecorder boxes;
    // No factory is set yet, and the second call has one that returns null; both end in a message
    // box.
    c->PlayMovie(u"op");
    c->createMovie = [] { return std::unique_ptr<IFullScreenMovie>(); };
    c->PlayMovie(u"op");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, u"Movie Moduleが初期化出来ませんでした。\r\n動画は再生されません。");
    EXPECT_FALSE(c->MoviePlays());
}

} // namespace

namespace {

// A background and a half-transparent layer over it, 64 x 48 special images.
class CompositorSceneTest : public CompositorTest {
protected:
    void SetUp() override
    {
        CompositorTest::SetUp();
        // The special images take their size from this, so it has to be set before the layers are
        // created. The base layer must come first, because creating one clears the scene.
        SetGraphicsScreenSize(kW, kH);
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        CVKXXObjectManagerBasic& layers = c->Layers();
        ASSERT_NE(layers.CreateLayer(kLayerBase, u"*102030FF", 0, 0, 0), nullptr);
        // Alpha 0x80 lets the background show through, so leaving out either layer changes the
        // result.
        over = layers.CreateLayer(kLayerFixed, u"*00FF0080", 8, 4, 0);
        ASSERT_NE(over, nullptr);
        ASSERT_EQ(over->state, 0);
    }
    void TearDown() override
    {
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        SetGraphicsScreenSize(800, 600);
        CompositorTest::TearDown();
    }
    // The scene drawn straight from the layer list onto a cleared image.
    std::vector<uint32_t> Direct()
    {
        UDIB image;
        image.CreateFilled(kW, kH, 0);
        c->Layers().DrawNodeTree(nullptr, image, 0, 0, 0);
        return Pixels(image);
    }
    LayerNode* over = nullptr;
};

TEST_F(CompositorSceneTest, FullRedrawComposesTheLayersIntoBothBuffers)
{
    int windows = 0;
    // The callback draws nothing, which is why main and backup can be compared with the same
    // picture.
    c->drawWindows = [&](UDIB&) { ++windows; };
    FillPattern(c->Main(), 11);
    ASSERT_TRUE(c->Redraw());
    EXPECT_EQ(Pixels(c->Backup()), Direct());
    EXPECT_EQ(Pixels(c->Main()), Direct());
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(c->Main().clip, (Rect{0, 0, kW, kH}));
    EXPECT_EQ(c->Backup().clip, (Rect{0, 0, kW, kH}));
}

TEST_F(CompositorSceneTest, DirtyRedrawChangesOnlyItsRectangle)
{
    ASSERT_TRUE(c->Redraw());
    const std::vector<uint32_t> before = Pixels(c->Main());
    // The whole layer turns white but only a part is marked dirty, so a redraw that reaches too
    // far shows up as white pixels outside the rectangle.
    over->object->Image().Fill(nullptr, 0xFFFFFFFFu);
    CSystemParameter& sp = GetSystemParameter();
    sp.ResetDirtyRect();
    sp.AddDirtyRect(20, 10, 30, 16);
    ASSERT_TRUE(c->RedrawDirty());
    // The redraw uses up the dirty rectangle and leaves it reset.
    EXPECT_EQ(sp.DirtyRect().right, 0);
    const std::vector<uint32_t> now = Pixels(c->Main()), full = Direct();
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const size_t i = size_t(kH - 1 - y) * kW + size_t(x);
            const bool inside = x >= 20 && x < 30 && y >= 10 && y < 16;
            ASSERT_EQ(now[i], inside ? full[i] : before[i]) << x << "," << y;
        }
    // A rectangle outside the buffers redraws nothing.
    const Rect outside{kW, 0, kW + 10, 10};
    // The rectangle starts at x 64, the first column past the buffer.
    EXPECT_FALSE(c->Redraw(&outside));
}

// A background that covers what is redrawn leaves the clearing out; one that
// may leave a pixel uncovered or let one through does not. Either way the
// buffers end as the layers drawn onto a cleared image, whatever they held.
TEST_F(CompositorSceneTest, ClearingIsLeftOutOnlyUnderACoveringBackground)
{
    struct Case {
        const char* what;
        void (*change)(UDIB& background, LayerNode& node);
        bool dirty;   // a redraw of a rectangle inside the frame
    };
    const Case cases[] = {
        {"covering copy", [](UDIB&, LayerNode&) {}, false},
        {"covering copy, rectangle", [](UDIB&, LayerNode&) {}, true},
        {"moved by an offset", [](UDIB& b, LayerNode&) { b.offsetX = 1; }, false},
        {"moved, rectangle still covered", [](UDIB& b, LayerNode&) { b.offsetY = 2; }, true},
        {"below full opacity", [](UDIB& b, LayerNode&) { b.opacity = 254; }, false},
        {"alpha mode", [](UDIB& b, LayerNode&) { b.blendMode = kBlendAlpha; }, false},
        {"scaled", [](UDIB& b, LayerNode&) { b.scale = 0.5f; }, false},
        {"rotated", [](UDIB& b, LayerNode&) { b.rotationZ = 10.0f; b.UpdateTransform(); }, false},
        {"cell smaller than the frame", [](UDIB& b, LayerNode&) { b.cell = DIBRect{0, 0, kW - 1, kH}; }, false},
        {"cell beyond the picture", [](UDIB& b, LayerNode&) { b.cell = DIBRect{-1, 0, kW + 1, kH}; }, false},
        {"hidden", [](UDIB&, LayerNode& n) { n.state = -1; }, false},
    };
    // Rows 6 to 29. In the case moved down by 2 just rows 0 and 1 lose their cover, so the
    // rectangle is still covered although the frame is not.
    const Rect inside{4, 6, 40, 30};
    for (const Case& k : cases) {
        // The head of the list is the rearmost layer, the background.
        LayerNode& node = *UDIBNodeManager::Head(c->Layers().TopSentinel());
        ASSERT_TRUE(node.object) << k.what;
        UDIB& background = node.object->Image();
        background.Create(kW, kH, 4);
        // Partly transparent, so that whatever lies below can show.
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) *background.PixelAt(x, y) = (uint32_t(x * 4) << 24) | uint32_t(y * 1000 + x);
        // Alpha is x * 4 and reaches at most 252, so no pixel of the background is opaque.
        background.blendMode = kBlendCopy;
        node.state = 0;
        k.change(background, node);
        // Two different leftovers: wherever a buffer is neither cleared nor fully covered, its old
        // pattern shows in the comparison.
        FillPattern(c->Backup(), 3);
        FillPattern(c->Main(), 4);
        ASSERT_TRUE(c->Redraw(k.dirty ? &inside : nullptr)) << k.what;
        const std::vector<uint32_t> want = Direct(), backup = Pixels(c->Backup()), main = Pixels(c->Main());
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                // Outside the rectangle the buffers still hold the patterns, so there is nothing
                // to compare.
                if (k.dirty && !(x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom)) continue;
                const size_t i = size_t(kH - 1 - y) * kW + size_t(x);
                ASSERT_EQ(backup[i], want[i]) << k.what << " at " << x << "," << y;
                ASSERT_EQ(main[i], want[i]) << k.what << " at " << x << "," << y;
            }
    }
}

TEST_F(CompositorSceneTest, SceneIntoAnotherImage)
{
    UDIB target;
    target.CreateFilled(kW, kH, 0xFF123456u);
    // The target starts in another colour, which must not show through the finished scene.
    c->DrawScene(target);
    EXPECT_EQ(Pixels(target), Direct());
}

} // namespace
