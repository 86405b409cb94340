/*
 * Exercises the window manager through probe windows that append a line to a shared log for the
 * calls they receive, so order and skipped windows show up as plain string lists. Registration
 * order drives everything: broadcasts and saved parts follow it, while the hover search runs
 * against it. The later tests cover the state a window keeps itself, namely two hide bits, a hold
 * flag and an auto-hide that reacts to cursor and clock. Saved data is compared byte by byte,
 * which pins its layout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "scene/SystemButton.h"
#include "scene/WindowFramework.h"
#include "scene/WindowManager.h"

namespace {

// A window that records the broadcasts it receives.
class Probe : public IWindowWithSystemButtons {
public:
    Probe(std::string n, std::vector<std::string>& log) : name(std::move(n)), log_(log) {}
    bool Load(const std::u16string& id) override
    {
        loadedAs = id;
        return false;   // the manager registers it all the same
    }
    void Draw(UDIB&, int32_t, int32_t, DrawFlags) override { log_.push_back(name + ":draw"); }
    void DrawIncremental(UDIB&, UDIB&) override { log_.push_back(name + ":inc"); }
    void Place(bool fourByThree) override { log_.push_back(name + (fourByThree ? ":place43" : ":place")); }
    void AfterPlace() override { log_.push_back(name + ":after"); }
    // Hidden probes answer -1, which lets the manager's search move on to another window.
    int32_t HoveredButton() const override { return IsVisible() ? hover : -1; }
    void Update(uint8_t& redraw) override
    {
        // Logs and then runs the base version, because the auto-hide tests depend on the real
        // update.
        log_.push_back(name + ":update");
        IWindowWithSystemButtons::Update(redraw);
    }
    void UpdateButtons(UDIB&, UDIB&) override { log_.push_back(name + ":buttons"); }
    void DrawButtons(UDIB&, int32_t, int32_t, DrawFlags) override { log_.push_back(name + ":drawbuttons"); }
    // A forced failure returns before the base class writes anything, so the output holds only the
    // windows before this one.
    bool SaveState(ByteWriter& out) override { return failSave ? false : IWindowWithSystemButtons::SaveState(out); }
    bool LoadState(ByteReader& in) override { return failLoad ? false : IWindowWithSystemButtons::LoadState(in); }

    std::string name;
    std::u16string loadedAs;
    int32_t hover = -1;
    bool failSave = false;
    bool failLoad = false;

private:
    std::vector<std::string>& log_;
};

class WindowManagerTest : public WindowFixture {
protected:
    // Returns null when the manager refuses the id. The probes keep a reference to log, which
    // stays valid because TearDown empties the manager before the fixture's members are destroyed.
    Probe* Add(const char* id)
    {
        auto p = std::make_unique<Probe>(id, log);
        return static_cast<Probe*>(GetWindowManager().Register(id, std::move(p)));
    }
    std::vector<std::string> log;
};

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return std::vector<uint8_t>(b); }

} // namespace

TEST(WindowId, PacksTheFirstCharacterIntoTheLowByte)
{
    // 'm', 'e', 's', 'g' are 6D, 65, 73, 67, and the first one lands in the lowest byte. Being a
    // static_assert, this also requires MakeWindowId to work at compile time.
    static_assert(MakeWindowId("mesg") == 0x6773656Du);
    EXPECT_EQ(MakeWindowId("game"), 0x656D6167u);
    EXPECT_EQ(MakeWindowId("info"), 0x6F666E69u);
    // Shorter names leave the upper bytes zero.
    EXPECT_EQ(MakeWindowId("ab"), 0x00006261u);
    EXPECT_EQ(MakeWindowId(nullptr), 0u);
}

TEST_F(WindowManagerTest, RegistersFindsAndRefusesATakenId)
{
    Probe* mesg = Add("mesg");
    ASSERT_NE(mesg, nullptr);
    EXPECT_EQ(mesg->loadedAs, u"mesg");
    EXPECT_EQ(GetWindowManager().FindByName("mesg"), mesg);
    EXPECT_EQ(GetWindowManager().FindById(0x6773656D), mesg);
    EXPECT_EQ(GetWindowManager().FindByName("none"), nullptr);
    // The refused window leaves the first one in place, as the count of 1 below confirms.
    EXPECT_EQ(Add("mesg"), nullptr);
    EXPECT_EQ(GetWindowManager().Register("null", nullptr), nullptr);
    EXPECT_EQ(GetWindowManager().Count(), 1u);
    GetWindowManager().ClearAll();
    EXPECT_EQ(GetWindowManager().FindByName("mesg"), nullptr);
    EXPECT_EQ(GetWindowManager().Count(), 0u);
}

TEST_F(WindowManagerTest, AWindowWhoseLoadThrowsIsNotRegistered)
{
    struct Throws : Probe {
        using Probe::Probe;
        bool Load(const std::u16string&) override { throw std::bad_alloc(); }
    };
    IWindowWithSystemButtons* w = nullptr;
    // The manager catches the exception and returns null. This differs from a Load that merely
    // returns false, after which the window is still registered.
    EXPECT_NO_THROW(w = GetWindowManager().Register("mesg", std::make_unique<Throws>("mesg", log)));
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(GetWindowManager().Count(), 0u);
    EXPECT_EQ(GetWindowManager().FindByName("mesg"), nullptr);
    // The id stays free for a window that loads.
    EXPECT_NE(Add("mesg"), nullptr);
}

TEST_F(WindowManagerTest, BroadcastsInRegistrationOrderAndHoverBackwards)
{
    Probe* a = Add("mesg");
    Probe* b = Add("game");
    UDIB main = Screen(0), backup = Screen(0);
    UWindowManager& m = GetWindowManager();
    m.Draw(main, 0, 0, 0);
    m.DrawIncremental(main, backup);
    m.Place(true);
    m.AfterPlace();
    EXPECT_EQ(log, (std::vector<std::string>{"mesg:draw", "game:draw", "mesg:inc", "game:inc", "mesg:place43",
                                             "game:place43", "mesg:after", "game:after"}));

    m.ShowAll(true);
    a->hover = 3;
    b->hover = 7;
    // Both windows report a button, and the one registered last wins, which is also the one drawn
    // last. Hiding it uncovers the 3 of the first window.
    EXPECT_EQ(m.HoveredButton(), 7);
    b->Show(false);
    EXPECT_EQ(m.HoveredButton(), 3);
    a->Show(false);
    EXPECT_EQ(m.HoveredButton(), -1);
}

TEST_F(WindowManagerTest, ButtonsOnlyOnVisibleWindowsAndShowAll)
{
    Probe* a = Add("mesg");
    Add("game");
    Add("info");
    UWindowManager& m = GetWindowManager();
    UDIB main = Screen(0), backup = Screen(0);
    a->Show(false);
    m.UpdateButtons(main, backup);
    m.DrawButtons(main, 0, 0, 0);
    uint8_t redraw = 0;
    m.Update(redraw);
    // The hidden window is missing from both button passes but still gets its update. It needs
    // that call, since an auto-hidden window comes back from within Update.
    EXPECT_EQ(log, (std::vector<std::string>{"game:buttons", "info:buttons", "game:drawbuttons", "info:drawbuttons",
                                             "mesg:update", "game:update", "info:update"}));
    m.ShowAll(false);
    for (size_t i = 0; i < m.Count(); ++i) EXPECT_FALSE(m.At(i)->IsVisible()) << i;
    m.ShowAll(true);
    for (size_t i = 0; i < m.Count(); ++i) EXPECT_TRUE(m.At(i)->IsVisible()) << i;
}

TEST_F(WindowManagerTest, SaveAndLoadStopAtTheFirstWindowThatFails)
{
    Probe* a = Add("mesg");
    Probe* b = Add("game");
    Probe* c = Add("info");
    UWindowManager& m = GetWindowManager();
    a->ShowSecond(false);
    // Hidden so that a wrongly written or wrongly read third word would be noticed.
    c->ShowSecond(false);
    b->failSave = true;
    ByteWriter out;
    EXPECT_FALSE(m.SaveState(out));
    EXPECT_EQ(out.Data(), Bytes({2, 0, 0, 0}));   // the third window is not written

    b->failLoad = true;
    // Twelve bytes are enough for three windows, so the failure comes from the second window and
    // not from a short part. By then the first has already taken its word and gone from 2 to 0.
    const std::vector<uint8_t> part = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ByteReader in(part);
    EXPECT_FALSE(m.LoadState(in));
    EXPECT_EQ(a->HideWord(), 0);
    EXPECT_EQ(c->HideWord(), IWindow::kHiddenSecond);   // not read
}

TEST_F(WindowManagerTest, TheTwoHideBitsAreIndependent)
{
    Probe* w = Add("mesg");
    EXPECT_TRUE(w->IsVisible());
    w->Show(false);
    w->ShowSecond(false);
    // The word goes from 3 to 2: showing clears only the first bit, and a window is visible only
    // when both are clear.
    w->Show(true);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(w->HideWord(), IWindow::kHiddenSecond);
    w->ShowSecond(true);
    EXPECT_TRUE(w->IsVisible());
}

TEST_F(WindowManagerTest, AutoHideRunsFromWhenTheCursorLastBroughtTheWindowBack)
{
    Config("[w]\nauto hide = 500\nshow area = 10, 20, 100, 50\n");
    Probe* w = Add("mesg");
    ASSERT_TRUE(w->ReadWindowKeys(FindConfigSection(u"w")));
    // The setting is x, y, width, height, while the rectangle holds edges: 10 + 100 = 110 and 20 +
    // 50 = 70.
    EXPECT_EQ(w->ShowArea(), (Rect{10, 20, 110, 70}));
    w->Image().CreateFilled(30, 10, 0xFF000000);
    w->Image().offsetX = 5;
    w->Image().offsetY = 6;
    uint8_t redraw = 0;

    // Held (the initial state): never hides.
    Cursor(0, 0);
    w->Update(redraw);
    EXPECT_FALSE(w->IsAutoHidden());
    EXPECT_EQ(redraw, 0);

    // Not held, last shown at 0: hides at the first frame outside.
    w->SetHold(false);
    // Cleared so the rectangle checked below comes from the hiding alone: a 30 x 10 image at 5, 6
    // covers 5, 6 to 35, 16.
    GetSystemParameter().ResetDirtyRect();
    w->Update(redraw);
    EXPECT_TRUE(w->IsAutoHidden());
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(redraw, 1);
    EXPECT_EQ(GetSystemParameter().DirtyRect(), (Rect{5, 6, 35, 16}));

    // Back inside: shown, and the delay counts from now.
    Cursor(10, 20);
    w->Update(redraw);
    EXPECT_TRUE(w->IsVisible());
    Cursor(110, 20);   // the right edge is outside
    // The window was last shown at 100000. At 100499 it is still visible, and at 100500 it hides,
    // so reaching the delay of 500 is enough.
    clock.Advance(499);
    w->Update(redraw);
    EXPECT_TRUE(w->IsVisible());
    clock.Advance(1);
    w->Update(redraw);
    EXPECT_FALSE(w->IsVisible());

    // A window hidden by the script is left alone.
    Cursor(50, 50);
    // The cursor is inside the area, which would normally bring the window back, but the script's
    // hide bit keeps Update from clearing the auto-hidden state.
    w->Show(false);
    w->Update(redraw);
    EXPECT_TRUE(w->IsAutoHidden());
}

TEST_F(WindowManagerTest, HoldPartsAndToggle)
{
    Probe* a = Add("mesg");
    Probe* b = Add("game");
    UWindowManager& m = GetWindowManager();
    m.ToggleHold(MakeWindowId("game"));
    // An unknown id is ignored; both windows start held, so only "game" changes.
    m.ToggleHold(MakeWindowId("none"));
    EXPECT_TRUE(a->Hold());
    EXPECT_FALSE(b->Hold());
    ByteWriter out;
    ASSERT_TRUE(m.SaveHold(out));
    // One byte per window in registration order, 1 for held.
    EXPECT_EQ(out.Data(), Bytes({1, 0}));

    // 0 makes a window auto-hidden at once, 1 visible.
    const std::vector<uint8_t> part = Bytes({0, 1});
    ByteReader in(part);
    ASSERT_TRUE(m.LoadHold(in));
    EXPECT_FALSE(a->Hold());
    EXPECT_TRUE(a->IsAutoHidden());
    EXPECT_TRUE(b->Hold());
    EXPECT_TRUE(b->IsVisible());

    // A short part changes nothing.
    const std::vector<uint8_t> shortPart = Bytes({1});
    ByteReader s(shortPart);
    EXPECT_FALSE(m.LoadHold(s));
    EXPECT_FALSE(a->Hold());
    EXPECT_EQ(s.Position(), 0u);
}

TEST_F(WindowManagerTest, StatePartsAreHideWordsCheckedWholeBeforeApplying)
{
    Probe* a = Add("mesg");
    Probe* b = Add("game");
    UWindowManager& m = GetWindowManager();
    a->ShowSecond(false);
    ByteWriter out;
    ASSERT_TRUE(m.SaveState(out));
    // One 32-bit word per window, lowest byte first; the second hide bit has the value 2.
    EXPECT_EQ(out.Data(), Bytes({2, 0, 0, 0, 0, 0, 0, 0}));

    const std::vector<uint8_t> part = Bytes({0, 0, 0, 0, 3, 0, 0, 0});
    ByteReader in(part);
    ASSERT_TRUE(m.LoadState(in));
    EXPECT_EQ(a->HideWord(), 0);
    EXPECT_EQ(b->HideWord(), 3);

    const std::vector<uint8_t> other = Bytes({1, 0, 0, 0, 1, 0, 0, 0});
    // Cuts of 4 to 7 bytes contain the whole first word, yet the first window keeps 0. The length
    // is therefore checked for all windows before one is changed.
    for (size_t cut = 0; cut < other.size(); ++cut) {
        const std::vector<uint8_t> truncated(other.begin(), other.begin() + ptrdiff_t(cut));
        ByteReader t(truncated);
        EXPECT_FALSE(m.LoadState(t)) << cut;
        EXPECT_EQ(a->HideWord(), 0) << cut;
        EXPECT_EQ(b->HideWord(), 3) << cut;
    }
}
