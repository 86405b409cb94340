#pragma once
// Deterministic headless runs: `vkxx --replay FILE [--seed N]`.
//
// A replay drives the game from a file of input lines and runs it on a clock
// of its own: every pass of the main loop moves the engine's clock by exactly
// 1000/60 ms without sleeping, the random source starts from the seed (1
// unless --seed says otherwise), and movies pace themselves by that clock. So
// two runs of the same replay present the same frames.
//
// The file: one event a line, "FRAME COMMAND ARGS", frames counted from 0 in
// any order (events of one frame keep their order); "#" starts a comment.
//   move X Y            the pointer to (X, Y) in game coordinates
//   click X Y           left button down and up there
//   rclick X Y          right button down and up there
//   down NAME, up NAME, key NAME (down and up): keys Return, Escape, Space,
//                       Up, Down, Left, Right, PageUp, PageDown, Home, End,
//                       Control, Shift, F1-F12, A-Z, 0-9
//   wheel N             N notches (positive away from the player)
//   text UTF-8          committed text, as the input method gives it
//   capture FILE.bmp    the presented frame at the game size, 24-bit BMP
//   dump FILE.txt       the scene: game state, screen flags and layers
//   quit                the program ends with status 0
// Input is posted as the window messages real input becomes, before the
// frame's update; captures, dumps and quit come after it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

struct ReplayEvent {
    enum class Kind { Move, Click, RightClick, KeyDown, KeyUp, Key, Wheel, Text, Capture, Dump, Quit };
    int64_t frame = 0;
    Kind kind = Kind::Quit;
    int32_t x = 0, y = 0;      // Move, Click, RightClick
    uint32_t key = 0;          // virtual-key code of KeyDown, KeyUp, Key
    int32_t notches = 0;       // Wheel
    std::string text;          // Text (UTF-8), or the file of Capture and Dump
    int32_t line = 0;          // where it stands in the file
};

struct ReplayError {
    int32_t line = 0;   // 0: not about one line
    std::string message;
};

// The virtual-key code of a key name of the replay file; 0 for an unknown name.
uint32_t ReplayKeyCode(std::string_view name);

// Parses a replay file's text; the events come out ordered by frame (stable).
// False at the first malformed line, with its number.
bool ParseReplay(std::string_view text, std::vector<ReplayEvent>& events, ReplayError& error);

// The program's replay options.
struct ReplayOptions {
    bool enabled = false;
    std::string file;
    uint32_t seed = 1;
};
// Reads "--replay FILE" and "--seed N" from the command line; other
// arguments are left alone. False with a message for a missing or bad value.
bool ParseReplayArguments(int argc, char** argv, ReplayOptions& options, std::string& error);

// The replay's clock: it moves only when the main loop steps it, by whole
// frames. Sleeping (the audio threads poll with short sleeps) waits in real
// time and leaves the clock alone, so no thread but the main loop's moves it.
class ReplayClock : public platform::Clock {
public:
    uint32_t Milliseconds() override { return uint32_t(micros_.load(std::memory_order_acquire) / 1000); }
    uint64_t Counter() override { return micros_.load(std::memory_order_acquire); }
    uint64_t CounterFrequency() override { return 1000000; }
    void Sleep(uint32_t ms) override;
    platform::LocalTime Now() override;
    void SetMicros(uint64_t us) { micros_.store(us, std::memory_order_release); }

private:
    std::atomic<uint64_t> micros_{0};
    std::mutex calendarLock_;
    platform::ManualClock calendar_;   // the calendar of the fixed start date
};

class ReplayRunner {
public:
    ReplayRunner(std::vector<ReplayEvent> events, uint32_t seed);
    ~ReplayRunner();
    ReplayRunner(const ReplayRunner&) = delete;
    ReplayRunner& operator=(const ReplayRunner&) = delete;

    // Once per idle pass of the main loop, before the core's update: posts
    // the input of the current frame the first time it is called for that
    // frame, and says whether it posted any (the loop then dispatches them
    // before the update).
    bool PostFrameInput();
    // After the core's update: the frame's captures and dumps, quit, then
    // the clock's step to the next frame.
    void EndFrame();

    int64_t Frame() const { return frame_; }
    // Problems while writing captures and dumps (the run goes on).
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    void Post(const ReplayEvent& e);
    void Capture(const std::string& file);
    void Dump(const std::string& file);

    std::vector<ReplayEvent> events_;
    size_t next_ = 0;
    int64_t frame_ = 0;
    int64_t postedFrame_ = -1;
    uint32_t seed_;
    ReplayClock& clock_;   // the process's replay clock (ReplayClockForProcess)
    int32_t pointerX_ = 0, pointerY_ = 0;   // last client position
    std::vector<std::string> problems_;
};

// The clock a replay puts in place. It stays in place, and alive, until the
// process ends: the audio device's thread reads the clock until the device
// goes at exit, after the runner.
ReplayClock& ReplayClockForProcess();

// The runner of this run, null unless the program was started with --replay.
ReplayRunner* ActiveReplay();
// Reads the replay file and puts its runner in place; false with a message
// (naming the line of a malformed one) when it cannot.
bool StartReplay(const ReplayOptions& options, ReplayError& error);
void StopReplay();
