/*
 * Exercises the system buttons through their factory, the table that registers them by type and a
 * window that holds them. HitTest is the centre: it works out a state from game parameters, screen
 * flags, a timed light, a linked screen and the cursor, and redraws when the shown cell no longer
 * matches. States are 0 normal, 1 hovered, 2 lit and 3 disabled, and each has its own picture
 * cell. The parameters and flags are shared state, so a test sets them before it calls HitTest.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WindowFixture.h"
#include "scene/SystemButton.h"
#include "scene/WindowFramework.h"

namespace {

// A window that only holds buttons.
class Holder : public IWindowWithSystemButtons {
public:
    explicit Holder(bool follow) { buttonsFollow_ = follow ? 1 : 0; }
    // Both overrides are empty, so whatever a test finds drawn comes from the buttons.
    void DrawIncremental(UDIB&, UDIB&) override {}
    void Place(bool) override {}
};

class SystemButtonTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The cells share one colour, so a pixel shows that something was drawn but not which
        // cell. The tests ask Cell() for that.
        Picture(u"btn", 8, 32, 0xFF00FF00);   // four 8 x 8 cells
        Picture(u"btn_hit", 8, 8, 0xFFFFFFFF);
        // Has a picture but no mask, for the case where the factory must refuse.
        Picture(u"nohit", 8, 32, 0xFF00FF00);
        GetWindowEnvironment().screenFlags = [this] { return flags; };
    }
    uint32_t flags = 0;
};

} // namespace

TEST_F(SystemButtonTest, StateFromTheGameBeforeTheHitTest)
{
    // Disabled wins over lit, and both win over hover: type 0 is lit by the skip flag, but game
    // state 3 with the same flag disables it.
    const struct {
        int32_t type;
        int32_t gameState;
        uint32_t flags;
        uint8_t voice;
        // Types 17 to 19 are lit when viewMode equals type - 17: type 19 is lit at 2 and an
        // ordinary button at 1.
        int32_t viewMode;
        int32_t away;    // state with the cursor elsewhere
        int32_t over;    // state with the cursor on it
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 1},
        {0, 0, kScreenSkip, 0, 0, 2, 2},
        {0, 3, kScreenSkip, 0, 0, 3, 3},
        {0, 9, 0, 0, 0, 3, 3},
        {0, 0, kScreenAuto, 0, 0, 0, 1},
        {1, 0, kScreenAuto, 0, 0, 2, 2},
        {1, 3, 0, 0, 0, 3, 3},
        {1, 1, kScreenSkip, 0, 0, 0, 1},
        {2, 0, 0, 1, 0, 2, 2},
        {2, 9, 0, 1, 0, 3, 3},
        {2, 1, 0, 0, 0, 0, 1},
        {3, 0, kScreenReplay, 0, 0, 3, 3},
        {4, 3, 0, 0, 0, 0, 1},
        {5, 0, kScreenReplay, 0, 0, 3, 3},
        {6, 3, 0, 0, 0, 0, 1},
        {8, 0, kScreenReplay, 0, 0, 3, 3},
        {10, 0, kScreenReplay | kScreenSkip, 0, 0, 3, 3},
        {7, 0, kScreenReplay, 0, 0, 0, 1},    // a plain button
        {17, 0, 0, 0, 0, 2, 2},
        {18, 0, 0, 0, 0, 0, 1},
        {18, 0, 0, 0, 1, 2, 2},
        {19, 0, 0, 0, 1, 0, 1},
        {19, 0, 0, 0, 2, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " state " << c.gameState << " flags " << c.flags);
        // A new table for each row, because types repeat and a table refuses a type it already
        // holds.
        SystemButtonTable table;
        CSystemButton* b = CreateSystemButton(table, u"btn", c.type, 100 + c.type, 20, 30, 4);
        ASSERT_NE(b, nullptr);
        CSystemParameter& sp = GetSystemParameter();
        // Each row sets all the inputs before HitTest reads them, so nothing carries over from the
        // row before.
        sp.gameState = c.gameState;
        sp.voiceShownFlag = c.voice;
        sp.viewMode = c.viewMode;
        flags = c.flags;
        UDIB main = Screen(0xFF000000), backup = Screen(0xFF000000);
        // Only a hit changes this value, so the -1 must survive the call with the cursor
        // elsewhere.
        int32_t hovered = -1;
        b->HitTest(main, backup, hovered, Point{0, 0});
        EXPECT_EQ(b->State(), c.away);
        EXPECT_EQ(hovered, -1);
        // Three pixels right of and below the corner at (20, 30), so inside the 8 x 8 mask.
        b->HitTest(main, backup, hovered, Point{23, 33});
        EXPECT_EQ(b->State(), c.over);
        EXPECT_EQ(b->Cell(), c.over);
        // Lit and disabled buttons still report their type under the cursor.
        EXPECT_EQ(hovered, c.type);
        EXPECT_EQ(table.FindAction(c.type), 100 + c.type);
    }
}

TEST_F(SystemButtonTest, FactoryTableAndMissingHitMask)
{
    SystemButtonTable table;
    // "nohit" lacks the mask and "missing" lacks the picture too. Both give nullptr and leave no
    // entry behind, and the action of an unknown type is 0.
    EXPECT_EQ(CreateSystemButton(table, u"nohit", 5, 1, 0, 0, 4), nullptr);
    EXPECT_EQ(CreateSystemButton(table, u"missing", 5, 1, 0, 0, 4), nullptr);
    EXPECT_EQ(table.FindButton(5), nullptr);
    EXPECT_EQ(table.FindAction(5), 0);

    CSystemButton* first = CreateSystemButton(table, u"btn", 5, 11, 0, 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Image().cellCount, 1u);   // 0 cells count as 1
    EXPECT_NE(dynamic_cast<CDisableInReplayButton*>(first), nullptr);
    // A second button of a taken type is refused; the first stays.
    EXPECT_EQ(CreateSystemButton(table, u"btn", 5, 22, 0, 0, 4), nullptr);
    EXPECT_EQ(table.FindButton(5), first);
    // Still 11 and not 22: the refused button must not overwrite the action either.
    EXPECT_EQ(table.FindAction(5), 11);

    // A dynamic_cast also succeeds for derived classes. The first row therefore rules out
    // CAutoButton explicitly, and the last compares the exact type with typeid.
    const struct {
        int32_t type;
        bool (*is)(CSystemButton*);
    } kinds[] = {
        {0, [](CSystemButton* b) { return dynamic_cast<CSkipButton*>(b) && !dynamic_cast<CAutoButton*>(b); }},
        {1, [](CSystemButton* b) { return dynamic_cast<CAutoButton*>(b) != nullptr; }},
        {2, [](CSystemButton* b) { return dynamic_cast<CVoiceButton*>(b) != nullptr; }},
        {4, [](CSystemButton* b) { return dynamic_cast<CQSaveButton*>(b) != nullptr; }},
        {19, [](CSystemButton* b) { return dynamic_cast<CViewButton*>(b) != nullptr; }},
        {20, [](CSystemButton* b) { return typeid(*b) == typeid(CSystemButton); }},
    };
    // The temporary smart pointer lives until the end of the full expression, so the raw pointer
    // stays valid during the check.
    for (const auto& k : kinds) EXPECT_TRUE(k.is(MakeSystemButton(k.type).get())) << k.type;

    table.DeleteAll();
    EXPECT_EQ(table.FindButton(5), nullptr);
}

TEST_F(SystemButtonTest, QuickSaveStaysLitForOneSecond)
{
    SystemButtonTable table;
    CSystemButton* b = CreateSystemButton(table, u"btn", 3, 0, 0, 0, 4);
    ASSERT_NE(b, nullptr);
    UDIB main = Screen(0), backup = Screen(0);
    int32_t hovered = -1;
    // The light covers elapsed times below 1000 ms: at 999 it is still on, at exactly 1000 it is
    // over.
    b->LightFor1s(platform::GetMilliseconds());
    clock.Advance(999);
    // The button sits at (0, 0), so the cursor has to be at negative coordinates to keep hover out
    // of the result.
    b->HitTest(main, backup, hovered, Point{-1, -1});
    EXPECT_EQ(b->State(), CSystemButton::kLit);
    clock.Advance(1);
    b->HitTest(main, backup, hovered, Point{-1, -1});
    EXPECT_EQ(b->State(), CSystemButton::kNormal);

    // Across the wrap of the millisecond clock.
    clock.SetMilliseconds(0xFFFFFF00u);
    b->LightFor1s(platform::GetMilliseconds());
    // The clock wraps from 0xFFFFFF00 to 0x100, a smaller number than the start. Only a difference
    // modulo 2^32 gives the true 512 ms, which is still within the second; the next step makes it
    // 1512.
    clock.Advance(0x200);
    b->HitTest(main, backup, hovered, Point{-1, -1});
    EXPECT_EQ(b->State(), CSystemButton::kLit);
    clock.Advance(1000);
    b->HitTest(main, backup, hovered, Point{-1, -1});
    EXPECT_EQ(b->State(), CSystemButton::kNormal);
}

TEST_F(SystemButtonTest, DrawsChangesAtTheOwnerOffsetAndPlaysCheck)
{
    SystemButtonTable table;
    CSystemButton* b = CreateSystemButton(table, u"btn", 20, 0, 4, 6, 4);
    ASSERT_NE(b, nullptr);
    Holder window(true);
    window.SetPosition(30, 40);
    window.AddButton(b);
    EXPECT_EQ(b->OwnerWindow(), &window);
    // The screen position is this offset plus the button's own (4, 6), so the 8 x 8 picture covers
    // x 34 to 41 and y 46 to 53.
    EXPECT_EQ(b->OwnerOffset(), (Point{30, 40}));
    UDIB main = Screen(0xFF000000), backup = Screen(0xFF0000FF);

    window.UpdateButtons(main, backup);   // cursor unknown: state 0 = cell 0, nothing drawn
    EXPECT_EQ(Px(main, 34, 46), 0xFF000000u);
    EXPECT_EQ(window.HoveredButton(), -1);

    Cursor(35, 47);
    // Cleared so that the 1 expected below must come from this update.
    GetSystemParameter().redrawAll = 0;
    window.UpdateButtons(main, backup);
    EXPECT_EQ(window.HoveredButton(), 20);
    EXPECT_EQ(b->Cell(), 1);
    EXPECT_EQ(Px(main, 34, 46), 0xFF00FF00u);
    EXPECT_EQ(Px(main, 41, 53), 0xFF00FF00u);
    // The first column to the right of the button, which must stay untouched.
    EXPECT_EQ(Px(main, 42, 46), 0xFF000000u);
    EXPECT_EQ(sounds, (std::vector<std::u16string>{u"check"}));
    EXPECT_EQ(GetSystemParameter().redrawAll, 1);

    // The same state again draws nothing and plays nothing.
    window.UpdateButtons(main, backup);
    EXPECT_EQ(sounds.size(), 1u);

    // Leaving: the area comes back from the backup image before the cell is drawn.
    main.Fill(nullptr, 0xFF000000);
    Cursor(0, 0);
    window.UpdateButtons(main, backup);
    EXPECT_EQ(b->Cell(), 0);
    EXPECT_EQ(Px(main, 34, 46), 0xFF00FF00u);   // the (opaque) picture over the restored area
    EXPECT_EQ(sounds.size(), 1u);

    // A hidden owner draws nothing; the change shows when it returns.
    window.Show(false);
    Cursor(35, 47);
    main.Fill(nullptr, 0xFF000000);
    int32_t hovered = -1;
    // The state follows the cursor even while the owner is hidden, but the cell stays at the one
    // last drawn.
    b->HitTest(main, backup, hovered, Point{35, 47});
    EXPECT_EQ(b->State(), CSystemButton::kHovered);
    EXPECT_EQ(b->Cell(), 0);
    EXPECT_EQ(Px(main, 34, 46), 0xFF000000u);
    window.Show(true);
    // The point and the state are the same as in the call before, yet this one draws. What
    // triggers a redraw is a cell that differs from the state, not a change of state.
    b->HitTest(main, backup, hovered, Point{35, 47});
    EXPECT_EQ(b->Cell(), 1);
    EXPECT_EQ(Px(main, 34, 46), 0xFF00FF00u);

    // A reset goes back to cell 0 without drawing.
    main.Fill(nullptr, 0xFF000000);
    table.ResetAll();
    EXPECT_EQ(b->State(), CSystemButton::kNormal);
    EXPECT_EQ(b->Cell(), 0);
    EXPECT_EQ(Px(main, 34, 46), 0xFF000000u);
}

TEST_F(SystemButtonTest, ALinkedScreenMayOverrideTheState)
{
    // Receives the state by reference and replaces what the button worked out. The object is
    // declared before the table, so it outlives the table that is given its address.
    struct Lit : ISystemButtonLink {
        void AdjustButtonState(int32_t typeCode, int32_t& state) override
        {
            seen = typeCode;
            state = CSystemButton::kLit;
        }
        int32_t seen = -1;
    } link;
    SystemButtonTable table;
    CSystemButton* b = CreateSystemButton(table, u"btn", 8, 0, 0, 0, 4);
    ASSERT_NE(b, nullptr);
    table.LinkScreen(8, &link);
    // The table has no button of type 99, so this link must have no effect.
    table.LinkScreen(99, &link);
    UDIB main = Screen(0), backup = Screen(0);
    int32_t hovered = -1;
    // The cursor is on the button, which would normally make it hovered and play the check sound.
    // The link's state wins, so there is no sound, but the type is still reported.
    b->HitTest(main, backup, hovered, Point{1, 1});
    EXPECT_EQ(link.seen, 8);
    EXPECT_EQ(b->State(), CSystemButton::kLit);
    EXPECT_EQ(hovered, 8);
    EXPECT_TRUE(sounds.empty());
}
