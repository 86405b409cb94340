// One message of the script from its opcode until the player (or a timer)
// moves on: read marks, names, voices, the message window, the waits, skip
// and auto; and the redrawing of the scene under the windows with the fade
// that follows a screen update.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/DIB.h"
#include "core/CoreBasic.h"
#include "core/CoreSound.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "media/SoundType.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "scene/MessageWindow.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowManager.h"

namespace {

bool SkipOn() { return (GetScreenStateFlags().word0 & ScreenStateFlags::kSkip) != 0; }
bool AutoOn() { return (GetScreenStateFlags().word0 & ScreenStateFlags::kAuto) != 0; }

// Copies without blending, to the same position in the target. The area is given by its edges,
// right and bottom excluded, and becomes a position with a size: edges 10, 20, 110, 70 give a 100
// by 50 part at 10, 20. A null area copies the whole image.
void CopyImage(UDIB& target, const UDIB& source, const Rect* area = nullptr)
{
    if (!area) {
        target.Draw(kBlendCopy, 0, 0, source);
        return;
    }
    const DIBRect part{area->left, area->top, area->right - area->left, area->bottom - area->top};
    target.Draw(kBlendCopy, area->left, area->top, source, &part);
}

constexpr char16_t kKeepBackgroundVoices = u'\uFF08';   // full-width left parenthesis

} // namespace

// Runs once for a new message, and several times in a row when LoadGame rebuilds a window holding
// more than one. messageRepeatCount tells the cases apart: -1 for a single message, otherwise the
// number still to follow. It starts voices and text but does not change gameState.
void CVKXXCoreBasic::ShowMessage(uint8_t flag, int32_t text, int32_t name, int32_t voiceCount, int32_t face,
                                 const int32_t* voices)
{
    (void)flag;
    CSystemParameter& sp = GetSystemParameter();
    CScript& script = sp.script;
    CoreSound& sound = GetCoreSound();

    // Skipping stops at text not read before unless unread text may be skipped.
    messageRead = script.IsTextRead(text) ? 1 : 0;
    if (!sp.skipUnread && !messageRead) ClearSkip();
    CheckCtrlSkip();
    // Must follow the IsTextRead test above. Marked earlier, every text would count as read and
    // skipping would not stop at new ones.
    script.MarkTextRead(text);

    const char16_t* body = script.GetText(text);
    std::u16string message = body ? body : u"";
    sp.SubstituteNames(message);
    const char16_t* faceText = face >= 0 ? script.GetString(face) : nullptr;
    std::u16string speaker;
    if (name >= 0) {
        if (const char16_t* n = script.GetName(name)) speaker = n;
        sp.SubstituteNames(speaker);
    }

    // Taken after ClearSkip and CheckCtrlSkip, so a skip that ends at this very message no longer
    // mutes its timing.
    const bool skipping = SkipOn();
    const bool keepBgv = !message.empty() && message[0] == kKeepBackgroundVoices;
    for (int32_t i = 0; voices && i < voiceCount; ++i)
        if (const char16_t* voice = script.GetString(voices[i])) sound.PlayVoice(kSoundVoice, voice, keepBgv, skipping);
    uint32_t voiceTime = 0;
    // Seconds become milliseconds, 2.5 giving 2500. The max keeps a negative length from turning
    // into a huge unsigned wait. While skipping, the voice time stays 0.
    if (voiceCount > 0 && !skipping) {
        voiceTime = uint32_t(std::max(0.0f, sound.LongestVoice()) * 1000.0f);
        sp.voiceShownFlag = 1;
    }

    int32_t row = -1;
    if (backlogOffset != 0) {
        // Finds the row of a repeated message. With an offset of 3, LoadGame counts 2, 1, 0, which
        // gives rows 0, 1 and 2. An offset of 0, or a window without rows, leaves -1, meaning no
        // given row.
        row = int32_t(backlogOffset) - messageRepeatCount - 1;
        // A stored or synced offset never points past the window's rows.
        const int32_t rows = messageWindow ? int32_t(messageWindow->Rows().size()) : 0;
        row = rows > 0 ? std::clamp(row, 0, rows - 1) : -1;
    }

    ScreenCompositor& compositor = GetScreenCompositor();
    UDIB& main = compositor.Main();
    UDIB& backup = compositor.Backup();
    const uint32_t typeTime =
        messageWindow ? messageWindow->SetMessageText(message, speaker, faceText ? faceText : u"", row) : 0;
    const uint32_t wait = std::max(typeTime, voiceTime);
    // A single message sets the wait to the longer of typing and voice. During repeats it can only
    // grow: from 0, messages of 1200, 3000 and 800 ms leave 3000, so auto mode waits for the
    // slowest of them.
    if (messageRepeatCount < 0 || wait > autoWait) autoWait = wait;

    // A hidden window has to be drawn into the backup before the copy to main below, or it would
    // be missing from this picture. Its followers appear together with it.
    if (messageWindow && !messageWindow->IsVisible()) {
        messageWindow->Show(true);
        messageWindow->Draw(backup, 0, 0, 0);
        if (auto it = followerWindows.find(MakeWindowId("mesg")); it != followerWindows.end()) {
            for (IWindowWithSystemButtons* follower : it->second) {
                follower->Show(true);
                follower->Draw(backup, 0, 0, 0);
            }
        }
    }

    // Buttons are drawn on main only. The backup stays free of them, so it can serve as the clean
    // picture behind them.
    CopyImage(main, backup);
    GetWindowManager().DrawButtons(main, 0, 0, 0);
    sp.UpdateCursorPosition();
    GetWindowManager().UpdateButtons(main, backup);
    // In a series only the last message, with count 0, reaches the display, so the player does not
    // see the rows being filled one after another.
    if (messageRepeatCount <= 0) Draw(nullptr);
}

