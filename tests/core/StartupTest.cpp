/*
 * Drives the program's start-up in three stages: StartUp reads settings and configuration,
 * CreateMainWindowAndCore makes the window and the core, and RunMainLoop runs until a quit
 * message. Most tests run in this process against a fake window system, with a temporary game
 * folder as the working directory and a FakeCore that records the calls it gets. The stages share
 * process-wide state, so the fixture resets it around each test, and tests that loop over a table
 * of cases mostly call SetUp and TearDown themselves for every row. The ProgramSmoke tests at the
 * end run the built program as a child process instead and judge it by exit code, output and log.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "base/Config.h"
#include "base/FontHolder.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/MainWindow.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "platform/Text.h"
#include "core/Entry.h"
#include "core/IVKXXCore.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "support/FakeWindowSystem.h"
#include "support/TestSupport.h"
#include "tools/lib/ScriptAssembler.h"
#include "tools/lib/StartupSettingsWriter.h"

using namespace platform;

namespace {

// The default font every configuration needs to start.
constexpr char kDefaultFont[] =
    "[default font]\nsize = 16\nwidth = 16\nheight = 18\nline length = 20\neudcfontface = none.ttf\n";

// A configuration with the log, the game size and the default font.
std::string StartupConfig(int width, int height, const std::string& mainWindowExtra = "")
{
    // The extra text lands inside [main window] because it is placed before kDefaultFont, which
    // opens the next section. It needs its own trailing newline, or the section header would join
    // its last line.
    return "[log]\nname = vkxx.log\nlevel = debug\n[main window]\nwidth = " + std::to_string(width) +
           "\nheight = " + std::to_string(height) + "\n" + mainWindowExtra + kDefaultFont;
}

// The file name has to match the name set in the [log] section of StartupConfig.
std::string ReadLog(const TempDir& dir) { return ReadUtf16File(dir / u"vkxx.log"); }

// Encodes valid default settings and drops the final byte, so the data is well formed up to its
// end and the reader has to notice the missing byte.
std::vector<uint8_t> ByteBuilderShortIni()
{
    CEnvironment e;
    auto b = EncodeStartupSettings(e);
    b.resize(b.size() - 1);   // ends inside the last word
    return b;
}

// A core that records what the loop and start-up ask of it.
class FakeCore : public IVKXXCore {
public:
    // Static, so it outlives each core and the destructor can still record through it. It points
    // at the fixture's trace_, which SetUp installs and TearDown clears; with null, nothing is
    // recorded.
    static inline std::vector<std::string>* trace = nullptr;
    bool initResult = true;
    int updates = 0;
    // Compared with a counter that has already been incremented, so the first update is 1 and the
    // default of -1 matches no frame.
    int quitAfter = -1;
    int closeAfter = -1;
    std::vector<int32_t> fps;

    void Log(const std::string& s) { if (trace) trace->push_back(s); }
    bool Init() override { Log("init"); return initResult; }
    void Release() override { Log("release"); }
    void AllocateScreenBuffers(int32_t w, int32_t h) override { Log("allocate " + std::to_string(w) + "x" + std::to_string(h)); }
    void Resize(int32_t w, int32_t h) override { Log("resize " + std::to_string(w) + "x" + std::to_string(h)); }
    void Update() override
    {
        ++updates;
        // The 5 is the exit code that RunMainLoop is expected to hand back, distinct from the 0 of
        // a normal close.
        if (updates == quitAfter) PostQuitMessage(5);
        // Keep this last in Update: closing the window releases and deletes the core, so no member
        // may be touched afterwards.
        if (updates == closeAfter) SendMessage(GetMainWindow()->Handle(), WM_CLOSE, 1, 0);
    }
    void Draw(UDIB*) override { Log("draw"); }
    void PushButton(char16_t) override {}
    void InputKey(char16_t) override {}
    void TouchGesture(int32_t) override {}
    void MouseMoved(int32_t, int32_t) override {}
    bool IsFading() override { return false; }
    void ConfirmQuit() override { Log("confirm quit"); }
    void QuitReplay() override {}
    void DeveloperReport() override {}
    void CopyBacklogToClipboard() override {}
    void SetFps(int32_t f) override
    {
        fps.push_back(f);
        // The base version still runs after the value is recorded, so the fake observes the report
        // without replacing its handling.
        IVKXXCore::SetFps(f);
    }
    void SnapshotBuffers() override {}
    bool SaveSystemData() override { return true; }
    bool LoadSystemData() override { return true; }
    bool SaveGame(int32_t) override { return true; }
    bool LoadGame(int32_t) override { return true; }
    // Recorded separately from "release", so a test can check that both happen and in which order.
    ~FakeCore() override { Log("deleted"); }
};

// A game folder as the working directory, a fresh global state, the fake
// desktop, and the boxes shown.
class StartupFixture : public ::testing::Test {
public:
    // Must tolerate running twice in a row: the test framework calls it once, then a table test
    // calls it again before its first row. It does not empty dir_, so files written by one row are
    // still there for the next.
    void SetUp() override
    {
        // The old object has to go before the new one is built. Assignment alone would construct
        // the new one first and destroy the old one afterwards, which would undo the directory
        // change just made.
        cwd_.reset();
        cwd_ = std::make_unique<ScopedCurrentDir>(dir_.path());
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<CResourceManager>::Reset();
        // The parsed configuration is kept outside the fixture, so sections from an earlier case
        // would otherwise satisfy a later one that leaves them out.
        DeleteConfigSections(GetConfigStore());
        SetGraphicsScreenSize(800, 600);
        WindowDoesNotFit() = 0;
        // Overwrites the pointer without deleting, so no core may be alive at this point; TearDown
        // is what frees it.
        CorePointer() = nullptr;
        ResetLogForTest();
        trace_.clear();
        FakeCore::trace = &trace_;
    }
    void TearDown() override
    {
        // The factory's lambda captures this fixture, so it must not stay installed after the test
        // ends.
        SetCoreFactory(nullptr);
        // Does nothing when no core was made or when the window's destruction already deleted it
        // and cleared the pointer. It comes before the trace pointer is cleared, so the destructor
        // still has somewhere to record.
        delete CorePointer();
        CorePointer() = nullptr;
        FakeCore::trace = nullptr;
        // Every row uses the same instance name, so a lock still held here could make the next
        // start-up look like a second instance.
        GetInstanceLock().Release();
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<CResourceManager>::Reset();
        SetGraphicsScreenSize(800, 600);
        ResetLogForTest();
        cwd_.reset();
    }
    void WriteIni(int displayType = 1)
    {
        CEnvironment e;
        // Repeated calls give the same name within this process; the second-instance test relies
        // on that to compete for the same lock.
        e.instanceName = UniqueInstanceName();
        e.title = u"Game";
        e.displayType = int8_t(displayType);
        dir_.Write(u"vkxx.ini", EncodeStartupSettings(e));
    }
    void WriteCfg(int width = 800, int height = 600) { dir_.Write(u"vkxx.cfg", StartupConfig(width, height)); }
    // A game folder with both files and a fake core, started up to the window.
    bool StartWithCore(int displayType = 1, int width = 800, int height = 600)
    {
        // Both files must exist before StartUp reads them, and the factory must be set before the
        // core is created. Callers install the fake window system first. If StartUp fails, the
        // window step is not attempted.
        WriteIni(displayType);
        WriteCfg(width, height);
        UseCore();
        return StartUp() && CreateMainWindowAndCore(SW_SHOW);
    }
    void UseCore(bool initResult = true)
    {
        // Runs when start-up asks for a core, not here, so core_ is set only once
        // CreateMainWindowAndCore has got that far.
        SetCoreFactory([this, initResult]() -> IVKXXCore* {
            auto* c = new FakeCore;
            c->initResult = initResult;
            core_ = c;
            return c;
        });
    }

    // Declared before cwd_ and therefore destroyed after it, so the folder still exists when the
    // working directory is given up.
    TempDir dir_;
    std::unique_ptr<ScopedCurrentDir> cwd_;
    std::vector<std::string> trace_;
    // Not an owner: CorePointer() holds the core, and this pointer dangles once the window's
    // destruction or TearDown has deleted it.
    FakeCore* core_ = nullptr;
};

using StartUpOrder = StartupFixture;

TEST_F(StartUpOrder, EachFailureShowsItsMessageInOrder)
{
    struct Step {
        const char* name;
        // Takes the fixture by its base type. That works because its members are public; a derived
        // test could not reach protected ones through a base reference.
        std::function<void(StartupFixture&)> prepare;
        const char16_t* message;   // null: start-up succeeds
    };
    FakeWindowSystem::Settings noVideo;
    noVideo.videoWorks = false;
    // The order of rows matters, as files stay in the folder from row to row. The row without
    // vkxx.ini has to come before any that writes it, and the one without vkxx.cfg before the
    // first that writes that.
    const Step steps[] = {
        {"no vkxx.ini", [](StartupFixture&) {}, u"起動設定ファイルの読み込みに失敗しました。"},
        {"short vkxx.ini", [](StartupFixture& f) { f.dir_.Write(u"vkxx.ini", ByteBuilderShortIni()); },
         u"起動設定ファイルの読み込みに失敗しました。"},
        {"no vkxx.cfg", [](StartupFixture& f) { f.WriteIni(); }, u"コンフィギュレーションファイルの読み込みに失敗しました。"},
        {"no default font",
         [](StartupFixture& f) {
             f.WriteIni();
             f.dir_.Write(u"vkxx.cfg", "[main window]\nwidth = 800\nheight = 600\n");
         },
         u"コンフィギュレーションファイルの読み込みに失敗しました。"},
        {"bad cfg line",
         [](StartupFixture& f) {
             f.WriteIni();
             f.dir_.Write(u"vkxx.cfg", "[main window\n");
         },
         u"コンフィギュレーションファイルの読み込みに失敗しました。"},
        {"everything there",
         [](StartupFixture& f) {
             f.WriteIni();
             f.WriteCfg();
         },
         nullptr},
    };
    for (const auto& s : steps) {
        SetUp();
        ScopedFakeWindowSystem fake;
        MessageBoxRecorder boxes;
        s.prepare(*this);
        // One check covers both outcomes: start-up must succeed exactly when the row names no
        // message.
        EXPECT_EQ(StartUp(), s.message == nullptr) << s.name;
        if (s.message) {
            ASSERT_EQ(boxes.boxes.size(), 1u) << s.name;
            EXPECT_EQ(boxes.boxes[0].text, s.message) << s.name;
            EXPECT_EQ(boxes.boxes[0].caption, u"VKXX起動エラー");
            EXPECT_EQ(boxes.boxes[0].style, kMbOk);
            EXPECT_EQ(boxes.boxes[0].owner, nullptr);
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << s.name;
            EXPECT_EQ(GetSystemParameter().title, u"Game");
            EXPECT_EQ(GetSystemParameter().screenWidth, 800);
        }
        TearDown();
    }
    // No video: the window class cannot be registered.
    SetUp();
    ScopedFakeWindowSystem fake(noVideo);
    MessageBoxRecorder boxes;
    // With both files valid, the earlier steps pass and the missing video is the only thing left
    // to fail.
    WriteIni();
    WriteCfg();
    EXPECT_FALSE(StartUp());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"ウィンドウクラスの登録に失敗しました。");
}

// A game size that cannot make a window fails like an unreadable
// configuration, and says why in the log.
TEST_F(StartUpOrder, UnusableGameSizeIsAConfigurationFailure)
{
    struct Case {
        int width, height;
        const char* logged;
    };
    const Case cases[] = {
        {800, 0, "LoadConfiguration : main window の width / height が不正です ( 800, 0 )\n"},
        {-1, 600, "LoadConfiguration : main window の width / height が不正です ( -1, 600 )\n"},
    };
    // The inner block ends the fake window system and the box recorder before TearDown resets the
    // global state.
    for (const auto& c : cases) {
        SetUp();
        {
            ScopedFakeWindowSystem fake;
            MessageBoxRecorder boxes;
            WriteIni();
            WriteCfg(c.width, c.height);
            EXPECT_FALSE(StartUp()) << c.logged;
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, u"コンフィギュレーションファイルの読み込みに失敗しました。");
            // The log is already open when the size is rejected, which is why the reason can be
            // read back although StartUp failed.
            EXPECT_NE(ReadLog(dir_).find(c.logged), std::string::npos) << ReadLog(dir_);
        }
        TearDown();
    }
}

TEST_F(StartUpOrder, SecondInstanceEndsWithoutAMessage)
{
    ScopedFakeWindowSystem fake;
    MessageBoxRecorder boxes;
    // No vkxx.cfg is written on purpose: if StartUp went past the lock, it would fail on the
    // missing file and show a box, which the check below would catch.
    WriteIni();
    // Another process would hold the lock; a second lock object in this one is refused the same way.
    InstanceLock other;
    ASSERT_EQ(other.Acquire(UniqueInstanceName()), InstanceLock::kFirst);
    EXPECT_FALSE(StartUp());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(other.PollRaiseRequest());   // the running one was asked to come forward
    // The configuration was not read.
    EXPECT_EQ(GetSystemParameter().screenWidth, 0);
}

// Start-up reads the whole configuration into the global state: the
// variable databases with their tables, the named positions, the default
// font, and the screen size the image helpers use. The log is opened once,
// so what the configuration wrote stays in it after the window is made.
TEST_F(StartUpOrder, RealConfigurationLeavesTheGlobalStateLoaded)
{
    ScopedFakeWindowSystem fake;
    MessageBoxRecorder boxes;
    WriteIni();
    // The configured names are resolved under anm with .txt added, so "vars" is read from
    // anm/vars.txt. The table "t" in group "common" takes its cells from anm/common.csv.
    dir_.Write(u"vkxx.cfg", StartupConfig(640, 480, "db name = vars\nanchor db = anchors\nmask ratio = 3\n"));
    dir_.Write(u"anm/vars.txt", std::string_view("{ common: { t: \"common\" } }"));
    dir_.Write(u"anm/common.csv", std::string_view("n,a,b\nr,7\n"));   // one cell short: logged, read as 0
    // The entry "none" at 0, 0 is read but must not appear among the anchor positions; the map
    // checked below holds "left" alone.
    dir_.Write(u"anm/anchors.txt", std::string_view("{ left: [100, 200] none: [0, 0] }"));
    UseCore();
    ASSERT_TRUE(StartUp());
    ASSERT_TRUE(CreateMainWindowAndCore(SW_SHOW));
    EXPECT_TRUE(boxes.boxes.empty());

    CSystemParameter& sp = GetSystemParameter();
    EXPECT_EQ(sp.baseDirectory, u"");
    EXPECT_EQ(sp.title, u"Game");
    EXPECT_EQ(sp.screenWidth, 640);
    EXPECT_EQ(sp.screenHeight, 480);
    EXPECT_EQ(sp.maskRatio, 3);
    EXPECT_EQ(sp.forcedAnimeLevel, 1u);
    EXPECT_TRUE(sp.databases.variableDbLoaded);
    IScriptDbTable* table = sp.ScriptDatabase()->FindTable("common", "t");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->Cell(0, 0), nullptr);
    // Cell indices leave out the header line and the name column, so the 7 in the row "r,7" is
    // cell 0, 0.
    EXPECT_EQ(table->Cell(0, 0)[0], 7.0);
    // The cell missing from the file still has storage: the pointer is valid and the value reads
    // 0.
    ASSERT_NE(table->Cell(0, 1), nullptr);
    EXPECT_EQ(table->Cell(0, 1)[0], 0.0);
    EXPECT_EQ(sp.anchorPositions, (std::map<std::u16string, Point>{{u"left", {100, 200}}}));
    EXPECT_EQ(sp.fontWidth, 16);
    EXPECT_EQ(sp.fontHeight, 18);
    EXPECT_EQ(sp.lineLength, 20);
    EXPECT_EQ(GetDefaultFontHolder(), &sp.defaultFont);
    // Starts with no area: the first corner lies at the screen size and the other two values are
    // zero.
    EXPECT_EQ(sp.DirtyRect(), (Rect{640, 480, 0, 0}));
    EXPECT_EQ(GetGraphicsScreenSize(), (Size{640, 480}));
    EXPECT_EQ(GetMainWindow()->GameWidth(), 640);
    EXPECT_EQ(GetMainWindow()->GameHeight(), 480);

    const std::string log = ReadLog(dir_);
    size_t banners = 0;
    // Resumes one character past each hit, so every banner is counted once. A count of one shows
    // that making the window did not open the log again.
    for (size_t at = log.find("===== ["); at != std::string::npos; at = log.find("===== [", at + 1)) ++banners;
    EXPECT_EQ(banners, 1u) << log;
    EXPECT_NE(log.find("のセルの数が合いません(1,2)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("MaximumTouches: "), std::string::npos) << log;
}

// Full screen is tested first, then the style the fake window system last received. A "?" equals
// no expected mode, so an unforeseen style fails the comparison.
std::string ModeOf(FakeWindowSystem& f)
{
    return GetMainWindow()->IsFullScreen() ? "full" : (f.style == MainWindow::kWindowedStyle ? "windowed" : "?");
}

using WindowDecision = StartupFixture;

TEST_F(WindowDecision, WindowedOrFullScreenFromSizeAndSavedMode)
{
    struct Case {
        const char* name;
        int type;
        // The size inside the frame. 1904 + 16 = 1920 and 1042 + 38 = 1080 equal the monitor and
        // go full screen, while 1903 x 1041 gives 1919 x 1079 and stays windowed. One side is
        // enough: 1904 x 600 is too wide though its height fits.
        int32_t gw, gh;
        uint8_t savedMode;
        std::string mode;
        // Set only in the row where display type 0 meets a game too large for the monitor; type 1
        // goes full screen in the same situation and leaves it 0.
        uint8_t doesNotFit;
    };
    // The fake monitor is 1920 x 1080; the frame adds 16 x 38.
    const Case cases[] = {
        {"fits", 1, 800, 600, 0, "windowed", 0},
        {"saved full screen", 2, 800, 600, 1, "full", 0},
        {"equal counts as not fitting", 1, 1904, 1042, 0, "full", 0},
        {"one pixel smaller fits", 1, 1903, 1041, 0, "windowed", 0},
        {"type 0 too large", 0, 1904, 600, 0, "full", 1},
        {"type 0 fits", 0, 800, 600, 0, "windowed", 0},
    };
    for (const auto& c : cases) {
        SetUp();
        {
            ScopedFakeWindowSystem fake;
            WriteIni(c.type);
            WriteCfg(c.gw, c.gh);
            UseCore();
            ASSERT_TRUE(StartUp()) << c.name;
            // Set between the two stages: StartUp has filled the parameters by now, and creating
            // the window reads this one and writes back the mode actually used. In the row with
            // 1904 x 1042 it goes in as 0 and comes out as 1.
            GetSystemParameter().screenMode = c.savedMode;
            ASSERT_TRUE(CreateMainWindowAndCore(SW_SHOW)) << c.name;
            EXPECT_EQ(ModeOf(*fake), c.mode) << c.name;
            EXPECT_EQ(GetSystemParameter().screenMode, c.mode == "full" ? 1 : 0) << c.name;
            EXPECT_EQ(WindowDoesNotFit(), c.doesNotFit) << c.name;
            EXPECT_EQ(trace_, std::vector<std::string>{"init"}) << c.name;
            EXPECT_EQ(fake->title, u"Game Portable Edition");
        }
        TearDown();
    }
}

TEST_F(WindowDecision, DisplayTypeZeroChangesTheResolutionInstead)
{
    FakeWindowSystem::Settings s;
    // The list contains the exact game size, so display type 0 has an 800 x 600 mode to switch to.
    s.modes = {{1920, 1080, 32, 60}, {1024, 768, 32, 60}, {800, 600, 32, 60}};
    ScopedFakeWindowSystem fake(s);
    WriteIni(0);
    WriteCfg();
    UseCore();
    ASSERT_TRUE(StartUp());
    GetSystemParameter().screenMode = 1;
    ASSERT_TRUE(CreateMainWindowAndCore(SW_SHOW));
    EXPECT_NE(std::find(fake->calls.begin(), fake->calls.end(), "mode 800x600@60"), fake->calls.end());
    // The new mode covers the screen: the window is not turned into a pop-up here.
    EXPECT_FALSE(GetMainWindow()->IsFullScreen());
}

TEST_F(WindowDecision, FailedCoreInitClosesTheWindow)
{
    ScopedFakeWindowSystem fake;
    WriteIni();
    WriteCfg();
    UseCore(false);
    ASSERT_TRUE(StartUp());
    EXPECT_FALSE(CreateMainWindowAndCore(SW_SHOW));
    // Release is called even though Init failed, and deletion follows it.
    EXPECT_EQ(trace_, (std::vector<std::string>{"init", "release", "deleted"}));
    EXPECT_EQ(CorePointer(), nullptr);
    EXPECT_EQ(fake->handle, nullptr);   // destroyed
}

TEST_F(WindowDecision, WithoutACoreOneBlackFrameIsShown)
{
    ScopedFakeWindowSystem fake;
    WriteIni(1);
    WriteCfg(320, 240);
    ASSERT_TRUE(StartUp());
    // False although a frame was shown: without a core there is nothing for the main loop to run.
    EXPECT_FALSE(CreateMainWindowAndCore(SW_SHOW));
    ASSERT_EQ(fake->blits.size(), 1u);
    EXPECT_EQ(fake->blits[0].dst, (Rect{0, 0, 320, 240}));
    EXPECT_EQ(fake->blits[0].firstPixel, 0xFF000000u);
}

// A driver that never reports the focus (the headless ones): start-up makes
// the window active itself, so input reaches the game; otherwise it waits
// for the platform to say so.
TEST_F(WindowDecision, HeadlessDriversGetTheWindowActivated)
{
    // The passes share one SetUp, so the main window object carries over from the first to the
    // second.
    for (bool focusEvents : {false, true}) {
        FakeWindowSystem::Settings s;
        s.focusEvents = focusEvents;
        ScopedFakeWindowSystem fake(s);
        WriteIni(1);
        WriteCfg(320, 240);
        ASSERT_TRUE(StartUp());
        CreateMainWindowAndCore(SW_SHOW);
        EXPECT_EQ(GetMainWindow()->IsActive(), !focusEvents);
        // Without this the active flag from the first pass would remain, and the second pass,
        // which expects an inactive window, would fail.
        GetMainWindow()->SetActive(false);
    }
}

// A game size whose frame cannot be allocated: no frame, a log line, and the
// start-up ends as it would without a core instead of aborting.
TEST_F(WindowDecision, BlackFrameTooLargeToMakeIsSkipped)
{
    ScopedFakeWindowSystem fake;
    WriteIni(1);
    // Both sides are positive, so StartUp accepts them, but the frame would need 4 * 10^18 pixels.
    WriteCfg(2000000000, 2000000000);
    ASSERT_TRUE(StartUp());
    EXPECT_FALSE(CreateMainWindowAndCore(SW_SHOW));
    EXPECT_TRUE(fake->blits.empty());
    EXPECT_NE(ReadLog(dir_).find("PresentBlackFrame : "), std::string::npos) << ReadLog(dir_);
}

TEST_F(WindowDecision, LargestGameSizeKeepsWindowArithmeticDefined)
{
    // The window's outer size and its centring stay defined (the sanitizer
    // build checks) for a size at the end of the integer range.
    ScopedFakeWindowSystem fake;
    WriteIni(1);
    WriteCfg(2147483647, 2147483647);
    ASSERT_TRUE(StartUp());
    EXPECT_FALSE(CreateMainWindowAndCore(SW_SHOW));
    int32_t w = 0, h = 0;
    ASSERT_TRUE(GetMainWindow()->ClientToWindowSize(w, h, 2147483647, 2147483647));
    // Adding the 16 of the frame in 32 bits would wrap 2147483647 to -2147483633, so a positive
    // result is enough to tell; the exact value is left open.
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
}

using FourThree = StartupFixture;

TEST_F(FourThree, TogglesBetweenTheConfiguredAndTheFourThreeHeight)
{
    struct Case {
        const char* name;
        int32_t w, h;
        uint8_t enabled;
        // The 4:3 height is width * 3 / 4: 1280 gives 960, so 720 changes to 960 and back. 800
        // gives 600, which is already the height, so toggling changes nothing.
        std::vector<int32_t> heights;   // after start-up, then after each toggle
    };
    const Case cases[] = {
        {"wide screen", 1280, 720, 1, {720, 960, 720}},
        {"square view off", 1280, 720, 0, {720, 720, 720}},
        {"already 4:3", 800, 600, 1, {600, 600, 600}},
    };
    for (const auto& c : cases) {
        SetUp();
        {
            ScopedFakeWindowSystem fake;
            WriteIni();
            WriteCfg(c.w, c.h);
            UseCore();
            ASSERT_TRUE(StartUp());
            GetSystemParameter().aspectFitEnabled = c.enabled;
            ASSERT_TRUE(CreateMainWindowAndCore(SW_SHOW));
            std::vector<int32_t> heights{GetMainWindow()->GameHeight()};
            ToggleFourThreeView();
            heights.push_back(GetMainWindow()->GameHeight());
            ToggleFourThreeView();
            heights.push_back(GetMainWindow()->GameHeight());
            EXPECT_EQ(heights, c.heights) << c.name;
            // Each effective toggle must first request 0x0 buffers and then resize to the new
            // height. The calls are not checked for rows whose height stays the same.
            if (c.heights[1] != c.heights[0]) {
                EXPECT_EQ(trace_, (std::vector<std::string>{"init", "allocate 0x0", "resize 1280x960", "allocate 0x0",
                                                            "resize 1280x720"}));
            }
        }
        TearDown();
    }
}

TEST_F(FourThree, SavedStateAppliesAtStartAndGoesFullScreenWhenTooTall)
{
    FakeWindowSystem::Settings s;
    // At 720 the window would fit, being 1296 x 758 with its frame. At 960 it is 998 high against
    // 768, so full screen shows that the 4:3 height is applied before the fit is decided.
    s.monitor = Rect{0, 0, 1366, 768};
    s.work = s.monitor;
    ScopedFakeWindowSystem fake(s);
    WriteIni();
    WriteCfg(1280, 720);
    UseCore();
    ASSERT_TRUE(StartUp());
    GetSystemParameter().aspectState = 1;
    ASSERT_TRUE(CreateMainWindowAndCore(SW_SHOW));
    EXPECT_EQ(GetMainWindow()->GameHeight(), 960);
    EXPECT_TRUE(GetMainWindow()->IsFullScreen());
}

using MainLoop = StartupFixture;

TEST_F(MainLoop, MessagesFirstThenFramesAndOneFpsReportASecond)
{
    // The second start lies 256 ms before a 32-bit millisecond counter wraps to 0, so the frames
    // run across the wrap and must still give the same reports.
    for (uint32_t start : {5000u, 0xFFFFFF00u}) {
        SetUp();
        {
            ScopedFakeWindowSystem fake;
            ASSERT_TRUE(StartWithCore());
            ManualClock clock;
            clock.SetMilliseconds(start);
            ScopedClock use(clock);
            core_->quitAfter = 2500;
            core_->SetShowFps(1);
            PostMessage(GetMainWindow()->Handle(), WM_PAINT, 0, 0);
            EXPECT_EQ(RunMainLoop(), 5);
            // The paint came before the first frame; the first idle pass reports at once.
            EXPECT_EQ(trace_, (std::vector<std::string>{"init", "draw"}));
            // The clock moves one millisecond per frame, so 2500 frames last 2.5 seconds: a report
            // of 0 at once, then 1000 after each full second. The last 500 frames do not complete
            // a second and go unreported.
            EXPECT_EQ(core_->fps, (std::vector<int32_t>{0, 1000, 1000}));
            EXPECT_EQ(fake->title, u"Game Portable Edition[1000fps]");
            EXPECT_EQ(core_->updates, 2500);
        }
        TearDown();
    }
}

TEST_F(MainLoop, DestroyingTheWindowReleasesTheCoreAndQuits)
{
    ScopedFakeWindowSystem fake;
    ASSERT_TRUE(StartWithCore());
    // Escape asks; a close with wParam 1 destroys without asking.
    PostMessage(GetMainWindow()->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    // Messages are handled in the order posted, so the Escape request is recorded first. The fake
    // only notes it, and this close is what ends the loop.
    PostMessage(GetMainWindow()->Handle(), WM_CLOSE, 1, 0);
    EXPECT_EQ(RunMainLoop(), 0);
    EXPECT_EQ(trace_, (std::vector<std::string>{"init", "confirm quit", "release", "deleted"}));
    EXPECT_EQ(CorePointer(), nullptr);
}

// The whole start-up and loop on SDL's dummy driver, ended by the core closing the window.
TEST_F(MainLoop, RunsHeadlessOnTheRealWindowSystem)
{
    // Drops the window object used with the fake system before the real one is chosen, so nothing
    // from earlier tests carries over.
    ProcessWide<MainWindow>::Reset();
    SetWindowSystem(nullptr);
    if (!GetWindowSystem().Init()) GTEST_SKIP() << "no video driver";
    WriteIni(3);
    WriteCfg(320, 240);
    UseCore();
    ASSERT_TRUE(StartUp());
    ASSERT_TRUE(CreateMainWindowAndCore(SW_SHOW));
    core_->closeAfter = 20;
    EXPECT_EQ(RunMainLoop(), 0);
    EXPECT_EQ(trace_.back(), "deleted");
    EXPECT_EQ(CorePointer(), nullptr);
    EXPECT_EQ(GetMainWindow()->DisplayType(), 2);   // no accelerated renderer here
    // Leaves no window tied to the real system behind for tests that run later in this process.
    ProcessWide<MainWindow>::Reset();
    SetWindowSystem(nullptr);
}

// The real program under the dummy video driver: every display type starts
// the game, windowed or full screen, runs its frames and ends when the
// script does.
TEST(ProgramSmoke, StartsHeadlessInEveryDisplayType)
{
    // The expected text is a piece of the child's log. Type 3 reports that its canvas could not be
    // set up yet still runs, and when too large for the display it enters full screen as type 2.
    struct Case {
        int type;
        int32_t w, h;
        const char* expected;
    };
    const Case cases[] = {
        {0, 640, 480, "全画面表示タイプ : 0\n"},
        {1, 640, 480, "全画面表示タイプ : 1\n"},
        {2, 640, 480, "全画面表示タイプ : 2\n"},
        {3, 640, 480, "Canvasの初期化に失敗しました。\n"},
        // Larger than the dummy display: full screen.
        {2, 1920, 1080, "ToFullScreenMode[2]"},
        {0, 1920, 1080, "ToFullScreenMode[0]"},
        {3, 1920, 1080, "ToFullScreenMode[2]"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        CEnvironment e;
        // The process id keeps test runs going on at the same time from taking each other for a
        // second instance.
        e.instanceName = WideFromUtf8("ProgramSmoke-" + std::to_string(::getpid()) + "-" + std::to_string(c.type));
        e.displayType = int8_t(c.type);
        dir.Write(u"vkxx.ini", EncodeStartupSettings(e));
        // The [system] section is appended after the default font, so it starts a section of its
        // own and leaves [main window] intact.
        dir.Write(u"vkxx.cfg", StartupConfig(c.w, c.h) + "[system]\ndisable audio = 1\n");
        std::string error;
        // Two yields let the script run over several frames before exit ends the program by
        // itself, so the command returns without outside help.
        ASSERT_TRUE(AssembleScriptFile("boot:\n yield\n yield\n exit\n", dir / u"vkxx.dat", error)) << error;
        std::string out;
        // Error output is merged in, so the check for empty output also catches a start-up error,
        // which the program prints as its caption in brackets and the text.
        const int rc = RunCommand("cd '" + dir.native() + "' && SDL_VIDEODRIVER=dummy " + VKXX_PROGRAM_PATH + " 2>&1", &out);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_EQ(out, "") << c.type;
        const std::string log = ReadLog(dir);
        EXPECT_NE(log.find(c.expected), std::string::npos) << log;
        EXPECT_NE(log.find("CVKXXCoreBasic::Init > end\n"), std::string::npos) << log;
        EXPECT_NE(log.find("CVKXXCoreBasic::Release > end\n"), std::string::npos) << log;
    }
}

TEST(ProgramSmoke, MissingSettingsShowTheStartupError)
{
    TempDir dir;
    std::string out;
    // The exit code is 0 even when start-up fails, so the printed message is what shows the
    // failure.
    EXPECT_EQ(RunCommand("cd '" + dir.native() + "' && " + VKXX_PROGRAM_PATH + " 2>&1", &out), 0);
    EXPECT_NE(out.find("[VKXX起動エラー] 起動設定ファイルの読み込みに失敗しました。"), std::string::npos) << out;
}

TEST(ProgramSmoke, SecondInstanceAsksTheFirstAndEndsQuietly)
{
    const std::u16string name = WideFromUtf8("ProgramSmoke-lock-" + std::to_string(::getpid()));
    TempDir dir;
    CEnvironment e;
    e.instanceName = name;
    dir.Write(u"vkxx.ini", EncodeStartupSettings(e));
    dir.Write(u"vkxx.cfg", StartupConfig(320, 240));
    // This process plays the running game.
    InstanceLock running;
    ASSERT_EQ(running.Acquire(name), InstanceLock::kFirst);
    std::string out;
    // Returns only after the child has ended, so its raise request is already waiting when it is
    // polled below.
    EXPECT_EQ(RunCommand("cd '" + dir.native() + "' && " + VKXX_PROGRAM_PATH + " 2>&1", &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(running.PollRaiseRequest());
    EXPECT_FALSE(FileExists(dir / u"vkxx.log"));   // it stopped before the configuration
    // Once the first one is gone the next starts normally, and lets go at its end.
    running.Release();
    EXPECT_EQ(RunCommand("cd '" + dir.native() + "' && " + VKXX_PROGRAM_PATH + " 2>&1", &out), 0);
    EXPECT_TRUE(FileExists(dir / u"vkxx.log"));
    // Getting the lock as the first holder again shows that the finished child no longer holds it.
    EXPECT_EQ(running.Acquire(name), InstanceLock::kFirst);
}

} // namespace
