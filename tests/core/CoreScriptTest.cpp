// The script executor, messages, waits, skip, auto, fades and the text
// commands, on scripts built by the assembler, with a layer manager and a
// sound port that record what they are asked to do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/ImageFixtures.h"
#include "base/ResourceManager.h"
#include "base/MainWindow.h"
#include "base/Singleton.h"
#include "core/CoreBasic.h"
#include "core/CoreSound.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "media/VoiceManager.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "scene/CameraController.h"
#include "scene/MessageWindow.h"
#include "scene/WindowEnvironment.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowManager.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "tools/lib/ScriptAssembler.h"

namespace {

// Screen size in pixels, shared by the system parameters, the compositor buffers and, in the
// window tests, the base picture and the graphics size.
constexpr int32_t kW = 64, kH = 48;

// A null name becomes "(null)", because building a std::string from a null pointer is undefined,
// and the recorded call then shows that null was passed.
std::string Narrow(const char16_t* s) { return s ? Utf8FromWide(s) : std::string("(null)"); }

// A speaker id back as its two characters.
std::string Speaker(uint32_t id)
{
    // The first character sits in the low 16 bits: 0x00350030 gives 0x0030 and 0x0035, which print
    // as "05".
    std::u16string s{char16_t(id & 0xFFFF), char16_t(id >> 16)};
    return Utf8FromWide(s);
}

// One list is shared by the layer, sound and core doubles and the compositor's present callback,
// so a test can compare the order of calls across them. It outlives a single test, so SetUp has to
// clear it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

class RecordingLayers : public CVKXXObjectManagerBasic {
public:
    // The creating calls hand out the address of this one node, so it lives as long as the
    // manager. A test sets node.state before running the script to choose how a creation appears
    // to have ended.
    LayerNode node;
    bool changeResult = true;
    // The answer of HasTasks. Setting it to true stands for an image action that is still running.
    bool tasks = false;

    LayerNode* CreateLayer(int32_t type, const char16_t* name, int32_t x, int32_t y, int32_t state) override
    {
        Record("CreateLayer", type, Narrow(name), x, y, state);
        return &node;
    }
    // The comma operator records first and then yields the result, which keeps each double to one
    // statement.
    bool SwapLayers(int32_t a, int32_t b) override { return Record("SwapLayers", a, b), true; }
    bool ChangeImage(int32_t i, const char16_t* name) override { return Record("ChangeImage", i, Narrow(name)), changeResult; }
    void SetLayerState(int32_t i, int32_t state) override { Record("SetLayerState", i, state); }
    void ImageAction(int32_t i, int32_t type, int32_t time, int32_t a, int32_t b, int32_t count) override
    {
        Record("ImageAction", i, type, time, a, b, count);
    }
    void ImageActionScript(int32_t i, const char16_t* name, int32_t offset) override
    {
        Record("ImageActionScript", i, Narrow(name), offset);
    }
    void SetCell(int32_t i, int32_t cell, int32_t count) override { Record("SetCell", i, cell, count); }
    LayerNode* AddFilterNode(int32_t kind, int32_t p1, int32_t p2, int32_t state) override
    {
        return Record("AddFilterNode", kind, p1, p2, state), &node;
    }
    void StopAction(int32_t i) override { Record("StopAction", i); }
    LayerNode* ReplaceLayer(int32_t i, const char16_t* name, int32_t type, int32_t x, int32_t y) override
    {
        return Record("ReplaceLayer", i, Narrow(name), type, x, y), &node;
    }
    bool SetPart(int32_t i, const char16_t* text) override { return Record("SetPart", i, Narrow(text)), false; }
    void SetColourOpsEnabled(uint8_t on) override { Record("SetColourOpsEnabled", int32_t(on)); }
    void SetColourOpA(const char16_t* text) override { Record("SetColourOpA", Narrow(text)); }
    bool HasTasks() const override { return tasks; }

private:
    // Joins the name and the arguments with single spaces, from left to right:
    // Record("SwapLayers", 2, 5) stores "SwapLayers 2 5". Text has overloads for strings and
    // integers only, so wide names go through Narrow first.
    template <class... A>
    static void Record(const char* what, const A&... a)
    {
        std::string s = what;
        ((s += " " + Text(a)), ...);
        Calls().push_back(s);
    }
    static std::string Text(const std::string& s) { return s; }
    static std::string Text(int32_t v) { return std::to_string(v); }
};

class RecordingSound : public CoreSound {
public:
    // Seconds, not milliseconds: the message test sets 3.5 and expects an automatic wait of 3500.
    float longest = 0.0f;
    // The answer of IsNamedVoicePlaying. It matters to the test for voice mode 3.
    bool named = false;

