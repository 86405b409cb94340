// The window system on SDL2: the main window, its monitor and modes, the
// software blit into the window surface and the streaming-texture renderer.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Text.h"
#include "platform/Canvas.h"
#include "platform/Input.h"
#include "platform/InstanceLock.h"
#include "platform/SdlEvents.h"
#include "platform/WindowSystem.h"

namespace platform {
namespace {

SDL_Window* Sdl(WindowHandle h) { return static_cast<SDL_Window*>(h); }

class SdlCanvas;

// Per-window record, kept from CreateWindow until DestroyWindow. Public methods look it up first,
// so a null or foreign handle is turned away instead of reaching SDL.
struct WindowState {
    uint32_t style = 0;
    int borderTop = 0, borderLeft = 0, borderBottom = 0, borderRight = 0;
    bool desktopFull = false;   // pop-up covering the monitor
    bool modeFull = false;      // full screen with a display-mode change
    Rect placed;                // the outer rectangle last asked for (x, y, w, h)
    // False until SetWindowPos first places the window. That first call stores all four values,
    // even when only a move or only a resize was asked for, so ShowWindow has a full rectangle to
    // replay.
    bool havePlaced = false;
    // Not owned. The canvas enters itself here once its renderer exists and takes itself out in
    // Detach; while it is set, blits and captures go through the renderer instead of the window
    // surface.
    SdlCanvas* canvas = nullptr;
    // The window surface last drawn on, and whether all of it must reach the
    // screen with the next blit (it was erased).
    SDL_Surface* surface = nullptr;
    // Compared together with the pointer, because a surface made after a resize may sit at the
    // address of the old one.
    int surfaceW = 0, surfaceH = 0;
    bool pushWhole = false;
};

std::map<SDL_Window*, WindowState>& States()
{
    // Allocated once and not freed, so objects destroyed at exit can still look windows up. Map
    // nodes do not move, so a WindowState pointer stays good until its own entry is erased.
    static auto* m = new std::map<SDL_Window*, WindowState>;
    return *m;
}

WindowState* StateOf(WindowHandle h)
{
    auto it = States().find(Sdl(h));
    return it == States().end() ? nullptr : &it->second;
}

// The streaming-texture renderer of display type 3.
class SdlCanvas final : public Canvas {
public:
    // If the renderer can't be created, the canvas is not entered in the window's state, so the
    // window keeps drawing through its surface and IsReady() tells the holder that this object is
    // unusable.
    SdlCanvas(SDL_Window* window, CanvasLog log) : window_(window), log_(std::move(log))
    {
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) {
            Report(u"Canvas : ");
            return;
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        if (auto* st = StateOf(window)) st->canvas = this;
    }
    ~SdlCanvas() override
    {
        Detach();
    }
    // The window goes away first: SDL destroys its renderer with it.
    void Detach()
    {
        // window_ serves only as a map key here, so it may already be destroyed. The identity test
        // keeps an old canvas from unhooking a newer one on the same window.
        if (auto* st = StateOf(window_); st && st->canvas == this) st->canvas = nullptr;
        // The texture goes before the renderer, because destroying a renderer also frees its
        // textures. Both pointers are then cleared, so the destructor can run Detach again after
        // DestroyWindow did, and later Draw or Render calls return false.
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        texture_ = nullptr;
        renderer_ = nullptr;
    }
    bool IsReady() const override { return renderer_ != nullptr; }
    // Nothing to do on a resize: Render asks for the output and window sizes on each frame.
    long ResizeWindow(int, int) override { return 0; }
    long ResizeScreen(int, int) override { return 0; }

