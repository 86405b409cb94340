/*
 * Runs a core in the test process on a small game written to a temporary folder, and lets a test
 * read back what the core did from a list of names and from the log file. CoreGame prepares the
 * surroundings in SetUp; a test then writes any pictures it needs and calls Start, which writes
 * the remaining files, installs a factory for RecordingCore and starts the program. The overrides
 * of RecordingCore append to one list in call order, so a test can compare whole sequences.
 * TearDown releases the core while the process-wide objects it uses still exist, and only then
 * resets them.
 */
#pragma once
// The core controller's tests: a core whose operations outside the one under
// test are recorded instead of run, and a game folder (start-up settings,
// configuration, compiled script, button pictures) with every process-wide
// object fresh and the fake desktop and a manual clock in place.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/DIB.h"
#include "base/GraphicsUtil.h"
#include "base/ImageFormat.h"
#include "base/Log.h"
#include "base/MainWindow.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/CoreBasic.h"
#include "core/Entry.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "media/BgmPlayer.h"
#include "media/SoundDevice.h"
#include "media/SoundEffectBank.h"
#include "media/SoundEffectPlayer.h"
#include "media/VoiceManager.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/Messages.h"
#include "scene/CameraController.h"
#include "scene/LayerObjects.h"
#include "scene/NoticePopup.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowEnvironment.h"
#include "scene/WindowManager.h"
#include "platform/Text.h"
#include "support/FakeWindowSystem.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "tools/lib/ScriptAssembler.h"
#include "tools/lib/StartupSettingsWriter.h"

// Every process-wide object the core touches, fresh.
inline void ResetCoreProcessState()
{
    ProcessWide<UWindowManager>::Reset();
    ProcessWide<ScreenCompositor>::Reset();
    ProcessWide<CVKXXObjectManagerBasic>::Reset();
    ProcessWide<NoticePopup>::Reset();
    ProcessWide<WindowEnvironment>::Reset();
    ProcessWide<LayerObjectHooks>::Reset();
    ProcessWide<CameraController>::Reset();
    ProcessWide<VoiceManager>::Reset();
    ProcessWide<SoundEffectPlayer>::Reset();
    ProcessWide<BgmPlayer>::Reset();
    ProcessWide<SoundEffectBank>::Reset();
    ProcessWide<SoundDevice>::Reset();
    ProcessWide<ScreenStateFlags>::Reset();
    ProcessWide<CSystemParameter>::Reset();
    ProcessWide<CResourceManager>::Reset();
    ProcessWide<ConfigStore>::Reset();
    ProcessWide<MainWindow>::Reset();
    // The message queue and the key state are not ProcessWide objects and need resets of their
    // own. Without them a message still posted, or a key still held, at the end of one test would
    // act in the next.
    platform::ResetMessageQueueForTest();
    platform::ResetKeyState();
}

// A core that records the operations it would run for an action, a frame or
// a wait, in place of running them. With forward set, the message-wait
// operations also run (the game state moves as it would).
class RecordingCore : public CVKXXCoreBasic {
public:
    // Names in call order. Where an argument decides the meaning it is part of the name, as in
    // "ScreenDecide cancel", so a changed wording here breaks the expected lists of the tests.
    std::vector<std::string> calls;
    bool forward = false;
    // What ExecuteScript reports to its caller. No script instruction runs, so a test chooses the
    // outcome here.
    bool scriptResult = true;

    void Record(std::string s) { calls.push_back(std::move(s)); }

