// The script executor: fetches the machine's outside-world opcodes and turns
// them into calls on the layers, windows, camera, compositor and players.
// One such opcode is carried out per frame, so every visible change is drawn
// before the next one is taken; label markers and cached command texts go on
// in the same frame.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "core/CoreBasic.h"
#include "core/CoreShow.h"
#include "core/CoreSound.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "media/SoundType.h"
#include "media/VoiceManager.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "scene/CameraController.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowManager.h"

namespace {

// The bit is read afresh on each call, so a skip switched on or off between two opcodes takes
// effect with the next one.
bool SkipOn() { return (GetScreenStateFlags().word0 & ScreenStateFlags::kSkip) != 0; }

// Builds the value low byte first, so the operand bytes need no alignment and the host's byte
// order does not matter. The bytes 2C 01 00 00 give 300, and four FF bytes give -1, which opcode
// 54 tests for.
int32_t Read32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The window ids opcode 38 names by number.
uint32_t ScriptWindowId(int32_t window)
{
    // Numbers 0 to 2 are shorthand for fixed ids. Another number is taken as the window id itself,
    // so a script can also name a window by its packed four characters.
    switch (window) {
    case 0: return MakeWindowId("mesg");
    case 1: return MakeWindowId("game");
    case 2: return MakeWindowId("info");
    default: return uint32_t(window);
    }
}

// Picks one byte of a window id for the log. Bytes outside 0x20 to 0x7E become a space, so an id
// such as 7 does not put control characters into the message.
int32_t Printable(uint32_t id, int shift)
{
    const int32_t c = int32_t((id >> shift) & 0xFF);
    return c >= 0x20 && c < 0x7F ? c : ' ';
}

} // namespace

// Returns null after logging when the string table has no such index, so callers have to test the
// result. The opcode is passed in just to name the failing command in that log line.
const char16_t* CVKXXCoreBasic::ScriptString(int32_t opcode, int32_t index)
{
    const char16_t* text = GetSystemParameter().script.GetString(index);
    if (!text) LogWrite(0, u"命令%d : 文字列%dは存在しません\n", opcode, index);
    return text;
}

// Without debug flag B the player sees nothing of a failed image. The format has to take exactly
// one string, the image name.
void CVKXXCoreBasic::ShowImageFailure(const char16_t* format, const char16_t* name)
{
    if (!GetDebugFlagB()) return;
    ShowToPlayer(format, name);
}

// False comes from a negative opcode or from SystemCommand. A frame spent waiting, a missing
// command text and a used-up loop all return true, so the caller must not read true as "something
// was carried out".
bool CVKXXCoreBasic::ExecuteScript()
{
    // A running wait never lets the script run; it is not the script's end.
    if (waitDeadline != kNoWait) return true;
    CSystemParameter& sp = GetSystemParameter();
    CScript& script = sp.script;
    // The bound keeps a script that circles through nothing but labels and compiled commands from
    // holding the frame for ever. After kMaxContinuations steps the call returns true, and the
    // next call fetches on from there.
    for (int32_t continued = 0; continued < kMaxContinuations; ++continued) {
        const uint8_t* operands = nullptr;
        const int32_t opcode = script.Fetch(&operands);
        if (opcode < 0) return false;
        // A label marker changes nothing on screen: it just tells the chart which label was
        // reached, so fetching continues.
        if (opcode == 56) {
            sp.chart.FollowChartLabel(script.CurrentLabelName());
            continue;
        }
        if (opcode == 55) {
            const int32_t index = script.Argument(1);
            // The compiled program is looked up before the text, so a cached index needs no
            // string. Without a program the text goes to SystemCommand, whose result ends this
            // call.
            if (const InterpreterProgram* program = compiledCommands.Find(index)) {
                sp.interpreter.Run(program);
                continue;
            }
            const char16_t* text = ScriptString(55, index);
            if (!text) {
                sp.gameState = 0;
                return true;
            }
            return SystemCommand(text, index);
        }
        return RunOpcode(opcode, operands);
    }
    return true;
}

