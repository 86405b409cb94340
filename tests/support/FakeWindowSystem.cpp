/*
 * Simulates a desktop with a single window in plain memory, so that windowing code can run in
 * tests without a display. Requests that change something update the public fields and mostly
 * append a line to `calls`, while queries answer from those fields and from `settings`. A test can
 * therefore steer results beforehand and compare the trace afterwards. Canvases write into the
 * same trace, which keeps window and renderer calls in one order. The scope object installs the
 * fake, and the code under test then reaches it through the platform layer.
 */
#include "support/FakeWindowSystem.h"

#include "base/MainWindow.h"
#include "base/Singleton.h"
#include "platform/Text.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string Str(const Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Holds a reference to the fake that made it, so it must not outlive that fake. Results are read
// from `settings` at the time of the call, which lets a test make a canvas fail midway.
class FakeCanvas : public platform::Canvas {
public:
    explicit FakeCanvas(FakeWindowSystem& sys) : sys_(sys) {}
    bool IsReady() const override { return sys_.settings.canvasReady; }
    long ResizeWindow(int w, int h) override
    {
        sys_.calls.push_back("canvas window " + std::to_string(w) + "x" + std::to_string(h));
        return 0;
    }
    long ResizeScreen(int w, int h) override
    {
        sys_.calls.push_back("canvas screen " + std::to_string(w) + "x" + std::to_string(h));
        return 0;
    }
    bool Draw(int w, int h, int bits, const void*) override
    {
        sys_.calls.push_back("canvas draw " + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bits));
        return sys_.settings.canvasDraws;
    }
    bool Render(const Rect& view) override
    {
        sys_.calls.push_back("canvas render " + Str(view));
        return sys_.settings.canvasRenders;
    }

private:
    FakeWindowSystem& sys_;
};

// Only the address matters: it serves as a non-null window handle. Successive windows share it, so
// handles can't tell an old window from a new one.
int g_windowToken = 0;

} // namespace

platform::WindowHandle FakeWindowSystem::CreateWindow(const std::u16string& t, uint32_t s, const Rect& outer,
                                                      platform::WindowProc proc)
{
    // One window at a time: a second request fails until the first is destroyed.
    if (handle) return nullptr;
    handle = &g_windowToken;
    title = t;
    style = s;
    windowRect = outer;
    calls.push_back("create");
    // The handle, style and rectangle are set before this point because the WM_CREATE handler may
    // already query the window. The procedure has to be registered before the message is sent, or
    // nothing would receive it.
    platform::SetWindowProcedure(handle, proc);
    platform::SendMessage(handle, platform::WM_CREATE, 0, 0);
    return handle;
}

void FakeWindowSystem::DestroyWindow(platform::WindowHandle window)
{
    if (!window || window != handle) return;
    calls.push_back("destroy");
    // WM_DESTROY goes out while the procedure is still registered and the handle still set, so the
    // handler can run and query the window one last time.
    platform::SendMessage(window, platform::WM_DESTROY, 0, 0);
    platform::ForgetWindowProcedure(window);
    handle = nullptr;
}

bool FakeWindowSystem::SetWindowText(platform::WindowHandle, const std::u16string& t)
{
    title = t;
    calls.push_back("title " + Utf8FromWide(t));
    return true;
}

bool FakeWindowSystem::SetWindowPos(platform::WindowHandle, int32_t x, int32_t y, int32_t w, int32_t h, bool move, bool size)
{
    // Moving comes first because the new right and bottom edges are measured from the moved left
    // and top.
    if (move) OffsetRect(windowRect, x - windowRect.left, y - windowRect.top);
    if (size) {
        windowRect.right = windowRect.left + w;
        windowRect.bottom = windowRect.top + h;
    }
    calls.push_back("pos " + Str(windowRect));
    return true;
}

// With the default frame an 816x638 window has an 800x600 client area: 2 * 8 off the width, 30 + 8
// off the height. Windows smaller than their frame give zero, not a negative size.
Size FakeWindowSystem::ClientSize() const
{
    if (minimised) return Size{};
    const int fw = HasFrame() ? 2 * settings.border : 0, fh = HasFrame() ? settings.caption + settings.border : 0;
    return Size{std::max(0, windowRect.Width() - fw), std::max(0, windowRect.Height() - fh)};
}

bool FakeWindowSystem::GetWindowRect(platform::WindowHandle window, Rect& out)
{
    if (!window) return false;
    out = windowRect;
    return true;
}

bool FakeWindowSystem::GetClientRect(platform::WindowHandle window, Rect& out)
{
    if (!window) return false;
    const Size s = ClientSize();
    out = Rect{0, 0, s.cx, s.cy};
    return true;
}

bool FakeWindowSystem::ClientToScreen(platform::WindowHandle window, Point& p)
{
    if (!window) return false;
    // The client origin lies inside the left border and below the caption: for a window at 100,50
    // with the default frame, client 0,0 is screen 108,80. ScreenToClient must subtract the same
    // offsets.
    p.x += windowRect.left + (HasFrame() ? settings.border : 0);
    p.y += windowRect.top + (HasFrame() ? settings.caption : 0);
    return true;
}

