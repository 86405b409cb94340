#include "core/Entry.h"

#include <clocale>
#include <cstdio>
#include <exception>

#include "base/Log.h"
#include "base/MainWindow.h"
#include "base/Singleton.h"
#include "core/IVKXXCore.h"
#include "core/Replay.h"
#include "core/SystemParameter.h"
#include "core/WindowProcedure.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/WindowSystem.h"

using namespace platform;

namespace {

constexpr int kIconResource = 101;

CoreFactory& Factory()
{
    static CoreFactory f;
    return f;
}

WindowProc& ProcedureSlot()
{
    static WindowProc p = MainWndProc;
    return p;
}

void ShowStartupError(const char16_t* text)
{
    ShowMessageBox(nullptr, text, kStartupErrorCaption, kMbOk);
}

// A game size of 0 or less cannot make a window: it is a configuration
// failure like an unreadable file.
bool GameSizeUsable(const CSystemParameter& sp)
{
    if (sp.screenWidth > 0 && sp.screenHeight > 0) return true;
    LogWrite(0, u"LoadConfiguration : main window の width / height が不正です ( %d, %d )\n", sp.screenWidth,
             sp.screenHeight);
    return false;
}

// Without a core the window shows one black frame of the game size.
void PresentBlackFrame()
{
    MainWindow* mw = GetMainWindow();
    const int32_t w = mw->GameWidth(), h = mw->GameHeight();
    std::vector<uint32_t> black;
    try {
        black.assign(size_t(w) * size_t(h), 0xFF000000u);
    } catch (const std::exception&) {
        // A configured size too large to hold in memory shows no frame.
        LogWrite(0, u"PresentBlackFrame : 画面のメモリを確保できません ( %d, %d )\n", w, h);
        return;
    }
    mw->Present(black.data(), MakeHeader32(w, h));
}

void DestroyMainWindow()
{
    if (!ProcessWide<MainWindow>::Exists()) return;
    if (WindowHandle w = GetMainWindow()->Handle()) GetWindowSystem().DestroyWindow(w);
    ProcessWide<MainWindow>::Reset();
}

} // namespace

IVKXXCore*& CorePointer()
{
    static IVKXXCore* core = nullptr;
    return core;
}

uint8_t& WindowDoesNotFit()
{
    static uint8_t flag = 0;
    return flag;
}

CoreFactory SetCoreFactory(CoreFactory factory)
{
    CoreFactory old = std::move(Factory());
    Factory() = std::move(factory);
    return old;
}

WindowProc SetMainWindowProcedure(WindowProc proc)
{
    WindowProc old = ProcedureSlot();
    ProcedureSlot() = proc ? proc : MainWndProc;
    return old;
}

std::vector<TouchInput>& TouchBuffer()
{
    static std::vector<TouchInput> buffer;
    return buffer;
}

void InitTouchBuffer() { TouchBuffer().clear(); }
void ResizeTouchBuffer(size_t count) { TouchBuffer().assign(count, TouchInput{}); }

void GameWindowOuterSize(int32_t& width, int32_t& height)
{
    MainWindow* mw = GetMainWindow();
    mw->ClientToWindowSize(width, height, mw->GameWidth(), mw->GameHeight());
}

bool StartUp()
{
    // The global state is made here, on first use; its base directory is
    // empty, so every file is opened relative to the working directory.
    CSystemParameter& sp = GetSystemParameter();
    if (!LoadStartupSettings(u"", sp)) {
        ShowStartupError(u"起動設定ファイルの読み込みに失敗しました。");
        return false;
    }
    MainWindow* mw = GetMainWindow();
    const int instance = mw->CheckSingleInstance(sp.instanceName);
    if (instance < 0) {
        ShowStartupError(u"mutexの作成に失敗しました。");
        return false;
    }
    if (instance > 0) return false;   // the running instance has been asked to come forward
    if (!sp.LoadConfiguration() || !GameSizeUsable(sp)) {
        ShowStartupError(u"コンフィギュレーションファイルの読み込みに失敗しました。");
        return false;
    }
    // Without a video driver there is nothing to register a window class with.
    if (!GetWindowSystem().Init() || !mw->RegisterWindowClass(kIconResource, ProcedureSlot())) {
        ShowStartupError(u"ウィンドウクラスの登録に失敗しました。");
        return false;
    }
    return true;
}

