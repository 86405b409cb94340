#include <gtest/gtest.h>

#include <string>

#include "base/ValueTree.h"
#include "modes/ColorPicker.h"
#include "support/ScreenHarness.h"

namespace {

// A 30 x 20 panel: targets 0 and 1 top left, close top right; four bars of
// 21 pixels from x 2, one every 3 rows from y 6, each with its minimum and
// maximum button to the right.
struct ColorPickerTest : ::testing::Test {
    ScreenHarness h;
    ColorPicker picker;
    uint32_t text = 0xFF102030u;
    uint32_t edge = 0x80FFEEDDu;

    void SetUp() override
    {
        h.WriteSolid(u"cp_base", 30, 20, 0xFF404040);
        h.WriteSolid(u"cp_bar", 21, 2, 0xFFFFFFFF);
        h.WriteCells(u"cp_button", 2, 2, {0xFF000000, 0xFFFFFFFF});
        h.WriteSolid(u"cp_radio", 4, 4, 0xFFFF0000);
        HitTableBuilder table(30, 20, 255);
        table.Fill(0, 0, 4, 4, 0).Fill(4, 0, 4, 4, 1).Fill(28, 0, 2, 2, 125);
        std::string bars;
        for (int k = 0; k < 4; ++k) {
            const int y = 6 + 3 * k;
            // The bar's hit area reaches two pixels past both of its ends.
            table.Fill(0, y, 25, 2, uint8_t(100 + k)).Fill(25, y, 2, 2, uint8_t(2 + 2 * k)).Fill(27, y, 2, 2, uint8_t(3 + 2 * k));
            const std::string ys = std::to_string(y);
            bars += "{ bar: { name: \"cp_bar\" pos: [2, " + ys + "] } min: { name: \"cp_button\" max_state: 2 pos: [25, " +
                    ys + "] } max: { name: \"cp_button\" max_state: 2 pos: [27, " + ys + "] } }\n";
        }
        h.WriteHitTable(u"cp_hit", table);
        ASSERT_TRUE(Load("color_bar: [" + bars + "]"));
        picker.SetTargets(&text, &edge);
        picker.SelectTarget(0);
        picker.Open(10, 20);
    }
    bool Load(const std::string& bars)
    {
        ValueDocument doc;
        const std::string text = "{ base: \"cp_base\" hit: \"cp_hit\" radio_button: \"cp_radio\" "
                                 "close: { name: \"cp_button\" max_state: 2 pos: [28, 0] } "
                                 "target: [[0, 0], [\"4\", 0.0]] " +
                                 bars + " }";
        EXPECT_TRUE(doc.LoadText(text));
        return picker.Load(doc.Root());
    }
    // A drag frame at panel coordinates (the panel stands at x, y).
    bool DragAt(int32_t px, int32_t py, int32_t& code)
    {
        return picker.DragBar(picker.y + py, code, picker.x + px);
    }
};

} // namespace

TEST_F(ColorPickerTest, LoadNeedsColourBarsAndOpenKeepsThePanelOnScreen)
{
    EXPECT_EQ(picker.bars.size(), 4u);
    EXPECT_EQ(picker.targetPositions.size(), 2u);
    EXPECT_FALSE(Load(""));
    EXPECT_FALSE(Load("color_bar: []"));

    struct Case {
        int32_t y, x, wantY, wantX;
    };
    // Screen 64 x 48, panel 30 x 20: past an edge the panel stands one
    // pixel inside it; reaching the edge exactly is still on the screen.
    for (const Case& c : {Case{10, 20, 10, 20}, Case{-5, -7, 0, 0}, Case{40, 50, 27, 33}, Case{28, 34, 28, 34}}) {
        picker.Open(c.y, c.x);
        EXPECT_TRUE(picker.IsOpen());
        EXPECT_EQ(picker.y, c.wantY) << c.y;
        EXPECT_EQ(picker.x, c.wantX) << c.x;
    }
}

