// The core's input: the one-letter action codes of PushButton dispatched by
// game state and by whether a system screen is open, the keys of an active
// text entry, and touch gestures.
#include "core/CoreBasic.h"

#include <algorithm>

#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/MainWindow.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "core/WindowProcedure.h"
#include "platform/Messages.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "screens/SystemScreen.h"

using namespace platform;

namespace {

// Wheel step for an open screen other than the backlog, which scrolls by sp.backlogWheelStep
// instead. PushButton multiplies it by the direction, so '<' passes -0.05 to the screen and '>'
// passes +0.05.
constexpr float kScreenWheelStep = 0.05f;

// Reads the flags afresh on each call, so a test made after ClearAuto or FadeEnd sees what they
// changed. PushButton's local copies, such as overlay, keep the value from the start of the press.
bool FlagOn(uint32_t bit) { return (GetScreenStateFlags().word0 & bit) != 0; }

// The result tells the caller whether the script position has moved. Callers in a message or timed
// wait then set gameState to 0 themselves, because the jump replaces the normal end of that wait.
bool JumpToSkipMarkIfActive()
{
    CScript& script = GetSystemParameter().script;
    if (!script.IsSkipMarkActive()) return false;
    script.JumpToSkipMark();
    return true;
}

} // namespace

void CVKXXCoreBasic::InputKey(char16_t character) { InputKeyToTextEntry(character); }

// Gestures are turned into action codes and sent through PushButton, so they pass the same window,
// closing and re-entry checks as other input. In a replay, pages other than 1 and 2 ignore both
// swipes.
void CVKXXCoreBasic::TouchGesture(int32_t gesture)
{
    // Swipes left and right page through a museum replay; outside a replay a
    // right swipe starts skipping.
    const bool replay = FlagOn(ScreenStateFlags::kReplay);
    const int32_t page = museumMode.CurrentPage();
    switch (gesture) {
    case 0: PushButton(u'A'); return;
    case 1: PushButton(u'B'); return;
    case 4:
        if (replay && page == 1) PushButton(u'<');
        else if (replay && page == 2) PushButton(u'Q');
        return;
    case 5:
        if (!replay) PushButton(u'Y');
        else if (page == 1) PushButton(u'>');
        else if (page == 2) PushButton(u'Y');
        return;
    default: return;
    }
}