    void SkipAction() override { Record("SkipAction"); }
    void AutoAction() override { Record("AutoAction"); }
    void VoiceAction() override { Record("VoiceAction"); }
    void QuickSaveAction() override { Record("QuickSaveAction"); }
    void QuickLoadAction() override { Record("QuickLoadAction"); }
    void SaveAction() override { Record("SaveAction"); }
    void LoadAction() override { Record("LoadAction"); }
    void ConfigAction() override { Record("ConfigAction"); }
    void StatusAction() override { Record("StatusAction"); }
    void LogAction() override { Record("LogAction"); }
    void DressAction() override { Record("DressAction"); }
    void AutoExAction() override { Record("AutoExAction"); }
    void CloseOverlay() override { Record("CloseOverlay"); }
    void OpenOverlay() override { Record("OpenOverlay"); }
    bool Snapshot(UDIB* image) override
    {
        // Only whether an image was passed is noted; the image itself is left as it was.
        Record(image ? "Snapshot image" : "Snapshot");
        return true;
    }
    bool ExecuteScript() override
    {
        Record("ExecuteScript");
        return scriptResult;
    }
    void Redraw(UDIB&, UDIB&) override { Record("Redraw"); }
    bool RedrawRect(UDIB&, UDIB&, const Rect&) override
    {
        Record("RedrawRect");
        return true;
    }
    void FadeStep() override { Record("FadeStep"); }
    void FadeEnd() override { Record("FadeEnd"); }
    void SendThumbnailToMonitor() override { Record("SendThumbnailToMonitor"); }
    void FinishMessage() override { Record("FinishMessage"); }
    void BeginMessageWait() override
    {
        // The name is recorded before the real operation runs, so overridden operations called
        // from inside it come later in the list.
        Record("BeginMessageWait");
        if (forward) CVKXXCoreBasic::BeginMessageWait();
    }
    void EndMessageWait() override
    {
        Record("EndMessageWait");
        if (forward) CVKXXCoreBasic::EndMessageWait();
    }
    void ClearSkip() override { Record("ClearSkip"); }
    void ClearAuto() override { Record("ClearAuto"); }
    // Neither recorded nor run: the held-key check stays out of the expected lists and cannot
    // change the skip state behind a test's back.
    void CheckCtrlSkip() override {}
    // The button is read at the moment of the call, so "RunButtonAction 5" also proves which
    // button was under the pointer.
    void RunButtonAction() override { Record("RunButtonAction " + std::to_string(hoveredButton)); }
    void ScreenDecide(bool cancel) override { Record(cancel ? "ScreenDecide cancel" : "ScreenDecide"); }
    bool ChoiceDecide() override
    {
        Record("ChoiceDecide");
        return true;
    }
    bool TitleDecide() override
    {
        Record("TitleDecide");
        return true;
    }
    bool MapDecide(bool cancel) override
    {
        Record(cancel ? "MapDecide cancel" : "MapDecide");
        return true;
    }
    bool CustomMapDecide() override
    {
        Record("CustomMapDecide");
        return true;
    }
    bool MuseumInput(bool cancel) override
    {
        Record(cancel ? "MuseumInput cancel" : "MuseumInput");
        return true;
    }
    void QuitReplay() override { Record("QuitReplay"); }
    void Draw(UDIB*) override { Record("Draw"); }
    bool SaveSystemData() override
    {
        Record("SaveSystemData");
        return true;
    }
};

// Text of "vkxx.cfg": the log, the game size, the default font and audio off.
inline std::string CoreConfig(const std::string& extra = "", int width = 320, int height = 240)
{
    // The extra text comes last, directly after the [system] section, so keys without a section
    // header of their own would belong to [system]. It may open a section a second time, as a test
    // does with [main window] to add a thumbnail ratio.
    return "[log]\nname = vkxx.log\nlevel = debug\n[main window]\nwidth = " + std::to_string(width) +
           "\nheight = " + std::to_string(height) +
           "\n[default font]\nsize = 16\nwidth = 16\nheight = 18\nline length = 20\neudcfontface = none.ttf\n"
           "[system]\ndisable audio = 1\n" +
           extra;
}

