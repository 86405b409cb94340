/*
 * Opens screens and turns the hit code a screen leaves into an action of the registry or the host.
 * The registry's current screen and the screen id in the state flags carry the state between the
 * two functions.
 */
#include "screens/ScreenProtocol.h"

#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "screens/ScreenRegistry.h"
#include "screens/ScreenSound.h"

bool OpenRegisteredScreen(ScreenRegistry& registry, int32_t id, int32_t page, bool byScript, UDIB& snapshot,
                          UDIB& canvas, UDIB& backdrop)
{
    // One screen at a time: a second id would be or-ed into the flags.
    if (GetScreenStateFlags().IsScreenOpen()) return false;
    ISystemScreen* screen = registry.Find(id);
    registry.SetCurrent(screen);
    if (!screen) return false;
    screen->SetOpenedByScript(byScript ? 1 : 0);
    // The opener and page are set before Open, which may choose what to show from them.
    screen->SetPage(page);
    if (screen->Open(id, &snapshot, &canvas, &backdrop)) return true;
    registry.SetCurrent(nullptr);
    return false;
}

void DecideCurrentScreen(ScreenRegistry& registry, IScreenHost& host, bool cancel)
{
    ISystemScreen* screen = registry.Current();
    if (!screen) return;
    if (cancel) screen->SetHitCode(kResultClose);
    screen->Decide();

    // Read only after Decide, which may replace the code: the free-sight screen turns its ok code
    // into the close code.
    const int32_t code = screen->GetHitCode();
    switch (code) {
    case kResultToSave: registry.SwitchTo(kScreenSave); return;
    case kResultToLoad: registry.SwitchTo(kScreenLoad); return;
    case kResultToConfig: registry.SwitchTo(kScreenConfig); return;
    case kResultToStatus: registry.SwitchTo(kScreenStatus); return;
    case kResultResetSettings:
        host.ResetUserSettings();
        screen->SetHitCode(kHitRedraw);
        return;
    case kResultClose:
        registry.CloseCurrent();
        host.ScreenClosed();
        return;
    case kResultReturnToTitle: host.ReturnToTitleAsked(); return;
    case kResultQuit: host.ConfirmQuit(); return;
    default: break;
    }
    if (code < kResultSlotBase) return;
    const int32_t slot = code - kResultSlotBase;
    // The flags tell saving from loading, since one screen object may serve both ids. Code 1029
    // means slot 5.
    const int32_t open = GetScreenStateFlags().OpenScreenId();
    if (open == kScreenSave) {
        PlaySystemSound(screen_sound::kDone);
        if (host.SaveGame(slot)) GetSystemParameter().lastSlot = slot;
        screen->Reopen(kScreenSave);
    } else if (open == kScreenLoad) {
        PlaySystemSound(screen_sound::kDone);
        // The screen is not touched after this call, because a successful load closes it.
        if (host.LoadGame(slot)) GetSystemParameter().lastSlot = slot;
    }
}
