#pragma once
// The program's entry, start-up, main loop and the display switches between
// windowed, full screen and the 4:3 view.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Messages.h"

class IVKXXCore;

// Start-up, the main loop and shut-down of the game program; returns the exit code.
int VkxxMain(int argc, char** argv);

// Start-up settings, single instance, configuration, window class.
bool StartUp();
// Window, touch, display type, core, windowed or full screen, 4:3 view.
bool CreateMainWindowAndCore(int showCommand);
// Runs the message loop until WM_QUIT; returns its exit code.
int RunMainLoop();

bool TryFullScreenResolution(bool toFullScreen, int32_t& monitorWidth, int32_t& monitorHeight);
void SwitchToFullScreen(int showCommand);
void SwitchToWindowed(int showCommand);
void ToggleFourThreeView();
void GameWindowOuterSize(int32_t& width, int32_t& height);

// The touch-input buffer the window procedure reads WM_TOUCH into.
void InitTouchBuffer();
void ResizeTouchBuffer(size_t count);
std::vector<platform::TouchInput>& TouchBuffer();

// The one core controller (null before creation and after WM_DESTROY).
IVKXXCore*& CorePointer();
// Makes the core controller; until a game core is linked in there is none,
// and start-up stops after the window with a black frame.
using CoreFactory = std::function<IVKXXCore*()>;
CoreFactory SetCoreFactory(CoreFactory factory);
// The procedure the main window is registered with (default: MainWndProc;
// tests put in their own).
platform::WindowProc SetMainWindowProcedure(platform::WindowProc proc);

// Set at creation when the window (game size plus frame) does not fit strictly
// inside the monitor in display type 0; the screen-mode toggle then does nothing.
uint8_t& WindowDoesNotFit();

// Start-up error messages.
inline constexpr char16_t kStartupErrorCaption[] = u"VKXX起動エラー";
// The fixed word appended to the window title.
inline constexpr char16_t kEditionWord[] = u"Portable Edition";
