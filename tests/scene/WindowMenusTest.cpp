/*
 * Loads the game menu and the information window from configuration text and checks what they draw
 * by reading single pixels. The pictures are plain colours, so a pixel tells which part was drawn
 * at that place. Most expected positions are the window's base position plus a part's own offset;
 * the date is the exception and follows the window only in some setups. Script variable 0, named
 * @day, supplies the date.
 */
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "scene/SystemButton.h"
#include "scene/WindowMenus.h"

namespace {

class WindowMenusTest : public WindowFixture {
protected:
    void SetUp() override
    {
        // Has to run first: it resets the system parameters, which would wipe the script set on
        // the next line.
        WindowFixture::SetUp();
        ScriptWithVariables({u"@day"});
        Picture(u"menu", 40, 20, 0xFF303030);
        Picture(u"ind", 4, 8, 0xFF00FF00);   // two 4 x 4 cells
        Picture(u"unit", 3, 3, 0xFFFF0000);
        Picture(u"btn", 8, 32, 0xFF0000FF);
        Picture(u"btn_hit", 8, 8, 0xFFFFFFFF);
    }
};

} // namespace

TEST_F(WindowMenusTest, GameMenuIndicatorsFollowTheSettings)
{
    Config("[game menu]\nbase = menu\nbase pos = 10, 20\nsync button pos = 1\nautoex icon = ind\nautoex pos = 1, 1\n"
           "cut-in icon = ind\ncut-in pos = 6, 1\nhold icon = ind\nhold pos = 11, 1\n"
           "date = @day\nday unit = unit, 1, 30, 30\nshow area = 0, 0, 50, 50\nauto hide = 100\n");
    CGameMenu* menu = GetWindowManager().CreateGameMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsVisible());
    ASSERT_NE(menu->Date(), nullptr);
    EXPECT_TRUE(menu->ButtonsFollow());
    EXPECT_EQ(menu->AutoHideDelay(), 100);
    // The hold position 11, 1 is relative to the base at 10, 20, giving 21, 21.
    EXPECT_EQ((Point{menu->HoldIndicator().offsetX, menu->HoldIndicator().offsetY}), (Point{21, 21}));

    CSystemParameter& sp = GetSystemParameter();
    const struct {
        uint8_t autoEx, allEffects, cutIn;
        bool hold;
        uint32_t autoCell, cutCell, holdCell;
    } cases[] = {
        {0, 1, 1, true, 0, 1, 1}, {1, 1, 0, false, 1, 0, 0}, {5, 0, 1, true, 1, 0, 1}, {0, 1, 1, false, 0, 1, 0},
    };
    // The menu is created hidden, so it must be shown before drawing.
    menu->Show(true);
    for (const auto& c : cases) {
        sp.autoEx = c.autoEx;
        sp.allEffects = c.allEffects;
        sp.cutIn = c.cutIn;
        menu->SetHold(c.hold);
        UDIB target = Screen(0xFF000000);
        menu->Draw(target, 0, 0, 0);
        EXPECT_EQ(menu->AutoExIndicator().currentCell, c.autoCell);
        EXPECT_EQ(menu->CutInIndicator().currentCell, c.cutCell);
        EXPECT_EQ(menu->HoldIndicator().currentCell, c.holdCell);
        EXPECT_EQ(Px(target, 10, 20), 0xFF303030u);
        // Both cells of the icon are green, so this pixel proves only that the icon is drawn at 10
        // + 1, 20 + 1; the cell choice is checked through currentCell.
        EXPECT_EQ(Px(target, 11, 21), 0xFF00FF00u);
    }
    // The date at the origin with its own position.
    GetSystemParameter().script.GlobalVars()[0] = 3;
    UDIB target = Screen(0xFF000000);
    menu->Draw(target, 0, 0, 0);
    // The menu's base is not added to the date's 30, 30, although its buttons follow the menu.
    EXPECT_EQ(Px(target, 30, 30), 0xFFFF0000u);

    // Buttons added to the menu follow it, and the menu redraws them each frame.
    SystemButtonTable table;
    CSystemButton* b = CreateSystemButton(table, u"btn", 20, 0, 2, 2, 4);
    ASSERT_NE(b, nullptr);
    menu->AddButton(b);
    EXPECT_EQ(b->OwnerOffset(), (Point{10, 20}));
    // The button sits at 2, 2 in a menu at 10, 20, so it starts at 12, 22 and the cursor lies just
    // inside.
    Cursor(13, 23);
    UDIB main = Screen(0), backup = Screen(0);
    menu->DrawIncremental(main, backup);
    EXPECT_EQ(menu->HoveredButton(), 20);
    EXPECT_EQ(Px(main, 12, 22), 0xFF0000FFu);
    menu->SetPosition(30, 40);
    EXPECT_EQ(b->OwnerOffset(), (Point{30, 40}));
    menu->Show(false);
    EXPECT_EQ(menu->HoveredButton(), -1);
}