    bool PlayBgm(const char16_t* name, float fade, bool loop) override
    {
        return Add("PlayBgm " + Narrow(name) + " " + Num(fade) + (loop ? " loop" : " once")), true;
    }
    void StopBgm(float fade) override { Add("StopBgm " + Num(fade)); }
    bool PlaySe(const char16_t* name, int32_t loops) override { return Add("PlaySe " + Narrow(name) + " " + std::to_string(loops)), true; }
    void StopSe(const char16_t* name) override { Add("StopSe " + Narrow(name)); }
    void StopSeChannel(int32_t type) override { Add("StopSeChannel " + std::to_string(type)); }
    // The words "keep" and "load" are added only when their flag is true, so a plain start reads
    // "PlayVoice 4 01a". The returned id is made from the name, which gives the core a speaker to
    // remember without a sound device.
    uint32_t PlayVoice(int32_t type, const char16_t* name, bool keep, bool load) override
    {
        Add("PlayVoice " + std::to_string(type) + " " + Narrow(name) + (keep ? " keep" : "") + (load ? " load" : ""));
        return SpeakerIdOf(name);
    }
    void StopVoices(int32_t type, bool keep) override { Add("StopVoices " + std::to_string(type) + (keep ? " keep" : "")); }
    void StopBgv(uint32_t id) override { Add("StopBgv " + Speaker(id)); }
    void DropDetachedVoices() override { Add("DropDetachedVoices"); }
    float LongestVoice() override { return longest; }
    bool IsNamedVoicePlaying() override { return named; }
    void SetPan(uint32_t id, float pan) override { Add("SetPan " + Speaker(id) + " " + Num(pan)); }
    void ResetPans() override { Add("ResetPans"); }

private:
    static void Add(std::string s) { Calls().push_back(std::move(s)); }
    static std::string Num(float v)
    {
        char b[32];
        // %g leaves out trailing zeros, so 2.0 is recorded as "2" and 0.5 as "0.5". The expected
        // strings rely on this form.
        std::snprintf(b, sizeof b, "%g", double(v));
        return b;
    }
};

// The operations of the other groups record that they were called.
class TestCore : public CVKXXCoreBasic {
public:
    // Redraws are counted here and kept out of Calls(), so exact comparisons of the call list do
    // not depend on how often the screen is drawn.
    int draws = 0;
    // One result for all three mode entries. Setting it to false lets a test see what the core
    // does when an entry fails.
    bool enterResult = true;
    void Draw(UDIB*) override { ++draws; }
    bool ReturnToTitle() override { return Calls().push_back("ReturnToTitle"), true; }
    void ConfirmQuit() override { Calls().push_back("ConfirmQuit"); }
    void QuitReplay() override { Calls().push_back("QuitReplay"); }
    void AutoSave() override { Calls().push_back("AutoSave"); }
    bool OpenChoice() override { return Calls().push_back("OpenChoice"), true; }
    bool EnterMap() override { return Calls().push_back("EnterMap"), enterResult; }
    bool EnterTitle() override { return Calls().push_back("EnterTitle"), enterResult; }
    bool EnterCustomMap() override { return Calls().push_back("EnterCustomMap"), enterResult; }
    int32_t OpenScreenByScript(int32_t id, int32_t page) override
    {
        Calls().push_back("OpenScreenByScript " + std::to_string(id) + " " + std::to_string(page));
        return 1;
    }
};

// Records the crossfade levels and draws nothing.
class LevelEffect : public CEffect {
public:
    using CEffect::CEffect;
    std::vector<int> levels;
    // The buffers stay untouched and true is returned, so a fade goes on while only its levels are
    // kept, in the order drawn.
    bool Crossfade(uint32_t*, const uint32_t*, const uint32_t*, int a) override { return levels.push_back(a), true; }
};

class CoreScriptTest : public ::testing::Test {
protected:
    LogCapture log;
    MessageBoxRecorder boxes;
    platform::ManualClock clock;
    // Members are built in the order of declaration, so the clock must stand above the scope that
    // refers to it, and it also outlives that scope.
    platform::ScopedClock useClock{clock};
    // These three pointers own nothing. The objects belong to the process-wide holders and the
    // compositor, so the pointers are good only from SetUp until the next ResetAll.
    RecordingLayers* layers = nullptr;
    RecordingSound* sound = nullptr;
    LevelEffect* effect = nullptr;
    std::unique_ptr<TestCore> core;

    // Some tests call SetUp and TearDown themselves for each table row, so SetUp must give a fresh
    // state even when it runs twice in a row. The doubles are installed before the core is made,
    // so the core cannot meet the default ones.
    void SetUp() override
    {
        ResetAll();
        Calls().clear();
        // Deadlines in the tests are absolute times on this clock: a wait of 500 ms ends at
        // 100500. The clock moves only when a test advances it.
        clock.SetMilliseconds(100000);
        auto l = std::make_unique<RecordingLayers>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        layers = l.get();
        ProcessWide<CVKXXObjectManagerBasic>::Replace(std::move(l));
        auto s = std::make_unique<RecordingSound>();
        sound = s.get();
        ProcessWide<CoreSound>::Replace(std::move(s));
        CSystemParameter& sp = GetSystemParameter();
        sp.screenWidth = kW;
        sp.screenHeight = kH;
        ScreenCompositor& c = GetScreenCompositor();
        // The effect takes the height first, while AllocateBuffers below takes the width first.
        auto e = std::make_unique<LevelEffect>(kH, kW);
        effect = e.get();
        c.SetEffect(std::move(e));
        // When this fails, SetUp returns before the core exists, and gtest then does not run the
        // test body.
        ASSERT_TRUE(c.AllocateBuffers(kW, kH));
        // Each picture sent to the screen adds one entry, which is how the flash opcode can be
        // checked without a window.
        c.present = [](const UDIB&) { Calls().push_back("Present"); };
        core = std::make_unique<TestCore>();
    }
    void TearDown() override
    {
        // The core is destroyed while the layers, the sound and the parameters still exist, so its
        // destructor cannot meet objects that are already reset.
        core.reset();
        ResetAll();
        // Key states are global too. A key left down would otherwise still be down in the next
        // test.
        platform::ResetKeyState();
    }
    // Runs both before and after a test, so state left by another suite in the same process does
    // not get in and nothing of this one gets out.
    static void ResetAll()
    {
        ProcessWide<ScreenCompositor>::Reset();
        ProcessWide<CVKXXObjectManagerBasic>::Reset();
        ProcessWide<CoreSound>::Reset();
        ProcessWide<UWindowManager>::Reset();
        ProcessWide<CameraController>::Reset();
        ProcessWide<ScreenStateFlags>::Reset();
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<MainWindow>::Reset();
        ProcessWide<ConfigStore>::Reset();
        ProcessWide<WindowEnvironment>::Reset();
        ProcessWide<CResourceManager>::Reset();
    }

