/*
 * Owns the game's window and maps between three sizes: the game's own picture, the client area and
 * the outer window. CheckSingleInstance must come first, since it stores the class name that
 * RegisterWindowClass and Create insist on; Create then records the game size and DPI factor that
 * later sizing relies on. Present and the cursor conversions all fit the picture with
 * FitAspectRect, so what is drawn and what is clicked share one view. The display type selects the
 * way a frame is enlarged: through the canvas, or through the scaler with a bilinear or nearest
 * filter.
 */
#include "base/MainWindow.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "base/Number.h"
#include "base/Singleton.h"
#include "platform/InstanceLock.h"
#include "platform/SaveFileDialog.h"
#include "platform/WindowSystem.h"

namespace {

platform::BitmapInfo BlitInfo(const DIBHeader& h, const uint32_t* palette)
{
    return platform::BitmapInfo{h.width, h.height, h.bitCount, palette};
}

std::u16string DeviceLabel(const std::u16string& device) { return device.empty() ? u"(default)" : device; }

} // namespace

MainWindow::MainWindow()
{
    // The scaler read the processor's features when it was built; no filter
    // until a display type is set. The system timer needs no 1 ms request here:
    // sleeps and the millisecond clock are already that fine.
}

MainWindow::~MainWindow()
{
    // A window still in full screen gives back the task bar and the display mode before it goes,
    // as both belong to the whole desktop and not to this window.
    auto& sys = platform::GetWindowSystem();
    if (fullScreen_ && window_) {
        sys.ShowTaskBar(true);
        sys.ChangeDisplayMode(window_, u"", nullptr);
    }
    canvas_.reset();
}

// Returns -1 on failure, 1 when another instance holds the name and 0 for the first one. The class
// name is stored in both successful cases, so stopping at 1 is up to the caller.
int MainWindow::CheckSingleInstance(const std::u16string& name)
{
    const auto r = platform::GetInstanceLock().Acquire(name);
    if (r == platform::InstanceLock::kFailed) return -1;
    className_ = name;
    return r == platform::InstanceLock::kAlreadyRunning ? 1 : 0;
}

// Only stores the icon and the procedure; Create applies them. A null procedure becomes the
// default one.
bool MainWindow::RegisterWindowClass(int icon, platform::WindowProc proc)
{
    if (className_.empty()) return false;
    icon_ = icon;
    proc_ = proc ? proc : platform::DefWindowProc;
    return true;
}

platform::WindowHandle MainWindow::Create(const std::u16string& title, int32_t width, int32_t height, int showCommand)
{
    // One object holds one window: a second call is refused while window_ is set.
    if (className_.empty() || window_) return nullptr;
    auto& sys = platform::GetWindowSystem();
    style_ = kWindowedStyle;
    // The window starts with an empty rectangle because its DPI scale can be asked for only once
    // it exists; CenterOnMonitor gives it its real size below.
    platform::WindowHandle w = sys.CreateWindow(title, style_, Rect{}, proc_ ? proc_ : platform::DefWindowProc);
    if (!w) return nullptr;
    title_ = title;
    window_ = w;
    sys.SetIcon(w, icon_);
    gameWidth_ = width;
    gameHeight_ = height;
    float dx = 1.0f, dy = 1.0f;
    sys.GetDpiScale(w, dx, dy);
    // A single factor scales both directions, taken from the axis of the longer side; a square
    // game uses the vertical one.
    dpiFactor_ = width > height ? dx : dy;
    CenterOnMonitor(showCommand);
    return w;
}

void MainWindow::SetDisplayType(int type)
{
    auto& sys = platform::GetWindowSystem();
    if (type == 3) {
        platform::MonitorInfo mi;
        sys.GetMonitorInfo(window_, mi);
        canvas_ = sys.CreateCanvas(window_, [](int level, std::u16string_view line) { GetLog()->Write(level, u"%s", std::u16string(line).c_str()); }, gameWidth_, gameHeight_, mi.monitor.Width(), mi.monitor.Height());
        // A canvas that cannot be made ready turns type 3 into type 2, so the bilinear scaler
        // takes over and displayType_ records what is really in use.
        if (!canvas_ || !canvas_->IsReady()) {
            canvas_.reset();
            LogWrite(1, u"Canvasの初期化に失敗しました。\n");
            type = 2;
        }
    } else {
        canvas_.reset();
    }
    scaler_.SelectFilter(type == 2 ? ImageScaler::kFilterBilinear : ImageScaler::kFilterNearest);
    displayType_ = type;
    LogWrite(0, u"全画面表示タイプ : %d\n", type);
}

