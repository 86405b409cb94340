#pragma once
// A running game for the core's save and action tests: a fresh game folder
// (the working folder) with "save/", fresh process-wide state, a small script
// with two messages in its history, a scene of two layers, a chart, and a
// core whose screen, save and mode operations can be recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "base/ValueTree.h"
#include "core/CoreBasic.h"
#include "core/SaveSlot.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "platform/FileSystem.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowManager.h"
#include "screens/ScreenSound.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "tools/lib/ScriptAssembler.h"

constexpr std::string_view kStageScript =
    ".game #a\n.global @g\n.register 0 #a\n.register 1 @g\n"
    "title:\n"
    "first:\n msg \"いち<r>ruby</r>\\\\x\" \"花子\"\n"
    "second:\n msg \"に\"\n"
    "demo:\n goto demo\n";

// Its own name: CoreFixture.h's ResetCoreProcessState resets more, and two
// inline functions of one name in one test program are one function.
inline void ResetStageProcessState()
{
    ProcessWide<ConfigStore>::Reset();
    ProcessWide<CResourceManager>::Reset();
    ProcessWide<CSystemParameter>::Reset();
    ProcessWide<ScreenStateFlags>::Reset();
    ProcessWide<UWindowManager>::Reset();
    ProcessWide<CVKXXObjectManagerBasic>::Reset();
    ProcessWide<ScreenCompositor>::Reset();
    SetSaveFileWriter(nullptr);
}

class CoreStage : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 32;
    static constexpr int32_t kHeight = 24;

    void SetUp() override
    {
        ResetLogForTest();
        ResetStageProcessState();
        SetGraphicsScreenSize(kWidth, kHeight);
        ASSERT_TRUE(platform::CreateDirectory(dir / u"save"));
        oldSound_ = SetSystemSoundHook([this](std::u16string_view name) { sounds.emplace_back(name); });

        CSystemParameter& sp = GetSystemParameter();
        sp.screenWidth = kWidth;
        sp.screenHeight = kHeight;
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_TRUE(AssembleScript(kStageScript, image, error)) << error;
        ASSERT_TRUE(sp.script.InitFromBytes(image));
        ASSERT_TRUE(sp.script.CodeDigest(sp.scriptDigest));
        sp.script.PushHistory(sp.script.LabelOffset(sp.script.FindLabel(u"first")));
        sp.script.PushHistory(sp.script.LabelOffset(sp.script.FindLabel(u"second")));
        ValueDocument chart;
        ASSERT_TRUE(chart.LoadText("{ page: [ { block: [ { id: 1 } { id: 2 } ] line: [ { source: 1 destination: 2 } ] } ] }"));
        sp.chart.LoadChartTree(chart.Root());

        ASSERT_TRUE(GetScreenCompositor().AllocateBuffers(kWidth, kHeight));
        CVKXXObjectManagerBasic& layers = GetObjectManager();
        ASSERT_TRUE(layers.CreateLayer(kLayerBase, u"white", 0, 0, 0));
        ASSERT_TRUE(layers.CreateLayer(kLayerFixed, u"*FF0000FF", 3, 4, 0));
        sp.gameState = 1;
        *sp.script.ReferRegister(0) = 7;
        *sp.script.ReferRegister(1) = -3;
        core.backgroundVoices = {{2, 1}};
        core.voicePans = {{2, 0.25f}};
    }
    void TearDown() override
    {
        SetSystemSoundHook(std::move(oldSound_));
        ResetStageProcessState();
        SetGraphicsScreenSize(800, 600);
        ResetLogForTest();
    }

    // The running game as the slot body holds it.
    std::vector<uint8_t> GameState()
    {
        ByteWriter out;
        EXPECT_TRUE(core.WriteSlotBody(out));
        return out.Take();
    }
    std::vector<uint8_t> SlotBytes(int32_t slot) { return ReadBytes(GetSystemParameter().SlotPath(slot)); }
    // Another moment of play: other variables, layers, lists and chart position.
    void ChangeGame()
    {
        CSystemParameter& sp = GetSystemParameter();
        *sp.script.ReferRegister(0) = 99;
        sp.script.SetPc(0);
        sp.gameState = 0;
        sp.sceneText = u"changed";
        GetObjectManager().CreateLayer(kLayerBase, u"black", 0, 0, 0);
        core.soundList = {5};
        core.backgroundVoices.clear();
        core.backlogOffset = 1;
        sp.chart.SetChartPosition(0, sp.chart.pages[0].blocks[1].id);
    }

    TempDir dir;
    ScopedCurrentDir cwd{dir.path()};
    CVKXXCoreBasic core;
    std::vector<std::u16string> sounds;

private:
    SystemSoundHook oldSound_;
};