    // The script "boot:" followed by the lines.
    void Load(const std::string& lines)
    {
        std::vector<uint8_t> image;
        std::string error;
        // The two globals exist so that Var and the text commands have @x and @r to work on. The
        // label boot gives the lines a target that is present in each script, as in "mark boot" or
        // "option 0 boot".
        ASSERT_TRUE(AssembleScript(".global @x\n.global @r\nboot:\n" + lines + "\n", image, error)) << error;
        CSystemParameter& sp = GetSystemParameter();
        ASSERT_TRUE(sp.script.InitFromBytes(std::move(image)));
        // The interpreter is attached only after the bytes are loaded, and it holds a pointer to
        // the script inside the system parameters, so both live until ResetAll.
        sp.interpreter.Attach(&sp.script, sp.ScriptDatabase());
    }
    // Returns a reference, so tests can set a variable as well as read it. The name must be one
    // that the script declares, here @x or @r, because the result is dereferenced at once.
    static int32_t& Var(const char16_t* name) { return *GetSystemParameter().script.ReferVariable(name); }
    static uint32_t& Flags() { return GetScreenStateFlags().word0; }
    static int32_t State() { return GetSystemParameter().gameState; }
    static void Config(std::string_view text) { ASSERT_TRUE(ParseConfigText(GetConfigStore(), text)); }
    // Runs a text command directly, without an instruction in the script. Tests load a small
    // script first, so that the variables named in the command exist.
    bool Command(const char16_t* text, int32_t index = 0) { return core->SystemCommand(text, index); }
};

// ---- Opcodes ----

struct OpcodeCase {
    const char* line;
    // The complete list expected, in order. An empty list means that the instruction calls none of
    // the doubles.
    std::vector<std::string> calls;
    // Whether pendingUpdateWarning is non-zero after the instruction. In the table it is set by
    // the layer, filter and action rows, but not by part, sound or flow.
    bool warning;
};

TEST_F(CoreScriptTest, EachOpcodeCallsItsLayerOrPlayerOperationWithTheArguments)
{
    // Times for music are tenths of a second, so 20 becomes a fade of 2 and 5 becomes 0.5. A
    // leading "*" plays the music once instead of looping. For layer.action the kind decides which
    // arguments count: kind 3 passes 0 for the last one, kind 4 passes zeros for all, kind 6
    // splits "jump,12" into name and offset with 0 when there is no comma, and kind 7 becomes
    // SetCell. A flash count of 2 presents four pictures.
    const OpcodeCase cases[] = {
        {"layer.new \"bg\" 1", {"CreateLayer 1 bg 0 0 0"}, true},
        {"layer.newat \"ch\" 3 10 20", {"CreateLayer 3 ch 10 20 0"}, true},
        {"layer.swap 2 5", {"SwapLayers 2 5"}, true},
        {"layer.image 4 \"face\"", {"ChangeImage 4 face"}, true},
        {"layer.state 3 -1", {"SetLayerState 3 -1"}, true},
        {"layer.action 2 1 10 5 6 3", {"ImageAction 2 1 10 5 6 3"}, true},
        {"layer.action 2 3 10 5 6 3", {"ImageAction 2 3 10 5 6 0"}, true},
        {"layer.action 2 4 9 9 9 9", {"ImageAction 2 4 0 0 0 0"}, true},
        {"layer.action 2 6 \"jump,12\"", {"ImageActionScript 2 jump 12"}, true},
        {"layer.action 2 6 \"jump\"", {"ImageActionScript 2 jump 0"}, true},
        {"layer.action 2 7 3 4", {"SetCell 2 3 4"}, true},
        {"filter 1 50 60", {"AddFilterNode 1 50 60 0"}, true},
        {"action.stop -1", {"StopAction -1"}, true},
        {"layer.replace 1 \"bg2\" 1 5 6", {"ReplaceLayer 1 bg2 1 5 6"}, true},
        {"part 2 \"hat\"", {"SetPart 2 hat"}, false},
        {"bgm.play 20 \"theme\"", {"PlayBgm theme 2 loop"}, false},
        {"bgm.play 20 \"*jingle\"", {"PlayBgm jingle 2 once"}, false},
        {"bgm.stop 5", {"StopBgm 0.5"}, false},
        {"se.loop \"rain\"", {"PlaySe rain -1"}, false},
        {"se.stop -1", {"StopSeChannel 3"}, false},
        {"se.stop \"rain\"", {"StopSe rain"}, false},
        {"bgv.play \"05sigh\"", {"PlayVoice 5 05sigh"}, false},
        {"bgv.stop -1", {"StopVoices 5"}, false},
        {"bgv.stop \"05sigh\"", {"StopBgv 05"}, false},
        {"se.play \"door\" 2", {"PlaySe door 2"}, false},
        {"voice \"01a\" \"02b\"", {"PlayVoice 4 01a", "PlayVoice 4 02b"}, false},
        {"flash 255 0 0 2", {"Present", "Present", "Present", "Present"}, false},
        {"end", {"ReturnToTitle"}, false},
        {"quit", {"ConfirmQuit"}, false},
        {"scene -1", {"QuitReplay"}, false},
        {"yield", {}, false},
    };
    for (const OpcodeCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Each row starts from a fresh fixture, so a remembered sound or a warning of one row
        // cannot change the next.
        SetUp();
        Load(c.line);
        // Cleared after loading, so that only calls made by ExecuteScript are compared.
        Calls().clear();
        EXPECT_TRUE(core->ExecuteScript());
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(core->pendingUpdateWarning != 0, c.warning);
        TearDown();
    }
}

TEST_F(CoreScriptTest, OneOutsideOpcodeAFrameWhileMarkersGoOnInTheSameFrame)
{
    // The first frame passes one marker and stops after layer "a". The second passes two markers
    // and stops after layer "b". Two calls after two frames show that markers do not use up a
    // frame.
    Load("mark boot\nlayer.new \"a\" 1\nmark boot\nmark boot\nlayer.new \"b\" 1");
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(Calls(), std::vector<std::string>{"CreateLayer 1 a 0 0 0"});
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(Calls().back(), "CreateLayer 1 b 0 0 0");
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(CoreScriptTest, QuitAsksAgainEveryFrameUntilAnswered)
{
    Load("quit");
    // The double only records the question and closes nothing, so the script stays on the same
    // instruction and asks again: three frames, three entries.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ConfirmQuit", "ConfirmQuit", "ConfirmQuit"}));
}

TEST_F(CoreScriptTest, ALoopingSoundAlreadyPlayingIsNotStartedTwice)
{
    // Four frames give three calls, because the second se.loop finds "rain" in the sound list. The
    // stop takes it out of the list, so the last se.loop starts it again and leaves one entry.
    Load("se.loop \"rain\"\nse.loop \"rain\"\nse.stop \"rain\"\nse.loop \"rain\"");
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PlaySe rain -1", "StopSe rain", "PlaySe rain -1"}));
    EXPECT_EQ(core->soundList.size(), 1u);
}

TEST_F(CoreScriptTest, MusicAndBackgroundVoicesAreRemembered)
{
    Load("bgm.play 10 \"theme\"\nbgv.play \"05sigh\"\nbgm.stop 0\nbgv.stop \"05sigh\"");
    ASSERT_TRUE(core->ExecuteScript());
    // What is remembered is the text argument of the instruction, an index into the script's
    // strings, and not the name itself. It is -1 when no music is set.
    EXPECT_EQ(core->bgmIndex, GetSystemParameter().script.Argument(2));
    EXPECT_GE(core->bgmIndex, 0);
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(core->backgroundVoices.size(), 1u);
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(core->bgmIndex, -1);
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_TRUE(core->backgroundVoices.empty());
    EXPECT_EQ(log.Count(u"BGM : theme\n"), 1u);
}

TEST_F(CoreScriptTest, SoundAndVoicesAreLeftOutWhileSkipping)
{
    Flags() |= ScreenStateFlags::kSkip;
    // The layer instruction comes last to show that the script moved past both sound instructions,
    // although neither reached the player.
    Load("se.play \"door\" 0\nvoice \"01a\"\nlayer.new \"a\" 1");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(Calls(), std::vector<std::string>{"CreateLayer 1 a 0 0 0"});
    EXPECT_TRUE(core->speakingVoices.empty());
}

TEST_F(CoreScriptTest, ATextIndexWithoutStringLogsAndDoesNothing)
{
    // No string has the index 999. Each of the four instructions using it logs one line and is
    // passed over, and the last instruction still runs. The missing music must not be remembered
    // either, so bgmIndex stays -1.
    Load("layer.new 999 1\nbgm.play 10 999\ncommand 999\ntiming 999\nlayer.new \"a\" 1");
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(Calls(), std::vector<std::string>{"CreateLayer 1 a 0 0 0"});
    EXPECT_EQ(log.Count(u"文字列999は存在しません"), 4u);
    EXPECT_EQ(core->bgmIndex, -1);
}

TEST_F(CoreScriptTest, ATruncatedInstructionEndsTheScriptWithoutPlaying)
{
    Load(".bytes 62 5 0 0 0 1 0");
    // A result of false means the script is over. The empty call list shows that the cut-off
    // instruction was not carried out in part.
    EXPECT_FALSE(core->ExecuteScript());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(CoreScriptTest, AScriptOfMarkersAloneYieldsTheFrame)
{
    // Neither mark nor jmp ends a frame, so this loop has no natural stopping point. The test
    // returns at all only because ExecuteScript gives the frame back by itself, with true, as the
    // script is not over.
    Load("again:\nmark again\njmp again");
    GetLog()->SetLevel(0);
    EXPECT_TRUE(core->ExecuteScript());
}

TEST_F(CoreScriptTest, ImageFailuresAreShownOnlyWithDebugFlagB)
{
    // A state of -2 on the returned node is what the core takes for a failed image load. The same
    // instruction runs twice, first with the debug flag off and then with it on, so the flag alone
    // makes the difference.
    layers->node.state = -2;
    Load("layer.new \"missing\" 1\nlayer.new \"missing\" 1");
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_TRUE(boxes.boxes.empty());
    core->SetDebugFlagB(1);
    ASSERT_TRUE(core->ExecuteScript());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(u"画像の読み込みに失敗しました : missing"), std::u16string::npos);
}

TEST_F(CoreScriptTest, AnUnknownWindowIsLoggedWithItsCharacters)
{
    // The id holds its characters from the low byte up: 0x41, 0x42 and 0x43 are A, B and C.
    Load("window.show 0x01434241 1");
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(log.Count(u"指定されたIDのウィンドウが見つかりません。: ABC \n"), 1u);
    EXPECT_EQ(core->pendingUpdateWarning, 0);
}

TEST_F(CoreScriptTest, WaitsForTimeOrForIdleness)
{
    // The first argument picks the kind of wait. Kind 0 counts tenths of a second, so 5 is 500 ms
    // and the deadline is 100000 + 500. Kind 2 stores the special value kWaitUntilIdle instead of
    // a time.
    Load("wait 0 5\nwait 2 30");
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(State(), 4);
    EXPECT_EQ(core->waitDeadline, 100500u);
    // A pending wait lets nothing run and is not the script's end.
    EXPECT_TRUE(core->ExecuteScript());
    EXPECT_TRUE(Calls().empty());
    // Clearing the deadline by hand stands for the end of the first wait. Without it the second
    // instruction would not be reached.
    core->waitDeadline = 0;
    Flags() |= ScreenStateFlags::kSkip | ScreenStateFlags::kAuto;
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(core->waitDeadline, CVKXXCoreBasic::kWaitUntilIdle);
    // A wait for idleness must leave both modes on.
    EXPECT_EQ(Flags() & (ScreenStateFlags::kSkip | ScreenStateFlags::kAuto),
              ScreenStateFlags::kSkip | ScreenStateFlags::kAuto);
}

TEST_F(CoreScriptTest, CameraKinds)
{
    Load("camera 1 0 30 40\ncamera 2 0 5 5\ncamera 3 10 0 0\ncamera 0 10 1 1");
    CameraController& camera = GetCameraController();
    ASSERT_TRUE(core->ExecuteScript());
    // The target set by the first instruction is taken as the base, so the test does not depend on
    // how screen size and camera limits turn 30 and 40 into a position.
    const int32_t tx = camera.targetX, ty = camera.targetY;
    ASSERT_TRUE(core->ExecuteScript());
    // Kind 2 moves the target against its arguments, by 5 on each axis here. Its time is 0, so the
    // current position is already at the target.
    EXPECT_EQ(camera.targetX, tx - 5);
    EXPECT_EQ(camera.targetY, ty - 5);
    EXPECT_EQ(camera.currentX, camera.targetX);
    ASSERT_TRUE(core->ExecuteScript());
    // The shake time is also in tenths of a second: 10 gives 1000 ms.
    EXPECT_EQ(camera.shakeDuration, 1000u);
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(core->waitDeadline, CVKXXCoreBasic::kWaitUntilIdle);
    EXPECT_EQ(State(), 4);
}

TEST_F(CoreScriptTest, AChoiceTakesTheAutoSelectedOptionOrOpensTheWindow)
{
    // The same option is offered twice, with l2 set to 4 each time. While optionAutoSelect holds 4
    // as its second value, the first choice jumps to target without saving or opening anything.
    // With 0 there the second choice finds no match, saves first and then opens the window, in
    // that order, and the state becomes 3.
    Load("set t1 l1 1\nset t1 l2 4\noption 0 target \"a\"\nchoice 0\ntarget:\nset t1 l1 1\nset t1 l2 4\n"
         "option 0 boot \"b\"\nchoice 0");
    GetSystemParameter().optionAutoSelect = {0, 4};
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(State(), 0);
    EXPECT_TRUE(Calls().empty());
    GetSystemParameter().optionAutoSelect = {0, 0};
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AutoSave", "OpenChoice"}));
}

// ---- Screen updates and fades ----

TEST_F(CoreScriptTest, AScreenUpdateFadesByLevelOnTheClock)
{
    Load("update 2 10");
    ASSERT_TRUE(core->ExecuteScript());
    ASSERT_TRUE(core->IsFading());
    // The update's last argument is in tenths of a second, so 10 gives 1000 ms.
    EXPECT_EQ(core->fadeLength, 1000.0);
    // The level follows elapsed time over length, cut down to a whole number: 100 of 1000 ms is
    // 25.5, so 25, and 101 ms is still 25. At exactly 1000 ms the level is 255 and the fade is
    // still running. The first step after that ends it without drawing again.
    clock.Advance(100);
    core->FadeStep();
    clock.Advance(1);
    core->FadeStep();   // still level 25: nothing drawn
    clock.Advance(899);
    core->FadeStep();
    EXPECT_EQ(effect->levels, (std::vector<int>{25, 255}));
    EXPECT_TRUE(core->IsFading());
    clock.Advance(10);
    core->FadeStep();
    EXPECT_FALSE(core->IsFading());
    EXPECT_EQ(effect->levels.size(), 2u);
}

TEST_F(CoreScriptTest, AScreenUpdateWhileSkippingOrWithoutEffectsShowsThePictureAtOnce)
{
    Load("update 2 10\nupdate 2 10");
    Flags() |= ScreenStateFlags::kSkip;
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_FALSE(core->IsFading());
    Flags() = 0;
    GetSystemParameter().effectLevel = 0;
    // Set by hand, so that the 0 expected below must come from the update.
    core->pendingUpdateWarning = 1;
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(core->pendingUpdateWarning, 0);
    // With no fade running the step must do nothing, and the effect has recorded no level in
    // either case.
    core->FadeStep();
    EXPECT_FALSE(core->IsFading());
    EXPECT_TRUE(effect->levels.empty());
}

// ---- Messages ----

TEST_F(CoreScriptTest, SkippingStopsAtUnreadTextUnlessUnreadMayBeSkipped)
{
    // The third message repeats the first text, so it counts as read by the time it is reached.
    // The second is the unread one in between.
    Load("msg \"one\"\nmsg \"two\"\nmsg \"one\"");
    Flags() |= ScreenStateFlags::kSkip;
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(Flags() & ScreenStateFlags::kSkip, 0u);
    // State 2 is the ordinary wait for the player, entered because the unread text ended the skip.
    EXPECT_EQ(State(), 2);
    GetSystemParameter().skipUnread = 1;
    Flags() |= ScreenStateFlags::kSkip;
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_NE(Flags() & ScreenStateFlags::kSkip, 0u);
    // Switched off again, so that only the read mark of "one" can keep the skip alive.
    GetSystemParameter().skipUnread = 0;
    ASSERT_TRUE(core->ExecuteScript());   // "one" again: read before
    EXPECT_EQ(core->messageRead, 1);
    EXPECT_NE(Flags() & ScreenStateFlags::kSkip, 0u);
}

TEST_F(CoreScriptTest, VoicesOfAMessageSetTheAutoWaitAndKeepBackgroundVoicesAfterAParenthesis)
{
    // U+FF08 is the full-width opening parenthesis. The voice of a text that begins with it is
    // started with keep, and the other two without.
    Load("msg \"hello\" \"hanako\" { \"01a\" }\nmsg \"\\uFF08quiet\" \"hanako\" { \"01b\" }\nmsg \"x\" \"hanako\" { \"01c\" }");
    sound->longest = 3.5f;
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(core->autoWait, 3500u);
    EXPECT_EQ(GetSystemParameter().voiceShownFlag, 1);
    ASSERT_TRUE(core->ExecuteScript());
    Flags() |= ScreenStateFlags::kSkip;
    // The third text is unread, so skipping would stop there without this setting, and the voice
    // would not be only loaded.
    GetSystemParameter().skipUnread = 1;
    sound->longest = 1.0f;
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(core->autoWait, 0u);   // skipping: voices only loaded, no voice time
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PlayVoice 4 01a", "PlayVoice 4 01b keep", "PlayVoice 4 01c load"}));
}

TEST_F(CoreScriptTest, SyncedMessagesDoNotWaitUntilTheLast)
{
    // A sync of 3 sets the repeat count to 2 and reserves three rows. Each message lowers the
    // count by one: after the first two the state stays 0, and the third takes the count to -1 and
    // waits.
    Load("command \"sync 3\"\nmsg \"a\"\nmsg \"b\"\nmsg \"c\"");
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(core->messageRepeatCount, 2);
    EXPECT_EQ(core->backlogOffset, 3);
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(State(), 0);
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(State(), 0);
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(core->messageRepeatCount, -1);
}

TEST_F(CoreScriptTest, NamedVoicesAreDroppedAfterTheLastMessageInVoiceMode3)
{
    Load("msg \"a\"");
    // The message has no voice of its own, so the only call expected is the one that drops the
    // voices still playing.
    GetSystemParameter().voiceMode = 3;
    sound->named = true;
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(Calls(), std::vector<std::string>{"DropDetachedVoices"});
}

TEST_F(CoreScriptTest, MessageWaitsBySkipAutoAndAutoEx)
{
    CSystemParameter& sp = GetSystemParameter();
    core->autoWait = 700;
    Flags() = ScreenStateFlags::kSkip;
    // A row offset left by a sync run must be cleared here, or the next message would start below
    // the top.
    core->backlogOffset = 2;
    core->BeginMessageWait();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(core->backlogOffset, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"StopSeChannel 2", "StopVoices 4"}));