bool MainWindow::SetGameSize(int32_t width, int32_t height)
{
    // Returns whether the size changed, not whether the window could be moved.
    if (width == gameWidth_ && height == gameHeight_) return false;
    gameWidth_ = width;
    gameHeight_ = height;
    // The new size must be stored before this, since CenterOnMonitor computes the window from the
    // members. In full screen the window keeps its size, and the view calculations pick up the new
    // aspect by themselves.
    if (!fullScreen_) CenterOnMonitor(platform::SW_SHOW);
    if (canvas_) canvas_->ResizeWindow(width, height);
    return true;
}

bool MainWindow::ChangeResolution(bool fullScreen)
{
    // Only type 0 switches the monitor's mode; for the others there is nothing to do, which counts
    // as success.
    if (displayType_ != 0) return true;
    auto& sys = platform::GetWindowSystem();
    sys.SetWindowPos(window_, 0, 0, 0, 0, true, false);
    platform::MonitorInfo mi;
    const bool haveMonitor = sys.GetMonitorInfo(window_, mi);
    const std::u16string device = haveMonitor ? mi.device : std::u16string();
    Rect wr;
    sys.GetWindowRect(window_, wr);
    LogWrite(1, u"解像度の変更 : %s\n", fullScreen ? u"full screen" : u"window");
    LogWrite(1, u"[%s]変更前[%d, %d]( %d, %d ) - ( %d, %d )\n", DeviceLabel(device), mi.monitor.Width(),
             mi.monitor.Height(), wr.left, wr.top, wr.right, wr.bottom);
    if (fullScreen) {
        platform::DisplayMode current;
        sys.GetCurrentDisplayMode(device, current);
        // Starts at the largest values so that the first suitable mode replaces it. For an 800x600
        // game at 60 Hz, the list 1024x768 at 60, 800x600 at 75, 800x600 at 60 replaces it three
        // times and ends on the last.
        platform::DisplayMode best{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0};
        bool found = false;
        platform::DisplayMode m;
        for (uint32_t i = 0; sys.EnumDisplayMode(device, i, m); ++i) {
            // Colour depth and display flags must equal the current mode's, and the frequency may
            // not drop below the current one, so only the resolution and a higher rate can differ.
            if (m.bitsPerPixel != current.bitsPerPixel || m.displayFlags != current.displayFlags) continue;
            if (m.frequency < current.frequency) continue;
            if (m.width < uint32_t(gameWidth_) || m.height < uint32_t(gameHeight_)) continue;
            // The narrowest mode wins; among equally wide ones the lowest frequency.
            if (m.width < best.width || (m.width == best.width && m.frequency < best.frequency)) {
                best = m;
                found = true;
            }
        }
        if (!found || !sys.ChangeDisplayMode(window_, device, &best)) {
            GetLog()->WriteAndShow(window_, u"解像度の変更", u"full screen modeへの変更に失敗しました。\n");
            return false;
        }
    } else if (!sys.ChangeDisplayMode(window_, device, nullptr)) {
        GetLog()->WriteAndShow(window_, u"解像度の変更", u"window modeへの変更に失敗しました。\n");
        return false;
    }
    platform::MonitorInfo after;
    sys.GetMonitorInfo(window_, after);
    sys.GetWindowRect(window_, wr);
    LogWrite(1, u"[%s]変更後[%d, %d]( %d, %d ) - ( %d, %d )\n", DeviceLabel(device), after.monitor.Width(),
             after.monitor.Height(), wr.left, wr.top, wr.right, wr.bottom);
    return true;
}

void MainWindow::RedrawAll()
{
    platform::GetWindowSystem().InvalidateWindow(window_);
}