TEST_F(WindowMenusTest, GameMenuWithoutDateOrBase)
{
    Config("[game menu]\nbase = menu\n");
    CGameMenu menu;
    // Only the missing date and icons are tolerated here; a base picture that cannot be found
    // makes Load fail further down.
    ASSERT_TRUE(menu.Load(u"game"));
    EXPECT_EQ(menu.Date(), nullptr);
    EXPECT_FALSE(menu.AutoExIndicator().HasPixels());
    // Empties the store so that the second text alone decides the outcome.
    ProcessWide<ConfigStore>::Reset();
    Config("[game menu]\nbase = nothing\n");
    CGameMenu broken;
    EXPECT_FALSE(broken.Load(u"game"));
}

TEST_F(WindowMenusTest, InformationWindowShowsItsBaseOnlyWithADay)
{
    Config("[information window]\nbase = menu\nbase pos = 50, 60\nhold icon = ind\nhold pos = 2, 2\n"
           "date = @day\nday unit = unit, 1, 5, 5\n");
    CInformationWindow* info = GetWindowManager().CreateInformationWindow();
    ASSERT_NE(info, nullptr);
    info->Show(true);
    int32_t& day = GetSystemParameter().script.GlobalVars()[0];
    // With -1 the window draws no base and leaves the target black at that place; the same target
    // is then drawn on with day 2.
    day = -1;
    UDIB target = Screen(0xFF000000);
    info->Draw(target, 0, 0, 0);
    EXPECT_EQ(Px(target, 50, 60), 0xFF000000u);
    day = 2;
    info->Draw(target, 0, 0, 0);
    EXPECT_EQ(Px(target, 50, 60), 0xFF303030u);
    EXPECT_EQ(Px(target, 52, 62), 0xFF00FF00u);
    // Cell 1 without a SetHold call, because windows start held.
    EXPECT_EQ(info->HoldIndicator().currentCell, 1u);
    EXPECT_EQ(Px(target, 5, 5), 0xFFFF0000u);   // the date at the origin

    // With buttons that follow, the date moves with the window.
    ProcessWide<ConfigStore>::Reset();
    Config("[information window]\nbase = menu\nbase pos = 50, 60\nsync button pos = 1\n"
           "date = @day\nday unit = unit, 1, 5, 5\n");
    CInformationWindow follow;
    ASSERT_TRUE(follow.Load(u"info"));
    follow.Show(true);
    UDIB moved = Screen(0xFF000000);
    follow.Draw(moved, 0, 0, 0);
    // Now the date is offset by the base: 50 + 5 = 55 and 60 + 5 = 65, and its former place at 5,
    // 5 stays black.
    EXPECT_EQ(Px(moved, 55, 65), 0xFFFF0000u);
    EXPECT_EQ(Px(moved, 5, 5), 0xFF000000u);
}