    Flags() = ScreenStateFlags::kAuto;
    core->BeginMessageWait();
    EXPECT_EQ(State(), 1);
    // In auto mode the wait becomes a point in time, 100000 + 700.
    EXPECT_EQ(core->waitDeadline, 100700u);

    Flags() = 0;
    // Cleared so that a deadline left from the auto case cannot hide one being set here. With
    // autoEx the time is kept as a remaining duration of 700 and no deadline is made.
    core->waitDeadline = 0;
    sp.autoEx = 1;
    core->BeginMessageWait();
    EXPECT_EQ(core->autoExRemaining, 700u);
    EXPECT_EQ(core->waitDeadline, 0u);

    Calls().clear();
    // In voice mode 2 the voices are stopped with keep, unlike in the skip case above.
    sp.voiceMode = 2;
    core->EndMessageWait();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"StopAction -1", "StopSeChannel 2", "StopVoices 4 keep"}));
    EXPECT_EQ(State(), 0);
}

TEST_F(CoreScriptTest, CtrlSkipLastsWhileCtrlOrBothButtonsAreDown)
{
    CSystemParameter& sp = GetSystemParameter();
    // The skip is set up as one begun by the key, so letting go must clear both this flag and the
    // skip bit.
    sp.skipKeyFlag = 1;
    Flags() = ScreenStateFlags::kSkip;
    platform::SetKeyDown(platform::VK_CONTROL, true);
    core->CheckCtrlSkip();
    EXPECT_NE(Flags() & ScreenStateFlags::kSkip, 0u);
    // Ctrl goes up and both mouse buttons go down before the next check, so there the buttons
    // alone hold the skip. Releasing one of the two is then enough to end it.
    platform::SetKeyDown(platform::VK_CONTROL, false);
    platform::SetKeyDown(platform::VK_LBUTTON, true);
    platform::SetKeyDown(platform::VK_RBUTTON, true);
    core->CheckCtrlSkip();
    EXPECT_NE(Flags() & ScreenStateFlags::kSkip, 0u);
    platform::SetKeyDown(platform::VK_RBUTTON, false);
    core->CheckCtrlSkip();
    EXPECT_EQ(Flags() & ScreenStateFlags::kSkip, 0u);
    EXPECT_EQ(sp.skipKeyFlag, 0);
}