void MainWindow::EnterFullScreen(int showCommand)
{
    auto& sys = platform::GetWindowSystem();
    sys.ShowTaskBar(false);
    platform::MonitorInfo mi;
    sys.GetMonitorInfo(window_, mi);
    const Rect& r = mi.monitor;
    LogWrite(2, u"ToFullScreenMode[%d]( %d, %d ) - ( %d, %d )\n", displayType_, r.left, r.top, r.Width(), r.Height());
    // The window becomes a pop-up; the stored style stays the windowed one,
    // which is what leaving full screen puts back and what outer sizes count.
    sys.SetWindowStyle(window_, kFullScreenStyle);
    SetWindowSize(r.left, r.top, r.Width(), r.Height());
    sys.ShowWindow(window_, showCommand);
    if (displayType_ != 0) RedrawAll();
    // While this is set, SetGameSize leaves the window alone and the destructor restores the
    // desktop.
    fullScreen_ = 1;
}

void MainWindow::RestoreWindowedStyle()
{
    // Changes the style only; size, task bar, display mode and fullScreen_ stay as they are.
    style_ = kWindowedStyle;
    platform::GetWindowSystem().SetWindowStyle(window_, style_);
}

void MainWindow::CenterOnMonitor(int showCommand)
{
    auto& sys = platform::GetWindowSystem();
    int32_t w = 0, h = 0;
    ClientToWindowSize(w, h, gameWidth_, gameHeight_);
    platform::MonitorInfo mi;
    sys.GetMonitorInfo(window_, mi);
    const Rect& work = mi.work;
    const int32_t ww = work.Width(), wh = work.Height();
    // An outer size too large for the work area shrinks in two passes, width first, each keeping
    // the ratio. For 2000x1200 in 1600x900 the first gives 1600x960 and the second 1500x900, which
    // is then centred with 50 pixels on either side. The products are 64-bit because two large
    // extents can exceed 32 bits.
    if (w > ww && w > 0) {
        const int32_t old = w;
        w = ww;
        h = int32_t(int64_t(h) * ww / old);
    }
    if (h > wh && h > 0) {
        const int32_t old = h;
        h = wh;
        w = int32_t(int64_t(w) * wh / old);
    }
    const int32_t x = work.left + (ww - w) / 2, y = work.top + (wh - h) / 2;
    LogWrite(2, u"CenteringWindow( %d, %d ) - ( %d, %d )\n", x, y, w, h);
    SetWindowSize(x, y, w, h);
    sys.ShowWindow(window_, showCommand);
    if (displayType_ != 0) RedrawAll();
}

// Scales the client size by the DPI factor, then adds the frame for style_, which stays the
// windowed style even in full screen. The outputs are written only on success.
bool MainWindow::ClientToWindowSize(int32_t& width, int32_t& height, int32_t clientWidth, int32_t clientHeight)
{
    // Client sizes are held to 2^24 so that the frame's borders and the
    // centring arithmetic cannot overflow, whatever the configuration says.
    constexpr int32_t kMaxExtent = 1 << 24;
    auto scaled = [&](int32_t v) {
        return std::clamp(TruncateToInt32(double(float(v) * dpiFactor_)), -kMaxExtent, kMaxExtent);
    };
    Rect r{0, 0, scaled(clientWidth), scaled(clientHeight)};
    if (!platform::GetWindowSystem().AdjustWindowRect(window_, r, style_)) return false;
    width = r.Width();
    height = r.Height();
    return true;
}

// Takes outer sizes, frame included. The canvas is told afterwards, because the client rectangle
// it needs is known only once the window has moved.
bool MainWindow::SetWindowSize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto& sys = platform::GetWindowSystem();
    const bool moved = sys.SetWindowPos(window_, x, y, width, height, true, true);
    // The level is tested here as well as in the log, so that the rectangle is not queried just
    // for a line that would be dropped.
    if (GetLog()->Level() >= 2) {
        LogWrite(2, u"SetWindowSize[%4d, %4d - %4d, %4d]\n", x, y, width, height);
        Rect r;
        sys.GetWindowRect(window_, r);
        LogWrite(2, u"          -> [%4d, %4d - %4d, %4d]\n", r.left, r.top, r.Width(), r.Height());
    }
    if (canvas_) {
        platform::MonitorInfo mi;
        sys.GetMonitorInfo(window_, mi);
        Rect client;
        sys.GetClientRect(window_, client);
        canvas_->ResizeScreen(mi.monitor.Width(), mi.monitor.Height());
        canvas_->ResizeScreen(client.Width(), client.Height());
        LogWrite(2, u"ResizeScreen[monitor:%4d, %4d, client:%4d, %4d]\n", mi.monitor.Width(), mi.monitor.Height(),
                 client.Width(), client.Height());
    }
    return moved;
}