// Completes text still being typed and hands over to the wait. Under skip that hand-over ends in
// state 0 instead of 1.
void CVKXXCoreBasic::FinishMessage()
{
    if (messageWindow) messageWindow->DrawMessageText(GetScreenCompositor().Main(), true);
    Draw(nullptr);
    BeginMessageWait();
}

// Chooses how the message will end. Skip silences effects and voices and moves on at once; auto
// sets a fixed deadline; autoEx keeps a remaining time and the last tick instead. Auto wins when
// both are on, and with neither the wait lasts until input ends it.
void CVKXXCoreBasic::BeginMessageWait()
{
    CSystemParameter& sp = GetSystemParameter();
    if (SkipOn()) {
        hoveredButton = -1;
        GetCoreSound().StopSeChannel(kSoundSe);
        GetCoreSound().StopVoices(kSoundVoice, false);
        sp.gameState = 0;
        backlogOffset = 0;
        return;
    }
    if (AutoOn()) {
        hoveredButton = -1;
        waitDeadline = DeadlineAfter(platform::GetMilliseconds(), autoWait);
    } else if (sp.autoEx) {
        autoExRemaining = autoWait;
        autoExLastTick = platform::GetMilliseconds();
    }
    sp.gameState = 1;
}

// The one place that closes a normal message wait: it drops the deadline and the backlog offset
// along with the sound. It leaves the skip flag alone, so a caller may set it afterwards.
void CVKXXCoreBasic::EndMessageWait()
{
    CSystemParameter& sp = GetSystemParameter();
    GetObjectManager().StopAction(-1);
    GetCoreSound().StopSeChannel(kSoundSe);
    GetCoreSound().StopVoices(kSoundVoice, sp.voiceMode == 2 || sp.voiceMode == 3);
    backlogOffset = 0;
    waitDeadline = kNoWait;
    sp.gameState = 0;
}

void CVKXXCoreBasic::ClearSkip() { GetScreenStateFlags().word0 &= ~ScreenStateFlags::kSkip; }

// The deadline goes together with the flag; otherwise a message could still end by itself after
// auto was cancelled. It is dropped even if auto was off.
void CVKXXCoreBasic::ClearAuto()
{
    waitDeadline = kNoWait;
    GetScreenStateFlags().word0 &= ~ScreenStateFlags::kAuto;
}

// Ends a skip that was started by the held key once neither Ctrl nor both mouse buttons are down.
// A skip begun without skipKeyFlag is left running.
void CVKXXCoreBasic::CheckCtrlSkip()
{
    CSystemParameter& sp = GetSystemParameter();
    if (!sp.skipKeyFlag || !SkipOn()) return;
    const bool bothButtons = platform::IsKeyDown(platform::VK_LBUTTON) && platform::IsKeyDown(platform::VK_RBUTTON);
    if (!platform::IsKeyDown(platform::VK_CONTROL) && !bothButtons) {
        sp.skipKeyFlag = 0;
        ClearSkip();
    }
}

// Clears more than sound: setting word0 to 0 also ends skip, auto, overlay and replay. The monitor
// is told after the lists are emptied, so that it gets the cleared state, and the repeat count
// returns to -1, its value for single messages.
void CVKXXCoreBasic::ResetSoundState()
{
    bgmIndex = -1;
    autoWait = 0;
    soundList.clear();
    backgroundVoices.clear();
    voicePans.clear();
    SendSoundStateToMonitor();
    backlogOffset = 0;
    messageRepeatCount = -1;
    GetScreenStateFlags().word0 = 0;
    hoveredButton = -1;
}