TEST_F(CoreScriptTest, ResetSoundStateForgetsTheScriptsSounds)
{
    // Each field gets a value other than its reset value, so a field that was not reset would
    // show.
    core->bgmIndex = 3;
    core->soundList = {1};
    core->backgroundVoices[1] = 2;
    core->voicePans[1] = 1.0f;
    core->messageRepeatCount = 2;
    Flags() = ScreenStateFlags::kSkip;
    core->ResetSoundState();
    EXPECT_EQ(core->bgmIndex, -1);
    EXPECT_TRUE(core->soundList.empty() && core->backgroundVoices.empty() && core->voicePans.empty());
    EXPECT_EQ(core->messageRepeatCount, -1);
    EXPECT_EQ(Flags(), 0u);
}

// ---- Timing log ----

TEST_F(CoreScriptTest, TimingLogWritesVariablesBetweenQuotes)
{
    // The timing log is written only when this key is set. The next test runs without it and
    // expects silence.
    Config("[log]\noutput script log = 1\n");
    // Text between single quotes is replaced by the value of the variable it names, so the first
    // line reads "x=7 y=3 end". A quote that is not closed drops the rest, leaving "open=". The
    // word BEGIN is matched in either case, and its end line carries a measured time that is not
    // compared.
    Load("timing \"x='@x' y='@r' end\"\ntiming \"open='@x\"\ntiming \"BEGIN count\"\ntiming \"end count\"");
    Var(u"@x") = 7;
    Var(u"@r") = 3;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(log.Count(u"x=7 y=3 end\n"), 1u);
    EXPECT_EQ(log.Count(u"open=\n"), 1u);
    EXPECT_EQ(log.Count(u"begin count\n"), 1u);
    EXPECT_EQ(log.Count(u"end count: "), 1u);
}