    // Uploads one frame into the texture; nothing shows until Render. The height is positive and
    // the rows are bottom-up. Only 24 and 32 bits are taken, so BlitThroughCanvas widens 8-bit
    // frames first.
    bool Draw(int width, int height, int bits, const void* pixels) override
    {
        if (!renderer_ || width <= 0 || height <= 0 || !pixels || (bits != 24 && bits != 32)) return false;
        // The texture is kept from frame to frame and rebuilt only when the frame size changes.
        if (!texture_ || texW_ != width || texH_ != height) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            if (!texture_) {
                Report(u"Canvas::Draw : ");
                return false;
            }
            // Frames carry arbitrary alpha: copy, never blend; scale smoothly.
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
            texW_ = width;
            texH_ = height;
        }
        void* dst = nullptr;
        int pitch = 0;
        // SDL picks the pitch and it can exceed width * 4, so each destination row is found
        // through it rather than by running on from the previous row.
        if (SDL_LockTexture(texture_, nullptr, &dst, &pitch) != 0) return false;
        const auto* src = static_cast<const uint8_t*>(pixels);
        const int32_t stride = BitmapStride(width, bits);
        // The texture is top-down and the source bottom-up: with a height of 480, y = 0 reads
        // source row 479 and y = 479 reads row 0.
        for (int y = 0; y < height; ++y) {
            const uint8_t* s = src + size_t(height - 1 - y) * size_t(stride);   // bottom-up rows
            auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst) + size_t(y) * size_t(pitch));
            if (bits == 32) {
                // Building the value from bytes needs no source alignment. Bytes 10 20 30 FF (hex)
                // become 0xFF302010, which is blue, green, red, alpha in memory order.
                for (int x = 0; x < width; ++x, s += 4) d[x] = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
            } else {
                for (int x = 0; x < width; ++x, s += 3) d[x] = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | 0xFF000000u;
            }
        }
        SDL_UnlockTexture(texture_);
        return true;
    }

    // view.right and view.bottom hold a width and a height, not edges. Fails until a Draw has made
    // the texture.
    bool Render(const Rect& view) override
    {
        if (!renderer_ || !texture_) return false;
        int outW = 0, outH = 0, winW = 0, winH = 0;
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
        SDL_GetWindowSize(window_, &winW, &winH);
        // The view is in window units; the output may have more pixels.
        const double sx = winW > 0 ? double(outW) / winW : 1.0, sy = winH > 0 ? double(outH) / winH : 1.0;
        // With an 800-wide window and a 1600-wide output sx is 2, so a view at left 10 and 400
        // wide lands at 20 and is 800 wide. A zero window size falls back to a scale of 1 instead
        // of dividing by zero. The result is kept so that Capture can compose the same picture.
        lastView_ = SDL_Rect{int(view.left * sx), int(view.top * sy), int(view.right * sx), int(view.bottom * sy)};
        if (!Compose()) return false;
        SDL_RenderPresent(renderer_);
        return true;
    }

    // The back buffer is undefined after a present: the last frame is drawn
    // again and read before it would be shown.
    bool Capture(std::vector<uint32_t>& pixels, int32_t& w, int32_t& h)
    {
        // w and h come back as the renderer's output size in pixels, which can be larger than the
        // window size.
        if (!renderer_ || !texture_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || !Compose()) return false;
        pixels.assign(size_t(w) * size_t(h), 0);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) return false;
        for (auto& p : pixels) p |= 0xFF000000u;   // the screen has no alpha
        return true;
    }

private:
    // Black bars, then the frame in the view.
    bool Compose()
    {
        // The clear covers the whole output, so whatever lies outside lastView_ is black. Nothing
        // is presented here, which lets Capture read the picture back without showing it.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        return SDL_RenderClear(renderer_) == 0 && SDL_RenderCopy(renderer_, texture_, nullptr, &lastView_) == 0;
    }

    SDL_Window* window_;
    void Report(std::u16string_view where) const
    {
        if (!log_) return;
        // Must run right after the failing SDL call, since another SDL call may replace the error
        // text. The bytes of that text are widened one by one to UTF-16 units.
        std::u16string line(where);
        for (const char* c = SDL_GetError(); *c; ++c) line += char16_t(uint8_t(*c));
        line += u'\n';
        log_(2, line);
    }

    CanvasLog log_;
    SDL_Rect lastView_{};
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Size of texture_, meaningful only while texture_ is set.
    int texW_ = 0, texH_ = 0;
};

// One source pixel as 0xAARRGGBB.
inline uint32_t ReadPixel(const uint8_t* row, int32_t x, const BitmapInfo& info)
{
    // Same byte order as SdlCanvas::Draw. StretchBits has already limited the depth to 8, 24 or
    // 32, so the default case is only a fallback.
    switch (info.bitCount) {
    case 32: {
        const uint8_t* p = row + size_t(x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0xFF000000u;
    }
    // Without a palette the index is a grey level: 0x80 gives 0x808080. The alpha stays 0 there,
    // and the surface path sets it when it writes the pixel.
    case 8: return info.palette ? info.palette[row[x]] : uint32_t(row[x]) * 0x010101u;
    default: return 0;
    }
}

// A small built-in window icon: a dark square with a light diagonal band.
SDL_Surface* MakeIcon()
{
    // The caller owns the surface and must free it; null when SDL can't allocate it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < 32; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 32; ++x) {
            const int d = x - y;
            // d is the distance from the main diagonal and the band is tested first. (10, 7) has d
            // = 3 and is light; (5, 0) has d = 5 and a sum of 5, so it is transparent; (20, 5) is
            // neither and gets the dark fill.
            row[x] = (d > -5 && d < 5) ? 0xFFF0E6D2u : (x + y < 6 || x + y > 56) ? 0x00000000u : 0xFF283C78u;
        }
    }
    return s;
}

