// Stand-ins for the core operations of the button actions, screens,
// modes and save data, until their own files take them over. Each does the
// least that keeps the game loop safe: nothing is saved, loaded or opened.
#include "core/CoreBasic.h"

#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "scene/ScreenCompositor.h"

// ==== Button actions, screens, modes, save data, developer tools ====

void CVKXXCoreBasic::DeveloperReport() { ShowCursorNow(); }
void CVKXXCoreBasic::CopyBacklogToClipboard() {}
void CVKXXCoreBasic::SnapshotBuffers() {}
bool CVKXXCoreBasic::SaveSystemData() { return false; }
bool CVKXXCoreBasic::LoadSystemData() { return false; }
bool CVKXXCoreBasic::SaveGame(int32_t) { return false; }
bool CVKXXCoreBasic::LoadGame(int32_t) { return false; }
// PushButton returns right after this for 'Y', so the press changes nothing but the guard.
void CVKXXCoreBasic::SkipAction() {}
void CVKXXCoreBasic::AutoAction() {}
void CVKXXCoreBasic::VoiceAction() {}
void CVKXXCoreBasic::QuickSaveAction() {}
void CVKXXCoreBasic::QuickLoadAction() {}
void CVKXXCoreBasic::SaveAction() {}
void CVKXXCoreBasic::LoadAction() {}
void CVKXXCoreBasic::ConfigAction() {}
void CVKXXCoreBasic::StatusAction() {}
// Reached from a backward wheel step in states 1, 3, 7 and 9 when no screen is open.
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
// Changes the flag alone and repaints nothing. The windows come back on main with the next Redraw,
// which reads the flag.
void CVKXXCoreBasic::CloseOverlay() { GetScreenStateFlags().word0 &= ~ScreenStateFlags::kOverlay; }
// Counterpart of CloseOverlay. Setting the flag makes Redraw leave the windows off main and
// FadeEnd leave them out of the backup.
void CVKXXCoreBasic::OpenOverlay() { GetScreenStateFlags().word0 |= ScreenStateFlags::kOverlay; }
bool CVKXXCoreBasic::Snapshot(UDIB*) { return false; }
void CVKXXCoreBasic::SendThumbnailToMonitor() {}
void CVKXXCoreBasic::SendSoundStateToMonitor() {}
// Reports success although nothing has been done, so a true result does not prove that the title
// is showing.
bool CVKXXCoreBasic::ReturnToTitle() { return true; }
void CVKXXCoreBasic::CaptureThumbnail(bool) {}
void CVKXXCoreBasic::AutoSave() {}
bool CVKXXCoreBasic::SetupCustomInfoWindows() { return true; }
// In state 1 a press over a hovered button comes here instead of to EndMessageWait, so the message
// stays up.
void CVKXXCoreBasic::RunButtonAction() {}
// Answers -1 for any screen number, and leaves the screen flags untouched.
int32_t CVKXXCoreBasic::OpenScreen(int32_t) { return -1; }
int32_t CVKXXCoreBasic::OpenScreenByScript(int32_t, int32_t) { return -1; }
void CVKXXCoreBasic::ScreenDecide(bool) {}
// LoadGame calls this for state 3 and ignores the result, so false does not fail a load.
bool CVKXXCoreBasic::OpenChoice() { return false; }
bool CVKXXCoreBasic::ChoiceDecide() { return false; }
bool CVKXXCoreBasic::EnterTitle() { return false; }
bool CVKXXCoreBasic::TitleDecide() { return false; }
// On false LoadGame tells the player that the map could not be loaded, yet still returns true
// itself.
bool CVKXXCoreBasic::EnterMap() { return false; }
bool CVKXXCoreBasic::MapDecide(bool) { return false; }
bool CVKXXCoreBasic::EnterCustomMap() { return false; }
bool CVKXXCoreBasic::CustomMapDecide() { return false; }
bool CVKXXCoreBasic::EnterMuseum() { return false; }
int32_t CVKXXCoreBasic::MuseumDecide() { return 0; }
bool CVKXXCoreBasic::LeaveMuseum() { return false; }
bool CVKXXCoreBasic::EndSceneReplay() { return false; }
// The argument is false for a confirm and true for a cancel, as PushButton passes them for 'A' and
// 'B'.
bool CVKXXCoreBasic::MuseumInput(bool) { return true; }