bool TryFullScreenResolution(bool toFullScreen, int32_t& monitorWidth, int32_t& monitorHeight)
{
    MainWindow* mw = GetMainWindow();
    if (mw->DisplayType() != 0) return false;
    MonitorInfo mi;
    if (!GetWindowSystem().GetMonitorInfo(mw->Handle(), mi)) return false;
    monitorWidth = mi.monitor.Width();
    monitorHeight = mi.monitor.Height();
    const int32_t oldW = monitorWidth, oldH = monitorHeight;
    if (!mw->ChangeResolution(toFullScreen)) return false;
    if (!GetWindowSystem().GetMonitorInfo(mw->Handle(), mi)) return false;
    monitorWidth = mi.monitor.Width();
    monitorHeight = mi.monitor.Height();
    return monitorWidth != oldW || monitorHeight != oldH;
}

void SwitchToFullScreen(int showCommand)
{
    GetMainWindow()->EnterFullScreen(showCommand);
    GetSystemParameter().screenMode = 1;
}

void SwitchToWindowed(int showCommand)
{
    MainWindow* mw = GetMainWindow();
    GetWindowSystem().ShowTaskBar(true);
    mw->RestoreWindowedStyle();
    mw->CenterOnMonitor(showCommand);
    mw->SetFullScreenFlag(false);
    GetSystemParameter().screenMode = 0;
}

void ToggleFourThreeView()
{
    const CSystemParameter& sp = GetSystemParameter();
    MainWindow* mw = GetMainWindow();
    const int32_t W = sp.screenWidth, H = sp.screenHeight, F = (W / 4) * 3;
    if (!sp.aspectFitEnabled || F == H) return;
    const int32_t newHeight = mw->GameHeight() != F ? F : H;
    if (!mw->IsFullScreen()) {
        MonitorInfo mi;
        GetWindowSystem().GetMonitorInfo(mw->Handle(), mi);
        int32_t ow = 0, oh = 0;
        mw->ClientToWindowSize(ow, oh, W, newHeight);
        if (mi.monitor.Width() <= ow || mi.monitor.Height() <= oh) SwitchToFullScreen(SW_SHOW);
    }
    IVKXXCore* core = CorePointer();
    if (core) core->AllocateScreenBuffers(0, 0);
    GetWindowSystem().InvalidateWindow(mw->Handle());
    if (mw->SetGameSize(W, newHeight) && core) core->Resize(mw->GameWidth(), mw->GameHeight());
}