class SdlWindowSystem final : public WindowSystem {
public:
    // The callbacks capture this, so the object must stay at one address. They run only when
    // PumpEvents translates events, by which time main_, declared after translator_, is
    // initialised.
    SdlWindowSystem()
        : translator_([this](uint32_t id) { return WindowFromId(id); },
                      [this](WindowHandle w) { return GeometryOf(w); })
    {
    }
    ~SdlWindowSystem() override
    {
        // Canvases may outlive this object in their holders' hands. Detaching them while SDL video
        // still runs leaves them with null pointers, so their own destructors have nothing left to
        // free.
        for (auto& [w, st] : States())
            if (st.canvas) st.canvas->Detach();
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Init() override
    {
        // Safe to repeat: the methods that need video call it themselves, and after a failure
        // started_ stays false so the next call tries again.
        if (started_) return true;
        // The hints come before the subsystem starts because SDL reads some of them during video
        // start-up. With the first one, closing the last window raises no quit event by itself.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_IME_SHOW_UI, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        started_ = true;
        return true;
    }

    WindowHandle CreateWindow(const std::u16string& title, uint32_t style, const Rect& outer, WindowProc proc) override
    {
        if (!Init()) return nullptr;
        // The window starts hidden; ShowWindow brings it up. The frame size is not known yet, so
        // the outer size is passed as the client size.
        uint32_t flags = SDL_WINDOW_HIDDEN;
        if (style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
        SDL_Window* w = SDL_CreateWindow(Utf8FromWide(title).c_str(), outer.left, outer.top,
                                         std::max(1, outer.Width()), std::max(1, outer.Height()), flags);
        if (!w) return nullptr;
        // The state entry and the procedure must both exist before WM_CREATE is sent, since the
        // handler may call back into this class with the new handle. The first window also becomes
        // main_, the fallback for events and cursor calls.
        States()[w].style = style;
        if (!main_) main_ = w;
        SetWindowProcedure(w, proc);
        SendMessage(w, WM_CREATE, 0, 0);
        return w;
    }

    void DestroyWindow(WindowHandle window) override
    {
        SDL_Window* w = Sdl(window);
        if (!w || !States().count(w)) return;
        // WM_DESTROY goes out while the window and its state still work. The state is looked up
        // again afterwards because the handler may have changed it, and the canvas is detached
        // before SDL destroys the window along with its renderer.
        SendMessage(window, WM_DESTROY, 0, 0);
        ForgetWindowProcedure(window);
        if (auto* st = StateOf(window); st && st->canvas) st->canvas->Detach();
        States().erase(w);
        if (main_ == w) main_ = nullptr;
        SDL_DestroyWindow(w);
    }

    bool SetWindowText(WindowHandle window, const std::u16string& title) override
    {
        if (!StateOf(window)) return false;
        SDL_SetWindowTitle(Sdl(window), Utf8FromWide(title).c_str());
        return true;
    }

    void SetIcon(WindowHandle window, int) override
    {
        if (!StateOf(window)) return;
        if (SDL_Surface* icon = MakeIcon()) {
            // SDL keeps its own copy of the icon, so the surface can be freed at once. The icon
            // number passed in is ignored.
            SDL_SetWindowIcon(Sdl(window), icon);
            SDL_FreeSurface(icon);
        }
    }

    void SetWindowStyle(WindowHandle window, uint32_t style) override
    {
        WindowState* st = StateOf(window);
        if (!st) return;
        st->style = style;
        const bool popup = (style & WS_POPUP) != 0;
        // Full screen is left before the border changes, because SDL does not alter the border of
        // a full-screen window.
        if (!popup && st->desktopFull) {
            SDL_SetWindowFullscreen(Sdl(window), 0);
            st->desktopFull = false;
        }
        SDL_SetWindowBordered(Sdl(window), popup ? SDL_FALSE : SDL_TRUE);
    }

    // x, y, w and h describe the outer rectangle, frame included. move and size choose which half
    // is applied.
    bool SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t w, int32_t h, bool move, bool size) override
    {
        WindowState* st = StateOf(window);
        if (!st) return false;
        SDL_Window* win = Sdl(window);
        if (st->modeFull) return true;   // the display mode decides the size
        const bool popup = (st->style & WS_POPUP) != 0;
        if (popup && move && size) {
            MonitorInfo mi;
            // Taken when, say, a pop-up is put at 0, 0 with 1920 x 1080 on a monitor of just that
            // place and size. If SDL refuses full screen, the code goes on and places the window
            // as an ordinary one.
            if (GetMonitorInfo(window, mi) && mi.monitor == MakeRect(x, y, w, h)) {
                // A pop-up over the whole monitor is the desktop's full screen.
                if (!st->desktopFull && SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
                    st->desktopFull = true;
                if (st->desktopFull) return true;
            }
        }
        // Any other rectangle ends desktop full screen first, so that the new size and position
        // apply to a normal window.
        if (st->desktopFull) {
            SDL_SetWindowFullscreen(win, 0);
            st->desktopFull = false;
        }
        ReadBorders(window);
        if (!st->havePlaced) st->placed = Rect{x, y, w, h};
        if (move) {
            st->placed.left = x;
            st->placed.top = y;
        }
        if (size) {
            st->placed.right = w;
            st->placed.bottom = h;
        }
        st->havePlaced = true;
        // SDL sizes and places the client area, so the frame is taken off. With borders of 8 left,
        // right and bottom and 31 on top, an outer 816 x 639 at 100, 100 becomes a client of 800 x
        // 600 at 108, 131. Pop-ups have no frame.
        const int l = popup ? 0 : st->borderLeft, t = popup ? 0 : st->borderTop;
        const int r = popup ? 0 : st->borderRight, b = popup ? 0 : st->borderBottom;
        if (size) SDL_SetWindowSize(win, std::max(1, w - l - r), std::max(1, h - t - b));
        if (move) SDL_SetWindowPosition(win, x + l, y + t);
        return true;
    }

    bool GetWindowRect(WindowHandle window, Rect& out) override
    {
        WindowState* st = StateOf(window);
        if (!st) return false;
        ReadBorders(window);
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(Sdl(window), &x, &y);
        SDL_GetWindowSize(Sdl(window), &w, &h);
        // The reverse of SetWindowPos: the last known borders are added back around the client
        // area, except for pop-ups and full-screen windows. Here out holds edges, not a width and
        // height.
        const bool frame = !(st->style & WS_POPUP) && !st->desktopFull && !st->modeFull;
        out = frame ? Rect{x - st->borderLeft, y - st->borderTop, x + w + st->borderRight, y + h + st->borderBottom}
                    : Rect{x, y, x + w, y + h};
        return true;
    }

    bool GetClientRect(WindowHandle window, Rect& out) override
    {
        if (!StateOf(window)) return false;
        int w = 0, h = 0;
        SDL_GetWindowSize(Sdl(window), &w, &h);
        // A minimised window has an empty client area.
        if (SDL_GetWindowFlags(Sdl(window)) & SDL_WINDOW_MINIMIZED) w = h = 0;
        out = Rect{0, 0, w, h};
        return true;
    }

    bool ClientToScreen(WindowHandle window, Point& p) override
    {
        if (!StateOf(window)) return false;
        int x = 0, y = 0;
        // SDL reports the corner of the client area, not of the frame, so no border enters the
        // sum.
        SDL_GetWindowPosition(Sdl(window), &x, &y);
        p.x += x;
        p.y += y;
        return true;
    }

    bool ScreenToClient(WindowHandle window, Point& p) override
    {
        if (!StateOf(window)) return false;
        int x = 0, y = 0;
        SDL_GetWindowPosition(Sdl(window), &x, &y);
        p.x -= x;
        p.y -= y;
        return true;
    }

    bool AdjustWindowRect(WindowHandle window, Rect& rect, uint32_t style) override
    {
        if (style & WS_POPUP) return true;
        // A null or unknown window leaves the rectangle as it was and still counts as success, as
        // does a pop-up style. Borders not yet known count as 0.
        if (WindowState* st = window ? StateOf(window) : nullptr) {
            ReadBorders(window);
            rect.left -= st->borderLeft;
            rect.top -= st->borderTop;
            rect.right += st->borderRight;
            rect.bottom += st->borderBottom;
        }
        return true;
    }

    void ShowWindow(WindowHandle window, int command) override
    {
        if (!StateOf(window)) return;
        SDL_Window* w = Sdl(window);
        switch (command) {
        case SW_HIDE: SDL_HideWindow(w); break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED: SDL_MinimizeWindow(w); break;
        // Windows are created hidden, so maximising and restoring show the window first.
        case SW_SHOWMAXIMIZED: SDL_ShowWindow(w); SDL_MaximizeWindow(w); break;
        case SW_RESTORE: SDL_ShowWindow(w); SDL_RestoreWindow(w); break;
        default: SDL_ShowWindow(w); break;
        }
        // The frame is known once the window is on screen: place the outer
        // rectangle where it was asked for with the frame counted.
        WindowState* st = StateOf(window);
        // Typically all four are 0 before the first show. If SDL then reports a 31-pixel title
        // bar, SetWindowPos runs again with the stored rectangle and shrinks the client area, so
        // the outer rectangle matches the request. With unchanged borders nothing moves.
        const int before[4] = {st->borderTop, st->borderLeft, st->borderBottom, st->borderRight};
        ReadBorders(window);
        const bool changed = before[0] != st->borderTop || before[1] != st->borderLeft ||
                             before[2] != st->borderBottom || before[3] != st->borderRight;
        if (changed && st->havePlaced && !(st->style & WS_POPUP) && !st->desktopFull && !st->modeFull)
            SetWindowPos(window, st->placed.left, st->placed.top, st->placed.right, st->placed.bottom, true, true);
    }

    void RaiseWindow(WindowHandle window) override
    {
        if (!StateOf(window)) return;
        // Raising alone does not bring back a minimised window, so it is restored first.
        if (SDL_GetWindowFlags(Sdl(window)) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(Sdl(window));
        SDL_RaiseWindow(Sdl(window));
    }

    void InvalidateWindow(WindowHandle window) override
    {
        WindowState* st = StateOf(window);
        if (!st) return;
        // Invalidating erases with the window's black background; the renderer
        // clears its bars on every frame by itself.
        if (!st->canvas) SurfaceOf(window, *st, true);
        PostMessage(window, WM_PAINT, 0, 0);
    }

    void GetDpiScale(WindowHandle window, float& x, float& y) override
    {
        // The desktop's scale: pixels of the drawable per window unit.
        x = y = 1.0f;
        // Both scales stay 1 for an unknown window and for a size of zero. Otherwise 1600 pixels
        // over 800 window units gives 2.
        if (!StateOf(window)) return;
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(Sdl(window), &w, &h);
        SDL_GetWindowSizeInPixels(Sdl(window), &pw, &ph);
        if (w > 0 && pw > 0) x = float(pw) / float(w);
        if (h > 0 && ph > 0) y = float(ph) / float(h);
    }

    bool GetMonitorInfo(WindowHandle window, MonitorInfo& out) override
    {
        if (!Init()) return false;
        // Without a known window, or when SDL can't tell the display, the answer describes display
        // 0.
        int index = window && StateOf(window) ? SDL_GetWindowDisplayIndex(Sdl(window)) : 0;
        if (index < 0) index = 0;
        SDL_Rect b{}, u{};
        if (SDL_GetDisplayBounds(index, &b) != 0) return false;
        if (SDL_GetDisplayUsableBounds(index, &u) != 0) u = b;
        out.monitor = MakeRect(b.x, b.y, b.w, b.h);
        out.work = MakeRect(u.x, u.y, u.w, u.h);
        const char* name = SDL_GetDisplayName(index);
        // This name is what DisplayIndex later matches to find the same display again.
        out.device = name ? WideFromUtf8(name) : std::u16string();
        return true;
    }

    bool GetCurrentDisplayMode(const std::u16string& device, DisplayMode& out) override
    {
        SDL_DisplayMode m{};
        // Asks for the desktop's mode, so the answer stays the same while a window runs in full
        // screen with another mode. Init must be tested first, as the display lookup on its right
        // needs video.
        if (!Init() || SDL_GetDesktopDisplayMode(DisplayIndex(device), &m) != 0) return false;
        out = ModeOf(m);
        return true;
    }

    bool EnumDisplayMode(const std::u16string& device, uint32_t index, DisplayMode& out) override
    {
        const int d = DisplayIndex(device);
        // SDL returns a negative count on error. Clamping it to 0 keeps the unsigned conversion
        // from turning it into a huge limit.
        if (!Init() || index >= uint32_t(std::max(0, SDL_GetNumDisplayModes(d)))) return false;
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(d, int(index), &m) != 0) return false;
        out = ModeOf(m);
        return true;
    }

    // A mode switches the window to full screen with it; null returns from such a switch. On
    // failure the method returns before changing modeFull.
    bool ChangeDisplayMode(WindowHandle window, const std::u16string& device, const DisplayMode* mode) override
    {
        WindowState* st = StateOf(window);
        if (!st) return false;
        SDL_Window* w = Sdl(window);
        const int d = DisplayIndex(device);
        SDL_Rect before{};
        SDL_GetDisplayBounds(d, &before);
        if (mode) {
            SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, int(mode->width), int(mode->height), int(mode->frequency), nullptr};
            SDL_DisplayMode got{};
            // SDL may offer a larger mode than asked for, so the size must match exactly; the
            // refresh rate may differ. A request for 1000 x 700 answered with 1024 x 768 fails,
            // while 1024 x 768 at 60 Hz instead of 75 passes.
            if (!SDL_GetClosestDisplayMode(d, &want, &got) || got.w != want.w || got.h != want.h) return false;
            if (SDL_SetWindowDisplayMode(w, &got) != 0) return false;
            if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) return false;
            st->modeFull = true;
            st->desktopFull = false;
        } else if (st->modeFull) {
            if (SDL_SetWindowFullscreen(w, 0) != 0) return false;
            st->modeFull = false;
        }
        SDL_Rect after{};
        SDL_GetDisplayBounds(d, &after);
        // Sent only when the display's size really changed, and after the state flags are updated,
        // so a handler that calls SetWindowPos already meets the new modeFull value.
        if (after.w != before.w || after.h != before.h) {
            SDL_DisplayMode m{};
            SDL_GetCurrentDisplayMode(d, &m);
            SendMessage(window, WM_DISPLAYCHANGE, WParam(SDL_BITSPERPIXEL(m.format)), MakeLParam(after.w, after.h));
        }
        return true;
    }

