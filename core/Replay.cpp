/*
 * Turns the text of a replay file into events sorted by frame, then plays them against the main
 * window on a clock that moves one frame at a time. StartReplay parses the file and builds the
 * single runner held by Active. In each frame PostFrameInput must come before EndFrame: the first
 * posts the frame's input but leaves next_ alone, the second walks the same events again for
 * captures, dumps and quit, and only then advances next_, frame_ and the clock. Write failures
 * collect in problems_ until StopReplay prints them.
 */
#include "core/Replay.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>

#include "base/ImageFormat.h"
#include "base/MainWindow.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "platform/FileSystem.h"
#include "platform/Input.h"
#include "platform/Messages.h"
#include "platform/Movie.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "platform/WindowSystem.h"
#include "scene/ObjectManager.h"
#include "scene/ThumbnailBuilder.h"

using namespace platform;

namespace {

constexpr uint64_t kMicrosPerSecond = 1000000, kFramesPerSecond = 60;

// Owns the runner; a function-local static, so it is built on first use and holds null until
// StartReplay fills it.
std::unique_ptr<ReplayRunner>& Active()
{
    static std::unique_ptr<ReplayRunner> runner;
    return runner;
}

// Strips a carriage return only at the end, which lets files with CRLF line ends parse like LF
// ones. The result points into the caller's text.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The next blank-separated word of s (s moves past it).
std::string_view Word(std::string_view& s)
{
    // When no word is left, both the result and s end up empty, so a missing argument reaches the
    // callers as an empty word.
    s = Trim(s);
    size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    const std::string_view w = s.substr(0, end);
    s.remove_prefix(end);
    return w;
}

// True only when the whole word is one number that fits T: "12x", an empty word and an overflow
// all fail. std::from_chars takes no leading plus sign, so one is skipped first.
template <typename T>
bool Number(std::string_view w, T& out)
{
    if (w.empty()) return false;
    const char* first = w.data();
    if (*first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, w.data() + w.size(), out);
    return ec == std::errc() && end == w.data() + w.size();
}

// These navigation keys carry the extended bit in their key messages, which tells them from their
// numeric keypad twins.
bool KeyIsExtended(uint32_t vk)
{
    return vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_PRIOR || vk == VK_NEXT ||
           vk == VK_HOME || vk == VK_END;
}

} // namespace

