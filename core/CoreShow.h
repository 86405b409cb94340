#pragma once
// The main window as owner of the core's message boxes, and the one way the
// core shows a message to the player: logged and shown under the game's title.
#include <string_view>

#include "base/Log.h"
#include "base/MainWindow.h"
#include "core/SystemParameter.h"

// The main window always exists; its handle is null until it is created.
inline platform::WindowHandle MainHandle() { return GetMainWindow()->Handle(); }

template <typename... Args>
void ShowToPlayer(std::u16string_view format, const Args&... args)
{
    GetLog()->WriteAndShow(MainHandle(), GetSystemParameter().title, format, args...);
}