TEST_F(ColorPickerTest, BarsDragToBothEndsOnlyWhileTheConfirmKeyIsHeld)
{
    int32_t code = -1;
    // Hovering a bar reports true every frame, without the key nothing moves.
    EXPECT_TRUE(DragAt(12, 6, code));
    EXPECT_EQ(code, 100);
    EXPECT_EQ(text, 0xFF102030u);

    h.HoldConfirm(true);
    struct Step {
        int32_t px, bar;
        uint32_t want;
    };
    // Red from its left end (and beyond it) to its right end (and beyond);
    // blue; alpha.
    for (const Step& s : {Step{2, 0, 0xFF002030u}, Step{0, 0, 0xFF002030u}, Step{22, 0, 0xFFFF2030u},
                          Step{24, 0, 0xFFFF2030u}, Step{2, 2, 0xFFFF2000u}, Step{22, 3, 0xFFFF2000u},
                          Step{2, 3, 0x00FF2000u}}) {
        EXPECT_TRUE(DragAt(s.px, 6 + 3 * s.bar, code));
        EXPECT_EQ(code, 100 + s.bar);
        EXPECT_EQ(text, s.want) << s.px << " " << s.bar;
        EXPECT_GE(picker.bars[size_t(s.bar)].value, 0.0);
        EXPECT_LE(picker.bars[size_t(s.bar)].value, 1.0);
    }
    // The close button held down is not a bar: nothing changes.
    const uint32_t before = text;
    EXPECT_FALSE(DragAt(28, 0, code));
    EXPECT_EQ(code, 125);
    EXPECT_EQ(text, before);
    // Buttons below 100 are no drag; a pixel without a code keeps the code.
    EXPECT_FALSE(DragAt(0, 0, code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(DragAt(15, 19, code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(edge, 0x80FFEEDDu);
    h.HoldConfirm(false);
}

TEST_F(ColorPickerTest, SwitchingTheTargetReloadsEveryBar)
{
    auto values = [this] {
        std::vector<uint32_t> v;
        for (const ColorBar& bar : picker.bars) v.push_back(uint32_t(bar.value * 255.0 + 0.5));
        return v;
    };
    EXPECT_EQ(values(), (std::vector<uint32_t>{0x10, 0x20, 0x30, 0xFF}));
    int32_t code = 1;
    EXPECT_TRUE(picker.Command(code));
    EXPECT_EQ(code, -2);
    EXPECT_EQ(picker.CurrentTarget(), 1);
    EXPECT_EQ(values(), (std::vector<uint32_t>{0xFF, 0xEE, 0xDD, 0x80}));
    EXPECT_EQ(picker.radioButton.offsetX, 4);
    // The minimum and maximum buttons now write the edge colour.
    code = 2;
    EXPECT_TRUE(picker.Command(code));
    code = 9;
    EXPECT_TRUE(picker.Command(code));
    EXPECT_EQ(edge, 0xFF00EEDDu);
    EXPECT_EQ(text, 0xFF102030u);
}

TEST_F(ColorPickerTest, CommandsHoverAndClose)
{
    EXPECT_TRUE(picker.Hover(3));
    EXPECT_EQ(picker.bars[0].max.currentCell, 1u);
    EXPECT_FALSE(picker.Hover(3));
    EXPECT_TRUE(picker.Hover(125));
    EXPECT_EQ(picker.close.currentCell, 1u);
    EXPECT_EQ(picker.bars[0].max.currentCell, 0u);

    for (int32_t unhandled : {10, 100, 124, -1, 200}) {
        int32_t code = unhandled;
        EXPECT_FALSE(picker.Command(code));
        EXPECT_EQ(code, unhandled);
        EXPECT_TRUE(picker.IsOpen());
    }
    int32_t code = 125;
    EXPECT_FALSE(picker.Command(code));
    EXPECT_EQ(code, -2);
    EXPECT_FALSE(picker.IsOpen());
}

TEST_F(ColorPickerTest, WithoutColoursAndWithABarOfOnePixelNothingBreaks)
{
    picker.SetTargets(nullptr, nullptr);
    picker.SelectTarget(0);
    int32_t code = 2;
    picker.Command(code);
    EXPECT_EQ(picker.bars[0].value, 0.0);
    EXPECT_EQ(text, 0xFF102030u);

    h.WriteSolid(u"cp_thin", 1, 2, 0xFFFFFFFF);
    ASSERT_TRUE(Load("color_bar: [{ bar: { name: \"cp_thin\" pos: [2, 6] } }]"));
    picker.SetTargets(&text, &edge);
    h.HoldConfirm(true);
    EXPECT_TRUE(DragAt(2, 6, code));
    EXPECT_EQ(text, 0xFF102030u);
    // A hit code of a bar the layout does not have drags nothing, and the
    // buttons of that bar and a target without a radio place do nothing.
    EXPECT_FALSE(DragAt(2, 9, code));
    EXPECT_EQ(code, 101);
    EXPECT_EQ(text, 0xFF102030u);
    h.HoldConfirm(false);
    for (int32_t unhandled : {4, 5}) {
        code = unhandled;
        EXPECT_FALSE(picker.Command(code));
        EXPECT_EQ(code, unhandled);
    }
    EXPECT_EQ(text, 0xFF102030u);
    picker.targetPositions.resize(1);
    code = 1;
    EXPECT_FALSE(picker.Command(code));
    EXPECT_EQ(picker.CurrentTarget(), 0);
}