TEST_F(CoreScriptTest, TimingLogIsSilentWithoutItsKey)
{
    Load("timing \"quiet\"");
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(log.Count(u"quiet"), 0u);
}

// ---- Text commands ----

TEST_F(CoreScriptTest, CommandTexts)
{
    struct Case {
        const char16_t* text;
        std::vector<std::string> calls;
        // Null when the row checks no log line.
        const char16_t* logLine;
    };
    // Command words ignore case and extra blanks, and a screen name may be followed by a page,
    // which is 0 when left out. Map and custom map save before entering, while title does not. In
    // "pan R07" the letter R gives a pan of 1 and 07 is the speaker. Commands with a wrong name or
    // value log a line and call nothing, yet still return true, so the script goes on.
    const Case cases[] = {
        {u"MAP", {"AutoSave", "EnterMap"}, nullptr},
        {u"Title", {"EnterTitle"}, nullptr},
        {u"custom map", {"AutoSave", "EnterCustomMap"}, nullptr},
        {u"auto save", {"AutoSave"}, nullptr},
        {u"open save,3", {"OpenScreenByScript 16 3"}, nullptr},
        {u"open  Config \t", {"OpenScreenByScript 48 0"}, nullptr},
        {u"open nowhere", {}, u"open : 存在しない画面[nowhere]\n"},
        {u"pan L5", {}, u"指定範囲外です\n"},
        {u"pan R07", {"SetPan 07 1"}, nullptr},
        {u"pan off", {"ResetPans"}, nullptr},
        {u"color adjustment on", {"SetColourOpsEnabled 1"}, nullptr},
        {u"color adjustment   mul 808080", {"SetColourOpA mul 808080"}, nullptr},
        {u"random bg", {}, u"random bg : 背景画像がありません。\n"},
        {u"random @missing,3", {}, u"random : 存在しない変数[@missing]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.text));
        SetUp();
        Load("yield");
        Calls().clear();
        EXPECT_TRUE(Command(c.text));
        EXPECT_EQ(Calls(), c.calls);
        if (c.logLine) {
            EXPECT_EQ(log.Count(c.logLine), 1u);
        }
        TearDown();
    }
}

TEST_F(CoreScriptTest, ModeCommandsSetTheirStateAndShowAFailedEntry)
{
    Load("yield");
    ASSERT_TRUE(Command(u"map"));
    EXPECT_EQ(State(), 7);
    // Stays false until the end, so the box is counted before the custom map command runs.
    core->enterResult = false;
    ASSERT_TRUE(Command(u"title"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"タイトル画面のロードに失敗しました。\n");
    // With this key set, the save that normally comes before entering the custom map is left out.
    Config("[custom map phase]\nno auto save = 1\n");
    Calls().clear();
    ASSERT_TRUE(Command(u"custom map"));
    EXPECT_EQ(Calls(), std::vector<std::string>{"EnterCustomMap"});
}

TEST_F(CoreScriptTest, SyncCountsAtLeastTwoAndAtMostTheHistory)
{
    Load("yield");
    // A run of one message would not be a run, so 1 is raised to 2. That gives two rows and a
    // repeat count of 1, always one less than the rows.
    ASSERT_TRUE(Command(u"sync 1"));
    EXPECT_EQ(core->messageRepeatCount, 1);
    EXPECT_EQ(core->backlogOffset, 2);
    ASSERT_TRUE(Command(u"SYNC 1000"));
    // 1000 is cut down to the size of the message history, so a sync run cannot ask for more
    // messages than are kept.
    EXPECT_EQ(core->backlogOffset, CScript::kHistorySize);
    EXPECT_EQ(core->messageRepeatCount, CScript::kHistorySize - 1);
}

TEST_F(CoreScriptTest, OpenIsRefusedWhileAnImageActionRuns)
{
    Load("yield");
    layers->tasks = true;
    // The command counts as handled even though it is refused, so the script is not stopped.
    ASSERT_TRUE(Command(u"open save"));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(log.Count(u"open : layer action中は実行できません\n"), 1u);
}

TEST_F(CoreScriptTest, FlagsAreStoredAndRestored)
{
    Load("yield");
    Flags() = ScreenStateFlags::kSkip | ScreenStateFlags::kAuto;
    ASSERT_TRUE(Command(u"store flags"));
    // Storing also clears both modes, so restoring has something to bring back.
    EXPECT_EQ(Flags(), 0u);
    ASSERT_TRUE(Command(u"restore flags"));
    EXPECT_EQ(Flags(), ScreenStateFlags::kSkip | ScreenStateFlags::kAuto);
}

TEST_F(CoreScriptTest, AnimationLevelCommands)
{
    Load("yield");
    CSystemParameter& sp = GetSystemParameter();
    sp.forcedAnimeLevel = 3;
    ASSERT_TRUE(Command(u"ActionType -4"));
    // A negative count is taken as 0.
    EXPECT_EQ(sp.forcedAnimeCount, 0u);
    // The number may follow the word without a blank, and case is ignored.
    ASSERT_TRUE(Command(u"actiontype2"));
    EXPECT_EQ(sp.forcedAnimeCount, 2u);
    ASSERT_TRUE(Command(u"forced LayerAction"));
    // Each forced layer action uses up one of the count, from 2 to 1.
    EXPECT_EQ(sp.forcedAnimeCount, 1u);
    ASSERT_TRUE(Command(u"is animeted  @r , 5"));
    EXPECT_EQ(Var(u"@r"), 1);
    // The second argument of "is animeted" is a bit number. ~2 clears bit 1 only, so kind 1
    // answers 0, while asking without a kind still answers 1. During skipping the answer is 0
    // whatever the bits say.
    sp.effectBits = ~2;
    ASSERT_TRUE(Command(u"is animeted @r,1"));
    EXPECT_EQ(Var(u"@r"), 0);
    ASSERT_TRUE(Command(u"is animeted @r"));
    EXPECT_EQ(Var(u"@r"), 1);
    Flags() = ScreenStateFlags::kSkip;
    ASSERT_TRUE(Command(u"is animeted @r"));
    EXPECT_EQ(Var(u"@r"), 0);
}

TEST_F(CoreScriptTest, RandomStaysBelowItsBoundAndRandomBgPicksAName)
{
    Load("yield");
    int32_t highest = -1;
    // A fixed seed makes the 3000 draws the same in each run.
    platform::Srand(12345);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(Command(u"random @r, 6"));
        ASSERT_GE(Var(u"@r"), 0);
        ASSERT_LT(Var(u"@r"), 6);
        highest = std::max(highest, Var(u"@r"));
    }
    // The bound itself must not occur, but the value just below it must, or the range would be one
    // too short.
    EXPECT_EQ(highest, 5);
    // A list of one name makes the random pick certain.
    GetSystemParameter().backgroundNames = {u"bg01"};
    Calls().clear();
    ASSERT_TRUE(Command(u"random bg"));
    EXPECT_EQ(Calls(), std::vector<std::string>{"CreateLayer 1 bg01 0 0 0"});
}

TEST_F(CoreScriptTest, APercentageOfAnUnknownKindIsZero)
{
    Load("yield");
    // Set to 9 so that the 0 can only have been written by the command.
    Var(u"@r") = 9;
    ASSERT_TRUE(Command(u"達成率 @r, cg"));
    EXPECT_EQ(Var(u"@r"), 0);
    Var(u"@r") = 9;
    ASSERT_TRUE(Command(u"達成率 @r, other"));
    EXPECT_EQ(Var(u"@r"), 0);
}

TEST_F(CoreScriptTest, AStatementIsCompiledOnceAndThenRunFromTheCacheInTheSameFrame)
{
    // Frame 1 compiles and runs the statement, then ends. Frame 2 creates the layer. Frame 3 jumps
    // back, runs the statement from the cache without ending the frame and goes on to the layer,
    // so @x is 2 and two layers are recorded. The cache holds one entry, because both runs use the
    // same statement.
    Load("again:\ncommand \"@x = @x + 1\"\nlayer.new \"a\" 1\njmp again");
    ASSERT_TRUE(core->ExecuteScript());   // compiled and run, the frame ends
    EXPECT_EQ(Var(u"@x"), 1);
    EXPECT_TRUE(Calls().empty());
    ASSERT_TRUE(core->ExecuteScript());
    ASSERT_TRUE(core->ExecuteScript());   // the cached statement, then the layer
    EXPECT_EQ(Var(u"@x"), 2);
    EXPECT_EQ(Calls().size(), 2u);
    EXPECT_EQ(core->compiledCommands.Size(), 1u);
}

TEST_F(CoreScriptTest, AStatementThatDoesNotCompileEndsTheGameAfterItsMessage)
{
    Load("command \"@x = = 1\"");
    // False ends the script, after the box has shown the statement that failed.
    EXPECT_FALSE(core->ExecuteScript());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"解析途中でエラーが発生しました: @x = = 1\n");
}

