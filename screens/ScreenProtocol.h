#pragma once
// The core's side of the screen protocol: opening a registered screen and
// acting on the result code a screen leaves after the decide or cancel
// action. What the results ask of the rest of the game (saving, loading,
// resetting the settings, drawing the scene back, the title and quit
// questions) goes through IScreenHost, which the core implements.
#include <cstdint>

class ScreenRegistry;
class UDIB;

class IScreenHost {
public:
    virtual ~IScreenHost() = default;
    virtual bool SaveGame(int32_t slot) = 0;
    // A successful load closes the screen itself (it clears the flags).
    virtual bool LoadGame(int32_t slot) = 0;
    virtual void ResetUserSettings() = 0;
    // After 125: the screen is no longer current; draw the scene (or the
    // mode) back.
    virtual void ScreenClosed() = 0;
    // 126: ask "タイトル画面に戻りますか？" and return to the title on yes.
    virtual void ReturnToTitleAsked() = 0;
    // 127: the quit confirmation.
    virtual void ConfirmQuit() = 0;
};

// Opens the screen under id over a snapshot the caller has made: it
// becomes current, learns who opened it and its page, and opens with the
// three images. False (no screen current) when no screen stands under id
// or its Open fails; false, and nothing changes, while a screen is open.
bool OpenRegisteredScreen(ScreenRegistry& registry, int32_t id, int32_t page, bool byScript, UDIB& snapshot,
                          UDIB& canvas, UDIB& backdrop);

// The decide action (cancel: the cancel action, which arrives as hit code
// 125) on the current screen, then the result acted on: 112 to 115 switch
// screens, 124 resets the settings and redraws, 125 closes, 126 and 127 ask
// the host, 1024 + n saves (and reopens) or loads slot n with the "done"
// sound, storing n as the last slot on success.
void DecideCurrentScreen(ScreenRegistry& registry, IScreenHost& host, bool cancel);
