/*
 * Drives USelect from an in-memory option list and checks layout, choice of design, hover drawing,
 * decision and keyboard moves. A test writes pictures and a settings text, fills the fake options
 * and calls Open, which builds the items. UpdateItems then reads the cursor and repaints, and
 * Decide hands the hovered index back to the options. The select works through a pointer to the
 * fixture's options object, so what a test puts there is what the next Open sees.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowFixture.h"
#include "scene/Select.h"

namespace {

struct Option {
    std::u16string text;
    bool chosen = false;
    int32_t icon = 0;
};

// Count, text, flag and icon come from the vector, while the type is one value for the whole list.
// The getters index unchecked, so an index must lie in 0 to Count() - 1.
class FakeOptions : public IChoiceOptions {
public:
    int32_t Count() const override { return int32_t(options.size()); }
    // An empty list reports -1 whatever the type member holds.
    int32_t FirstType() const override { return options.empty() ? -1 : type; }
    std::u16string Text(int32_t i) const override { return options[size_t(i)].text; }
    bool ChosenBefore(int32_t i) const override { return options[size_t(i)].chosen; }
    int32_t IconNumber(int32_t i) const override { return options[size_t(i)].icon; }
    // Records the index and then empties the list, so a test can see both which option was taken
    // and that the select dropped its items.
    bool Take(int32_t i) override
    {
        taken.push_back(i);
        options.clear();
        return true;
    }
    std::vector<Option> options;
    int32_t type = 0;
    std::vector<int32_t> taken;
};

class SelectTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The lambda reads the member at call time, so a test can change flags midway without
        // installing it again.
        GetWindowEnvironment().screenFlags = [this] { return flags; };
    }
    // Item picture w x 2h (two cells), its hit mask w x h, optional header and footer.
    void Design(int32_t w, int32_t h, int32_t hh = 0, int32_t fh = 0)
    {
        // h is the height of one cell: 60, 40 writes a 60 x 80 picture and a 60 x 40 mask. A zero
        // hh or fh writes no header or footer picture.
        Picture(u"item", w, 2 * h, 0xFF204060);
        Picture(u"item_hit", w, h, 0xFFFFFFFF);
        if (hh) Picture(u"item_head", w, hh, 0xFF00FF00);
        if (fh) Picture(u"item_foot", w, fh, 0xFF0000FF);
    }
    void Icons()
    {
        const auto layer = [](uint32_t argb) {
            std::vector<uint8_t> px;
            // The low byte goes first, which gives blue, green, red, alpha: 0xFFFF0000 becomes 00
            // 00 FF FF. The 36 rounds fill 6 x 6 pixels.
            for (int i = 0; i < 36; ++i) px.insert(px.end(), {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)});
            return GraphicsFixture(6, 6, 0, 0, 0, px).Build();
        };
        // Two layers, red then blue. Icon numbers in the options count from 1, so 2 is the blue
        // layer.
        game.Write(u"graphics/icons.vks",
                   ByteBuilder().bytes(CompositionHeader(2, 6, 6)).bytes(layer(0xFFFF0000)).bytes(layer(0xFF0000FF)).take());
    }
    void Options(int32_t n)
    {
        options.options.clear();
        for (int32_t i = 0; i < n; ++i) options.options.push_back({u"choice", false, 0});
    }
    std::vector<Point> Positions() const
    {
        std::vector<Point> out;
        for (const UItem& item : select.Items()) out.push_back(item.Position());
        return out;
    }
    uint32_t flags = 0;
    // Must stay declared before select: members are constructed in this order and destroyed in
    // reverse, and select is given this object's address.
    FakeOptions options;
    USelect select{&options};
};

// The text ends inside the section, so the caller can append further keys, each closed by its own
// newline.
std::string Design0(const std::string& more)
{
    return "[select window]\nvertical datum line = 300\ndesign0 item = item\n" + more;
}

} // namespace

TEST_F(SelectTest, LayoutAroundTheDatumLine)
{
    // The stack is n heights, n - 1 intervals and the header and footer, and starts half of that
    // above 300. With header and footer: 80 + 4 + 10 + 6 = 100, so the header is at 250 and the
    // first item directly below it at 260.
    const struct {
        int32_t n, w, h, hh, fh;
        std::string keys;
        // An interval width spreads the items around x 50: three items at 20 start at 50 - 20 = 30
        // and go on to 50 and 70.
        std::vector<Point> items;
        // The footer comes one interval after the last item, 330 + 40 + 10 = 380 in the first row,
        // though that interval is not in the sum. Neither header nor footer takes part in the
        // horizontal spread.
        Point header, footer;
    } cases[] = {
        // Three items of height 40 with a gap of 10 start at 300 - (120 + 20) / 2.
        {3, 60, 40, 0, 0, "design0 interval = 10\n", {{50, 230}, {50, 280}, {50, 330}}, {50, 230}, {50, 380}},
        {3, 60, 40, 0, 0, "design0 interval = 10\ndesign0 interval width = 20\n",
         {{30, 230}, {50, 280}, {70, 330}}, {50, 230}, {50, 380}},
        {1, 61, 40, 0, 0, "", {{50, 280}}, {50, 280}, {50, 320}},
        // Header and footer take their share of the stack.
        {2, 60, 40, 10, 6, "design0 interval = 4\ndesign0 header/footer = 1\n", {{50, 260}, {50, 304}}, {50, 250}, {50, 348}},
        // An odd negative sum is halved towards minus infinity: -3 >> 1 = -2.
        {2, 60, 5, 0, 0, "design0 interval = -13\n", {{50, 302}, {50, 294}}, {50, 302}, {50, 286}},
        // The horizontal spread truncates towards zero: 5 / -2 = -2, -5 / -2 = 2.
        {2, 60, 40, 0, 0, "design0 interval width = 5\n", {{48, 260}, {53, 300}}, {50, 260}, {50, 340}},
        {2, 60, 40, 0, 0, "design0 interval width = -5\n", {{52, 260}, {47, 300}}, {50, 260}, {50, 340}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " items, " << c.keys);
        // The rows reuse the same picture names and keys with other values, so both process-wide
        // stores are reset first. Otherwise a row could be checked against data loaded for the row
        // before.
        ProcessWide<ConfigStore>::Reset();
        ProcessWide<CResourceManager>::Reset();
        Design(c.w, c.h, c.hh, c.fh);
        Config(Design0(c.keys));
        Options(c.n);
        ASSERT_TRUE(select.Open());
        EXPECT_EQ(Positions(), c.items);
        EXPECT_EQ((Point{select.Header().offsetX, select.Header().offsetY}), c.header);
        EXPECT_EQ((Point{select.Footer().offsetX, select.Footer().offsetY}), c.footer);
    }
}

TEST_F(SelectTest, DesignFromTheFirstOptionType)
{
    Design(60, 40);
    Picture(u"other", 30, 20, 0xFF000000);
    Picture(u"other_hit", 30, 10, 0xFFFFFFFF);
    // The two masks differ in width, so the width tells which design Open picked: 60 for design0,
    // 30 for design3.
    Config("[select window]\noption2 auto type = 3\ndesign0 item = item\ndesign3 item = other\n");
    const struct {
        // Type -2 goes through "option2 auto type" to design3. Types 10 and -1 have no design of
        // their own here and end at design0.
        int32_t type;
        int32_t width;
    } cases[] = {{0, 60}, {3, 30}, {-2, 30}, {10, 60}, {-1, 60}};
    for (const auto& c : cases) {
        Options(1);
        options.type = c.type;
        // The same select is opened again for each row, so Open has to choose the design afresh
        // and not keep the last one.
        ASSERT_TRUE(select.Open()) << c.type;
        EXPECT_EQ(select.HitMask().Width(), c.width) << c.type;
    }
    Options(0);
    EXPECT_FALSE(select.Open());
}

TEST_F(SelectTest, HoverDecideAndTheAlreadyChosenColour)
{
    ASSERT_TRUE(GetSystemParameter().defaultFont.Create(12, 400, u"IPAGothic", nullptr));
    GetSystemParameter().fontWidth = 12;
    GetSystemParameter().fontHeight = 14;
    GetSystemParameter().lineLength = 20;
    Design(60, 20);
    Icons();
    Config("[select window]\nvertical datum line = 60\ndesign0 item = item\ndesign0 interval = 4\n"
           "design0 text pos = 6, 2\ndesign0 default color = 0xFFFFFFFF\ndesign0 already color = 0xFF808080\n"
           "design0 select color = 0xFFFFFF00\ndesign0 icon name = icons\n");
    options.options = {{u"はい", false, 1}, {u"いいえ", true, 2}, {u"たぶん", false, 3}};
    ASSERT_TRUE(select.Open());
    // Three heights of 20 and two gaps of 4 make 68, so the stack starts at 60 - 34 = 26.
    ASSERT_EQ(Positions(), (std::vector<Point>{{50, 26}, {50, 50}, {50, 74}}));
    const auto& items = select.Items();
    EXPECT_EQ(items[0].CurrentColor(), 0xFFFFFFFFu);
    EXPECT_EQ(items[1].CurrentColor(), 0xFF808080u);
    EXPECT_TRUE(items[1].ChosenBefore());
    ASSERT_NE(items[0].Icon(), nullptr);
    ASSERT_NE(items[1].Icon(), nullptr);
    EXPECT_EQ(items[2].Icon(), nullptr);   // beyond the icon count

    // The first full draw: main is the backup plus the items.
    UDIB backup = Screen(0xFF102030);
    UDIB main = backup;
    select.DrawItems(main);
    EXPECT_EQ(Px(main, 45, 52), 0xFF0000FFu);   // icon 2 left of the second item
    EXPECT_NE(Px(main, 55, 30), Px(backup, 55, 30));

    // The second item covers y 50 to 69, so this point is on it. The select colour must win over
    // the already chosen colour.
    Cursor(60, 55);
    select.UpdateItems(main, backup);
    EXPECT_EQ(select.HoveredIndex(), 1);
    EXPECT_EQ(items[1].CurrentColor(), 0xFFFFFF00u);
    EXPECT_EQ(GetSystemParameter().redrawAll, 1);
    // The partial repaint must match a full draw on a new copy of the backup, pixel for pixel.
    // Remains of the text in its old colour would show up here.
    UDIB expected = backup;
    select.DrawItems(expected);
    EXPECT_TRUE(SamePixels(main, expected));

    // Off every item: the normal colours come back, drawn over the restored area.
    Cursor(0, 0);
    select.UpdateItems(main, backup);
    EXPECT_EQ(select.HoveredIndex(), -1);
    EXPECT_EQ(items[1].CurrentColor(), 0xFF808080u);
    expected = backup;
    select.DrawItems(expected);
    EXPECT_TRUE(SamePixels(main, expected));
    // With nothing hovered Decide refuses and takes no option, which is why taken holds just the 2
    // further down.
    EXPECT_FALSE(select.Decide());

    // The overlay hides the items.
    flags = kScreenOverlay;
    UDIB plain = backup;
    select.DrawItems(plain);
    EXPECT_TRUE(SamePixels(plain, backup));
    flags = 0;

    Cursor(55, 80);
    select.UpdateItems(main, backup);
    EXPECT_EQ(select.HoveredIndex(), 2);
    EXPECT_TRUE(select.Decide());
    EXPECT_EQ(options.taken, (std::vector<int32_t>{2}));
    // The list is empty after Take, so a hovered index kept from before would point past its end.
    EXPECT_TRUE(select.Items().empty());
    EXPECT_EQ(select.HoveredIndex(), -1);
}

TEST_F(SelectTest, KeyboardNavigationWrapsAndAnEmptyListDoesNothing)
{
    // An unlikely start value shows that a failed call leaves the point untouched.
    Point p{-7, -7};
    EXPECT_FALSE(select.PointToItem(0, p));
    EXPECT_FALSE(select.PointToItem(-1, p));
    EXPECT_FALSE(select.MoveToItem(1, p));
    EXPECT_EQ(p, (Point{-7, -7}));

    Design(60, 40);
    Config(Design0("design0 interval = 10\n"));
    Options(3);
    ASSERT_TRUE(select.Open());
    // The centre of one cell of the item picture.
    ASSERT_TRUE(select.PointToItem(-1, p));
    // The last item starts at (50, 330), and half of its 60 x 40 cell gives (80, 350). Half of the
    // 80 high picture would give 370 instead.
    EXPECT_EQ(p, (Point{80, 350}));
    // One past the end wraps to the first item, just as -1 wraps to the last.
    ASSERT_TRUE(select.PointToItem(3, p));
    EXPECT_EQ(p, (Point{80, 250}));
    ASSERT_TRUE(select.PointToItem(1, p));
    EXPECT_EQ(p, (Point{80, 300}));

    // From no hovered item: down is the first, up and "current" the last.
    ASSERT_TRUE(select.MoveToItem(1, p));
    EXPECT_EQ(p, (Point{80, 250}));
    ASSERT_TRUE(select.MoveToItem(-1, p));
    EXPECT_EQ(p, (Point{80, 350}));
    ASSERT_TRUE(select.MoveToItem(0, p));
    EXPECT_EQ(p, (Point{80, 350}));
    // The centre really is on its item.
    UDIB main = Screen(0), backup = Screen(0);
    Cursor(80, 300);
    // MoveToItem steps from the hovered index, so the hover has to be updated first: 1 + 1 is the
    // item at y 330.
    select.UpdateItems(main, backup);
    EXPECT_EQ(select.HoveredIndex(), 1);
    ASSERT_TRUE(select.MoveToItem(1, p));
    EXPECT_EQ(p, (Point{80, 350}));
}

TEST_F(SelectTest, AnOptionChosenBeforeShowsTheSecondCell)
{
    // An item picture whose two 60 x 20 cells differ.
    std::vector<uint8_t> px;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            // Rows 0 to 19 are the first cell and rows 20 to 39 the second. The pixels are written
            // by hand because Picture takes a single colour.
            const uint32_t c = y < 20 ? 0xFF112233 : 0xFF445566;
            px.insert(px.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
        }
    game.Write(u"graphics/item.vks", GraphicsFixture(60, 40, 0, 0, 0, px).Build());
    Picture(u"item_hit", 60, 20, 0xFFFFFFFF);
    Config("[select window]\nvertical datum line = 60\ndesign0 item = item\n");
    options.options = {{u"", false, 0}, {u"", true, 0}};
    ASSERT_TRUE(select.Open());
    ASSERT_EQ(Positions(), (std::vector<Point>{{50, 40}, {50, 60}}));
    const UDIB& picture = select.Image();
    // The expected colours are read from the loaded picture, not from the literals above, so the
    // test does not depend on how loading stores them. They must differ, or the checks below would
    // prove nothing.
    const uint32_t cell0 = Px(picture, 0, 0), cell1 = Px(picture, 0, 20);
    ASSERT_NE(cell0, cell1);
    UDIB target = Screen(0xFF000000);
    select.DrawItems(target);
    EXPECT_EQ(Px(target, 55, 45), cell0);
    EXPECT_EQ(Px(target, 55, 65), cell1);
}