// The backup ends up with scene and windows in both cases. Main is copied before the windows are
// drawn when the overlay is on, so it shows the bare scene, and after them otherwise. Buttons,
// choice items and the custom map go to main only.
void CVKXXCoreBasic::Redraw(UDIB& main, UDIB& backup)
{
    const int32_t state = GetSystemParameter().gameState;
    GetScreenCompositor().DrawScene(backup);
    const bool overlay = GetScreenStateFlags().IsOverlay();
    if (overlay) CopyImage(main, backup);
    GetWindowManager().Draw(backup, 0, 0, 0);
    if (!overlay) {
        CopyImage(main, backup);
        GetWindowManager().DrawButtons(main, 0, 0, 0);
        if (state == 3) choiceWindow.DrawItems(main);
        if (state == 9 && customMap) customMap->Draw(main);
    }
    Draw(&main);
}

// The same layering as Redraw, limited to one area, but without the final Draw, so showing the
// result is up to the caller. An area wholly outside the images counts as done and returns true.
bool CVKXXCoreBasic::RedrawRect(UDIB& main, UDIB& backup, const Rect& area)
{
    const CSystemParameter& sp = GetSystemParameter();
    Rect r = area;
    r.bottom = std::min(r.bottom, sp.screenHeight);
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min({r.right, main.Width(), backup.Width()});
    r.bottom = std::min({r.bottom, main.Height(), backup.Height()});
    if (r.left >= r.right || r.top >= r.bottom) return true;

    const bool overlay = GetScreenStateFlags().IsOverlay();
    GetScreenCompositor().DrawScene(backup, &r);
    // The window and button drawing below takes no area, so the clip is what keeps it inside the
    // part being redrawn.
    main.SetClipRect(r.left, r.top, r.right, r.bottom);
    backup.SetClipRect(r.left, r.top, r.right, r.bottom);
    if (overlay) CopyImage(main, backup, &r);
    GetWindowManager().Draw(backup, 0, 0, 0);
    if (!overlay) {
        CopyImage(main, backup, &r);
        GetWindowManager().DrawButtons(main, 0, 0, 0);
        if (sp.gameState == 3) choiceWindow.DrawItems(main);
        if (sp.gameState == 9 && customMap) customMap->Draw(main);
    }
    // Both clips are opened to the full size again; left narrow, they would cut off later drawing
    // into these shared images.
    main.SetClipRect(0, 0, main.Width(), main.Height());
    backup.SetClipRect(0, 0, backup.Width(), backup.Height());
    return true;
}

// A type or length of zero means no fade: the new picture is shown at once through FadeEnd.
// Otherwise this only records the start, and FadeStep does the work on later calls.
void CVKXXCoreBasic::FadeStart(int32_t type, double lengthMs)
{
    if (type == 0 || lengthMs == 0.0) {
        FadeEnd();
        return;
    }
    fadeLength = lengthMs;
    fadeType = type;
    fadeStart = platform::GetMilliseconds();
    fadeStep = 0;
}

void CVKXXCoreBasic::FadeStep()
{
    const CSystemParameter& sp = GetSystemParameter();
    if (!sp.allEffects || sp.effectLevel == 0 || fadeLength < 0.001 || SkipOn()) {
        FadeEnd();
        return;
    }
    const uint32_t elapsed = platform::GetMilliseconds() - fadeStart;
    // Maps elapsed time to levels 0 to 255: 500 of 1000 ms gives 127. The fade ends when the level
    // passes 255, here at 1004 ms. An unchanged level returns without drawing, so frequent calls
    // cost little.
    const double level = std::floor(double(elapsed) / fadeLength * 255.0);
    if (level == double(fadeStep)) return;
    if (level > 255.0) {
        FadeEnd();
        return;
    }
    const int32_t step = int32_t(level);
    fadeStep = step;
    if (!GetScreenCompositor().Transition(step, fadeType)) FadeEnd();
    Draw(nullptr);
}

// Puts the finished picture from Second() on main and shows it, then rebuilds the backup to match,
// leaving windows out under the overlay as Redraw does. It is also called with no fade running, so
// it must not rely on the fade fields.
void CVKXXCoreBasic::FadeEnd()
{
    ScreenCompositor& compositor = GetScreenCompositor();
    CopyImage(compositor.Main(), compositor.Second());
    Draw(nullptr);
    compositor.DrawScene(compositor.Backup());
    if (!GetScreenStateFlags().IsOverlay()) GetWindowManager().Draw(compositor.Backup(), 0, 0, 0);
    SendThumbnailToMonitor();
    fadeStart = 0;
    fadeLength = 0.0;
    fadeType = 0;
}