// The result holds a position in left and top but a width and height in right and bottom, as
// FitAspectRect leaves it.
bool MainWindow::GetViewRect(Rect& rect)
{
    if (!platform::GetWindowSystem().GetClientRect(window_, rect)) return false;
    FitAspectRect(rect, gameWidth_, gameHeight_);
    return true;
}

bool MainWindow::ScreenToGame(Point& point)
{
    Point p = point;
    if (!platform::GetWindowSystem().ScreenToClient(window_, p)) return false;
    Rect view;
    if (!GetViewRect(view)) return false;
    // A minimised window has no view to map into.
    if (view.right <= 0 || view.bottom <= 0 || gameWidth_ <= 0 || gameHeight_ <= 0) return false;
    const float sx = float(view.right) / float(gameWidth_);
    const float sy = float(view.bottom) / float(gameHeight_);
    // Floor keeps points outside the view outside the game. With the view's left at 100 and a
    // scale of 2, client x = 99 gives -0.5 and so -1, where plain truncation would give 0, a valid
    // column. Results are not clamped, so callers can receive negative or too large coordinates.
    point.x = int32_t(std::floor(float(p.x - view.left) / sx));
    point.y = int32_t(std::floor(float(p.y - view.top) / sy));
    return true;
}

bool MainWindow::GetCursorGamePos(Point& point)
{
    Point p;
    if (!platform::GetWindowSystem().GetCursorPos(p) || !ScreenToGame(p)) return false;
    point = p;
    return true;
}

bool MainWindow::GameToClient(Point& point)
{
    Rect view;
    if (!GetViewRect(view) || gameWidth_ <= 0 || gameHeight_ <= 0) return false;
    // The reverse of ScreenToGame up to client coordinates: scale first, then add the view's
    // offset. With that same view, game x = 10 becomes 20 + 100 = 120.
    point.x = int32_t(std::floor(float(point.x) * float(view.right) / float(gameWidth_))) + view.left;
    point.y = int32_t(std::floor(float(point.y) * float(view.bottom) / float(gameHeight_))) + view.top;
    return true;
}

bool MainWindow::SetCursorGamePos(Point point)
{
    auto& sys = platform::GetWindowSystem();
    // The point is a private copy that each step converts in place, from game to client to screen;
    // the first failure stops the chain before the cursor moves.
    return GameToClient(point) && sys.ClientToScreen(window_, point) && sys.SetCursorPos(point);
}

void MainWindow::Present(const void* pixels, const DIBHeader& info, const Rect* sourceSize, const uint32_t* palette)
{
    auto& sys = platform::GetWindowSystem();
    Rect view;
    if (!sys.GetClientRect(window_, view)) return;
    FitAspectRect(view, gameWidth_, gameHeight_);
    int32_t targetW = gameWidth_, targetH = gameHeight_;
    // Only right and bottom of sourceSize are read, as a width and height. The picture is fitted
    // to that shape inside the game's view, and the view's corner is kept.
    if (sourceSize) {
        targetW = sourceSize->right;
        targetH = sourceSize->bottom;
        Rect inner{0, 0, view.right, view.bottom};
        FitAspectRect(inner, targetW, targetH);
        view.right = inner.right;
        view.bottom = inner.bottom;
    }
    if (view.right <= 0 || view.bottom <= 0) return;
    const platform::BitmapInfo frame = BlitInfo(info, palette);
    // A view of exactly the target size needs no filtering, so the frame goes straight out
    // whatever the display type.
    if (view.right == targetW && view.bottom == targetH) {
        sys.StretchBits(window_, view, frame, pixels);
        return;
    }
    // Frames below 24 bits, such as palette ones, bypass the canvas.
    if (canvas_ && info.bitCount >= 24) {
        const char16_t* failed = nullptr;
        if (!canvas_->Draw(info.width, info.height, info.bitCount, pixels)) {
            failed = u"Draw";
        } else {
            Rect rv = view;
            if (sourceSize) GetViewRect(rv);
            if (canvas_->Render(rv)) return;
            failed = u"Render";
        }
        LogWrite(0, u"Canvas::%s : failed\n", failed);
        // This destroys the canvas and selects the bilinear filter. The same frame then carries on
        // to the scaler below, so it is still shown, and later frames no longer try the canvas.
        SetDisplayType(2);
    }
    if (const uint32_t* scaled = scaler_.Scale(view.right, view.bottom, pixels, info)) {
        sys.StretchBits(window_, view, platform::BitmapInfo{view.right, view.bottom, 32, nullptr}, scaled);
    } else {
        // When the scaler returns null, StretchBits gets the unscaled frame with its palette and
        // does the stretching itself.
        sys.StretchBits(window_, view, frame, pixels);
    }
}