// Carries out one opcode. Most operands come through script.Argument by position, while 29, 54 and
// 62 read raw bytes from operands. A missing string usually ends the opcode early with true, so
// the script goes on despite it.
bool CVKXXCoreBasic::RunOpcode(int32_t opcode, const uint8_t* operands)
{
    CSystemParameter& sp = GetSystemParameter();
    CScript& script = sp.script;
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    CoreSound& sound = GetCoreSound();
    auto arg = [&script](int32_t i) { return script.Argument(i); };
    // Argument i holds an index into the string table, not the string itself. The result may be
    // null, and by then the failure has been logged.
    auto text = [&](int32_t i) { return ScriptString(opcode, arg(i)); };
    // Marks that layers were changed but not yet brought to the screen. UpdateScreen clears the
    // mark.
    auto warn = [this] { pendingUpdateWarning = 1; };

    switch (opcode) {
    case 0:
        ReturnToTitle();
        return true;
    case 1:
        RequestClose();
        return true;
    case 2:
        // The instruction stays: a "No" asks again next frame.
        ConfirmQuit();
        sp.gameState = 0;
        return true;
    case 29: {
        const ScriptMessage m = script.CurrentMessage();
        // The text is checked first, so ShowMessage is not called with an index that has no
        // string.
        if (!script.GetText(m.text)) {
            LogWrite(0, u"命令%d : 文字列%dは存在しません\n", opcode, m.text);
            sp.gameState = 0;
            return true;
        }
        ShowMessage(operands[0], m.text, m.name, m.voiceCount, m.face, m.voices.empty() ? nullptr : m.voices.data());
        // The state is chosen before the count drops, so a count of 2 lets two messages through
        // with state 0 and the third gets state 2. The count then rests at -1, and further
        // messages keep getting state 2. Decrementing first would let one message fewer through.
        sp.gameState = messageRepeatCount > 0 ? 0 : 2;
        if (messageRepeatCount >= 0) --messageRepeatCount;
        // Runs once the repeats are used up, and so also for ordinary messages, whose count is
        // already 0 or below.
        if (messageRepeatCount <= 0 && sp.voiceMode == 3 && sound.IsNamedVoicePlaying()) sound.DropDetachedVoices();
        return true;
    }
    case 30:
    case 31: {
        const char16_t* name = text(1);
        if (!name) return true;
        // Both opcodes create a layer, but a position is read just for 31. Opcode 30 places the
        // layer at 0,0, and its arguments 3 and 4 are left unread.
        const int32_t x = opcode == 31 ? arg(3) : 0, y = opcode == 31 ? arg(4) : 0;
        LayerNode* node = layers.CreateLayer(arg(2), name, x, y, 0);
        // State -2 on the new node is taken as a failed image load. The node can also be null, so
        // it is tested first.
        if (node && node->state == -2) ShowImageFailure(u"画像の読み込みに失敗しました : %s\n", name);
        warn();
        return true;
    }
    case 32:
        layers.SwapLayers(arg(1), arg(2));
        warn();
        return true;
    case 33: {
        const char16_t* name = text(2);
        if (!name) return true;
        if (!layers.ChangeImage(arg(1), name)) ShowImageFailure(u"画像の差し替えに失敗しました : %s\n", name);
        warn();
        return true;
    }
    case 34:
        layers.SetLayerState(arg(1), arg(2));
        warn();
        return true;
    case 35: {
        const int32_t layer = arg(1), kind = arg(2);
        // The kind decides how many arguments are read: 4 needs none beyond the layer, 6 takes one
        // string, and 7 sets a cell from two numbers. The other kinds take three, with a fourth
        // for 1 and 2 alone.
        if (kind == 4) {
            layers.ImageAction(layer, 4, 0, 0, 0, 0);
        } else if (kind == 6) {
            const char16_t* spec = text(3);
            if (!spec) return true;
            const std::u16string_view all(spec);
            // Splits the string at its first comma: "walk,12" gives the action "walk" with offset
            // 12, and "walk" gives offset 0. The min also covers a string without a comma, where
            // find returns the largest size_t, and cuts the action at 259 characters.
            const size_t comma = all.find(u',');
            const std::u16string action(all.substr(0, std::min<size_t>(comma, 259)));
            int32_t offset = 0;
            if (comma != std::u16string_view::npos) offset = WideToInt(all.substr(comma + 1));
            layers.ImageActionScript(layer, action.c_str(), offset);
        } else if (kind == 7) {
            layers.SetCell(layer, arg(3), arg(4));
        } else {
            layers.ImageAction(layer, kind, arg(3), arg(4), arg(5), kind == 1 || kind == 2 ? arg(6) : 0);
        }
        warn();
        return true;
    }
    case 36:
        layers.AddFilterNode(arg(1), arg(2), arg(3), 0);
        warn();
        return true;
    case 37:
        if (const char16_t* name = text(1)) sp.gallery.UnlockName(name);
        return true;
    case 38:
        ShowWindowByScript(arg(1), arg(2) != 0);
        sp.gameState = 0;
        return true;
    case 39:
        UpdateScreen(arg(1), arg(2));
        return true;
    case 40: {
        // The image has to be in the transition buffer before UpdateScreen starts the fade. If the
        // name is missing or the load fails, that is logged and the screen update still takes
        // place.
        if (const char16_t* name = text(3)) {
            if (!LoadImageByName(name, GetScreenCompositor().TransitionBuffer()))
                LogWrite(0, u"画像の読み込みに失敗しました : %s\n", name);
        }
        UpdateScreen(arg(1), arg(2));
        return true;
    }
    case 41:
        layers.StopAction(arg(1));
        warn();
        return true;
    case 42:
        MoveCamera(arg(1), arg(2), arg(3), arg(4));
        return true;
    case 43: {
        // Full alpha goes in the top byte, and each component is masked to eight bits so that it
        // cannot spill into its neighbour. Arguments 255, 128, 0 give 0xFFFF8000.
        const uint32_t colour = 0xFF000000u | (uint32_t(arg(1)) & 0xFF) << 16 | (uint32_t(arg(2)) & 0xFF) << 8 |
                                (uint32_t(arg(3)) & 0xFF);
        GetScreenCompositor().Flash(colour, arg(4));
        return true;
    }
    case 44: {
        sp.gameState = 0;
        const char16_t* name = text(2);
        if (!name) return true;
        // Set after the name is resolved, so a missing string leaves the former index in place.
        bgmIndex = arg(2);
        LogWrite(1, u"BGM : %s\n", name);
        // A leading star means "play once" and is not part of the file name: "*theme" plays
        // "theme" without looping. The fade is given in tenths, so 15 becomes 1.5 seconds.
        const bool once = name[0] == u'*';
        if (!sound.PlayBgm(once ? name + 1 : name, float(arg(1)) * 0.1f, !once))
            LogWrite(1, u"BGM : %s を再生できません\n", name);
        return true;
    }
    case 45:
        bgmIndex = -1;
        sound.StopBgm(float(arg(1)) * 0.1f);
        sp.gameState = 0;
        return true;
    case 46: {
        sp.gameState = 0;
        const int32_t index = arg(1);
        const char16_t* name = text(1);
        if (!name) return true;
        // soundList holds an index at most once, and a sound already listed is not started a
        // second time. The monitor is told the state in both cases.
        if (std::find(soundList.begin(), soundList.end(), index) == soundList.end()) {
            soundList.push_back(index);
            sound.PlaySe(name, -1);
        }
        SendSoundStateToMonitor();
        return true;
    }
    case 47: {
        sp.gameState = 0;
        const int32_t index = arg(1);
        // A negative index stands for the whole looping channel, so the list is emptied along with
        // it. Otherwise the same argument is both the list entry and the string index of the name
        // to stop.
        if (index < 0) {
            soundList.clear();
            sound.StopSeChannel(kSoundBgs);
        } else {
            const char16_t* name = text(1);
            if (!name) return true;
            soundList.erase(std::remove(soundList.begin(), soundList.end(), index), soundList.end());
            sound.StopSe(name);
        }
        SendSoundStateToMonitor();
        return true;
    }
    case 48: {
        sp.gameState = 0;
        const char16_t* name = text(1);
        if (!name) return true;
        // Entries are keyed by the speaker derived from the name, so a new background voice of the
        // same speaker replaces the old entry. Opcode 49 derives the same key to remove it.
        backgroundVoices[int32_t(SpeakerIdOf(name))] = arg(1);
        sound.PlayVoice(kSoundBgv, name, false, false);
        SendSoundStateToMonitor();
        return true;
    }
    case 49: {
        sp.gameState = 0;
        if (arg(1) < 0) {
            backgroundVoices.clear();
            sound.StopVoices(kSoundBgv, false);
        } else {
            const char16_t* name = text(1);
            if (!name) return true;
            const uint32_t speaker = SpeakerIdOf(name);
            backgroundVoices.erase(int32_t(speaker));
            sound.StopBgv(speaker);
        }
        SendSoundStateToMonitor();
        return true;
    }
    case 50: {
        sp.gameState = 0;
        const char16_t* name = text(1);
        // The name is resolved before the skip test, so a missing string is logged even while
        // skipping.
        if (name && !SkipOn()) sound.PlaySe(name, arg(2));
        return true;
    }
    case 52:
        StartChoice();
        return true;
    case 53:
        StartWait(arg(1), arg(2));
        return true;
    case 54: {
        // A negative label leaves a replay, and a label in range marks its thumbnail as seen. With
        // 10 labels, 0 to 9 are accepted and 10 is logged.
        const int32_t label = Read32(operands);
        if (label < 0) {
            QuitReplay();
        } else if (label < script.LabelCount()) {
            sp.thumbnails.MarkSeen(script.GetLabelName(label));
        } else {
            LogWrite(0, u"命令%d : ラベル%dは存在しません\n", opcode, label);
        }
        return true;
    }
    case 57: {
        const char16_t* name = text(2);
        if (!name) return true;
        if (!layers.ReplaceLayer(arg(1), name, arg(3), arg(4), arg(5)))
            ShowImageFailure(u"画像の読み込みに失敗しました : %s\n", name);
        warn();
        return true;
    }
    case 62: {
        if (SkipOn()) return true;
        // The operands are a count followed by that many string indices of four bytes each, so the
        // index for i = 2 starts at byte 12. A missing string drops that one voice, and the rest
        // still play.
        const int32_t n = Read32(operands);
        for (int32_t i = 0; i < n; ++i) {
            const char16_t* name = ScriptString(opcode, Read32(operands + 4 + 4 * size_t(i)));
            if (!name) continue;
            // Speaker 0 means nothing was played, so it must not enter the list of speaking
            // voices.
            if (const uint32_t speaker = sound.PlayVoice(kSoundVoice, name, false, false))
                speakingVoices.push_back(int32_t(speaker));
        }
        return true;
    }
    case 63: {
        const char16_t* name = script.GetString(arg(2));
        if (!layers.SetPart(arg(1), name))
            LogWrite(1, u"Attach出来ませんでした。: %d, %s\n", arg(1), name ? name : u"(null)");
        return true;
    }
    case 64: {
        const char16_t* line = text(1);
        return line ? ScriptTimingLog(line) : true;
    }
    // Accepted without effect. Unlike an unknown opcode, it leaves gameState as it is.
    case 65:
        return true;
    default:
        sp.gameState = 0;
        return true;
    }
}

