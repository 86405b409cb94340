// A game played by the real core up to a message on screen, saved into a
// slot, the program ended and started again from nothing (every process-wide
// object fresh), and the slot loaded: the scene, the windows, the script
// machine and the core's sound lists come back byte for byte, and the
// settings and read marks of the system data outlive the restart.
#include <gtest/gtest.h>

#include "core/CoreFixture.h"
#include "core/SaveSlot.h"
#include "scene/MessageWindow.h"
#include "tools/lib/SaveFile.h"

namespace {

constexpr std::string_view kPlayed =
    ".game #a\n.global @g\n.register 0 #a\n.register 1 @g\n"
    "boot:\n"
    " layer.new \"white\" 1\n"
    " layer.newat \"*FF0000FF\" 15 3 4\n"
    " layer.newat \"black\" 14 40 2\n"
    " filter 1 0 0\n"
    " layer.newat \"*8000FF00\" 11 5 6\n"
    " bgm.play 0 \"theme\"\n"
    " se.loop \"rain\"\n"
    " bgv.play \"02breath\"\n"
    " command \"pan L02\"\n"
    " command \"set scene A22\"\n"
    " set t0 #a 41\n"
    " set t0 @g 5\n"
    " msg \"はじめの<r>言葉</r>\" \"花子\"\n"
    " msg \"つぎの言葉\"\n"
    "done:\n yield\n goto done\n";

constexpr char kWindowConfig[] =
    "[message window]\nbase window = mwbase\ntext = 2, 2, 200, 16\nspeed = 40\nbase pos = 0, 200\n"
    "[main window]\nthumbnail ratio = 0.1\nchart db = chart\n";

class CoreSaveRoundTrip : public CoreGame {
protected:
    void WriteGame()
    {
        WriteIni();
        dir_.Write(u"vkxx.cfg", CoreConfig(kWindowConfig));
        WriteScript(kPlayed);
        std::vector<uint8_t> pixels(320 * 40 * 4, 0x20);
        dir_.Write(u"graphics/mwbase.bmp", MakeBmpBytes(320, 40, 32, pixels.data()));
    }
    // The program as it starts: the real core.
    CVKXXCoreBasic* StartReal()
    {
        SetCoreFactory([this]() -> IVKXXCore* {
            real_ = new CVKXXCoreBasic;
            return real_;
        });
        if (!StartUp() || !CreateMainWindowAndCore(platform::SW_SHOW)) return nullptr;
        return real_;
    }
    // The program ends and everything it made is gone.
    void EndProgram()
    {
        if (IVKXXCore* core = CorePointer()) {
            core->Release();
            delete core;
            CorePointer() = nullptr;
        }
        real_ = nullptr;
        platform::GetInstanceLock().Release();
        ResetCoreProcessState();
        // The desktop no longer holds the old window.
        fake_.reset();
        FakeWindowSystem::Settings s;
        s.focusEvents = false;
        fake_ = std::make_unique<ScopedFakeWindowSystem>(s);
    }
    // Frames until the player is asked to read on.
    void PlayToMessageWait(CVKXXCoreBasic& core)
    {
        for (int frame = 0; frame < 400 && GetSystemParameter().gameState != 1; ++frame) {
            core.Update();
            clock_.Advance(50);
        }
        // Text of no font types out at once: the player's click finishes it.
        if (GetSystemParameter().gameState == 2) core.FinishMessage();
        ASSERT_EQ(GetSystemParameter().gameState, 1);
    }
    static std::vector<uint8_t> Layers()
    {
        ByteWriter out;
        EXPECT_TRUE(GetObjectManager().SaveLayers(out));
        return out.Take();
    }
    static std::vector<uint8_t> Windows()
    {
        ByteWriter out;
        EXPECT_TRUE(GetWindowManager().SaveState(out));
        return out.Take();
    }
    static std::vector<uint8_t> Machine()
    {
        ByteWriter out;
        out.WriteWithStream([](std::ostream& os) { return GetSystemParameter().script.WriteSlotPart(os); });
        return out.Take();
    }

