#pragma once
// The one top-level window of the game and everything that puts a finished
// frame on the screen: the single-instance lock, the window, windowed and
// full-screen geometry, the display type, the software scaler, the optional
// hardware renderer, point conversion between screen and game coordinates and
// the save-file dialog.
#include <cstdint>
#include <memory>
#include <string>

#include "base/DIB.h"
#include "platform/Geometry.h"
#include "base/ImageScaler.h"
#include "platform/Canvas.h"
#include "platform/Input.h"
#include "platform/Messages.h"

class MainWindow {
public:
    static constexpr uint32_t kWindowedStyle = 0x02CA0000;    // caption, system menu, minimise box, clip children
    static constexpr uint32_t kFullScreenStyle = 0x82000000;  // pop-up, clip children

    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // -1 when the lock cannot be made, 1 when another instance runs (it has
    // been asked to come to the front), 0 when this is the only one.
    int CheckSingleInstance(const std::u16string& name);
    // False when the class name is empty. The procedure receives the window's messages.
    bool RegisterWindowClass(int icon, platform::WindowProc proc);
    // Null when the class name is empty or the window exists already.
    platform::WindowHandle Create(const std::u16string& title, int32_t width, int32_t height, int showCommand);
    void SetDisplayType(int type);
    bool SetGameSize(int32_t width, int32_t height);
    bool ChangeResolution(bool fullScreen);
    void EnterFullScreen(int showCommand);
    void CenterOnMonitor(int showCommand);
    bool ClientToWindowSize(int32_t& width, int32_t& height, int32_t clientWidth, int32_t clientHeight);
    bool SetWindowSize(int32_t x, int32_t y, int32_t width, int32_t height);
    // The view: the client rectangle fitted to the game's aspect, as x, y,
    // width, height in left, top, right, bottom.
    bool GetViewRect(Rect& rect);
    bool ScreenToGame(Point& point);
    bool GetCursorGamePos(Point& point);
    bool GameToClient(Point& point);
    bool SetCursorGamePos(Point point);
    // Shows a frame (rows bottom-up as the header says). sourceSize, when
    // given, holds a width and height in right and bottom (movie frames).
    void Present(const void* pixels, const DIBHeader& info, const Rect* sourceSize = nullptr,
                 const uint32_t* palette = nullptr);
    // Proposes the export folder plus name and asks; buffer receives the path.
    bool ChooseSaveFile(std::u16string& buffer, size_t capacity, const std::u16string& defaultName);

    platform::WindowHandle Handle() const { return window_; }
    const std::u16string& ClassName() const { return className_; }
    const std::u16string& Title() const { return title_; }
    int DisplayType() const { return displayType_; }
    // The stored (windowed) style: full screen changes only the window's own.
    uint32_t Style() const { return style_; }
    // The stored windowed style, put back when the game leaves full screen.
    void RestoreWindowedStyle();
    bool IsFullScreen() const { return fullScreen_ != 0; }
    void SetFullScreenFlag(bool on) { fullScreen_ = on ? 1 : 0; }
    bool IsActive() const { return active_ != 0; }
    void SetActive(bool on) { active_ = on ? 1 : 0; }
    int32_t GameWidth() const { return gameWidth_; }
    int32_t GameHeight() const { return gameHeight_; }
    float DpiFactor() const { return dpiFactor_; }
    ImageScaler& Scaler() { return scaler_; }
    const CpuFeatures& Features() const { return scaler_.Features(); }
    platform::Canvas* GetCanvas() const { return canvas_.get(); }
    platform::WindowProc Procedure() const { return proc_; }

private:
    void RedrawAll();

    std::u16string className_;
    std::u16string title_;
    ImageScaler scaler_;
    std::unique_ptr<platform::Canvas> canvas_;
    platform::WindowHandle window_ = nullptr;
    uint32_t style_ = kWindowedStyle;
    int displayType_ = 0;
    uint8_t fullScreen_ = 0;
    uint8_t active_ = 0;
    int32_t gameWidth_ = 0;
    int32_t gameHeight_ = 0;
    float dpiFactor_ = 1.0f;
    platform::WindowProc proc_ = nullptr;
    int icon_ = 0;
};

// The process-wide main window, built on first use (tests reset it through
// ProcessWide<MainWindow>).
MainWindow* GetMainWindow();

// Fits a rectangle of the aspect inside rect, centred; rect then holds x, y,
// width, height. An aspect of 0 or less gives an empty size.
void FitAspectRect(Rect& rect, int32_t aspectWidth, int32_t aspectHeight);

// Touch input of the window: true when a touch device is ready.
bool InitTouchInput(platform::WindowHandle window);
// Whether the platform offers the touch-reading functions at all.
bool HaveTouchFunctions();
// The message being handled came from pen or touch input.
bool IsPenOrTouchMessage();
// Reads min(count, countInMessage) records of the handle into buffer (count is
// lowered to what was read) and closes the handle; false when nothing could be read.
bool ReadTouchInputs(uint32_t& count, uint64_t touchHandle, uint32_t countInMessage, platform::TouchInput* buffer);