uint32_t ReplayKeyCode(std::string_view name)
{
    struct Named {
        std::string_view name;
        uint32_t vk;
    };
    static constexpr Named kKeys[] = {
        {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Space", VK_SPACE},     {"Up", VK_UP},
        {"Down", VK_DOWN},     {"Left", VK_LEFT},     {"Right", VK_RIGHT},     {"PageUp", VK_PRIOR},
        {"PageDown", VK_NEXT}, {"Home", VK_HOME},     {"End", VK_END},         {"Control", VK_CONTROL},
        {"Shift", VK_SHIFT},
    };
    for (const Named& k : kKeys)
        if (k.name == name) return k.vk;
    // The virtual-key codes of A-Z and 0-9 equal their ASCII codes, so "A" gives 65. Lower-case
    // letters do not match and end as 0.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return uint32_t(name[0]);
    int n = 0;
    // The test of name[1] refuses "F+5", which Number alone would accept. "F5" gives VK_F1 + 4,
    // while "F13" fails the range and returns 0.
    if (name.size() >= 2 && name[0] == 'F' && Number(name.substr(1), n) && name[1] != '+' && n >= 1 && n <= 12)
        return VK_F1 + uint32_t(n - 1);
    return 0;
}

// Stops at the first bad line. The events read before it then remain in the vector, unsorted, so
// callers must use the vector only after a true result.
bool ParseReplay(std::string_view text, std::vector<ReplayEvent>& events, ReplayError& error)
{
    events.clear();
    int32_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        ++lineNumber;
        // The last line may lack a newline: find then returns npos, min turns that into the text's
        // size, and start moves past the end, which stops the loop.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        auto fail = [&](std::string message) {
            error.line = lineNumber;
            error.message = std::move(message);
            return false;
        };
        // "#" starts a comment, except in the text a "text" line commits.
        std::string_view line = Trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        // Looks at the uncut line to see whether its second word is "text". For "5 text #1" the
        // cut line would be "5 text", so the whole line is taken back and "#1" is committed.
        std::string_view probe = raw;
        Word(probe);
        if (Word(probe) == "text") line = Trim(raw);
        ReplayEvent e;
        e.line = lineNumber;
        std::string_view rest = line;
        const std::string_view frame = Word(rest), command = Word(rest);
        if (!Number(frame, e.frame) || e.frame < 0)
            return fail("the frame must be a number from 0: '" + std::string(frame) + "'");
        // Reads exactly two numbers; a third word makes it fail as surely as a missing one.
        auto point = [&]() {
            const std::string_view x = Word(rest), y = Word(rest);
            return Number(x, e.x) && Number(y, e.y) && Trim(rest).empty();
        };
        auto noMore = [&]() { return Trim(rest).empty(); };
        if (command == "move" || command == "click" || command == "rclick") {
            e.kind = command == "move" ? ReplayEvent::Kind::Move
                     : command == "click" ? ReplayEvent::Kind::Click
                                          : ReplayEvent::Kind::RightClick;
            if (!point()) return fail(std::string(command) + " needs X Y");
        } else if (command == "down" || command == "up" || command == "key") {
            e.kind = command == "down" ? ReplayEvent::Kind::KeyDown
                     : command == "up" ? ReplayEvent::Kind::KeyUp
                                       : ReplayEvent::Kind::Key;
            const std::string_view name = Word(rest);
            e.key = ReplayKeyCode(name);
            // Zero is the mark of an unknown name, so no event with key 0 gets through. A surplus
            // word is refused here too.
            if (!e.key || !noMore()) return fail("unknown key '" + std::string(name) + "'");
        } else if (command == "wheel") {
            e.kind = ReplayEvent::Kind::Wheel;
            // The limit keeps the later product with WHEEL_DELTA inside 16 signed bits: 100
            // notches of 120 make 12000.
            if (!Number(Word(rest), e.notches) || !noMore() || e.notches == 0 || e.notches < -100 || e.notches > 100)
                return fail("wheel needs a number of notches (-100 to 100, not 0)");
        } else if (command == "text") {
            e.kind = ReplayEvent::Kind::Text;
            // Only the one blank that ends the command is dropped; further leading blanks belong
            // to the text. Trailing blanks are already gone through Trim.
            if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            e.text = std::string(rest);
            // Post reads the first unit of the converted text, so a text that converts to nothing
            // must be stopped here.
            if (e.text.empty() || WideFromUtf8(e.text).empty()) return fail("text needs UTF-8 text");
        } else if (command == "capture" || command == "dump") {
            e.kind = command == "capture" ? ReplayEvent::Kind::Capture : ReplayEvent::Kind::Dump;
            e.text = std::string(Word(rest));
            if (e.text.empty() || !noMore()) return fail(std::string(command) + " needs one file name");
        } else if (command == "quit") {
            e.kind = ReplayEvent::Kind::Quit;
            if (!noMore()) return fail("quit takes nothing");
        } else {
            return fail("unknown command '" + std::string(command) + "'");
        }
        events.push_back(std::move(e));
    }
    // The runner stops at the first event of another frame, so it relies on this order. Stability
    // keeps, for example, a down before its up within one frame.
    std::stable_sort(events.begin(), events.end(), [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
    return true;
}

bool ParseReplayArguments(int argc, char** argv, ReplayOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg != "--replay" && arg != "--seed") continue;
        if (i + 1 >= argc) {
            error = std::string(arg) + " needs a value";
            return false;
        }
        // The value is taken whatever it looks like and skipped by the loop, so it is never read
        // as an option itself. A repeated option overrides the earlier one.
        const std::string_view value = argv[++i];
        if (arg == "--replay") {
            options.enabled = true;
            options.file = std::string(value);
        } else if (!Number(value, options.seed)) {
            error = "--seed needs a number from 0 to 4294967295: '" + std::string(value) + "'";
            return false;
        }
    }
    return true;
}

void ReplayClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

LocalTime ReplayClock::Now()
{
    // Rebuilds the calendar from zero plus the whole counter on each call. The lock keeps a second
    // thread from coming between the reset and the advance.
    std::lock_guard<std::mutex> lock(calendarLock_);
    calendar_.SetMilliseconds(0);
    calendar_.AdvanceMicros(Counter());
    return calendar_.Now();
}

ReplayClock& ReplayClockForProcess()
{
    static ReplayClock* clock = new ReplayClock;   // never destroyed: threads read it until exit
    return *clock;
}

ReplayRunner::ReplayRunner(std::vector<ReplayEvent> events, uint32_t seed)
    : events_(std::move(events)), seed_(seed), clock_(ReplayClockForProcess())
{
    // Set to zero before the clock is installed, so readers that come through the engine's clock
    // start at frame 0.
    clock_.SetMicros(0);
    SetClock(&clock_);
    SetDeterministicMoviePacing(true);
    SetDeterministicThumbnails(true);
}

ReplayRunner::~ReplayRunner()
{
    // Switches off the two deterministic modes but leaves the clock installed.
    SetDeterministicMoviePacing(false);
    SetDeterministicThumbnails(false);
}

bool ReplayRunner::PostFrameInput()
{
    // The loop may come round again before EndFrame, for instance after dispatching the posted
    // messages. Without this check the same input would be posted twice. postedFrame_ starts at
    // -1, so frame 0 passes.
    if (postedFrame_ == frame_) return false;
    postedFrame_ = frame_;
    // The core seeded the random source from the time when it started; the
    // run starts from the replay's seed instead.
    if (frame_ == 0) Srand(seed_);
    bool posted = false;
    // Uses its own index because EndFrame still needs these events from next_ on.
    for (size_t i = next_; i < events_.size() && events_[i].frame == frame_; ++i) {
        const ReplayEvent::Kind k = events_[i].kind;
        if (k == ReplayEvent::Kind::Capture || k == ReplayEvent::Kind::Dump || k == ReplayEvent::Kind::Quit) continue;
        Post(events_[i]);
        posted = true;
    }
    return posted;
}

void ReplayRunner::EndFrame()
{
    bool quit = false;
    while (next_ < events_.size() && events_[next_].frame <= frame_) {
        const ReplayEvent& e = events_[next_++];
        if (e.kind == ReplayEvent::Kind::Capture) Capture(e.text);
        if (e.kind == ReplayEvent::Kind::Dump) Dump(e.text);
        if (e.kind == ReplayEvent::Kind::Quit) quit = true;
    }
    // Acted on after the loop, so captures and dumps listed behind quit in the same frame are
    // still written.
    if (quit) {
        // Closes without the question: the window goes, the loop ends with 0.
        if (WindowHandle w = GetMainWindow()->Handle()) PostMessage(w, WM_CLOSE, 1, 0);
    }
    ++frame_;
    // Computed from the frame number rather than by adding a rounded step, so the error cannot
    // build up: frames 1, 2 and 3 stand at 16666, 33333 and 50000 microseconds.
    clock_.SetMicros(uint64_t(frame_) * kMicrosPerSecond / kFramesPerSecond);
}