    CVKXXCoreBasic* real_ = nullptr;
};

TEST_F(CoreSaveRoundTrip, APlayedSceneComesBackInAFreshProgram)
{
    WriteGame();
    dir_.Write(u"anm/chart.txt", "{ page: [ { block: [ { id: 1 } { id: 0x22 } ] line: [ { source: 1 destination: 0x22 } ] } ] }");
    CVKXXCoreBasic* core = StartReal();
    ASSERT_NE(core, nullptr);
    PlayToMessageWait(*core);
    ASSERT_TRUE(core->messageWindow && core->messageWindow->IsVisible());
    CSystemParameter& sp = GetSystemParameter();
    EXPECT_EQ(GetObjectManager().CountLayers(), 5);
    EXPECT_GE(core->bgmIndex, 0);
    EXPECT_EQ(core->soundList.size(), 1u);
    EXPECT_EQ(core->backgroundVoices.size(), 1u);
    EXPECT_EQ(core->voicePans.size(), 1u);
    GetWindowManager().ToggleHold(MakeWindowId("game"));
    ByteWriter holdsWritten;
    ASSERT_TRUE(GetWindowManager().SaveHold(holdsWritten));
    const std::vector<uint8_t> holds = holdsWritten.Take();
    sp.textSpeed = 0.25f;
    sp.lastSlot = 3;

    core->CaptureThumbnail(true);
    ASSERT_TRUE(core->SaveGame(3));
    const std::vector<uint8_t> layers = Layers(), windows = Windows(), machine = Machine();
    std::vector<uint8_t> body;
    {
        ByteWriter out;
        ASSERT_TRUE(core->WriteSlotBody(out));
        body = out.Take();
    }
    const int32_t bgm = core->bgmIndex;
    const auto sounds = core->soundList;
    const auto bgv = core->backgroundVoices;
    const auto pans = core->voicePans;
    const int32_t firstText = sp.script.CurrentMessage().text;
    ASSERT_GE(firstText, 0);
    const std::vector<uint8_t> file = ReadBytes(dir_ / u"save/no003");
    const int32_t chartBlock = sp.chart.currentBlock;
    EXPECT_EQ(chartBlock, ChartBlockId(0x22));
    {
        ByteReader in(file);
        SaveSlotHead head;
        ASSERT_TRUE(ReadSaveSlotHead(in, head));
        EXPECT_EQ(head.thumbnail.size(), size_t(32 * 24 * 4));
        EXPECT_EQ(head.info.register0, 41);
        EXPECT_EQ(head.info.register1, 5);
        EXPECT_EQ(head.info.chartPosition, chartBlock);
        EXPECT_EQ(head.info.message, u"【花子】はじめの言葉");
    }
    EndProgram();
    // The save tool walks both files of a real game to their last byte.
    for (const std::u16string name : {u"save/no003", u"save/common.dat"}) {
        std::string listing, error;
        size_t bad = 0;
        const std::vector<uint8_t> bytes = ReadBytes(dir_ / name);
        const bool whole = name == u"save/no003" ? ShowSlotFile(bytes, SaveLayout{}, listing, error, bad)
                                                 : ShowSystemDataFile(bytes, SaveLayout{}, listing, error, bad);
        EXPECT_TRUE(whole) << error << "\n" << listing;
    }

    // The next run, from nothing.
    core = StartReal();
    ASSERT_NE(core, nullptr) << Log();
    CSystemParameter& next = GetSystemParameter();
    EXPECT_EQ(next.textSpeed, 0.25f);
    EXPECT_EQ(next.lastSlot, 3);
    EXPECT_TRUE(next.script.IsTextRead(firstText));
    EXPECT_EQ(GetObjectManager().CountLayers(), 0);
    ByteWriter holdsRead;
    ASSERT_TRUE(GetWindowManager().SaveHold(holdsRead));
    EXPECT_EQ(holdsRead.Data(), holds);

    MessageBoxRecorder boxes;
    ASSERT_TRUE(core->LoadGame(3));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(Layers(), layers);
    EXPECT_EQ(Windows(), windows);
    EXPECT_EQ(Machine(), machine);
    ByteWriter out;
    ASSERT_TRUE(core->WriteSlotBody(out));
    EXPECT_EQ(out.Data(), body);
    EXPECT_EQ(core->bgmIndex, bgm);
    EXPECT_EQ(core->soundList, sounds);
    EXPECT_EQ(core->backgroundVoices, bgv);
    EXPECT_EQ(core->voicePans, pans);
    EXPECT_EQ(next.gameState, 1);
    EXPECT_TRUE(core->messageWindow->IsVisible());
    EXPECT_EQ(next.script.CurrentMessage().text, firstText);
    EXPECT_EQ(next.chart.currentBlock, chartBlock);

    // The loaded game saved again gives the same file but for the time.
    ASSERT_TRUE(core->SaveGame(4));
    const std::vector<uint8_t> again = ReadBytes(dir_ / u"save/no004");
    ASSERT_EQ(again.size(), file.size());
    const size_t info = kSlotHeadSize + (file.size() > 0 ? size_t(file[32] | file[33] << 8) - kSlotInfoSize : 0);
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + ptrdiff_t(info) + 64, again.end()),
              std::vector<uint8_t>(file.begin() + ptrdiff_t(info) + 64, file.end()));
}

} // namespace