// Shows or hides the window together with its followers, the windows registered under the same id.
// If the window itself is not found, the followers are left as they are.
void CVKXXCoreBasic::ShowWindowByScript(int32_t window, bool show)
{
    const uint32_t id = ScriptWindowId(window);
    IWindowWithSystemButtons* found = GetWindowManager().FindById(id);
    if (!found) {
        LogWrite(0, u"指定されたIDのウィンドウが見つかりません。: %C%C%C%C\n", Printable(id, 0), Printable(id, 8),
                 Printable(id, 16), Printable(id, 24));
        return;
    }
    found->Show(show);
    if (auto it = followerWindows.find(id); it != followerWindows.end())
        for (IWindowWithSystemButtons* follower : it->second) follower->Show(show);
    pendingUpdateWarning = 1;
}

// Draws the new scene into the second buffer, puts the main buffer back from its backup and then
// starts the fade. The time is in tenths of a second, so 15 gives 1500 ms. While skipping, type 0
// replaces the one asked for.
void CVKXXCoreBasic::UpdateScreen(int32_t type, int32_t tenths)
{
    CSystemParameter& sp = GetSystemParameter();
    ScreenCompositor& compositor = GetScreenCompositor();
    const double ms = double(tenths) * 100.0;
    if (SkipOn()) type = 0;
    compositor.DrawScene(compositor.Second());
    // In overlay state the windows and their buttons are left out of the drawn picture.
    if (!GetScreenStateFlags().IsOverlay()) {
        GetWindowManager().Draw(compositor.Second(), 0, 0, 0);
        GetWindowManager().DrawButtons(compositor.Second(), 0, 0, 0);
    }
    compositor.RestoreMainFromBackup();
    FadeStart(type, ms);
    sp.forcedAnimeCount = 0;
    sp.gameState = 0;
    pendingUpdateWarning = 0;
}

