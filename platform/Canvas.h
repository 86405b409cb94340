#pragma once
// The hardware renderer of the main window's display type 3: frames of 24 or
// 32 bits go to a streaming texture and are drawn into the view rectangle,
// black bars cleared. Implementations: SDL_Renderer (platform), fakes in tests.
#include <cstdint>

#include "platform/Geometry.h"

#include <functional>
#include <string_view>

namespace platform {

// Where the renderer reports its faults: a log level (0 critical, 1 warning,
// 2 debug) and one finished line. Empty: nowhere.
using CanvasLog = std::function<void(int level, std::u16string_view line)>;

class Canvas {
public:
    virtual ~Canvas() = default;
    // True when the renderer started.
    virtual bool IsReady() const = 0;
    // New game (frame) size; the result is not used by the callers.
    virtual long ResizeWindow(int width, int height) = 0;
    // Called twice per window move: monitor size, then client size.
    virtual long ResizeScreen(int width, int height) = 0;
    // Takes one frame: rows bottom-up, 24 or 32 bits per pixel.
    virtual bool Draw(int width, int height, int bitsPerPixel, const void* pixels) = 0;
    // Shows the last frame in the view (x, y, width, height in the rectangle's
    // left, top, right, bottom fields).
    virtual bool Render(const Rect& view) = 0;
};

} // namespace platform
