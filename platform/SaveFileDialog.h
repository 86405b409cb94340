#pragma once
// The save-file dialog for exported pictures: zenity or kdialog when a desktop
// is there, otherwise the proposed path is taken as it stands.
#include <functional>
#include <string>

#include "platform/MessageBox.h"

namespace platform {

struct SaveFileRequest {
    WindowHandle owner = nullptr;
    std::u16string proposed;       // folder and default name
    std::u16string filterName;     // "all files(*.*)"
    std::u16string filterPattern;  // "*.*"
};

// Asks for a file name to write; true with the chosen path when confirmed
// (the dialog asks before replacing an existing file).
bool ShowSaveFileDialog(const SaveFileRequest& request, std::u16string& chosen);

// Tests: where requests go instead of the desktop (empty: the default).
using SaveFileSink = std::function<bool(const SaveFileRequest&, std::u16string& chosen)>;
SaveFileSink SetSaveFileSink(SaveFileSink sink);

// The folder exported pictures are proposed in: the user's pictures folder or home.
std::u16string DefaultExportFolder();

} // namespace platform