// ---- With the message window ----

class CoreMessageWindowTest : public CoreScriptTest {
protected:
    TempDir game;
    // Built from the path of the directory above, so it must be declared after it. It is then also
    // destroyed first, and the directory is no longer the current one when it goes away.
    ScopedCurrentDir cwd{game.path()};

    void SetUp() override
    {
        // The base part comes first, because it resets the configuration and the window manager.
        // The pictures and settings written below must be in place before the window is created.
        CoreScriptTest::SetUp();
        SetGraphicsScreenSize(kW, kH);
        Picture(u"mwbase", kW, 20, 0xFF202020);
        Picture(u"prompt", 4, 12, 0xFFFFFF00);
        Config("[message window]\nbase window = mwbase\ntext = 2, 2, 60, 16\nspeed = 40\nunagashi icon = prompt\n"
               "unagashi pos = 58, 4\nunagashi info = 0, 0, 0, 3\nunagashi speed = 100\nbase pos = 0, 28\n");
        core->messageWindow = GetWindowManager().CreateMessageWindow();
        ASSERT_NE(core->messageWindow, nullptr);
        // Hidden at first, so that a test can see the message itself bring the window up.
        core->messageWindow->Show(false);
    }
    void TearDown() override
    {
        CoreScriptTest::TearDown();
        // The graphics size is outside the objects that ResetAll clears, so it is put back by hand
        // for the tests that follow.
        SetGraphicsScreenSize(800, 600);
    }
    void Picture(const std::u16string& name, int32_t w, int32_t h, uint32_t argb) const
    {
        std::vector<uint8_t> px;
        // Pixels are stored from the low byte up, that is blue, green, red, alpha: 0xFFFFFF00
        // becomes 00 FF FF FF.
        for (int32_t i = 0; i < w * h; ++i)
            for (int shift : {0, 8, 16, 24}) px.push_back(uint8_t(argb >> shift));
        game.Write(u"graphics/" + name + u".vks", GraphicsFixture(w, h, 0, 0, 0, px).Build());
    }
};