// A game folder as the working folder, everything process-wide fresh, the
// fake desktop and a manual clock.
class CoreGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture passes no path to the start-up, so the game's files are found through the
        // working folder. This has to be in place before anything opens a file.
        cwd_ = std::make_unique<ScopedCurrentDir>(dir_.path());
        ResetCoreProcessState();
        ResetLogForTest();
        // This value and the core pointer are not covered by ResetCoreProcessState, so they are
        // cleared by hand.
        WindowDoesNotFit() = 0;
        CorePointer() = nullptr;
        FakeWindowSystem::Settings s;
        s.focusEvents = false;   // the window counts as active from the start
        fake_ = std::make_unique<ScopedFakeWindowSystem>(s);
        clock_.SetMilliseconds(10000);
        useClock_ = std::make_unique<platform::ScopedClock>(clock_);
    }
    void TearDown() override
    {
        // The factory set by Start captures this fixture and must not outlive it.
        SetCoreFactory(nullptr);
        // The pointer is null when the start failed or the test deleted the core itself and
        // cleared it; then there is nothing to release. A test that deletes the core has to clear
        // the pointer, or it would be deleted twice.
        if (IVKXXCore* core = CorePointer()) {
            core->Release();
            delete core;
            CorePointer() = nullptr;
        }
        platform::GetInstanceLock().Release();
        ResetCoreProcessState();
        SetGraphicsScreenSize(800, 600);
        ResetLogForTest();
        useClock_.reset();
        fake_.reset();
        // The working folder is left last, before dir_ is destroyed, because Windows does not
        // remove a folder that is a process's current one.
        cwd_.reset();
    }

    void WriteIni()
    {
        CEnvironment e;
        // A new name for each game keeps it from being taken for a second instance of another one.
        e.instanceName = UniqueInstanceName();
        e.title = u"Game";
        e.displayType = 1;
        dir_.Write(u"vkxx.ini", EncodeStartupSettings(e));
    }
    void WriteScript(std::string_view assembly = "boot:\n yield\n goto boot\n")
    {
        std::string error;
        // A failed ASSERT leaves only this function, not its caller, which is why Start asks
        // HasFatalFailure afterwards.
        ASSERT_TRUE(AssembleScriptFile(assembly, dir_ / u"vkxx.dat", error)) << error;
    }
    // A system button's picture (four cells) and its hit mask.
    void WriteButton(const std::u16string& name, int32_t width = 8, int32_t height = 32)
    {
        // Four bytes a pixel for the picture and one for the mask: 8 x 32 gives 1024 and 256
        // bytes. The mask is filled throughout, so it has no zero pixel.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xFF);
        dir_.Write(u"graphics/" + name + u".bmp", MakeBmpBytes(width, height, 32, pixels.data()));
        std::vector<uint8_t> mask(size_t(width) * size_t(height), 0xFF);
        dir_.Write(u"graphics/" + name + u"_hit.bmp", MakeBmpBytes(width, height, 8, mask.data()));
        // Drops what the resource manager already holds, so that later lookups meet the new files.
        // Write buttons before Start, not under a running core.
        ProcessWide<CResourceManager>::Reset();
    }
    // Writes the game and starts it up to the running core (made by the
    // factory, a RecordingCore unless given).
    bool Start(const std::string& configExtra = "", std::string_view script = "boot:\n yield\n goto boot\n")
    {
        WriteIni();
        dir_.Write(u"vkxx.cfg", CoreConfig(configExtra));
        WriteScript(script);
        if (::testing::Test::HasFatalFailure()) return false;
        SetCoreFactory([this]() -> IVKXXCore* {
            core_ = new RecordingCore;
            return core_;
        });
        return StartUp() && CreateMainWindowAndCore(platform::SW_SHOW);
    }
    std::string Log() const { return ReadUtf16File(dir_ / u"vkxx.log"); }

    TempDir dir_;
    std::unique_ptr<ScopedCurrentDir> cwd_;
    std::unique_ptr<ScopedFakeWindowSystem> fake_;
    platform::ManualClock clock_;
    std::unique_ptr<platform::ScopedClock> useClock_;
    // Not owned: TearDown deletes the core through CorePointer(). After a failed start go by
    // CorePointer(), since this member is set as soon as the factory has run.
    RecordingCore* core_ = nullptr;
};