// Translates one input event into the messages a real device would cause. Without a window the
// event is dropped.
void ReplayRunner::Post(const ReplayEvent& e)
{
    MainWindow* mw = GetMainWindow();
    WindowHandle w = mw->Handle();
    if (!w) return;
    auto modifiers = [] {
        return WParam((IsKeyDown(VK_CONTROL) ? MK_CONTROL : 0) | (IsKeyDown(VK_SHIFT) ? MK_SHIFT : 0));
    };
    // Converts game coordinates to client ones and remembers them for a later wheel event, which
    // has no position of its own. SetCursorGamePos gets the unconverted game coordinates.
    auto client = [&](int32_t x, int32_t y) {
        Point p{x, y};
        mw->GameToClient(p);
        pointerX_ = p.x;
        pointerY_ = p.y;
        // The pointer the engine asks the system for is where the replay put it.
        mw->SetCursorGamePos(Point{x, y});
        return MakeLParam(p.x, p.y);
    };
    auto key = [&](uint32_t vk, bool down) {
        // The low bits hold the repeat count, 1. A release also says that the key was down before
        // and is now going up.
        uint32_t l = 1u;
        if (KeyIsExtended(vk)) l |= kKeyExtendedBit;
        if (!down) l |= kKeyPreviousBit | kKeyTransitionBit;
        // Windows sends F10 as a system key even without Alt, so it takes the other pair of
        // messages.
        const uint32_t message = vk == VK_F10 ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        PostMessage(w, message, vk, LParam(l));
    };
    switch (e.kind) {
    case ReplayEvent::Kind::Move:
        PostMessage(w, WM_MOUSEMOVE, modifiers(), client(e.x, e.y));
        break;
    case ReplayEvent::Kind::Click:
    case ReplayEvent::Kind::RightClick: {
        const bool left = e.kind == ReplayEvent::Kind::Click;
        const LParam at = client(e.x, e.y);
        // The move goes first so that the window learns the new position before the press. The
        // button's own bit is set only in the press, since at the release it is already up.
        PostMessage(w, WM_MOUSEMOVE, modifiers(), at);
        PostMessage(w, left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, modifiers() | (left ? MK_LBUTTON : MK_RBUTTON), at);
        PostMessage(w, left ? WM_LBUTTONUP : WM_RBUTTONUP, modifiers(), at);
        break;
    }
    case ReplayEvent::Kind::KeyDown: key(e.key, true); break;
    case ReplayEvent::Kind::KeyUp: key(e.key, false); break;
    case ReplayEvent::Kind::Key:
        key(e.key, true);
        key(e.key, false);
        break;
    case ReplayEvent::Kind::Wheel: {
        // The wheel message carries the pointer in screen coordinates.
        Point screen{pointerX_, pointerY_};
        GetWindowSystem().ClientToScreen(w, screen);
        // The signed distance sits in the high word. Going through uint16_t keeps a negative value
        // from spreading into higher bits: -1 notch is -120, or 0xFF88, and gives 0xFF880000. The
        // low word stays free for the modifiers.
        const WParam delta = WParam(uint16_t(int16_t(e.notches * WHEEL_DELTA))) << 16;
        PostMessage(w, WM_MOUSEWHEEL, delta | modifiers(), MakeLParam(screen.x, screen.y));
        break;
    }
    case ReplayEvent::Kind::Text: {
        const std::u16string text = WideFromUtf8(e.text);
        ImeComposition c;
        c.result = text;
        // Queued before the messages are posted, so that the composition is there when they are
        // handled. It holds a copy, which leaves text usable for the first unit below.
        QueueImeComposition(std::move(c));
        PostMessage(w, WM_IME_STARTCOMPOSITION, 0, 0);
        PostMessage(w, WM_IME_COMPOSITION, WParam(text[0]), LParam(GCS_RESULTSTR));
        PostMessage(w, WM_IME_ENDCOMPOSITION, 0, 0);
        break;
    }
    // PostFrameInput filters out Capture, Dump and Quit, so they do not arrive here.
    default:
        break;
    }
}

