#pragma once
// Message boxes: an SDL box when a display is up, the log and stderr
// otherwise. Tests put in a sink that records the requests.
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

using WindowHandle = void*;   // the platform window an owner refers to (null: none)

// Styles and results with the values the engine's callers pass and test.
enum : uint32_t {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbYesNo = 0x4,
    kMbIconError = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

struct MessageBoxRequest {
    WindowHandle owner = nullptr;
    std::u16string text;
    std::u16string caption;
    uint32_t style = 0;
};

using MessageBoxSink = std::function<int(const MessageBoxRequest&)>;

// Shows a box and returns the button chosen.
int ShowMessageBox(WindowHandle owner, const std::u16string& text, const std::u16string& caption, uint32_t style);
// Replaces where boxes go (empty: the default). Returns the previous sink.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

} // namespace platform