// Checks run from the outside in: the window, the re-entry guard, then for most codes a movie, a
// fade, an open screen and last the game state. The state, screen and overlay are read once here;
// branches that first finish a fade or a message read sp.gameState again, because those calls can
// change it.
void CVKXXCoreBasic::PushButton(char16_t action)
{
    // This comes before the checks, so mouse messages queued in this range are dropped even when
    // the action itself is then refused.
    RemoveMessages(WM_MOUSEFIRST, WM_MOUSEWHEEL);
    if (!GetMainWindow()->IsActive() || closeRequested) return;
    // A set guard means an action was already accepted, so this one is logged and dropped. None of
    // the returns below lowers the guard, so a new case must not count on calling PushButton again
    // from inside itself.
    if (pushGuard) {
        LogWrite(2, u"PushButton : 連続入力が発生しました。\n");
        return;
    }
    pushGuard = 1;

    CSystemParameter& sp = GetSystemParameter();
    ScreenStateFlags& flags = GetScreenStateFlags();
    ScreenCompositor& compositor = GetScreenCompositor();
    const int32_t state = sp.gameState;
    const bool screenOpen = flags.IsScreenOpen();
    // Current() may still give null while the flags say a screen is open. Code that uses the
    // pointer must test it, not screenOpen.
    ISystemScreen* screen = screenOpen ? screens.Current() : nullptr;
    const bool overlay = FlagOn(ScreenStateFlags::kOverlay);

    switch (action) {
    case u'p': QuickSaveAction(); return;
    case u'q': QuickLoadAction(); return;
    case u'r': SaveAction(); return;
    case u's': LoadAction(); return;
    case u't': ConfigAction(); return;
    case u'u': StatusAction(); return;
    case u'v': DressAction(); return;
    case u'w': Snapshot(nullptr); return;
    case u'x': SendThumbnailToMonitor(); return;
    case u'V': VoiceAction(); return;
    case u'Y': SkipAction(); return;
    case u'X':
        AutoAction();
        AutoExAction();
        return;

    case u'U': case u'D': case u'L': case u'R': {
        MainWindow* mw = GetMainWindow();
        Point p;
        if (!mw->GetCursorGamePos(p)) return;
        // On a choice the cursor jumps between items: up is step -1, down +1, while left and right
        // pass 0. The cursor stays where it is when MoveToItem finds no target.
        if (state == 3 && !screenOpen) {
            const int32_t step = action == u'U' ? -1 : action == u'D' ? 1 : 0;
            Point to;
            if (choiceWindow.MoveToItem(step, to)) mw->SetCursorGamePos(to);
            return;
        }
        if (action == u'U') p.y -= 8;
        if (action == u'D') p.y += 8;
        if (action == u'L') p.x -= 8;
        if (action == u'R') p.x += 8;
        // Keeps the cursor on the picture: at x 1275 in a 1280 wide game, 'R' gives 1283 and then
        // 1279. The inner max keeps the upper bound from falling below 0, since std::clamp is
        // undefined when its bounds are reversed.
        p.x = std::clamp(p.x, 0, std::max(mw->GameWidth() - 1, 0));
        p.y = std::clamp(p.y, 0, std::max(mw->GameHeight() - 1, 0));
        mw->SetCursorGamePos(p);
        return;
    }

    case u'A':
        if (compositor.MoviePlays()) {
            compositor.StopMovie();
            return;
        }
        // A press during a fade is spent on ending it. It also cancels skip and auto, but does not
        // reach the state switch, so the message underneath is not advanced by the same press.
        if (IsFading()) {
            ClearSkip();
            ClearAuto();
            FadeEnd();
            JumpToSkipMarkIfActive();
            return;
        }
        switch (state) {
        case 0:
            if (screenOpen) {
                ScreenDecide(false);
            } else {
                ClearSkip();
                ClearAuto();
                JumpToSkipMarkIfActive();
            }
            return;
        case 1:
            if (screenOpen) {
                ScreenDecide(false);
                return;
            }
            ClearSkip();
            // The order decides what one press does in a message wait: stop auto, else jump to the
            // skip mark, else close the overlay, else run the hovered button, and only then end
            // the wait. Stopping auto therefore leaves the message on view. Skip is cleared
            // beforehand without using up the press.
            if (FlagOn(ScreenStateFlags::kAuto)) {
                ClearAuto();
            } else if (JumpToSkipMarkIfActive()) {
                sp.gameState = 0;
            } else if (overlay) {
                CloseOverlay();
            } else if (hoveredButton != -1) {
                RunButtonAction();
            } else {
                EndMessageWait();
            }
            return;
        case 2: {
            // Taken before the text is completed and written back before RunButtonAction, so the
            // button that runs is the one under the cursor when the press came, whatever
            // FinishMessage does to the field.
            const int32_t hovered = hoveredButton;
            ClearSkip();
            ClearAuto();
            // "auto ex", "cut in" and "hold menu" act without completing the text.
            if (hovered != 12 && hovered != 13 && hovered != 14) FinishMessage();
            // FinishMessage has just put the state to 1, skip being cleared; a jump overrides that
            // with 0 so the script goes on from the mark.
            if (JumpToSkipMarkIfActive()) {
                sp.gameState = 0;
            } else if (hovered != -1) {
                hoveredButton = hovered;
                RunButtonAction();
            }
            return;
        }
        case 3: ChoiceDecide(); return;
        case 4:
            // State 4 is not left here directly. The deadline is brought forward, and the state
            // changes at once only when the skip mark is taken.
            waitDeadline = kWaitAtOnce;
            if (JumpToSkipMarkIfActive()) sp.gameState = 0;
            return;
        case 6: TitleDecide(); return;
        case 7: MapDecide(false); return;
        case 8: MuseumInput(false); return;
        case 9: CustomMapDecide(); return;
        default: return;
        }

    case u'B':
        if (compositor.MoviePlays()) {
            compositor.StopMovie();
            return;
        }
        // Unlike 'A', a cancel does not cut a fade short; it is dropped.
        if (IsFading()) return;
        switch (state) {
        case 0:
            if (screenOpen) {
                ScreenDecide(true);
            } else {
                ClearSkip();
                ClearAuto();
            }
            return;
        case 1:
        case 3:
        case 9:
            if (screenOpen) {
                ScreenDecide(true);
                return;
            }
            // In a message wait a cancel first stops auto and is used up by that. Without auto it
            // goes on to toggle the overlay, as in states 3 and 9.
            if (state == 1) {
                ClearSkip();
                if (FlagOn(ScreenStateFlags::kAuto)) {
                    ClearAuto();
                    return;
                }
            }
            if (overlay)
                CloseOverlay();
            else
                OpenOverlay();
            return;
        case 2:
            ClearSkip();
            ClearAuto();
            FinishMessage();
            return;
        case 6:
            if (screenOpen) ScreenDecide(true);
            return;
        case 7:
            // Without a screen the map closes its open choice list.
            if (screenOpen) ScreenDecide(true);
            else MapDecide(true);
            return;
        case 8: MuseumInput(true); return;
        default: return;
        }

    // Starts skipping from the held key. From state 2 the path is 2 to 1 in FinishMessage, then 1
    // to 0 in EndMessageWait. The state is read again from sp after each step, because the local
    // copy would still say 2.
    case u'C':
        if (FlagOn(ScreenStateFlags::kSkip)) return;
        if (!sp.skipUnread && !messageRead) return;
        if (IsFading()) FadeEnd();
        if (sp.gameState == 2) FinishMessage();
        if (sp.gameState == 1 && !flags.IsScreenOpen() && !FlagOn(ScreenStateFlags::kOverlay)) {
            // Marks this skip as tied to the key, which lets CheckCtrlSkip end it once the key is
            // released.
            sp.skipKeyFlag = 1;
            EndMessageWait();
            // Set last on purpose: with the flag already on, BeginMessageWait would go straight to
            // state 0 and the test for state 1 above would fail.
            flags.word0 |= ScreenStateFlags::kSkip;
        }
        return;

    case u'Q':
        if (compositor.MoviePlays() || IsFading()) return;
        // A replay can be left only from a plain message wait; an active skip mark also blocks it.
        if (state == 1 && !screenOpen && !sp.script.IsSkipMarkActive()) {
            ClearSkip();
            ClearAuto();
            QuitReplay();
        }
        return;

    case u'H':
    case u'I': {
        if (screenOpen) return;
        const bool replay = FlagOn(ScreenStateFlags::kReplay);
        // The museum state counts only while a replay runs in it. The other accepted states show
        // the game scene, which is redrawn below with the new setting.
        if (!(state == 1 || state == 3 || state == 4 || state == 9 || (state == 8 && replay))) return;
        CVKXXObjectManagerBasic& layers = GetObjectManager();
        if (action == u'H') {
            sp.effectSetting5 = sp.effectSetting5 ? 0 : 1;
            layers.RecomposeBustups();
        } else {
            sp.cutIn = sp.cutIn ? 0 : 1;
            layers.EnableNodes(kLayerCutin, sp.cutIn != 0);
        }
        // A replay is repainted through the museum: the background goes to the backup, main is
        // saved there, and museumMode draws over main. Other states use the normal scene redraw.
        if (state == 8) {
            ClearAndDrawScreenTile(compositor.Backup());
            compositor.SaveMainToBackup();
            museumMode.Redraw(compositor.Main(), false);
            Draw(nullptr);
        } else {
            Redraw(compositor.Main(), compositor.Backup());
        }
        return;
    }

    case u'Z':
        if (IsFading() || screenOpen) return;
        if (state != 8) {
            ConfigAction();
        } else if (FlagOn(ScreenStateFlags::kReplay)) {
            // The replay is ended first, so MuseumInput then handles the press as a normal confirm
            // in the museum.
            museumMode.EndReplay();
            MuseumInput(false);
        }
        return;

    case u'<':
    case u'>': {
        const float sign = action == u'<' ? -1.0f : 1.0f;
        // The two directions differ during a fade: '<' is dropped, while '>' still scrolls an open
        // screen or, without one, ends the fade and goes on to the state.
        if (action == u'<' && IsFading()) return;
        if (screen) {
            const float step = flags.OpenScreenId() == kScreenBacklog ? float(sp.backlogWheelStep) : kScreenWheelStep;
            screen->Wheel(sign * step);
            return;
        }
        // Reached with a screen flagged open but no object to scroll; the wheel must not act on
        // the game behind it.
        if (screenOpen) return;
        if (action == u'<') {
            if (state == 1 || state == 3 || state == 7 || state == 9) LogAction();
            if (state == 8) museumMode.WheelUp();
            return;
        }
        // Going forward by wheel is refused during skip or auto, and the wheel does not cancel
        // them as 'A' does.
        if (FlagOn(ScreenStateFlags::kSkip) || FlagOn(ScreenStateFlags::kAuto)) return;
        if (IsFading()) FadeEnd();
        // Reads the state from sp, not from the local copy, because FadeEnd may have run just
        // before.
        switch (sp.gameState) {
        case 1:
            // With the overlay on, the first step brings the windows back and a second one ends
            // the message.
            if (FlagOn(ScreenStateFlags::kOverlay))
                CloseOverlay();
            else
                EndMessageWait();
            return;
        case 2: FinishMessage(); return;
        case 3:
        case 9:
            if (FlagOn(ScreenStateFlags::kOverlay)) CloseOverlay();
            return;
        case 4: waitDeadline = kWaitAtOnce; return;
        case 8: museumMode.WheelDown(); return;
        default: return;
        }
    }

    default: return;   // digits, the numeric pad and anything else
    }
}
