// Stand-ins for the core operations of the script executor (messages, waits,
// skip, auto, fades, text commands) and of the button actions, screens,
// modes and save data, until their own files take them over. Each does the
// least that keeps the game loop safe: nothing is saved, loaded or opened.
#include "core/CoreBasic.h"

#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "scene/ScreenCompositor.h"

// ==== Script executor, messages, waits, skip, auto, fades ====

// One instruction a frame, carried out only as far as ending the game goes.
bool CVKXXCoreBasic::ExecuteScript()
{
    if (waitDeadline != kNoWait) return false;
    const uint8_t* operands = nullptr;
    const int32_t opcode = GetSystemParameter().script.Fetch(&operands);
    if (opcode < 0) return false;
    if (opcode == 1) RequestClose();
    GetSystemParameter().gameState = 0;
    return true;
}
bool CVKXXCoreBasic::ScriptTimingLog(const char16_t*) { return true; }
bool CVKXXCoreBasic::SystemCommand(const char16_t* text, int32_t)
{
    GetSystemParameter().gameState = 0;
    return text != nullptr;
}
void CVKXXCoreBasic::Redraw(UDIB&, UDIB&)
{
    GetScreenCompositor().Redraw();
    Draw(nullptr);
}
bool CVKXXCoreBasic::RedrawRect(UDIB&, UDIB&, const Rect& area) { return GetScreenCompositor().Redraw(&area); }
void CVKXXCoreBasic::FadeStart(int32_t, double) { FadeEnd(); }
void CVKXXCoreBasic::FadeStep() { FadeEnd(); }
void CVKXXCoreBasic::FadeEnd()
{
    fadeLength = 0.0;
    fadeType = 0;
    fadeStep = 0;
}
void CVKXXCoreBasic::ShowMessage(uint8_t, int32_t, int32_t, int32_t, int32_t, const int32_t*) {}
void CVKXXCoreBasic::FinishMessage() {}
void CVKXXCoreBasic::ResetSoundState() {}
void CVKXXCoreBasic::BeginMessageWait() { GetSystemParameter().gameState = 1; }
void CVKXXCoreBasic::EndMessageWait()
{
    waitDeadline = kNoWait;
    backlogOffset = 0;
    GetSystemParameter().gameState = 0;
}
void CVKXXCoreBasic::ClearSkip() { GetScreenStateFlags().word0 &= ~ScreenStateFlags::kSkip; }
void CVKXXCoreBasic::CheckCtrlSkip() {}
void CVKXXCoreBasic::ClearAuto()
{
    waitDeadline = kNoWait;
    GetScreenStateFlags().word0 &= ~ScreenStateFlags::kAuto;
}

// ==== Button actions, screens, modes, save data, developer tools ====

void CVKXXCoreBasic::DeveloperReport() { ShowCursorNow(); }
void CVKXXCoreBasic::CopyBacklogToClipboard() {}
void CVKXXCoreBasic::SnapshotBuffers() {}
bool CVKXXCoreBasic::SaveSystemData() { return false; }
bool CVKXXCoreBasic::LoadSystemData() { return false; }
bool CVKXXCoreBasic::SaveGame(int32_t) { return false; }
bool CVKXXCoreBasic::LoadGame(int32_t) { return false; }
void CVKXXCoreBasic::SkipAction() {}
void CVKXXCoreBasic::AutoAction() {}
void CVKXXCoreBasic::VoiceAction() {}
void CVKXXCoreBasic::QuickSaveAction() {}
void CVKXXCoreBasic::QuickLoadAction() {}
void CVKXXCoreBasic::SaveAction() {}
void CVKXXCoreBasic::LoadAction() {}
void CVKXXCoreBasic::ConfigAction() {}
void CVKXXCoreBasic::StatusAction() {}
void CVKXXCoreBasic::LogAction() {}
void CVKXXCoreBasic::ViewAction() {}
void CVKXXCoreBasic::ViewUpAction() {}
void CVKXXCoreBasic::ViewMiddleAction() {}
void CVKXXCoreBasic::ViewDownAction() {}
void CVKXXCoreBasic::DressAction() {}
void CVKXXCoreBasic::AutoExAction() {}
void CVKXXCoreBasic::CutInAction() {}
void CVKXXCoreBasic::HoldMenuAction() {}
void CVKXXCoreBasic::HoldInfoAction() {}
void CVKXXCoreBasic::SimpleViewAction() {}
void CVKXXCoreBasic::SimpleStripAction() {}
void CVKXXCoreBasic::CloseOverlay() { GetScreenStateFlags().word0 &= ~ScreenStateFlags::kOverlay; }
void CVKXXCoreBasic::OpenOverlay() { GetScreenStateFlags().word0 |= ScreenStateFlags::kOverlay; }
bool CVKXXCoreBasic::Snapshot(UDIB*) { return false; }
void CVKXXCoreBasic::SendThumbnailToMonitor() {}
void CVKXXCoreBasic::SendSoundStateToMonitor() {}
bool CVKXXCoreBasic::ReturnToTitle() { return true; }
void CVKXXCoreBasic::CaptureThumbnail(bool) {}
void CVKXXCoreBasic::AutoSave() {}
bool CVKXXCoreBasic::SetupCustomInfoWindows() { return true; }
void CVKXXCoreBasic::RunButtonAction() {}
int32_t CVKXXCoreBasic::OpenScreen(int32_t) { return -1; }
int32_t CVKXXCoreBasic::OpenScreenByScript(int32_t, int32_t) { return -1; }
void CVKXXCoreBasic::ScreenDecide(bool) {}
bool CVKXXCoreBasic::OpenChoice() { return false; }
bool CVKXXCoreBasic::ChoiceDecide() { return false; }
bool CVKXXCoreBasic::EnterTitle() { return false; }
bool CVKXXCoreBasic::TitleDecide() { return false; }
bool CVKXXCoreBasic::EnterMap() { return false; }
bool CVKXXCoreBasic::MapDecide(bool) { return false; }
bool CVKXXCoreBasic::EnterCustomMap() { return false; }
bool CVKXXCoreBasic::CustomMapDecide() { return false; }
bool CVKXXCoreBasic::EnterMuseum() { return false; }
int32_t CVKXXCoreBasic::MuseumDecide() { return 0; }
bool CVKXXCoreBasic::LeaveMuseum() { return false; }
bool CVKXXCoreBasic::EndSceneReplay() { return false; }
bool CVKXXCoreBasic::MuseumInput(bool) { return true; }