bool MainWindow::ChooseSaveFile(std::u16string& buffer, size_t capacity, const std::u16string& defaultName)
{
    const std::u16string folder = platform::DefaultExportFolder();
    // Leaves room for a separator and a terminator: with a capacity of 260, 258 units pass and
    // become 259 with the slash. The signed arithmetic makes a capacity of 0 fail instead of
    // wrapping round to a huge limit.
    if (int64_t(folder.size() + defaultName.size()) >= int64_t(capacity) - 1) return false;
    std::u16string path = folder;
    if (path.empty() || (path.back() != u'/' && path.back() != u'\\')) path += u'/';
    path += defaultName;
    platform::SaveFileRequest request{window_, path, u"all files(*.*)", u"*.*"};
    // The dialog runs in its own process, so the working folder cannot change under us.
    std::u16string chosen;
    if (!platform::ShowSaveFileDialog(request, chosen)) return false;
    // The user may pick a longer path than the one proposed, so the length is checked again;
    // buffer changes only on success.
    if (chosen.size() >= capacity) return false;
    buffer = chosen;
    return true;
}

MainWindow* GetMainWindow() { return &ProcessWide<MainWindow>::Get(); }

// Centres the largest area of the given aspect inside rect, then returns it as left, top, width,
// height rather than as edges. A 1920x1080 area with aspect 800x600 gives width 1440 and height
// 1080 at left 240. Passing a result back in would misread its size as edges whenever left or top
// is not 0. An aspect side of zero or less gives an empty size, which Present and ScreenToGame
// reject.
void FitAspectRect(Rect& rect, int32_t aspectWidth, int32_t aspectHeight)
{
    const int32_t W = rect.right - rect.left, H = rect.bottom - rect.top;
    int32_t w = 0, h = 0;
    if (aspectWidth > 0 && aspectHeight > 0) {
        w = int32_t(float(H) * float(aspectWidth) / float(aspectHeight));
        if (w > W) {
            w = W;
            h = int32_t(float(W) * float(aspectHeight) / float(aspectWidth));
        } else {
            h = H;
        }
    }
    rect = Rect{rect.left + (W - w) / 2, rect.top + (H - h) / 2, w, h};
}

namespace {
bool& TouchReady()
{
    static bool ready = false;
    return ready;
}
} // namespace

bool InitTouchInput(platform::WindowHandle window)
{
    // The reading functions always exist here; whether a device is ready decides.
    TouchReady() = window && platform::HaveTouchInput();
    return TouchReady();
}

bool HaveTouchFunctions() { return true; }

bool IsPenOrTouchMessage()
{
    // The low byte is masked off, so any value there still matches the signature.
    return (platform::CurrentMessage().extraInfo & 0xFFFFFF00u) == platform::kPenTouchSignature;
}

bool ReadTouchInputs(uint32_t& count, uint64_t touchHandle, uint32_t countInMessage, platform::TouchInput* buffer)
{
    if (!HaveTouchFunctions()) return false;
    // On entry count is the buffer's capacity; it is lowered to what the message carries, so 10
    // slots and 3 touches read 3.
    if (countInMessage < count) count = countInMessage;
    if (!platform::GetTouchInputInfo(touchHandle, count, buffer)) return false;
    // The handle is closed only after a successful read, so it must not be read again once this
    // returns true.
    platform::CloseTouchInputHandle(touchHandle);
    return true;
}
