#pragma once
// The screen compositor: the four full-screen images the core, the screens
// and the modes share, the transition effect engine, flashes, presentation
// with the notice banner laid over the frame, and the full-screen movie.
//
//   main       the frame that is presented; transitions write into it
//   second     the new picture of a transition, the canvas of a screen
//   backup     the scene with its windows (the old picture of a transition),
//              used to restore areas that change every frame
//   transition the snapshot behind a screen, the rule picture of a rule
//              transition, the colour of a flash
//
// All four have the main window's game size, which may be taller than the
// configured screen (the 4:3 view); the effect engine works on the top
// screen-height rows. Everything here runs on the GUI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/DIB.h"
#include "base/Effect.h"
#include "platform/Geometry.h"

class CVKXXObjectManagerBasic;
class NoticePopup;

// The full-screen movie as the compositor drives it.
class IFullScreenMovie {
public:
    virtual ~IFullScreenMovie() = default;
    virtual bool Load(const std::u16string& name) = 0;
    // Draws the current frame into the buffers; false once the movie ended.
    virtual bool Update(UDIB& main, UDIB& backup) = 0;
    // The movie's own presentation, in place of the composed frame.
    virtual void Present(UDIB& main) = 0;
};

class ScreenCompositor {
public:
    static constexpr int32_t kFirstTransition = 1;
    static constexpr int32_t kLastTransition = 26;
    static constexpr uint32_t kFlashStepMs = 50;

    // One transition type: the effect operation and which pictures it takes.
    struct TransitionStep {
        int32_t operation;
        bool from;       // the old picture (backup)
        bool rule;       // the rule picture (transition)
        bool reversed;   // runs with 255 - level
    };
    // The step of a type, or null for an unknown type.
    static const TransitionStep* FindTransition(int32_t type);

    ScreenCompositor();
    ~ScreenCompositor();
    ScreenCompositor(const ScreenCompositor&) = delete;
    ScreenCompositor& operator=(const ScreenCompositor&) = delete;

    // The effect engine for the configured screen size (the MMX form when the
    // processor has it), the buffers at the game size, the layer manager
    // handed to the system parameters, the banner's settings and the text
    // images' flash tag. False when the buffers cannot be made.
    bool Init();
    // Four zeroed 32-bit images of the size; false as soon as one fails.
    bool AllocateBuffers(int32_t width, int32_t height);
    void SaveMainToBackup();
    void RestoreMainFromBackup();
    void CopyMainToTransition();

    // One step of a transition from the backup (old) to the second (new)
    // picture into the main buffer. False for an unknown type, and when the
    // buffers are not all 32-bit images of the game size with the effect's
    // width and at least its height (nothing is drawn then).
    bool Transition(int32_t level, int32_t type);
    // count times: the colour (ARGB) over the screen, then the frame, 50 ms
    // each. Only while screen effects are on.
    void Flash(uint32_t argb, int32_t count);
    // Shows a buffer (null: main) with the notice banner laid over it; the
    // buffer's pixels are as before once this returns. While a full-screen
    // movie plays the movie presents instead.
    void Present(UDIB* buffer = nullptr);

    // Starts a full-screen movie unless one plays or skip mode is on.
    void PlayMovie(const std::u16string& name);
    // The movie's frame into main and backup; false (movie dropped) once it
    // ended, and when none plays.
    bool UpdateMovie();
    bool StopMovie();
    bool MoviePlays() const { return movie_ != nullptr; }

    // ---- The scene ----
    // The layer tree composed into target inside area (null: the whole
    // image): cleared, the screen tile below tall pictures, the layers. The
    // target's clip rectangle is the whole image again afterwards.
    void DrawScene(UDIB& target, const Rect* area = nullptr);
    // A frame redrawn inside a rectangle (null: everything): the scene and
    // the windows into the backup buffer, then copied into the main buffer.
    // The rectangle is limited to the buffers; false when nothing is left.
    bool Redraw(const Rect* area = nullptr);
    // The system parameters' dirty rectangle redrawn, which is then reset.
    bool RedrawDirty();
    CVKXXObjectManagerBasic& Layers();

    UDIB& Main() { return main_; }
    UDIB& Second() { return second_; }
    UDIB& Backup() { return backup_; }
    UDIB& TransitionBuffer() { return transition_; }
    CEffect* Effect() const { return effect_.get(); }

    // ---- Seams to the parts built elsewhere ----
    // Shows a finished frame (unset: the main window).
    std::function<void(const UDIB& frame)> present;
    // Makes the full-screen movie (unset or null result: none can be made).
    std::function<std::unique_ptr<IFullScreenMovie>()> createMovie;
    // Skip mode of the core (unset: off).
    std::function<bool()> isSkipping;
    // Draws the in-game windows over the scene in a redraw (unset: none).
    std::function<void(UDIB& target)> drawWindows;
    // The effect engine in use (tests put a recording one in place).
    void SetEffect(std::unique_ptr<CEffect> effect) { effect_ = std::move(effect); }
    // The banner laid over presented frames (null: none).
    NoticePopup* notice = nullptr;

private:
    void PresentFrame(const UDIB& frame);
    Size GameSize() const;

    UDIB main_;
    UDIB second_;
    UDIB backup_;
    UDIB transition_;
    std::unique_ptr<CEffect> effect_;
    std::unique_ptr<IFullScreenMovie> movie_;
};

// The process-wide compositor, built on first use (tests reset it through
// ProcessWide<ScreenCompositor>). Its layer manager is GetObjectManager().
ScreenCompositor& GetScreenCompositor();
