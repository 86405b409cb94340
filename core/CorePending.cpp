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