TEST_F(CoreMessageWindowTest, AMessageIsTypedOutThenWaitsAndAutoAdvances)
{
    Load("msg \"abcd\"\nlayer.new \"a\" 1");
    GetSystemParameter().textSpeed = 0.5f;
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(State(), 2);
    EXPECT_TRUE(core->messageWindow->IsVisible());
    EXPECT_EQ(core->autoWait, 84u);   // (0.5 x 40 + 1) x 4 characters
    // Only a lower bound, since the number of redraws while typing is not part of what is checked.
    EXPECT_GE(core->draws, 1);

    Flags() = ScreenStateFlags::kAuto;
    // Auto is switched on after the text is out, so finishing the message turns the 84 ms into a
    // deadline of 100084.
    core->FinishMessage();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(core->waitDeadline, 100084u);
    // The wait has to be ended first, because the script does not go on while one is pending.
    core->EndMessageWait();
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(Calls().back(), "CreateLayer 1 a 0 0 0");
}

TEST_F(CoreMessageWindowTest, RowsOfASyncRunNeverPassTheWindowsRows)
{
    Load("msg \"a\"");
    core->backlogOffset = 200;   // as a damaged save could leave it
    // No sync run is active, so the large row offset is the only unusual value the message meets.
    core->messageRepeatCount = -1;
    ASSERT_TRUE(core->ExecuteScript());
    EXPECT_EQ(State(), 2);
}

} // namespace