bool CreateMainWindowAndCore(int showCommand)
{
    CSystemParameter& sp = GetSystemParameter();
    const std::u16string title = sp.title + u" " + kEditionWord;
    MainWindow* mw = GetMainWindow();
    if (!mw->Create(title, sp.screenWidth, sp.screenHeight, showCommand)) return false;

    InitTouchInput(mw->Handle());
    const int32_t touches = MaximumTouches();
    if (touches) ResizeTouchBuffer(size_t(touches));
    LogWrite(1, u"MaximumTouches: %d\n", touches);

    mw->SetDisplayType(sp.displayType);
    // A headless driver never reports the focus; the window counts as active
    // so that input reaches the game.
    if (!GetWindowSystem().RaisesFocusEvents()) SendMessage(mw->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);

    const bool haveCore = bool(Factory());
    if (haveCore) {
        IVKXXCore* core = Factory()();
        if (!core) return false;
        CorePointer() = core;
        if (!core->Init()) {
            SendMessage(mw->Handle(), WM_CLOSE, 1, 0);
            return false;
        }
    }

    const bool fullAsked = sp.screenMode == 1;
    MonitorInfo mi;
    GetWindowSystem().GetMonitorInfo(mw->Handle(), mi);
    int32_t monitorW = mi.monitor.Width(), monitorH = mi.monitor.Height();
    int32_t outerW = 0, outerH = 0;
    mw->ClientToWindowSize(outerW, outerH, mw->GameWidth(), mw->GameHeight());
    bool covered = false;
    if (mw->DisplayType() == 0) {
        if (!(monitorW > outerW && monitorH > outerH)) WindowDoesNotFit() = 1;
        // A changed resolution already covers the screen.
        if (fullAsked) covered = TryFullScreenResolution(true, monitorW, monitorH);
    }
    if (!covered) {
        if (monitorW <= outerW || monitorH <= outerH || fullAsked) SwitchToFullScreen(showCommand);
        else SwitchToWindowed(showCommand);
    }
    if (sp.aspectState) ToggleFourThreeView();

    if (!haveCore) {
        // No game core in this program yet: show the window's first (black)
        // frame and stop.
        PresentBlackFrame();
        LogWrite(0, u"CreateMainWindowAndCore : コアがないため起動を終了します。\n");
        return false;
    }
    return true;
}

int RunMainLoop()
{
    uint32_t frames = 0, lastReport = 0;
    for (;;) {
        Message msg;
        if (PeekMessage(msg, false)) {
            if (!GetMessage(msg)) return int32_t(uint32_t(msg.wParam));
            TranslateMessage(msg);
            DispatchMessage(msg);
            continue;
        }
        IVKXXCore* core = CorePointer();
        if (GetMilliseconds() - lastReport >= 1000) {
            if (core) {
                core->SetFps(int32_t(frames));
                if (core->IsShowFps()) {
                    MainWindow* mw = GetMainWindow();
                    std::u16string text = FormatText(u"%s[%dfps]", mw->Title(), frames);
                    if (text.size() > 255) text.resize(255);   // the title buffer holds 256 units
                    GetWindowSystem().SetWindowText(mw->Handle(), text);
                }
            }
            frames = 0;
            lastReport = GetMilliseconds();
        }
        // A replay posts the frame's input first (dispatched before
        // the update) and steps its clock by one frame in place of the sleep.
        ReplayRunner* replay = ActiveReplay();
        if (replay && replay->PostFrameInput()) continue;
        if (core) core->Update();
        if (replay) replay->EndFrame();
        else SleepMilliseconds(1);
        ++frames;
    }
}

int VkxxMain(int argc, char** argv)
{
    // --replay FILE [--seed N]: a deterministic run; a bad argument
    // or a malformed replay line ends the program with status 2.
    ReplayOptions replay;
    std::string replayError;
    if (!ParseReplayArguments(argc, argv, replay, replayError)) {
        std::fprintf(stderr, "vkxx: %s\n", replayError.c_str());
        return 2;
    }
    ReplayError replayFault;
    if (replay.enabled && !StartReplay(replay, replayFault)) {
        if (replayFault.line > 0)
            std::fprintf(stderr, "vkxx: %s:%d: %s\n", replay.file.c_str(), replayFault.line, replayFault.message.c_str());
        else std::fprintf(stderr, "vkxx: %s: %s\n", replay.file.c_str(), replayFault.message.c_str());
        return 2;
    }
    std::setlocale(LC_ALL, "C.UTF-8");
    GetLog();
    InitTouchBuffer();
    int code = 0;
    if (StartUp() && CreateMainWindowAndCore(SW_SHOWDEFAULT)) code = RunMainLoop();
    // Leave the display as it was found and let a next instance in.
    DestroyMainWindow();
    GetInstanceLock().Release();
    StopReplay();
    return code;
}
