/*
 * Drives the process-wide main window against a fake window system and checks what reaches that
 * fake: window rectangles, styles, blits, canvas calls and display mode changes, plus the log and
 * the message boxes. MakeWindow brings the window up in the order it needs: instance check, class,
 * creation, display type. A test then typically sets the client size with SetClient, clears the
 * recorded calls and compares the trace of the next call as strings. The fake has to be installed
 * before MakeWindow runs, and so does a LogCapture where lines from start-up are counted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "base/Log.h"
#include "base/MainWindow.h"
#include "platform/Text.h"
#include "platform/SaveFileDialog.h"
#include "support/FakeWindowSystem.h"
#include "support/TestSupport.h"

using namespace platform;

namespace {

// The log in a temporary file at debug level, read back as UTF-8.
class LogCapture {
public:
    // The log is process-wide, so whatever an earlier test left in it is dropped first. dir_ is
    // already constructed when this body runs, which lets path() name a file inside it.
    LogCapture()
    {
        ResetLogForTest();
        GetLog()->Open(path().c_str());
        GetLog()->SetLevel(2);
    }
    // The body runs before dir_ is destroyed, so the log is reset while its folder still exists.
    ~LogCapture() { ResetLogForTest(); }
    std::u16string path() const { return dir_.path() + u"/test.log"; }
    std::string Text() const { return ReadUtf16File(path()); }
    // Reads the file afresh on each call, so lines written since the last call are included. The
    // search resumes one character after a hit, which means overlapping matches count as well.
    size_t Count(const std::string& needle) const
    {
        const std::string t = Text();
        size_t n = 0;
        for (size_t p = t.find(needle); p != std::string::npos; p = t.find(needle, p + 1)) ++n;
        return n;
    }

private:
    TempDir dir_;
};

// Returns the shared window, which the caller does not own. The instance check comes first because
// it supplies the class name, and Create gives null until a class is registered. The checks are
// EXPECT because gtest's ASSERT macros need a function returning void. Create succeeds once per
// window, so a loop calling this needs a new fake in each pass.
MainWindow* MakeWindow(int32_t gw, int32_t gh, int type)
{
    MainWindow* mw = GetMainWindow();
    EXPECT_GE(mw->CheckSingleInstance(UniqueInstanceName()), 0);
    EXPECT_TRUE(mw->RegisterWindowClass(101, nullptr));
    EXPECT_NE(mw->Create(u"Title", gw, gh, SW_SHOW), nullptr);
    mw->SetDisplayType(type);
    return mw;
}

// Sets the fake window so that its client area has the size.
void SetClient(FakeWindowSystem& f, int32_t w, int32_t h)
{
    // The frame has a border left, right and below but just the caption above: a client of 800 x
    // 600 gives 816 x 638 with the default settings. The rectangle is written directly, so no call
    // is recorded and the MainWindow is not told. The tests rely on it querying the size when it
    // next maps a point or presents.
    f.windowRect = Rect{0, 0, w + 2 * f.settings.border, h + f.settings.caption + f.settings.border};
}

TEST(FitAspect, PillarAndLetterBoxes)
{
    // One Rect type carries two meanings here: in holds four edges, while out holds the position
    // and size that FitAspectRect leaves in its argument.
    struct Case {
        Rect in;
        int32_t aw, ah;
        Rect out;   // x, y, w, h
    };
    // One side is kept and the other computed with truncating division: 1920 x 1080 at 800:600
    // gives 1080 x 800 / 600 = 1440 columns, and (1920 - 1440) / 2 = 240 to the left. At 16:9, 768
    // x 16 / 9 = 1365.3 becomes 1365, and the one spare column halves to 0 on the left.
    const Case cases[] = {
        {{0, 0, 800, 600}, 800, 600, {0, 0, 800, 600}},
        {{0, 0, 1000, 600}, 800, 600, {100, 0, 800, 600}},      // wider: pillar boxes
        {{0, 0, 1001, 600}, 800, 600, {100, 0, 800, 600}},      // odd spare column goes right
        {{0, 0, 800, 800}, 800, 600, {0, 100, 800, 600}},       // taller: letter boxes
        {{10, 20, 1010, 620}, 4, 3, {110, 20, 800, 600}},       // offset rectangle
        {{0, 0, 1366, 768}, 16, 9, {0, 0, 1365, 768}},          // truncation
        {{0, 0, 1920, 1080}, 800, 600, {240, 0, 1440, 1080}},
        {{0, 0, 0, 0}, 800, 600, {0, 0, 0, 0}},
        {{0, 0, 800, 600}, 0, 600, {400, 300, 0, 0}},           // no aspect: empty
    };
    for (const auto& c : cases) {
        Rect r = c.in;
        FitAspectRect(r, c.aw, c.ah);
        EXPECT_EQ(r, c.out) << c.in.right << "x" << c.in.bottom << " for " << c.aw << ":" << c.ah;
    }
}

TEST(MainWindowGeometry, CentresOnTheWorkArea)
{
    // The first case centres 816 x 638 in 1920 x 1040: (1920 - 816) / 2 = 552 and (1040 - 638) / 2
    // = 201. The second adds the work area's own left edge: 64 + (1856 - 816) / 2 = 584. In the
    // third the outer size, not the client, keeps its aspect: 1936 x 1118 becomes 1920 x 1108,
    // then 1040 x 1920 / 1108 = 1802 wide.
    struct Case {
        Rect work;
        int32_t gw, gh;
        Rect outer;   // left, top, right, bottom
    };
    // The fake frame adds 16 to the width and 38 to the height.
    const Case cases[] = {
        {{0, 0, 1920, 1040}, 800, 600, {552, 201, 552 + 816, 201 + 638}},
        {{64, 0, 1920, 1080}, 800, 600, {584, 221, 584 + 816, 221 + 638}},
        // Too large: shrunk to the work width keeping the aspect, then to the height.
        {{0, 0, 1920, 1040}, 1920, 1080, {59, 0, 59 + 1802, 1040}},
    };
    for (const auto& c : cases) {
        FakeWindowSystem::Settings s;
        s.work = c.work;
        ScopedFakeWindowSystem fake(s);
        // Has to exist before MakeWindow, because the centring line is written while the window is
        // created.
        LogCapture log;
        MakeWindow(c.gw, c.gh, 1);
        EXPECT_EQ(fake->windowRect, c.outer) << c.gw << "x" << c.gh;
        EXPECT_TRUE(fake->shown);
        const Rect& o = c.outer;
        // The second pair in the log line is a size, not the right and bottom edges: ( 552, 201 )
        // - ( 816, 638 ) for the first case.
        EXPECT_EQ(log.Count(Utf8FromWide(FormatText(u"CenteringWindow( %d, %d ) - ( %d, %d )\n", o.left, o.top, o.Width(), o.Height()))), 1u)
            << log.Text();
    }
}

TEST(MainWindowGeometry, DpiFactorScalesTheOuterSize)
{
    FakeWindowSystem::Settings s;
    s.dpiX = 1.25f;
    s.dpiY = 1.5f;
    ScopedFakeWindowSystem fake(s);
    MainWindow* mw = MakeWindow(800, 600, 1);
    EXPECT_EQ(mw->DpiFactor(), 1.25f);   // wider than tall: the horizontal factor
    int32_t w = 0, h = 0;
    ASSERT_TRUE(mw->ClientToWindowSize(w, h, 800, 600));
    // One factor serves both directions: 800 x 1.25 = 1000 and 600 x 1.25 = 750, where the
    // vertical factor would have given 900. The frame is added afterwards and is not scaled.
    EXPECT_EQ(w, 1000 + 16);
    EXPECT_EQ(h, 750 + 38);
}

TEST(MainWindowGeometry, PointsMapThroughTheView)
{
    ScopedFakeWindowSystem fake;
    MainWindow* mw = MakeWindow(800, 600, 1);
    struct Case {
        Size client;
        Point clientPoint, game;
    };
    // At 1600 x 1200 the scale is 2, so client (3, 5) truncates to game (1, 2). At 1000 x 600 the
    // view starts at x = 100, so client x = 50 maps to -50: points outside the view are reported
    // as they are, not clamped, and the call still succeeds.
    const Case cases[] = {
        {{800, 600}, {0, 0}, {0, 0}},
        {{800, 600}, {799, 599}, {799, 599}},
        {{1000, 600}, {100, 0}, {0, 0}},            // the pillar box is outside the game
        {{1000, 600}, {50, 10}, {-50, 10}},
        {{1600, 1200}, {1599, 1199}, {799, 599}},
        {{1600, 1200}, {3, 5}, {1, 2}},
        {{1200, 900}, {1, 1}, {0, 0}},
    };
    for (const auto& c : cases) {
        SetClient(*fake, c.client.cx, c.client.cy);
        Point p = c.clientPoint;
        // ScreenToGame expects desktop coordinates, so the client point is converted first.
        ASSERT_TRUE(fake->ClientToScreen(mw->Handle(), p));
        ASSERT_TRUE(mw->ScreenToGame(p));
        EXPECT_EQ(p, c.game) << c.client.cx << "x" << c.client.cy << " at " << c.clientPoint.x << "," << c.clientPoint.y;
    }
    // Whole scales and offsets go there and back unchanged.
    for (Size client : {Size{800, 600}, Size{1000, 600}, Size{1600, 1200}, Size{1600, 1400}}) {
        // 1600 x 1400 combines both effects: scale 2 and a bar of (1400 - 1200) / 2 = 100 rows
        // above. Game (399, 300) goes to client (798, 700) and comes back exact, with no remainder
        // to truncate.
        SetClient(*fake, client.cx, client.cy);
        for (Point g : {Point{0, 0}, Point{1, 1}, Point{399, 300}, Point{799, 599}}) {
            Point p = g;
            ASSERT_TRUE(mw->GameToClient(p));
            ASSERT_TRUE(fake->ClientToScreen(mw->Handle(), p));
            ASSERT_TRUE(mw->ScreenToGame(p));
            EXPECT_EQ(p, g) << client.cx << "x" << client.cy;
        }
    }
    // The cursor goes through the same mapping.
    SetClient(*fake, 1600, 1200);
    ASSERT_TRUE(mw->SetCursorGamePos(Point{100, 50}));
    Point back;
    ASSERT_TRUE(mw->GetCursorGamePos(back));
    EXPECT_EQ(back, (Point{100, 50}));
}

TEST(MainWindowGeometry, MinimisedWindowHasNoGamePosition)
{
    ScopedFakeWindowSystem fake;
    MainWindow* mw = MakeWindow(800, 600, 1);
    fake->minimised = true;
    Point p{10, 10};
    // The point is left as it was on failure, so a caller that ignores the result still holds
    // screen coordinates.
    EXPECT_FALSE(mw->ScreenToGame(p));
    EXPECT_EQ(p, (Point{10, 10}));
    // And nothing is shown.
    std::vector<uint32_t> frame(800 * 600);
    mw->Present(frame.data(), MakeHeader32(800, 600));
    EXPECT_TRUE(fake->blits.empty());
}

TEST(MainWindowGeometry, SameGameSizeChangesNothing)
{
    ScopedFakeWindowSystem fake;
    MainWindow* mw = MakeWindow(800, 600, 3);
    // Drops the calls made during start-up, so that an empty list proves the repeated size did
    // nothing at all. Display type 3 is used because it has a canvas, whose resize can then be
    // seen below.
    fake->calls.clear();
    EXPECT_FALSE(mw->SetGameSize(800, 600));
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_TRUE(mw->SetGameSize(800, 450));
    EXPECT_EQ(mw->GameHeight(), 450);
    EXPECT_EQ(fake->windowRect.Height(), 450 + 38);   // re-centred for the new size
    EXPECT_EQ(fake->calls.back(), "canvas window 800x450");
}

TEST(MainWindowGeometry, FullScreenCoversTheMonitor)
{
    ScopedFakeWindowSystem fake;
    LogCapture log;
    MainWindow* mw = MakeWindow(800, 600, 2);
    mw->EnterFullScreen(SW_SHOW);
    EXPECT_TRUE(mw->IsFullScreen());
    EXPECT_EQ(fake->style, MainWindow::kFullScreenStyle);
    EXPECT_EQ(fake->windowRect, (Rect{0, 0, 1920, 1080}));
    // Searched for instead of compared by position, since entering full screen records other calls
    // too and their order is not what matters here.
    EXPECT_NE(std::find(fake->calls.begin(), fake->calls.end(), "taskbar hide"), fake->calls.end());
    EXPECT_EQ(log.Count("ToFullScreenMode[2]( 0, 0 ) - ( 1920, 1080 )\n"), 1u);
    // The view is the 4:3 part of the monitor.
    Rect view;
    ASSERT_TRUE(mw->GetViewRect(view));
    // The view is given as position and size: 1080 x 800 / 600 = 1440 wide, with (1920 - 1440) / 2
    // = 240 black columns on the left.
    EXPECT_EQ(view, (Rect{240, 0, 1440, 1080}));
}

TEST(MainWindowGeometry, FullScreenKeepsTheWindowedStyleToRestore)
{
    ScopedFakeWindowSystem fake;
    MainWindow* mw = MakeWindow(800, 600, 2);
    mw->EnterFullScreen(SW_SHOW);
    // The saved style is the windowed one: the outer size of the game still
    // counts the frame while the window covers the monitor.
    EXPECT_EQ(mw->Style(), MainWindow::kWindowedStyle);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(mw->ClientToWindowSize(w, h, 800, 600));
    EXPECT_EQ(w, 800 + 16);
    EXPECT_EQ(h, 600 + 38);
    // Puts the saved style back on the window. Had EnterFullScreen overwritten the saved value,
    // the window would come back without its frame.
    mw->RestoreWindowedStyle();
    EXPECT_EQ(fake->style, MainWindow::kWindowedStyle);
}

// Builds a frame of one colour whose first stored pixel differs, which in a bottom-up frame is the
// bottom-left one. Both sizes must be at least 1, because f[0] is written unconditionally.
std::vector<uint32_t> Frame(int32_t w, int32_t h, uint32_t first)
{
    std::vector<uint32_t> f(size_t(w) * size_t(h), 0xFF102030u);
    f[0] = first;
    return f;
}

TEST(MainWindowPresent, PathChosenByDisplayTypeAndSize)
{
    struct Case {
        const char* name;
        int type;
        Size client;
        uint16_t bits;
        std::vector<std::string> calls;   // after the frame was handed over
        int filter;
    };
    // The blit text tells the paths apart. A source as large as the target, "from 1600x1200x32",
    // means the scaler ran first, while "from 800x600x8" means the blit itself stretches the
    // frame. The canvas gets the frame unscaled and the view rectangle separately: for 1100 x 750
    // the view is 750 x 800 / 600 = 1000 wide, starting at 50.
    const Case cases[] = {
        {"1:1 even with the renderer", 3, {800, 600}, 32, {"blit 0,0,800,600 from 800x600x32"}, ImageScaler::kFilterNearest},
        {"nearest scaling", 1, {1600, 1200}, 32, {"blit 0,0,1600,1200 from 1600x1200x32"}, ImageScaler::kFilterNearest},
        {"pillar boxes at 1:1", 0, {1000, 600}, 32, {"blit 100,0,800,600 from 800x600x32"}, ImageScaler::kFilterNearest},
        {"type 0 scales too", 0, {1700, 1200}, 32, {"blit 50,0,1600,1200 from 1600x1200x32"}, ImageScaler::kFilterNearest},
        {"bilinear scaling", 2, {1000, 750}, 32, {"blit 0,0,1000,750 from 1000x750x32"}, ImageScaler::kFilterBilinear},
        {"renderer", 3, {1100, 750}, 32, {"canvas draw 800x600x32", "canvas render 50,0,1000,750"}, ImageScaler::kFilterNearest},
        {"renderer takes 24 bits", 3, {1600, 1200}, 24, {"canvas draw 800x600x24", "canvas render 0,0,1600,1200"},
         ImageScaler::kFilterNearest},
        // The scaler takes only 32-bit frames: the frame itself is stretched.
        {"8-bit frame is stretched", 3, {1600, 1200}, 8, {"blit 0,0,1600,1200 from 800x600x8"}, ImageScaler::kFilterNearest},
        {"24-bit frame is stretched", 1, {1600, 1200}, 24, {"blit 0,0,1600,1200 from 800x600x24"}, ImageScaler::kFilterNearest},
    };
    for (const auto& c : cases) {
        ScopedFakeWindowSystem fake;
        MainWindow* mw = MakeWindow(800, 600, c.type);
        EXPECT_EQ(mw->DisplayType(), c.type) << c.name;
        EXPECT_EQ(mw->Scaler().FilterType(), c.filter) << c.name;
        SetClient(*fake, c.client.cx, c.client.cy);
        // Window creation and the canvas set-up are recorded as well, and the list is compared as
        // a whole.
        fake->calls.clear();
        std::vector<uint32_t> frame = Frame(800, 600, 0x11223344u);
        DIBHeader info = MakeHeader32(800, 600);
        // Just the header changes. The buffer keeps four bytes per pixel, which is more than an
        // 8-bit or 24-bit frame of this size needs.
        info.bitCount = c.bits;
        mw->Present(frame.data(), info);
        EXPECT_EQ(fake->calls, c.calls) << c.name;
    }
}

TEST(MainWindowPresent, ScaledFrameKeepsItsBottomUpRows)
{
    ScopedFakeWindowSystem fake;
    MainWindow* mw = MakeWindow(800, 600, 1);
    SetClient(*fake, 1600, 1200);
    std::vector<uint32_t> frame = Frame(800, 600, 0xFFABCDEFu);
    mw->Present(frame.data(), MakeHeader32(800, 600));
    ASSERT_EQ(fake->blits.size(), 1u);
    // The scaler must keep the row order. If it turned the picture over, the first pixel would
    // come from the far end of the frame and be the fill colour 0xFF102030.
    EXPECT_EQ(fake->blits[0].firstPixel, 0xFFABCDEFu);
}

TEST(MainWindowPresent, MovieFrameTakesItsOwnAspect)
{
    ScopedFakeWindowSystem fake;
    MainWindow* mw = MakeWindow(800, 600, 1);
    std::vector<uint32_t> frame = Frame(640, 360, 0);
    const Rect source{0, 0, 640, 360};
    fake->calls.clear();
    // With a source rectangle the height follows the source: 800 x 360 / 640 = 450. Centring in
    // the 800 x 600 view would have given y = 75.
    mw->Present(frame.data(), MakeHeader32(640, 360), &source);
    // The 16:9 frame fills the width of the view from its top-left corner.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"blit 0,0,800,450 from 800x450x32"}));
}

TEST(MainWindowPresent, RendererThatCannotStartFallsBackOnce)
{
    FakeWindowSystem::Settings s;
    s.canvasReady = false;
    ScopedFakeWindowSystem fake(s);
    LogCapture log;
    MainWindow* mw = MakeWindow(800, 600, 3);
    // The fallback happens inside SetDisplayType, before any frame is presented: type 3 is
    // requested and type 2 is what remains, with its bilinear filter.
    EXPECT_EQ(mw->DisplayType(), 2);
    EXPECT_EQ(mw->GetCanvas(), nullptr);
    EXPECT_EQ(mw->Scaler().FilterType(), ImageScaler::kFilterBilinear);
    EXPECT_EQ(log.Count("Canvasの初期化に失敗しました。\n"), 1u);
    EXPECT_EQ(log.Count("全画面表示タイプ : 2\n"), 1u);
}

TEST(MainWindowPresent, RendererFailureSwitchesToSoftwareForGood)
{
    // The canvas works in two steps, and each one has to trigger the fallback when it fails alone.
    for (const char* failing : {"Draw", "Render"}) {
        FakeWindowSystem::Settings s;
        (std::string(failing) == "Draw" ? s.canvasDraws : s.canvasRenders) = false;
        ScopedFakeWindowSystem fake(s);
        LogCapture log;
        MainWindow* mw = MakeWindow(800, 600, 3);
        SetClient(*fake, 1000, 750);
        std::vector<uint32_t> frame = Frame(800, 600, 0);
        mw->Present(frame.data(), MakeHeader32(800, 600));
        EXPECT_EQ(mw->DisplayType(), 2) << failing;
        EXPECT_EQ(mw->GetCanvas(), nullptr);
        // The frame that hit the failure is not lost: the same Present call goes on to show it in
        // software, exactly once.
        ASSERT_EQ(fake->blits.size(), 1u) << failing;
        EXPECT_EQ(fake->blits[0].width, 1000);
        fake->calls.clear();
        mw->Present(frame.data(), MakeHeader32(800, 600));
        // The second frame makes no canvas call at all, and the failure is still logged once after
        // two frames.
        EXPECT_EQ(fake->calls, (std::vector<std::string>{"blit 0,0,1000,750 from 1000x750x32"}));
        EXPECT_EQ(log.Count(std::string("Canvas::") + failing + " : failed\n"), 1u) << log.Text();
    }
}

TEST(MainWindowPresent, RendererFollowsEveryWindowMove)
{
    ScopedFakeWindowSystem fake;
    LogCapture log;
    MainWindow* mw = MakeWindow(800, 600, 3);
    fake->calls.clear();
    // The arguments are position and outer size, so the right edge is 10 + 1016 = 1026 and the
    // bottom 20 + 788 = 808. Taking off the frame leaves a client of 1000 x 750. The canvas is
    // told the monitor size first and the client size last.
    mw->SetWindowSize(10, 20, 1016, 788);
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"pos 10,20,1026,808", "canvas screen 1920x1080", "canvas screen 1000x750"}));
    EXPECT_EQ(log.Count("ResizeScreen[monitor:1920, 1080, client:1000,  750]\n"), 1u);
    EXPECT_EQ(log.Count("SetWindowSize[  10,   20 - 1016,  788]\n"), 1u);
    EXPECT_EQ(log.Count("          -> [  10,   20 - 1016,  788]\n"), 1u);
}

TEST(MainWindowResolution, NarrowestModeThenLowestFrequency)
{
    using M = DisplayMode;
    struct Case {
        const char* name;
        std::vector<M> modes;
        std::string chosen;   // empty: none fits
    };
    // A mode is width, height, depth and frequency. It counts when it is at least as large as the
    // game in both directions, so 800x480 and 720x600 both drop out. Among the rest the smallest
    // width wins, and frequency breaks ties: 75 beats 120 at 800x600.
    const Case cases[] = {
        {"exact fit", {{1024, 768, 32, 60}, {800, 600, 32, 60}, {640, 480, 32, 60}}, "mode 800x600@60"},
        {"lowest frequency among equally wide", {{800, 600, 32, 120}, {800, 600, 32, 75}, {1024, 768, 32, 60}}, "mode 800x600@75"},
        // Narrower wins even at a higher frequency.
        {"width before frequency", {{1024, 768, 32, 60}, {800, 600, 32, 144}}, "mode 800x600@144"},
        {"other depth and slower modes do not count",
         {{800, 600, 16, 60}, {800, 600, 32, 50}, {1280, 1024, 32, 60}}, "mode 1280x1024@60"},
        {"too small", {{640, 480, 32, 60}, {800, 480, 32, 60}, {720, 600, 32, 60}}, ""},
        {"no modes", {}, ""},
    };
    for (const auto& c : cases) {
        FakeWindowSystem::Settings s;
        s.modes = c.modes;
        ScopedFakeWindowSystem fake(s);
        LogCapture log;
        // Records the failure message, so the text and caption can be compared.
        MessageBoxRecorder boxes;
        MainWindow* mw = MakeWindow(800, 600, 0);
        fake->calls.clear();
        const bool ok = mw->ChangeResolution(true);
        EXPECT_EQ(ok, !c.chosen.empty()) << c.name;
        std::vector<std::string> modeCalls;
        // Keeps the mode changes apart from other recorded calls, and shows that exactly one mode
        // was set.
        for (const auto& call : fake->calls)
            if (call.rfind("mode ", 0) == 0) modeCalls.push_back(call);
        if (c.chosen.empty()) {
            EXPECT_TRUE(modeCalls.empty()) << c.name;
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
            EXPECT_EQ(boxes.boxes[0].text, u"full screen modeへの変更に失敗しました。\n");
            EXPECT_EQ(boxes.boxes[0].caption, u"解像度の変更");
            EXPECT_EQ(log.Count("変更後"), 0u);
        } else {
            EXPECT_EQ(modeCalls, std::vector<std::string>{c.chosen}) << c.name;
            EXPECT_TRUE(boxes.boxes.empty());
            EXPECT_EQ(log.Count("解像度の変更 : full screen\n"), 1u);
            EXPECT_EQ(log.Count("[FAKE1]変更前[1920, 1080]"), 1u) << log.Text();
            // The monitor has the chosen mode's size afterwards.
            const std::string size = c.chosen.substr(5, c.chosen.find('@') - 5);
            // For "mode 800x600@75" size is "800x600", which gives w = 800 and h = 600 as the log
            // prints them.
            const std::string w = size.substr(0, size.find('x')), h = size.substr(size.find('x') + 1);
            EXPECT_EQ(log.Count("[FAKE1]変更後[" + w + ", " + h + "]"), 1u) << log.Text();
        }
    }
}

TEST(MainWindowResolution, OnlyDisplayTypeZeroChangesModes)
{
    ScopedFakeWindowSystem fake;
    MainWindow* mw = MakeWindow(800, 600, 1);
    fake->calls.clear();
    // Having nothing to do counts as success, so a caller need not check the display type first.
    EXPECT_TRUE(mw->ChangeResolution(true));
    EXPECT_TRUE(fake->calls.empty());
}

TEST(MainWindowResolution, BackToTheDesktopModeOrItsMessage)
{
    FakeWindowSystem::Settings s;
    s.modeChangeWorks = false;
    ScopedFakeWindowSystem fake(s);
    MessageBoxRecorder boxes;
    MainWindow* mw = MakeWindow(800, 600, 0);
    EXPECT_FALSE(mw->ChangeResolution(false));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"window modeへの変更に失敗しました。\n");
    // Changes the fake that is already running, so the same window can try again: a failed restore
    // does not block a later one.
    fake->settings.modeChangeWorks = true;
    EXPECT_TRUE(mw->ChangeResolution(false));
    EXPECT_EQ(fake->calls.back(), "mode restore");
}

TEST(MainWindowLifecycle, CreationNeedsAClassAndHappensOnce)
{
    ScopedFakeWindowSystem fake;
    MainWindow* mw = GetMainWindow();
    // Without an instance check there is no class name yet, and without a class no window. Neither
    // early failure spoils the later calls, which succeed once the order is right.
    EXPECT_FALSE(mw->RegisterWindowClass(101, nullptr));
    EXPECT_EQ(mw->Create(u"T", 800, 600, SW_SHOW), nullptr);
    ASSERT_EQ(mw->CheckSingleInstance(UniqueInstanceName()), 0);
    EXPECT_EQ(mw->ClassName(), UniqueInstanceName());
    EXPECT_TRUE(mw->RegisterWindowClass(101, nullptr));
    EXPECT_NE(mw->Create(u"T", 800, 600, SW_SHOW), nullptr);
    EXPECT_EQ(mw->Create(u"T", 800, 600, SW_SHOW), nullptr);
    EXPECT_EQ(mw->Title(), u"T");
    EXPECT_EQ(mw->Style(), MainWindow::kWindowedStyle);
}

TEST(MainWindowSaveFile, ProposesTheExportFolderAndChecksRoom)
{
    TempDir home;
    ::setenv("HOME", home.native().c_str(), 1);
    ScopedFakeWindowSystem fake;
    MainWindow* mw = MakeWindow(800, 600, 1);
    // Static, so that the lambda can use it without a capture.
    static SaveFileRequest seen;
    SaveFileSink old = SetSaveFileSink([](const SaveFileRequest& r, std::u16string& chosen) {
        seen = r;
        chosen = r.proposed + u".jpg";
        return true;
    });
    const std::u16string name = u"picture";
    const size_t needed = home.path().size() + name.size();
    std::u16string buffer;
    // The folder and the name must leave room for the separator and the end.
    EXPECT_FALSE(mw->ChooseSaveFile(buffer, needed + 1, name));
    EXPECT_TRUE(seen.proposed.empty());
    EXPECT_TRUE(mw->ChooseSaveFile(buffer, 260, name));
    EXPECT_EQ(seen.proposed, home.path() + u"/picture");
    EXPECT_EQ(seen.filterName, u"all files(*.*)");
    EXPECT_EQ(seen.filterPattern, u"*.*");
    // The buffer receives what the dialog chose, here with an extension added, not what was
    // proposed.
    EXPECT_EQ(buffer, home.path() + u"/picture.jpg");
    // The sink is shared by the process, so the previous one goes back for later tests.
    SetSaveFileSink(old);
}

TEST(MainWindowTouch, ReadLowersTheCountToTheMessage)
{
    TouchInput in[3];
    in[0].id = 1;
    in[1].id = 2;
    const uint64_t h = StoreTouchInputs({in[0], in[1]});
    TouchInput out[4];
    uint32_t count = 4;
    // count goes in as the room in out, 4, and comes back as the 2 inputs the message carries.
    ASSERT_TRUE(ReadTouchInputs(count, h, 2, out));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(out[1].id, 2u);
    EXPECT_FALSE(ReadTouchInputs(count, h, 2, out));   // closed after the read
    SetTouchSupportForTest(false, 0);
    EXPECT_FALSE(InitTouchInput(&count));
    SetTouchSupportForTest(true, 5);
    EXPECT_TRUE(InitTouchInput(&count));
    EXPECT_EQ(MaximumTouches(), 5);
}

} // namespace