// Reads the window's client area and picks one source pixel for each game pixel, without blending.
// Failures are noted in problems_ and the run goes on.
void ReplayRunner::Capture(const std::string& file)
{
    MainWindow* mw = GetMainWindow();
    std::vector<uint32_t> pixels;
    int32_t cw = 0, ch = 0;
    if (!mw->Handle() || !GetWindowSystem().CaptureClient(mw->Handle(), pixels, cw, ch) || cw <= 0 || ch <= 0) {
        problems_.push_back("capture " + file + ": the window cannot be read");
        return;
    }
    // The game's view inside the client area, brought to the game size.
    Rect view;
    // With no view, or an empty one, the whole client area is scaled instead.
    if (!mw->GetViewRect(view) || view.right <= view.left || view.bottom <= view.top) view = Rect{0, 0, cw, ch};
    const int32_t gw = mw->GameWidth(), gh = mw->GameHeight();
    std::vector<uint8_t> bgra(size_t(gw) * size_t(gh) * 4);
    for (int32_t y = 0; y < gh; ++y)
        for (int32_t x = 0; x < gw; ++x) {
            // Scales in 64 bits so the product cannot overflow. With a view 1600 wide starting at
            // 0 and a game 800 wide, x = 799 reads column 1598. The clamp keeps the index inside
            // pixels when the view reaches past the client area.
            const int32_t sx = std::clamp(view.left + int32_t(int64_t(x) * (view.right - view.left) / gw), 0, cw - 1);
            const int32_t sy = std::clamp(view.top + int32_t(int64_t(y) * (view.bottom - view.top) / gh), 0, ch - 1);
            const uint32_t p = pixels[size_t(sy) * size_t(cw) + size_t(sx)];
            uint8_t* out = &bgra[(size_t(gh - 1 - y) * size_t(gw) + size_t(x)) * 4];   // rows bottom-up
            out[0] = uint8_t(p), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p >> 16), out[3] = 255;
        }
    if (!WriteFileAtomic(WideFromUtf8(file), MakeBmp24Bytes(gw, gh, bgra.data())))
        problems_.push_back("capture " + file + ": cannot write");
}

// Writes the scene as plain text. EndFrame raises frame_ only afterwards, so the number printed is
// that of the frame just updated.
void ReplayRunner::Dump(const std::string& file)
{
    const CSystemParameter& sp = GetSystemParameter();
    std::string out = "frame " + std::to_string(frame_) + "\n";
    out += "game state " + std::to_string(sp.gameState) + "\n";
    char flags[32];
    std::snprintf(flags, sizeof flags, "%08x", unsigned(GetScreenStateFlags().word0));
    out += std::string("screen flags ") + flags + "\n";
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    for (int32_t i = 0; i < layers.CountLayers(); ++i) {
        const LayerNode* n = layers.GetLayerNode(i);
        // Ends the list at the first missing node; layers behind it are not written.
        if (!n) break;
        out += "layer " + std::to_string(i) + " type " + std::to_string(n->type) + " state " +
               std::to_string(int(n->state)) + " name " + Utf8FromWide(n->name);
        if (n->object)
            out += " at " + std::to_string(n->object->X()) + "," + std::to_string(n->object->Y());
        out += "\n";
    }
    if (!WriteFileAtomic(WideFromUtf8(file), std::vector<uint8_t>(out.begin(), out.end())))
        problems_.push_back("dump " + file + ": cannot write");
}

ReplayRunner* ActiveReplay() { return Active().get(); }

// Reads and parses everything before a runner exists, so a failure leaves the clock and the active
// runner untouched. It does not look at options.enabled; that is up to the caller.
bool StartReplay(const ReplayOptions& options, ReplayError& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(WideFromUtf8(options.file), bytes)) {
        error = ReplayError{0, "cannot read the replay file"};
        return false;
    }
    std::vector<ReplayEvent> events;
    if (!ParseReplay(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), events, error))
        return false;
    Active() = std::make_unique<ReplayRunner>(std::move(events), options.seed);
    return true;
}

// Prints the problems before the reset, since they die with the runner. Does nothing when no
// replay is active.
void StopReplay()
{
    if (ReplayRunner* r = Active().get())
        for (const std::string& p : r->Problems()) std::fprintf(stderr, "vkxx: replay: %s\n", p.c_str());
    Active().reset();
}