// Starts one camera movement; tenths is its duration, and a and b change meaning with the kind.
// Kind 0 takes a layer and a wait flag, 1 a position, 2 an offset, and 3 to 5 shakes that ignore
// both.
void CVKXXCoreBasic::MoveCamera(int32_t kind, int32_t tenths, int32_t a, int32_t b)
{
    CameraController& camera = GetCameraController();
    const uint32_t ms = uint32_t(tenths) * 100u;
    switch (kind) {
    case 0:
        camera.SetTargetByLayer(GetObjectManager(), a, ms);
        // With b set, the script is held the same way StartWait does it: ExecuteScript returns
        // early for as long as waitDeadline differs from kNoWait.
        if (b != 0) {
            waitDeadline = kWaitUntilIdle;
            GetSystemParameter().gameState = 4;
        }
        break;
    case 1: camera.SetTarget(ms, a, b); break;
    case 2:
        // The offset is subtracted from the current target, not from where the camera is now, so
        // moves in a row add up even if the first is still running. A target x of 100 with a = 30
        // becomes 70.
        camera.targetX -= a;
        camera.targetY -= b;
        camera.moveStart = platform::GetMilliseconds();
        camera.moveDuration = ms;
        // A move without duration puts the camera at its target at once.
        if (ms == 0) {
            camera.currentX = camera.targetX;
            camera.currentY = camera.targetY;
        }
        break;
    case 3: camera.StartShake(1, ms); break;
    case 4: camera.StartShake(2, ms); break;
    case 5: camera.StartShake(3, ms); break;
    default: break;
    }
}

