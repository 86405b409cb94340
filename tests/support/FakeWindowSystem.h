#pragma once
// A desktop for tests: one monitor with a work area and display modes, a
// window whose frame adds fixed borders, a recording blit and a recording
// renderer. Installed as the process-wide window system for a scope.
#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/WindowSystem.h"

class FakeWindowSystem : public platform::WindowSystem {
public:
    struct Blit {
        Rect dst;          // x, y, w, h
        int32_t width = 0, height = 0, bitCount = 0;
        uint32_t firstPixel = 0;   // the first stored pixel of the source
    };
    struct Settings {
        Rect monitor{0, 0, 1920, 1080};
        Rect work{0, 0, 1920, 1040};
        std::u16string device = u"FAKE1";
        int border = 8, caption = 30;      // frame of a captioned window
        float dpiX = 1.0f, dpiY = 1.0f;
        std::vector<platform::DisplayMode> modes;
        platform::DisplayMode current{1920, 1080, 32, 60, 0};
        bool canvasReady = true, canvasDraws = true, canvasRenders = true;
        bool modeChangeWorks = true;
        bool videoWorks = true;
        bool focusEvents = true;
    };

    FakeWindowSystem() = default;
    explicit FakeWindowSystem(Settings s) : settings(std::move(s)) {}

    Settings settings;
    bool RaisesFocusEvents() override { return settings.focusEvents; }
    std::vector<std::string> calls;   // a readable trace of what the window system was asked
    std::vector<Blit> blits;
    int canvasesMade = 0;
    Rect windowRect;                  // outer, screen
    uint32_t style = 0;
    bool shown = false;
    bool minimised = false;
    std::u16string title;
    platform::WindowHandle handle = nullptr;
    Point cursor;
    int cursorCount = 0;

    bool Init() override { return settings.videoWorks; }
    platform::WindowHandle CreateWindow(const std::u16string& title, uint32_t style, const Rect& outer,
                                        platform::WindowProc proc) override;
    void DestroyWindow(platform::WindowHandle window) override;
    bool SetWindowText(platform::WindowHandle, const std::u16string& t) override;
    void SetIcon(platform::WindowHandle, int) override {}
    void SetWindowStyle(platform::WindowHandle, uint32_t s) override { style = s; }
    bool SetWindowPos(platform::WindowHandle, int32_t x, int32_t y, int32_t w, int32_t h, bool move, bool size) override;
    bool GetWindowRect(platform::WindowHandle window, Rect& out) override;
    bool GetClientRect(platform::WindowHandle window, Rect& out) override;
    bool ClientToScreen(platform::WindowHandle window, Point& p) override;
    bool ScreenToClient(platform::WindowHandle window, Point& p) override;
    bool AdjustWindowRect(platform::WindowHandle, Rect& rect, uint32_t style) override;
    void ShowWindow(platform::WindowHandle, int command) override;
    void RaiseWindow(platform::WindowHandle) override { calls.push_back("raise"); }
    void InvalidateWindow(platform::WindowHandle) override { calls.push_back("invalidate"); }
    void GetDpiScale(platform::WindowHandle, float& x, float& y) override { x = settings.dpiX; y = settings.dpiY; }
    bool GetMonitorInfo(platform::WindowHandle, platform::MonitorInfo& out) override;
    bool GetCurrentDisplayMode(const std::u16string&, platform::DisplayMode& out) override;
    bool EnumDisplayMode(const std::u16string&, uint32_t index, platform::DisplayMode& out) override;
    bool ChangeDisplayMode(platform::WindowHandle window, const std::u16string&, const platform::DisplayMode* mode) override;
    void ShowTaskBar(bool show) override { calls.push_back(show ? "taskbar show" : "taskbar hide"); }
    bool GetCursorPos(Point& p) override { p = cursor; return true; }
    bool SetCursorPos(const Point& p) override { cursor = p; return true; }
    int ShowCursor(bool show) override { return cursorCount += show ? 1 : -1; }
    bool StretchBits(platform::WindowHandle, const Rect& dst, const platform::BitmapInfo& info, const void* pixels) override;
    bool CaptureClient(platform::WindowHandle, std::vector<uint32_t>&, int32_t&, int32_t&) override { return false; }
    std::unique_ptr<platform::Canvas> CreateCanvas(platform::WindowHandle, platform::CanvasLog, int32_t gameWidth, int32_t gameHeight,
                                                   int32_t monitorWidth, int32_t monitorHeight) override;
    void PumpEvents(std::vector<platform::Message>&) override {}

    // Client area size for the current window rectangle.
    Size ClientSize() const;
    bool HasFrame() const { return !(style & 0x80000000u); }
};

// Installs a fake for a scope and gives a fresh main window; restores SDL after.
class ScopedFakeWindowSystem {
public:
    explicit ScopedFakeWindowSystem(FakeWindowSystem::Settings s = {});
    ~ScopedFakeWindowSystem();
    FakeWindowSystem& operator*() { return *fake_; }
    FakeWindowSystem* operator->() { return fake_; }

private:
    FakeWindowSystem* fake_;
};

// An instance name no other test process uses at the same time.
std::u16string UniqueInstanceName();
// A UTF-16LE text file (the log) as UTF-8, the byte-order mark kept.
std::string ReadUtf16File(const std::u16string& path);