    void ShowTaskBar(bool) override {}

    bool GetCursorPos(Point& p) override
    {
        int x = 0, y = 0;
        // Drivers without a desktop-wide pointer (Wayland, dummy, offscreen)
        // report it inside the window: add the origin that ScreenToClient
        // takes off again.
        SDL_Window* over = SDL_GetMouseFocus() ? SDL_GetMouseFocus() : main_;
        // With the window at 100, 50 and the pointer at 20, 30 inside it, the result is 120, 80;
        // ScreenToClient turns that back into 20, 30.
        if (!HasDesktopPointer() && over) {
            int wx = 0, wy = 0;
            SDL_GetMouseState(&x, &y);
            SDL_GetWindowPosition(over, &wx, &wy);
            p = Point{wx + x, wy + y};
            return true;
        }
        SDL_GetGlobalMouseState(&x, &y);
        p = Point{x, y};
        return true;
    }

    bool SetCursorPos(const Point& p) override
    {
        // Where the driver can't warp across the desktop, the point is made relative to the main
        // window and warped inside it.
        if (SDL_WarpMouseGlobal(p.x, p.y) == 0) return true;
        if (!main_) return false;
        int x = 0, y = 0;
        SDL_GetWindowPosition(main_, &x, &y);
        SDL_WarpMouseInWindow(main_, p.x - x, p.y - y);
        return true;
    }