// Either settles the choice at once from a stored automatic selection or opens it for the player.
// Option type -2 means that the type comes from the configuration.
void CVKXXCoreBasic::StartChoice()
{
    CSystemParameter& sp = GetSystemParameter();
    int32_t t = sp.script.FirstOptionType();
    if (t == -2) t = ConfigValue(u"select window", u"option2 auto type").AsInt();
    // Testing t first keeps a negative type from being cast to a huge index.
    if (t > 0 && sp.OptionAutoSelect(size_t(t)) != 0) {
        sp.script.DoOptionType(sp.OptionAutoSelect(size_t(t)));
        sp.gameState = 0;
        return;
    }
    sp.gameState = 3;
    // The autosave is taken before the choice opens.
    AutoSave();
    OpenChoice();
}

// Sets waitDeadline, which stops ExecuteScript until it is back at kNoWait. Kind 2 waits until
// idle and takes no time from tenths; other kinds wait that long, so 20 gives 2000 ms.
void CVKXXCoreBasic::StartWait(int32_t kind, int32_t tenths)
{
    // Kind 1, and kind 2 with a time of 0, also end skip and auto mode. Kind 2 with 5 tenths
    // leaves both running.
    if (kind == 1 || (kind == 2 && tenths == 0)) {
        ClearSkip();
        ClearAuto();
    }
    hoveredButton = -1;
    if (kind == 2)
        waitDeadline = kWaitUntilIdle;
    else
        waitDeadline = DeadlineAfter(platform::GetMilliseconds(), uint32_t(tenths) * 100u);
    GetSystemParameter().gameState = 4;
}

