#pragma once
// The desktop as the main window sees it: one top-level window with a style,
// position and size, the monitor it is on and that monitor's work area and
// display modes, the pointer, and the blit of a frame into the client area.
// The SDL implementation is the default; tests put in a fake.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Canvas.h"
#include "platform/Messages.h"

namespace platform {

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t frequency = 0;
    uint32_t displayFlags = 0;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

struct MonitorInfo {
    Rect monitor;            // screen coordinates
    Rect work;               // the part not covered by panels
    std::u16string device;   // display name (empty when unknown)
};

// A frame handed to the blit: rows bottom-up (height > 0) as the engine stores
// them, 8 bits with a palette of 256 BGRA entries, or 24 or 32 bits BGR(A).
struct BitmapInfo {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 32;
    const uint32_t* palette = nullptr;
};
// Bytes of one stored row (rows are padded to 4 bytes).
inline int32_t BitmapStride(int32_t width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Video set-up; false when no video driver can start.
    virtual bool Init() = 0;
    // The window, hidden until shown; its messages go to proc.
    virtual WindowHandle CreateWindow(const std::u16string& title, uint32_t style, const Rect& outer, WindowProc proc) = 0;
    virtual void DestroyWindow(WindowHandle window) = 0;
    virtual bool SetWindowText(WindowHandle window, const std::u16string& title) = 0;
    // Icon resource: a small built-in picture (the engine's own).
    virtual void SetIcon(WindowHandle window, int resourceId) = 0;
    // Captioned (windowed) or pop-up (full screen) from the style bits.
    virtual void SetWindowStyle(WindowHandle window, uint32_t style) = 0;
    // Moves and sizes the outer window (screen coordinates).
    virtual bool SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t w, int32_t h, bool move, bool size) = 0;
    virtual bool GetWindowRect(WindowHandle window, Rect& out) = 0;   // outer, screen
    virtual bool GetClientRect(WindowHandle window, Rect& out) = 0;   // 0, 0, w, h
    virtual bool ClientToScreen(WindowHandle window, Point& p) = 0;
    virtual bool ScreenToClient(WindowHandle window, Point& p) = 0;
    // Outer rectangle for a client rectangle with the style's frame.
    virtual bool AdjustWindowRect(WindowHandle window, Rect& rect, uint32_t style) = 0;
    virtual void ShowWindow(WindowHandle window, int command) = 0;
    virtual void RaiseWindow(WindowHandle window) = 0;
    virtual void InvalidateWindow(WindowHandle window) = 0;
    // The display's logical pixels per inch over 96, horizontal and vertical.
    virtual void GetDpiScale(WindowHandle window, float& x, float& y) = 0;

    // The monitor nearest to the window (null: the primary one).
    virtual bool GetMonitorInfo(WindowHandle window, MonitorInfo& out) = 0;
    virtual bool GetCurrentDisplayMode(const std::u16string& device, DisplayMode& out) = 0;
    virtual bool EnumDisplayMode(const std::u16string& device, uint32_t index, DisplayMode& out) = 0;
    // Switches to the mode for full screen, or back to the desktop's own mode
    // (null). The window gets WM_DISPLAYCHANGE when the size changed.
    virtual bool ChangeDisplayMode(WindowHandle window, const std::u16string& device, const DisplayMode* mode) = 0;
    // The desktop's panels: nothing to do on most desktops.
    virtual void ShowTaskBar(bool show) = 0;

    // Pointer, in screen coordinates; ShowCursor keeps a display counter.
    virtual bool GetCursorPos(Point& p) = 0;
    virtual bool SetCursorPos(const Point& p) = 0;
    virtual int ShowCursor(bool show) = 0;

    // Puts the frame into the client rectangle dst (x, y, w, h): 1:1 when the
    // sizes agree, else a nearest-pixel stretch of our own.
    virtual bool StretchBits(WindowHandle window, const Rect& dst, const BitmapInfo& info, const void* pixels) = 0;
    // What the client area shows now, top-down rows of BGRA (tests, snapshots).
    virtual bool CaptureClient(WindowHandle window, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) = 0;
    // The hardware renderer on the window (null when it cannot be made).
    virtual std::unique_ptr<Canvas> CreateCanvas(WindowHandle window, CanvasLog log, int32_t gameWidth, int32_t gameHeight,
                                                 int32_t monitorWidth, int32_t monitorHeight) = 0;

    // Whether the driver tells the window when it gains or loses the focus
    // (headless drivers never do: start-up then activates the window itself).
    virtual bool RaisesFocusEvents() { return true; }

    // Platform events since the last call, as messages.
    virtual void PumpEvents(std::vector<Message>& out) = 0;
};

// The window system in use (SDL unless a test put another in place).
WindowSystem& GetWindowSystem();
// Puts a system in place (null: back to SDL). Owned.
void SetWindowSystem(std::unique_ptr<WindowSystem> system);
// The SDL window system.
std::unique_ptr<WindowSystem> CreateSdlWindowSystem();

} // namespace platform