    int ShowCursor(bool show) override
    {
        // A counter, not a switch: the cursor shows while it is 0 or more. Two hides give -2, so
        // one show gives -1 and the cursor stays hidden until the next. The count is kept before
        // video starts as well, but SDL is told only afterwards.
        cursorCount_ += show ? 1 : -1;
        if (started_) SDL_ShowCursor(cursorCount_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
        return cursorCount_;
    }

    bool StretchBits(WindowHandle window, const Rect& dst, const BitmapInfo& info, const void* pixels) override
    {
        WindowState* st = StateOf(window);
        // dst.right and dst.bottom are a width and a height. A positive info.height means
        // bottom-up rows, a negative one top-down rows.
        if (!st || !pixels || info.width <= 0 || info.height == 0 || dst.right <= 0 || dst.bottom <= 0) return false;
        if (info.bitCount != 8 && info.bitCount != 24 && info.bitCount != 32) return false;
        // A window with a renderer has no surface of its own: the frame goes through the renderer.
        if (st->canvas) return BlitThroughCanvas(*st->canvas, dst, info, pixels);
        SDL_Surface* s = SurfaceOf(window, *st, false);
        if (!s) return false;
        const int32_t srcW = info.width, srcH = info.height < 0 ? -info.height : info.height;
        const int32_t stride = BitmapStride(srcW, info.bitCount);
        const auto* src = static_cast<const uint8_t*>(pixels);
        // Clips to the surface: a frame at left -50 and 200 wide on a 100-wide surface covers
        // columns 0 to 99. A frame wholly outside is a success with nothing drawn, and pushWhole
        // stays set for the next visible one.
        const int32_t x0 = std::max(0, dst.left), y0 = std::max(0, dst.top);
        const int32_t x1 = std::min(s->w, dst.left + dst.right), y1 = std::min(s->h, dst.top + dst.bottom);
        if (x0 >= x1 || y0 >= y1) return true;
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
        // Both formats hold red, green and blue where ReadPixel puts them, so pixels can be stored
        // without a conversion.
        const bool direct = s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888;
        // Nearest source column of every destination column, once per call.
        std::vector<int32_t> columns(size_t(x1 - x0));
        // Doubling a 320-wide source to 640 sends column 101 to source column 50. The 64-bit
        // product can't overflow, and x - dst.left keeps the mapping right when the left part is
        // clipped.
        for (int32_t x = x0; x < x1; ++x) columns[size_t(x - x0)] = int32_t(int64_t(x - dst.left) * srcW / dst.right);
        // Only the horizontal scale has to be 1, since the source row is chosen separately for
        // each destination row.
        const bool plainCopy = direct && info.bitCount == 32 && dst.right == srcW;
        for (int32_t y = y0; y < y1; ++y) {
            // Nearest source row (top-down index), then its place in memory.
            const int32_t sy = int32_t(int64_t(y - dst.top) * srcH / dst.bottom);
            // For a bottom-up image of 240 rows, top row 0 lies at memory row 239; a top-down
            // image is read in order.
            const int32_t mem = info.height > 0 ? srcH - 1 - sy : sy;
            const uint8_t* row = src + size_t(mem) * size_t(stride);
            auto* out = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
            if (plainCopy) {
                const auto* in = reinterpret_cast<const uint32_t*>(row) + (x0 - dst.left);
                auto* o = reinterpret_cast<uint32_t*>(out) + x0;
                for (int32_t i = 0; i < x1 - x0; ++i) o[i] = in[i] | 0xFF000000u;
                continue;
            }
            for (int32_t x = x0; x < x1; ++x) {
                const uint32_t p = ReadPixel(row, columns[size_t(x - x0)], info);
                if (direct) {
                    reinterpret_cast<uint32_t*>(out)[x] = p | 0xFF000000u;
                } else {
                    // Other formats go through SDL's mapping, and only as many bytes as the pixel
                    // has are written, such as 2 on a 16-bit surface, so the neighbouring pixel is
                    // left alone.
                    const uint32_t v = SDL_MapRGB(s->format, uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
                    std::memcpy(out + size_t(x) * s->format->BytesPerPixel, &v, s->format->BytesPerPixel);
                }
            }
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        // After an erase the area around the frame changed too, so the whole surface is pushed
        // once; later blits push only the drawn rectangle.
        if (st->pushWhole) SDL_UpdateWindowSurface(Sdl(window));
        else SDL_UpdateWindowSurfaceRects(Sdl(window), &r, 1);
        st->pushWhole = false;
        return true;
    }

    bool CaptureClient(WindowHandle window, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override
    {
        WindowState* st = StateOf(window);
        if (!st) return false;
        if (st->canvas) return st->canvas->Capture(pixels, width, height);
        // Fetched directly rather than through SurfaceOf, so a capture neither erases the surface
        // nor records it as seen; the next blit still clears a new one.
        SDL_Surface* s = SDL_GetWindowSurface(Sdl(window));
        if (!s) return false;
        width = s->w;
        height = s->h;
        pixels.assign(size_t(width) * size_t(height), 0);
        return SDL_ConvertPixels(width, height, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                                 pixels.data(), width * 4) == 0;
    }

    std::unique_ptr<Canvas> CreateCanvas(WindowHandle window, CanvasLog log, int32_t, int32_t, int32_t, int32_t) override
    {
        if (!StateOf(window)) return nullptr;
        // The caller owns the canvas and gets an object even when its renderer failed, so
        // IsReady() has to be checked.
        return std::make_unique<SdlCanvas>(Sdl(window), log);
    }

    void PumpEvents(std::vector<Message>& out) override
    {
        if (started_) {
            // Runs before polling, so a request made since the last pump is in force for the
            // events read now.
            ApplyInputMethod();
            SDL_Event e;
            while (SDL_PollEvent(&e)) translator_.Translate(e, out);
        }
        // A second instance asked for the window: bring it to the front.
        if (GetInstanceLock().PollRaiseRequest() && main_) RaiseWindow(main_);
    }

private:
    // The input method as the text fields asked for it (untouched until one asks).
    void ApplyInputMethod()
    {
        const uint32_t generation = InputMethodGeneration();
        // An equal number means no new request, which keeps SDL text input from being started or
        // stopped on each pump.
        if (generation == imeGeneration_) return;
        imeGeneration_ = generation;
        int32_t x = 0, y = 0;
        GetInputMethodPosition(x, y);
        SDL_Rect rect{x, y, 1, 1};
        SDL_SetTextInputRect(&rect);
        if (IsInputMethodOpen()) SDL_StartTextInput();
        else SDL_StopTextInput();
    }

    static bool BlitThroughCanvas(SdlCanvas& canvas, const Rect& dst, const BitmapInfo& info, const void* pixels)
    {
        const int32_t h = info.height < 0 ? -info.height : info.height;
        if (info.bitCount != 8) return canvas.Draw(info.width, h, info.bitCount, pixels) && canvas.Render(dst);
        // Palette frames become 32-bit rows in the same (bottom-up) order.
        std::vector<uint32_t> wide(size_t(info.width) * size_t(h));
        const auto* src = static_cast<const uint8_t*>(pixels);
        const int32_t stride = BitmapStride(info.width, 8);
        for (int32_t y = 0; y < h; ++y) {
            // Draw reads bottom-up, so a top-down palette frame is flipped here: with h = 200,
            // source row 0 goes to row 199.
            const int32_t mem = info.height > 0 ? y : h - 1 - y;
            for (int32_t x = 0; x < info.width; ++x)
                wide[size_t(mem) * size_t(info.width) + size_t(x)] = ReadPixel(src + size_t(y) * size_t(stride), x, info);
        }
        return canvas.Draw(info.width, h, 32, wide.data()) && canvas.Render(dst);
    }

    // The window's surface. A new one (first use, or after a size change) has
    // no defined contents and starts black, as when erase is asked.
    static SDL_Surface* SurfaceOf(WindowHandle window, WindowState& st, bool erase)
    {
        // Fetched on each use, because SDL replaces the surface when the window size changes. The
        // pointer kept in the state is only compared, not drawn through.
        SDL_Surface* s = SDL_GetWindowSurface(Sdl(window));
        if (!s) return nullptr;
        if (erase || s != st.surface || s->w != st.surfaceW || s->h != st.surfaceH) {
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
            st.pushWhole = true;
        }
        st.surface = s;
        st.surfaceW = s->w;
        st.surfaceH = s->h;
        return s;
    }

    WindowHandle WindowFromId(uint32_t id)
    {
        // Events without a window, or for one that has no state entry, go to the main window,
        // which is null when there is none.
        if (id == 0) return main_;
        SDL_Window* w = SDL_GetWindowFromID(id);
        return w && States().count(w) ? w : main_;
    }

    SdlEventTranslator::Geometry GeometryOf(WindowHandle window)
    {
        SdlEventTranslator::Geometry g;
        if (!StateOf(window)) return g;
        SDL_GetWindowPosition(Sdl(window), &g.origin.x, &g.origin.y);
        SDL_GetWindowSize(Sdl(window), &g.client.cx, &g.client.cy);
        return g;
    }

    void ReadBorders(WindowHandle window)
    {
        WindowState* st = StateOf(window);
        int t = 0, l = 0, b = 0, r = 0;
        // A failed query or four zeros keeps the last known borders, so hiding the window does not
        // lose a frame size that was already measured.
        if (st && SDL_GetWindowBordersSize(Sdl(window), &t, &l, &b, &r) == 0 && (t || l || b || r)) {
            st->borderTop = t;
            st->borderLeft = l;
            st->borderBottom = b;
            st->borderRight = r;
        }
    }

    bool RaisesFocusEvents() override
    {
        const char* d = SDL_GetCurrentVideoDriver();
        // False only for the two drivers named; with no driver at all the answer is true.
        return !(d && (!std::strcmp(d, "dummy") || !std::strcmp(d, "offscreen")));
    }

    // Whether the video driver knows the pointer outside our windows.
    static bool HasDesktopPointer()
    {
        const char* d = SDL_GetCurrentVideoDriver();
        return d && (!std::strcmp(d, "x11") || !std::strcmp(d, "windows") || !std::strcmp(d, "cocoa"));
    }

    static int DisplayIndex(const std::u16string& device)
    {
        if (device.empty()) return 0;
        const int n = SDL_GetNumVideoDisplays();
        // The first display with the name wins when several share it, and an unknown name falls
        // back to display 0.
        for (int i = 0; i < n; ++i) {
            const char* name = SDL_GetDisplayName(i);
            if (name && WideFromUtf8(name) == device) return i;
        }
        return 0;
    }

    static DisplayMode ModeOf(const SDL_DisplayMode& m)
    {
        return DisplayMode{uint32_t(m.w), uint32_t(m.h), uint32_t(SDL_BITSPERPIXEL(m.format)), uint32_t(m.refresh_rate), 0};
    }

    // Keeps held buttons, the last pointer position and touch state between events, so one
    // translator serves the whole life of the system.
    SdlEventTranslator translator_;
    SDL_Window* main_ = nullptr;
    bool started_ = false;
    uint32_t imeGeneration_ = 0;
    int cursorCount_ = 0;
};

std::mutex& SystemLock()
{
    static auto* m = new std::mutex;
    return *m;
}
// Never destroyed: exit-time objects (the main window) still use it.
std::unique_ptr<WindowSystem>& SystemSlot()
{
    static auto* s = new std::unique_ptr<WindowSystem>;
    return *s;
}

} // namespace

std::unique_ptr<WindowSystem> CreateSdlWindowSystem() { return std::make_unique<SdlWindowSystem>(); }

WindowSystem& GetWindowSystem()
{
    // The lock covers both the test and the creation, so two threads can't each make a system. It
    // does not cover use of the returned reference, which lasts only until SetWindowSystem
    // replaces the object.
    std::lock_guard<std::mutex> l(SystemLock());
    auto& s = SystemSlot();
    if (!s) s = CreateSdlWindowSystem();
    return *s;
}

void SetWindowSystem(std::unique_ptr<WindowSystem> system)
{
    // The old system is destroyed while the lock is held, so its destructor must not call
    // GetWindowSystem: the mutex is not recursive. After a null is stored, the next
    // GetWindowSystem creates the SDL system anew.
    std::lock_guard<std::mutex> l(SystemLock());
    SystemSlot() = std::move(system);
}

} // namespace platform