// Returns 0 until the counter frequency is known, which also avoids a division by zero. At
// 10,000,000 counts per second, 25,000 counts are 2.5 ms.
double CVKXXCoreBasic::ElapsedMilliseconds()
{
    if (counterFrequency == 0) return 0.0;
    return double(platform::QueryCounter() - countMark) * 1000.0 / double(counterFrequency);
}

// Handles "begin count" and "end count" as a stopwatch and writes other text to the log with its
// variables filled in. False comes back for a null text alone; switched-off logging counts as
// success.
bool CVKXXCoreBasic::ScriptTimingLog(const char16_t* text)
{
    // Read before the logging test, so the frequency is known after the first call even if nothing
    // is written.
    if (counterFrequency == 0) counterFrequency = platform::QueryCounterFrequency();
    if (!text) return false;
    ULog* log = GetLog();
    // Setting the option in either of the two sections is enough.
    if (!log->IsOpen() || (!ConfigValue(u"log", u"output script log").GetBool() &&
                           !ConfigValue(u"system", u"output script log").GetBool()))
        return true;
    const std::u16string_view all(text);
    if (EqualsNoCase(all, u"begin count")) {
        log->Write(0, u"begin count\n");
        // The mark is taken after the log line is written, so that write is not part of the
        // measured time.
        countMark = platform::QueryCounter();
        return true;
    }
    if (EqualsNoCase(all, u"end count")) {
        log->Write(0, u"end count: %lf[ms]\n", ElapsedMilliseconds());
        return true;
    }
    // Pieces between single quotes name variables whose values are written.
    log->Write(0, u"");
    CScript& script = GetSystemParameter().script;
    // Walks the text from quote pair to quote pair. With a variable hp of 40, "HP 'hp' left" is
    // written as "HP 40 left".
    size_t at = 0;
    for (;;) {
        const size_t open = all.find(u'\'', at);
        if (open == std::u16string_view::npos) {
            log->WriteNoStamp(0, u"%s\n", std::u16string(all.substr(at)));
            break;
        }
        log->WriteNoStamp(0, u"%s", std::u16string(all.substr(at, open - at)));
        const size_t close = all.find(u'\'', open + 1);
        // Without a closing quote the rest of the text is dropped, and just the line end is
        // written.
        if (close == std::u16string_view::npos) {
            log->WriteNoStamp(0, u"\n");
            break;
        }
        const std::u16string name(all.substr(open + 1, close - open - 1));
        // An unknown variable writes nothing, and the text around it is joined.
        if (const int32_t* value = script.ReferVariable(name.c_str())) log->WriteNoStamp(0, u"%d", *value);
        at = close + 1;
    }
    return true;
}