bool FakeWindowSystem::ScreenToClient(platform::WindowHandle window, Point& p)
{
    if (!window) return false;
    p.x -= windowRect.left + (HasFrame() ? settings.border : 0);
    p.y -= windowRect.top + (HasFrame() ? settings.caption : 0);
    return true;
}

bool FakeWindowSystem::AdjustWindowRect(platform::WindowHandle, Rect& rect, uint32_t s)
{
    // The style passed in decides, not the window's current one. A frameless style leaves the
    // rectangle alone; otherwise 0,0,800,600 grows to -8,-30,808,608, the inverse of ClientSize.
    if (s & 0x80000000u) return true;
    rect.left -= settings.border;
    rect.right += settings.border;
    rect.top -= settings.caption;
    rect.bottom += settings.border;
    return true;
}

void FakeWindowSystem::ShowWindow(platform::WindowHandle, int command)
{
    shown = command != platform::SW_HIDE;
    calls.push_back("show " + std::to_string(command));
}

bool FakeWindowSystem::GetMonitorInfo(platform::WindowHandle, platform::MonitorInfo& out)
{
    out.monitor = settings.monitor;
    out.work = settings.work;
    out.device = settings.device;
    return true;
}

bool FakeWindowSystem::GetCurrentDisplayMode(const std::u16string&, platform::DisplayMode& out)
{
    out = settings.current;
    return true;
}

bool FakeWindowSystem::EnumDisplayMode(const std::u16string&, uint32_t index, platform::DisplayMode& out)
{
    // Running past the last mode returns false, which is how a caller's enumeration loop ends.
    if (index >= settings.modes.size()) return false;
    out = settings.modes[index];
    return true;
}

bool FakeWindowSystem::ChangeDisplayMode(platform::WindowHandle, const std::u16string&, const platform::DisplayMode* mode)
{
    // Recorded before the outcome is decided, so refused attempts show up in the trace too.
    calls.push_back(mode ? "mode " + std::to_string(mode->width) + "x" + std::to_string(mode->height) + "@" +
                               std::to_string(mode->frequency)
                         : std::string("mode restore"));
    if (!settings.modeChangeWorks) return false;
    if (mode) {
        // Later GetMonitorInfo calls report the new size, with the work area covering the whole
        // monitor.
        settings.monitor = MakeRect(0, 0, int32_t(mode->width), int32_t(mode->height));
        settings.work = settings.monitor;
    }
    return true;
}

bool FakeWindowSystem::StretchBits(platform::WindowHandle, const Rect& dst, const platform::BitmapInfo& info, const void* pixels)
{
    Blit b;
    b.dst = dst;
    b.width = info.width;
    b.height = info.height;
    b.bitCount = info.bitCount;
    // The pixel is copied during the call and the pointer is not kept. Other depths or null pixels
    // leave firstPixel at 0.
    if (pixels && info.bitCount == 32) b.firstPixel = *static_cast<const uint32_t*>(pixels);
    blits.push_back(b);
    calls.push_back("blit " + Str(dst) + " from " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                    "x" + std::to_string(info.bitCount));
    return true;
}

std::unique_ptr<platform::Canvas> FakeWindowSystem::CreateCanvas(platform::WindowHandle, platform::CanvasLog, int32_t gw, int32_t gh,
                                                                 int32_t mw, int32_t mh)
{
    ++canvasesMade;
    calls.push_back("canvas new " + std::to_string(gw) + "x" + std::to_string(gh) + " on " + std::to_string(mw) + "x" +
                    std::to_string(mh));
    return std::make_unique<FakeCanvas>(*this);
}

ScopedFakeWindowSystem::ScopedFakeWindowSystem(FakeWindowSystem::Settings s)
{
    ProcessWide<MainWindow>::Reset();
    auto fake = std::make_unique<FakeWindowSystem>(std::move(s));
    // The raw pointer is taken before ownership moves to the platform layer; it is valid only
    // while this fake stays installed.
    fake_ = fake.get();
    platform::SetWindowSystem(std::move(fake));
    platform::ResetMessageQueueForTest();
}

ScopedFakeWindowSystem::~ScopedFakeWindowSystem()
{
    // The main window is reset while the fake is still installed, so anything its teardown asks of
    // the window system reaches the fake.
    ProcessWide<MainWindow>::Reset();
    platform::ResetMessageQueueForTest();
    platform::SetWindowSystem(nullptr);
}

std::u16string UniqueInstanceName()
{
    // Null outside a running test, hence the fallback name. The process id separates parallel
    // runs; repeated calls within one test give the same name.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = info ? std::string(info->test_suite_name()) + "-" + info->name() : "test";
    return WideFromUtf8(test + "-" + std::to_string(::getpid()));
}

std::string ReadUtf16File(const std::u16string& path)
{
    const auto b = ReadBytes(path);
    std::u16string w;
    // Joins bytes low first, so 41 00 becomes 0x0041. An odd trailing byte is dropped.
    for (size_t i = 0; i + 1 < b.size(); i += 2) w += char16_t(b[i] | (b[i + 1] << 8));
    return Utf8FromWide(w);
}
