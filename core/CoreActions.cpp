// The core's side of everything that is not the script: the system-button
// actions, the overlay, snapshots, the system screens and the result codes
// they leave, the choice window, and entering and deciding the modes. Screens
// and modes never call the core; it opens them, asks them to decide and
// reads what they left.
#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/ImageFile.h"
#include "base/Log.h"
#include "core/CoreBasic.h"
#include "core/CoreShow.h"
#include "core/DeveloperTools.h"
#include "core/SaveSlot.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "media/BgmPlayer.h"
#include "media/SoundEffectPlayer.h"
#include "media/SoundType.h"
#include "media/VoiceManager.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"
#include "platform/MessageBox.h"
#include "platform/WindowSystem.h"
#include "scene/MessageWindow.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowManager.h"
#include "screens/ScreenProtocol.h"
#include "screens/ScreenSound.h"

namespace {

ScreenStateFlags& Flags() { return GetScreenStateFlags(); }
bool ScreenIsOpen() { return Flags().IsScreenOpen(); }
bool FlagSet(uint32_t bit) { return (Flags().word0 & bit) != 0; }
int32_t GameState() { return GetSystemParameter().gameState; }

// Lets each action list the game states it accepts. From the code here, 3 is the choice window, 6
// the title, 7 the map, 8 the museum and 9 the custom map; 0 is where control returns after a
// decision.
bool StateIn(std::initializer_list<int32_t> states)
{
    const int32_t s = GameState();
    for (int32_t v : states)
        if (v == s) return true;
    return false;
}

// Does nothing while there is no main window.
void InvalidateMainWindow()
{
    if (platform::WindowHandle w = MainHandle()) platform::GetWindowSystem().InvalidateWindow(w);
}

// The scene and the windows drawn plain into an image: cleared, the screen
// tile, the layers.
void DrawSceneTo(UDIB& target) { GetScreenCompositor().DrawScene(target); }

void DrawWindowButtons(UDIB& target) { GetWindowManager().DrawButtons(target, 0, 0, GetObjectManager().Flags()); }

// The core's host for the screen protocol: what a result code asks of the game.
class CoreScreenHost : public IScreenHost {
public:
    // Keeps only a reference to the core, so the core must outlive the host; ScreenDecide makes
    // one for a single decision.
    explicit CoreScreenHost(CVKXXCoreBasic& core) : core_(core) {}
    bool SaveGame(int32_t slot) override { return core_.SaveGame(slot); }
    bool LoadGame(int32_t slot) override { return core_.LoadGame(slot); }
    void ResetUserSettings() override
    {
        CSystemParameter& sp = GetSystemParameter();
        sp.ResetUserSettings(false);
        const platform::WindowHandle w = MainHandle();
        // Both messages are toggles, so each is posted only while its state is set; posting them
        // regardless would switch the mode on. They are posted, not run here.
        if (sp.screenMode == 1) platform::PostMessage(w, platform::WM_APP_TOGGLE_SCREEN_MODE, 0, 0);
        if (sp.aspectState) platform::PostMessage(w, platform::WM_APP_TOGGLE_FOUR_THREE, 0, 0);
    }
    // Rebuilds the picture under the screen before the overlay closes. The title and the map draw
    // straight into the main image. Otherwise the backup is rebuilt, because CloseOverlay copies
    // it to the main image; done the other way round, the old picture would return.
    void ScreenClosed() override
    {
        GetVoiceManager().ClearList();
        ScreenCompositor& compositor = GetScreenCompositor();
        const int32_t state = GameState();
        if (state == 6) {
            core_.titleMode.Redraw(compositor.Main(), true);
        } else if (state == 7 && core_.mapMode) {
            core_.mapMode->Redraw(compositor.Main(), true);
        } else {
            DrawSceneTo(compositor.Backup());
            GetWindowManager().Draw(compositor.Backup(), 0, 0, GetObjectManager().Flags());
        }
        // For the title and the map this returns at once, as OpenOverlay does not set the overlay
        // flag in those states.
        core_.CloseOverlay();
    }
    void ReturnToTitleAsked() override
    {
        if (platform::ShowMessageBox(MainHandle(), u"タイトル画面に戻りますか？", GetSystemParameter().title,
                                     platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes)
            core_.ReturnToTitle();
        // The window is repainted whichever answer was given.
        InvalidateMainWindow();
    }
    void ConfirmQuit() override { core_.ConfirmQuit(); }

private:
    CVKXXCoreBasic& core_;
};

} // namespace

// ==== Button actions ====

void CVKXXCoreBasic::SkipAction()
{
    const CSystemParameter& sp = GetSystemParameter();
    // Without the skip-unread setting only a message already read can start skipping.
    if (sp.skipUnread || messageRead) StartSkipOrAuto(0, ScreenStateFlags::kSkip);
}

void CVKXXCoreBasic::AutoAction() { StartSkipOrAuto(1, ScreenStateFlags::kAuto); }

// Shared by skip (button type 0) and auto (type 1). It needs the button to exist and game state 1,
// and refuses while a screen, the overlay, skip or auto is on, so the two modes cannot be started
// over each other.
void CVKXXCoreBasic::StartSkipOrAuto(int32_t typeCode, uint32_t bit)
{
    CSystemParameter& sp = GetSystemParameter();
    CSystemButton* button = systemButtons.FindButton(typeCode);
    if (!button || GameState() != 1) return;
    if (ScreenIsOpen() || FlagSet(ScreenStateFlags::kOverlay | ScreenStateFlags::kSkip | ScreenStateFlags::kAuto))
        return;
    // Leaves the waiting state for state 0, the same one that a decided choice or map returns to.
    sp.gameState = 0;
    Flags().word0 |= bit;
    // Effects and voices are stopped before the confirmation sound, which would otherwise risk
    // being cut off with them.
    GetSoundEffectPlayer().StopChannel(kSoundSe);
    GetVoiceManager().StopAll(kSoundVoice);
    PlaySystemSound(screen_sound::kDone);
    ScreenCompositor& compositor = GetScreenCompositor();
    button->SetState(compositor.Main(), compositor.Backup(), CSystemButton::kLit);
    sp.cursorX = sp.cursorY = -1;
    UpdateWindowInput();
}

// Replays the voice and sets voiceShownFlag, which refuses another replay for as long as it stays
// set. When there is nothing to replay, no state changes.
void CVKXXCoreBasic::VoiceAction()
{
    CSystemParameter& sp = GetSystemParameter();
    if (GameState() != 1 || ScreenIsOpen() || FlagSet(ScreenStateFlags::kSkip | ScreenStateFlags::kAuto) ||
        sp.voiceShownFlag)
        return;
    VoiceManager& voices = GetVoiceManager();
    if (!voices.Replay()) return;
    // Seconds to milliseconds: a longest voice of 2.5 gives a wait of 2500.
    autoWait = uint32_t(voices.LongestVoice() * 1000.0f);
    sp.voiceShownFlag = 1;
    // The running countdown is restarted with the full length of the replayed voice.
    if (sp.autoEx) {
        autoExRemaining = autoWait;
        autoExLastTick = platform::GetMilliseconds();
    }
}

// Needs a button of type 3 that really is a quick-save button and whose state is below 2. Running
// object tasks refuse a save, though not a load, and the title is not among the accepted states.
void CVKXXCoreBasic::QuickSaveAction()
{
    CSystemButton* button = systemButtons.FindButton(3);
    if (!button || !dynamic_cast<CQSaveButton*>(button) || button->State() >= 2) return;
    if (IsFading() || GetObjectManager().HasTasks() || ScreenIsOpen() || FlagSet(ScreenStateFlags::kReplay)) return;
    if (!StateIn({1, 3, 7, 9})) return;
    // The picture must be captured before SaveGame runs. Slot -1 is the quick-save slot.
    CaptureThumbnail(true);
    if (SaveGame(-1)) {
        PlaySystemSound(screen_sound::kDone);
        button->LightFor1s(platform::GetMilliseconds());
    } else {
        PlaySystemSound(screen_sound::kCancel);
    }
}

// Accepts the title (state 6) as well, and does not wait for object tasks. Both outcomes play a
// sound, but only success lights the button.
void CVKXXCoreBasic::QuickLoadAction()
{
    CSystemButton* button = systemButtons.FindButton(4);
    if (!button || button->State() >= 2) return;
    if (IsFading() || ScreenIsOpen() || FlagSet(ScreenStateFlags::kReplay)) return;
    if (!StateIn({1, 3, 6, 7, 9})) return;
    if (LoadGame(-1)) {
        PlaySystemSound(screen_sound::kDone);
        button->LightFor1s(platform::GetMilliseconds());
    } else {
        PlaySystemSound(screen_sound::kCancel);
    }
}

namespace {

// The common refusals of the actions that open a screen.
bool ButtonEnabled(const SystemButtonTable& table, int32_t typeCode)
{
    // A missing button counts as disabled. This holds even when the action comes from the title or
    // map menu: loading from the title is refused if the table has no button 6.
    const CSystemButton* button = table.FindButton(typeCode);
    return button && button->State() <= 1;
}

} // namespace

void CVKXXCoreBasic::SaveAction()
{
    if (!ButtonEnabled(systemButtons, 5) || IsFading() || GetObjectManager().HasTasks() || ScreenIsOpen() ||
        FlagSet(ScreenStateFlags::kReplay) || !StateIn({1, 3, 9, 7}))
        return;
    // Captured before OpenScreen, because that redraws the main image plain for the overlay.
    CaptureThumbnail(true);
    OpenScreen(kScreenSave);
}

void CVKXXCoreBasic::LoadAction()
{
    // Differs from saving in accepting the title and in not refusing while object tasks run.
    if (!ButtonEnabled(systemButtons, 6) || IsFading() || ScreenIsOpen() || FlagSet(ScreenStateFlags::kReplay) ||
        !StateIn({1, 3, 9, 7, 6}))
        return;
    CaptureThumbnail(true);
    OpenScreen(kScreenLoad);
}

void CVKXXCoreBasic::ConfigAction()
{
    // Does not test the replay flag, so the configuration can be opened during a scene replay,
    // unlike save and load.
    if (!ButtonEnabled(systemButtons, 7) || IsFading() || ScreenIsOpen() || !StateIn({1, 3, 9, 7, 6})) return;
    OpenScreen(kScreenConfig);
}

void CVKXXCoreBasic::StatusAction()
{
    // As for the configuration, but the title is not accepted.
    if (!ButtonEnabled(systemButtons, 8) || IsFading() || ScreenIsOpen() || !StateIn({1, 3, 9, 7})) return;
    OpenScreen(kScreenStatus);
}

void CVKXXCoreBasic::LogAction()
{
    // Makes no check of button, fade or state. OpenScreen ends a running fade itself and refuses
    // unsuitable states.
    if (ScreenIsOpen()) return;
    OpenScreen(kScreenBacklog);
}

void CVKXXCoreBasic::ViewAction()
{
    // Refused while object tasks run, like the dress screen, but allowed during a replay.
    if (!ButtonEnabled(systemButtons, 11) || IsFading() || GetObjectManager().HasTasks() || ScreenIsOpen() ||
        !StateIn({1, 3, 9, 7}))
        return;
    OpenScreen(kScreenFreeSight);
}

void CVKXXCoreBasic::DressAction()
{
    if (!ButtonEnabled(systemButtons, 10) || IsFading() || GetObjectManager().HasTasks() || ScreenIsOpen() ||
        !StateIn({1, 3, 9, 7}))
        return;
    OpenScreen(kScreenDress);
}

namespace {

// After the view mode changed: the free-sight focus, or the bust-ups dressed
// again; a redraw when anything was done.
void RefreshView(CVKXXCoreBasic& core)
{
    CSystemParameter& sp = GetSystemParameter();
    // In free-sight mode the redraw happens even if no focus callback is set; otherwise only when
    // a bust-up was really dressed again.
    if (sp.freeSightMode) {
        if (core.updateFreeSightFocus) core.updateFreeSightFocus();
    } else if (!GetObjectManager().RefreshDressAll()) {
        return;
    }
    ScreenCompositor& compositor = GetScreenCompositor();
    core.Redraw(compositor.Main(), compositor.Backup());
}

} // namespace

// View modes are 0 for up, 1 for middle and 2 for down; the three actions set them directly, and
// SimpleViewAction steps through them.
void CVKXXCoreBasic::ViewUpAction()
{
    GetSystemParameter().viewMode = 0;
    RefreshView(*this);
}

void CVKXXCoreBasic::ViewMiddleAction()
{
    GetSystemParameter().viewMode = 1;
    RefreshView(*this);
}

void CVKXXCoreBasic::ViewDownAction()
{
    GetSystemParameter().viewMode = 2;
    RefreshView(*this);
}

void CVKXXCoreBasic::SimpleViewAction()
{
    CSystemParameter& sp = GetSystemParameter();
    // Steps 0, 1, 2 and back to 0.
    sp.viewMode = (sp.viewMode + 1) % 3;
    // The remainder keeps the sign in C++, so a stored -2 would give -1 here; it is brought back
    // to 0.
    if (sp.viewMode < 0) sp.viewMode = 0;
    RefreshView(*this);
}

// Button 12 only has to exist; its state is not asked. The setting can be switched in several
// states, but the countdown is touched in state 1 alone.
void CVKXXCoreBasic::AutoExAction()
{
    CSystemParameter& sp = GetSystemParameter();
    if (!systemButtons.FindButton(12) || !StateIn({1, 2, 3, 4, 9})) return;
    if (ScreenIsOpen() || FlagSet(ScreenStateFlags::kOverlay | ScreenStateFlags::kSkip | ScreenStateFlags::kAuto))
        return;
    sp.autoEx = sp.autoEx ? 0 : 1;
    if (sp.gameState == 1) {
        if (sp.autoEx) {
            // The countdown starts with the full wait from this moment, not from when the message
            // appeared.
            autoExRemaining = autoWait;
            autoExLastTick = platform::GetMilliseconds();
        } else {
            autoExRemaining = autoExLastTick = 0;
        }
    }
    ScreenCompositor& compositor = GetScreenCompositor();
    Redraw(compositor.Main(), compositor.Backup());
}

void CVKXXCoreBasic::CutInAction()
{
    CSystemParameter& sp = GetSystemParameter();
    // Any nonzero value counts as on and turns to 0. The redraw below follows whether or not a
    // cut-in node changed.
    sp.cutIn = sp.cutIn ? 0 : 1;
    if (GetObjectManager().EnableNodes(kLayerCutin, sp.cutIn != 0)) SendThumbnailToMonitor();
    ScreenCompositor& compositor = GetScreenCompositor();
    Redraw(compositor.Main(), compositor.Backup());
}

void CVKXXCoreBasic::HoldMenuAction()
{
    GetWindowManager().ToggleHold(MakeWindowId("game"));
    ScreenCompositor& compositor = GetScreenCompositor();
    Redraw(compositor.Main(), compositor.Backup());
}

void CVKXXCoreBasic::HoldInfoAction()
{
    GetWindowManager().ToggleHold(MakeWindowId("info"));
    ScreenCompositor& compositor = GetScreenCompositor();
    Redraw(compositor.Main(), compositor.Backup());
}

void CVKXXCoreBasic::SimpleStripAction()
{
    // The table is read from the configuration once and remembered even when empty, so later
    // presses do not look it up again.
    if (!stripTableRead) {
        stripTableRead = true;
        ConfigValue(u"system button", u"simple strip table").AsIntList(stripTable);
    }
    if (stripTable.empty()) return;
    // Picks the next level above the current one, wrapping at the end. With the table 0, 2, 5,
    // level 2 goes to 5, level 5 to 0, level 1 to 2 and level 7 to 0. The table must be ascending
    // without repeats: a repeated value would be chosen again on every press.
    size_t at = 0;
    while (at < stripTable.size() && stripTable[at] < stripLevel) ++at;
    if (at == stripTable.size()) at = 0;
    else if (stripTable[at] == stripLevel) at = (at + 1) % stripTable.size();
    stripLevel = stripTable[at];
    // The new level is kept even when no bust-up needed dressing; only the redraw is left out.
    if (GetObjectManager().RefreshDressAll()) {
        ScreenCompositor& compositor = GetScreenCompositor();
        Redraw(compositor.Main(), compositor.Backup());
    }
}

void CVKXXCoreBasic::RunButtonAction()
{
    // Button and action are both looked up before the hover is cleared, since they depend on it.
    // The hover is dropped even if the action is then refused.
    CSystemButton* button = systemButtons.FindButton(hoveredButton);
    const int32_t action = systemButtons.FindAction(hoveredButton);
    hoveredButton = -1;
    // Only state 1 runs the action.
    if (!button || button->State() != 1) return;
    RunCoreAction(action);
}

// These slots are action numbers, not the button type codes: skipping is slot 29 but button type
// 0. Unknown slots are ignored, and each action makes its own checks, so calling with any number
// is allowed.
void CVKXXCoreBasic::RunCoreAction(int32_t slot)
{
    switch (slot) {
    case 29: SkipAction(); break;
    case 30: AutoAction(); break;
    case 31: VoiceAction(); break;
    case 32: QuickSaveAction(); break;
    case 33: QuickLoadAction(); break;
    case 34: SaveAction(); break;
    case 35: LoadAction(); break;
    case 36: ConfigAction(); break;
    case 37: StatusAction(); break;
    case 38: LogAction(); break;
    case 39: ViewAction(); break;
    case 40: ViewUpAction(); break;
    case 41: ViewMiddleAction(); break;
    case 42: ViewDownAction(); break;
    case 43: DressAction(); break;
    case 44: AutoExAction(); break;
    case 45: CutInAction(); break;
    case 46: HoldMenuAction(); break;
    case 47: HoldInfoAction(); break;
    case 48: SimpleViewAction(); break;
    case 49: SimpleStripAction(); break;
    default: break;
    }
}

// ==== Overlay and snapshots ====

void CVKXXCoreBasic::OpenOverlay()
{
    // Opening twice does nothing, so callers need not test the flag.
    if (FlagSet(ScreenStateFlags::kOverlay)) return;
    // The museum takes an overlay only during a scene replay. In the title and the map this
    // returns without drawing, which OpenScreen relies on when it picks the outgoing picture.
    if (!StateIn({1, 3, 9}) && !(GameState() == 8 && FlagSet(ScreenStateFlags::kReplay))) return;
    DrawSceneTo(GetScreenCompositor().Main());
    Draw(nullptr);
    hoveredButton = -1;
    Flags().word0 |= ScreenStateFlags::kOverlay;
}

// The backup holds neither window buttons nor choice items, so after copying it to the main image
// these are drawn on top again, along with the custom map if that is the current state. The backup
// must be up to date before the call.
void CVKXXCoreBasic::CloseOverlay()
{
    if (!FlagSet(ScreenStateFlags::kOverlay)) return;
    Flags().word0 &= ~ScreenStateFlags::kOverlay;
    ScreenCompositor& compositor = GetScreenCompositor();
    compositor.RestoreMainFromBackup();
    DrawWindowButtons(compositor.Main());
    if (GameState() == 3) choiceWindow.DrawItems(compositor.Main());
    if (GameState() == 9 && customMap) customMap->Draw(compositor.Main());
    Draw(nullptr);
}

// A null image means the main image. Any failure is shown to the player and returned as false.
bool CVKXXCoreBasic::Snapshot(UDIB* image)
{
    CSystemParameter& sp = GetSystemParameter();
    auto fail = [&] {
        ShowToPlayer(u"スナップショットが保存できませんでした。");
        return false;
    };
    const std::u16string folder = platform::NormalizeSeparators(sp.baseDirectory + u"snapshot\\");
    if (!platform::CreateDirectory(folder)) return fail();
    // The counter advances with each name, so several images written at the same moment do not
    // depend on the time alone to differ.
    const std::u16string name = folder + SnapshotFileName(platform::GetLocalTime(), snapshotCounter++);
    if (!SaveImageBMP(name, image ? *image : GetScreenCompositor().Main())) return fail();
    return true;
}

// The results are not combined: a failure with one buffer still lets the others be written.
void CVKXXCoreBasic::SnapshotBuffers()
{
    ScreenCompositor& compositor = GetScreenCompositor();
    Snapshot(&compositor.Main());
    Snapshot(&compositor.Second());
    Snapshot(&compositor.Backup());
}

// ==== Returning to the title ====

bool CVKXXCoreBasic::ReturnToTitle()
{
    // Also used from inside a screen's result and from the museum, so it undoes everything a play
    // may have left: sounds, objects, windows, flags and the open screen. It reports success even
    // if the script has no title label.
    CSystemParameter& sp = GetSystemParameter();
    GetBgmPlayer().Stop(0.0f);
    GetSoundEffectPlayer().StopAll();
    GetVoiceManager().ClearSlots();
    bgmIndex = -1;
    soundList.clear();
    backgroundVoices.clear();
    voicePans.clear();
    SendSoundStateToMonitor();
    ScreenCompositor& compositor = GetScreenCompositor();
    ClearAndDrawScreenTile(compositor.Second());
    // The old scene is drawn into the backup while its objects still exist; it has to come before
    // they are cleared.
    DrawSceneTo(compositor.Backup());
    GetObjectManager().Clear();
    GetWindowManager().ShowAll(false);
    // Only the marks of this play go; the reached marks of the chart remain.
    sp.chart.ClearChartActive();
    // Clears both the live flags and the copy kept for after a choice or map, so skip or auto
    // cannot resume from an abandoned play.
    Flags().word0 = Flags().word1 = 0;
    screens.SetCurrent(nullptr);
    hoveredButton = -1;
    sp.gameState = 0;
    sp.script.Reset();
    // Without the label the fault is logged and shown, no jump is made, and the fade still starts.
    if (sp.script.FindLabel(u"title") < 0)
        GetLog()->WriteAndShow(MainHandle(), u"CScript::LabelJump", u"指定されたlabelは登録されていません : %s\n",
                               u"title");
    else
        sp.script.LabelJump(u"title");
    FadeStart(2, 1.0);
    return true;
}

bool CVKXXCoreBasic::SetupCustomInfoWindows()
{
    // Keys are counted from "00" until the first missing one, with one notice to the player for
    // each configured window. The result is true either way.
    const ConfigSection* section = FindConfigSection(u"custom info windows");
    for (int32_t n = 0; section; ++n) {
        if (!section->HasKey(FormatText(u"%02d", n))) break;
        ShowToPlayer(u"拡張情報窓は使用できません : \n");
    }
    return true;
}

// ==== System screens ====

namespace {

int32_t SlotPage()
{
    int32_t perPage = ConfigValue(u"data screen", u"data slots").GetInt();
    // Avoids dividing by zero when the number of slots per page is missing or 0. With 10 slots per
    // page, last slot 23 opens page 2, counted from 0.
    if (perPage == 0) perPage = 1;
    return GetSystemParameter().lastSlot / perPage;
}

} // namespace

// Returns 0 when the screen opened, 1 when one is already open and -1 when refused. A running fade
// is finished first, even if the request is then refused.
int32_t CVKXXCoreBasic::OpenScreen(int32_t id)
{
    if (IsFading()) FadeEnd();
    if (ScreenIsOpen()) return 1;
    // The id must have a bit set in its second hexadecimal digit and be registered; state 0 is
    // refused here and belongs to OpenScreenByScript.
    if ((id & 0xF0) == 0 || !StateIn({1, 3, 9, 7, 6, 8}) || !screens.Find(id)) return -1;

    ClearSkip();
    ClearAuto();
    OpenOverlay();
    // The saved copy is cleared too. Otherwise deciding a choice or map after the screen would
    // copy skip or auto back into the live flags.
    Flags().word1 &= ~(ScreenStateFlags::kSkip | ScreenStateFlags::kAuto);
    PlaySystemSound(screen_sound::kDone);
    const int32_t page = id == kScreenSave || id == kScreenLoad ? SlotPage() : 0;

    ScreenCompositor& compositor = GetScreenCompositor();
    // The outgoing picture: the title and the map draw themselves anew, as no overlay was opened
    // for them; elsewhere the main image is copied, which is why the overlay must be open by now.
    if (GameState() == 6) titleMode.Redraw(compositor.TransitionBuffer(), false);
    else if (GameState() == 7 && mapMode) mapMode->Redraw(compositor.TransitionBuffer(), false);
    else compositor.CopyMainToTransition();
    ClearAndDrawScreenTile(compositor.Second());
    return OpenRegisteredScreen(screens, id, page, false, compositor.TransitionBuffer(), compositor.Second(),
                                compositor.Backup())
               ? 0
               : -1;
}

// The counterpart for state 0, with the same results. It leaves a fade as well as skip and auto as
// they are.
int32_t CVKXXCoreBasic::OpenScreenByScript(int32_t id, int32_t page)
{
    if (ScreenIsOpen()) return 1;
    if (GameState() != 0 || !screens.Find(id)) return -1;
    ScreenCompositor& compositor = GetScreenCompositor();
    // The overlay is set up here by hand, because OpenOverlay refuses state 0.
    if (!FlagSet(ScreenStateFlags::kOverlay)) {
        DrawSceneTo(compositor.Main());
        Draw(nullptr);
        hoveredButton = -1;
        Flags().word0 |= ScreenStateFlags::kOverlay;
    }
    // The script's page is replaced for the save and load screens, which open at the page of the
    // last used slot.
    if (id == kScreenSave || id == kScreenLoad) page = SlotPage();
    compositor.CopyMainToTransition();
    ClearAndDrawScreenTile(compositor.Second());
    return OpenRegisteredScreen(screens, id, page, true, compositor.TransitionBuffer(), compositor.Second(),
                                compositor.Backup())
               ? 0
               : -1;
}

void CVKXXCoreBasic::ScreenDecide(bool cancel)
{
    // Lives only for this call; the screen's result is turned into saving, loading, closing and so
    // on through it before it goes away.
    CoreScreenHost host(*this);
    DecideCurrentScreen(screens, host, cancel);
}

// ==== Choices ====

bool CVKXXCoreBasic::OpenChoice()
{
    ScreenStateFlags& flags = Flags();
    // The flags are saved before skip and auto are cleared, so that ChoiceDecide can resume them.
    // The order matters: saved afterwards, both would already be gone.
    flags.word1 = flags.word0;
    ClearSkip();
    ClearAuto();
    // With this setting skipping does not resume after the choice, but auto still does.
    if (GetSystemParameter().modeSetting) flags.word1 &= ~ScreenStateFlags::kSkip;
    if (choiceWindow.Open()) {
        ScreenCompositor& compositor = GetScreenCompositor();
        choiceWindow.DrawItems(compositor.Main());
        Draw(nullptr);
        return true;
    }
    // The choice could not be opened: the saved flags come back and the game returns to state 0
    // instead of waiting for a decision that cannot be made.
    flags.word0 = flags.word1;
    GetSystemParameter().gameState = 0;
    return false;
}

// Gives the click to whatever lies over the scene, in the order screen, overlay, hovered button.
// False means nothing was in the way and the mode itself should decide. A hovered button uses up
// the click even if its action is refused.
bool CVKXXCoreBasic::DecideOverScene()
{
    if (ScreenIsOpen()) {
        ScreenDecide(false);
    } else if (FlagSet(ScreenStateFlags::kOverlay)) {
        CloseOverlay();
    } else if (hoveredButton != -1) {
        RunButtonAction();
    } else {
        return false;
    }
    return true;
}

bool CVKXXCoreBasic::ChoiceDecide()
{
    if (DecideOverScene()) return true;
    if (!choiceWindow.Decide()) return false;
    CSystemParameter& sp = GetSystemParameter();
    // Replaces the whole word with the copy saved when the choice opened, so skip or auto goes on
    // from here.
    Flags().word0 = Flags().word1;
    hoveredButton = -1;
    sp.gameState = 0;
    sp.cursorX = sp.cursorY = -1;
    ScreenCompositor& compositor = GetScreenCompositor();
    // The backup has no choice items, so the copy wipes them; the window buttons must then be
    // drawn again.
    compositor.RestoreMainFromBackup();
    DrawWindowButtons(compositor.Main());
    return true;
}

// ==== Modes ====

namespace {

// The start of a mode's entry: the scene cleared to a black base image.
bool ClearSceneForMode()
{
    ScreenCompositor& compositor = GetScreenCompositor();
    ClearAndDrawScreenTile(compositor.Second());
    // False when the black base layer cannot be made, and the mode is then not entered.
    return GetObjectManager().CreateLayer(kLayerBase, u"black", 0, 0, 0) != nullptr;
}

} // namespace

bool CVKXXCoreBasic::EnterTitle() { return EnterFullScreenMode(6, titleMode); }

// A mode just entered: skip, auto and the windows off, the mode's picture
// kept as the backup, a fade in.
void CVKXXCoreBasic::ShowEnteredMode()
{
    // Clears the live skip and auto flags, so a mode that wants them back later must save them
    // before this call, as EnterMap does.
    ClearSkip();
    ClearAuto();
    GetWindowManager().ShowAll(false);
    GetScreenCompositor().SaveMainToBackup();
    FadeStart(2, 500.0);
}

// The title's entry and the museum's: the scene cleared, the mode drawn,
// skip, auto and the windows off, a fade in.
bool CVKXXCoreBasic::EnterFullScreenMode(int32_t state, IExtraSystemMode& mode)
{
    CSystemParameter& sp = GetSystemParameter();
    // The state is set before the mode draws itself and goes back to 0 on failure. The scene may
    // already be cleared by then, as a failed entry does not restore it.
    sp.gameState = state;
    systemButtons.ResetAll();
    ScreenCompositor& compositor = GetScreenCompositor();
    if (ClearSceneForMode() && mode.Enter(compositor.Second())) {
        ShowEnteredMode();
        return true;
    }
    sp.gameState = 0;
    return false;
}

bool CVKXXCoreBasic::TitleDecide()
{
    // While a screen is open it receives the decision, and the title's own selection is not looked
    // at.
    if (ScreenIsOpen()) {
        ScreenDecide(false);
        return true;
    }
    // Nothing selected: false tells the caller that the click was not used.
    if (titleMode.Selection() < 0) return false;
    const char16_t* label = nullptr;
    // Only starting a game and the special mode leave this switch with a label; the other choices
    // return inside it, so the label is set at the jump below. Load and config still pass their
    // usual button checks.
    switch (titleMode.Decision()) {
    case TitleChoice::Start: label = u"demo"; break;
    case TitleChoice::Special: label = u"special_mode"; break;
    case TitleChoice::Load: LoadAction(); return true;
    case TitleChoice::Config: ConfigAction(); return true;
    case TitleChoice::Quit: ConfirmQuit(); return true;
    case TitleChoice::None: return true;
    }
    CSystemParameter& sp = GetSystemParameter();
    PlaySystemSound(screen_sound::kDone);
    // Both remaining choices begin a new game, so game data, colour operations and sounds are
    // reset before the script starts at the label.
    sp.ResetNewGame();
    GetObjectManager().ResetColourOps();
    GetBgmPlayer().Stop(3.0f);
    GetSoundEffectPlayer().StopAll();
    GetVoiceManager().ClearSlots();
    sp.script.Reset();
    sp.script.LabelJump(label);
    return true;
}

bool CVKXXCoreBasic::EnterMap()
{
    CSystemParameter& sp = GetSystemParameter();
    sp.gameState = 7;
    ScreenCompositor& compositor = GetScreenCompositor();
    // The three steps run in order and stop at the first failure: without a map mode the scene is
    // not cleared.
    if (mapMode && ClearSceneForMode() && mapMode->Enter(compositor.Second())) {
        ScreenStateFlags& flags = Flags();
        // Saved only once the entry succeeded and before ShowEnteredMode clears skip and auto;
        // MapDecide restores this copy when a place is chosen.
        flags.word1 = flags.word0;
        if (sp.modeSetting) flags.word1 &= ~ScreenStateFlags::kSkip;
        ShowEnteredMode();
        return true;
    }
    sp.gameState = 0;
    return false;
}

bool CVKXXCoreBasic::MapDecide(bool cancel)
{
    if (ScreenIsOpen()) {
        ScreenDecide(false);
        return true;
    }
    if (!mapMode) return false;
    // Cancelling closes the map's choice list and does not leave the map.
    if (cancel) {
        mapMode->CloseChoiceList();
        return true;
    }
    const int32_t selection = mapMode->Selection();
    if (selection < 0) return false;
    // Values below kQuickSave are the map's own choices, the rest its menu. The map ends only if
    // Commit agrees; otherwise the click is used up and the map stays.
    if (selection < IMapMode::kQuickSave) {
        if (mapMode->Commit()) {
            Flags().word0 = Flags().word1;
            GetSystemParameter().gameState = 0;
        }
        return true;
    }
    switch (selection) {
    case IMapMode::kQuickSave:
        // Saves directly rather than through QuickSaveAction, so the quick-save button need not
        // exist and is not lit. The other menu entries go through the normal actions with their
        // checks.
        CaptureThumbnail(true);
        PlaySystemSound(SaveGame(-1) ? screen_sound::kDone : screen_sound::kCancel);
        break;
    case IMapMode::kQuickLoad: PlaySystemSound(LoadGame(-1) ? screen_sound::kDone : screen_sound::kCancel); break;
    case IMapMode::kSave: SaveAction(); break;
    case IMapMode::kLoad: LoadAction(); break;
    case IMapMode::kConfig: ConfigAction(); break;
    case IMapMode::kStatus: StatusAction(); break;
    case IMapMode::kLog: LogAction(); break;
    case IMapMode::kDress: DressAction(); break;
    default: break;
    }
    return true;
}

namespace {

// Asked both on entering and on deciding the custom map. The two answers must agree, or flags
// would be restored that were not saved.
bool NoStoreFlag() { return ConfigValue(u"custom map phase", u"no store flag").GetBool(); }

} // namespace

bool CVKXXCoreBasic::EnterCustomMap()
{
    CSystemParameter& sp = GetSystemParameter();
    ScreenStateFlags& flags = Flags();
    const bool store = !NoStoreFlag();
    // With storing off, skip and auto stay on in the custom map and the saved copy is left alone.
    if (store) {
        flags.word1 = flags.word0;
        ClearSkip();
        ClearAuto();
        if (sp.modeSetting) flags.word1 &= ~ScreenStateFlags::kSkip;
    }
    ScreenCompositor& compositor = GetScreenCompositor();
    if (customMap && customMap->Setup(compositor.Main())) {
        customMap->Draw(compositor.Main());
        Draw(nullptr);
        return true;
    }
    // Restored only if it was saved above; otherwise the copy could belong to an earlier choice or
    // map.
    if (store) flags.word0 = flags.word1;
    sp.gameState = 0;
    return false;
}

bool CVKXXCoreBasic::CustomMapDecide()
{
    // Screens, overlay and hovered buttons come first, as for a choice. A false result means the
    // map did not accept the click.
    if (DecideOverScene()) return true;
    if (!customMap || !customMap->Commit()) return false;
    CSystemParameter& sp = GetSystemParameter();
    // Brings skip and auto back as they were on entry, unless the configuration says they were not
    // stored.
    if (!NoStoreFlag()) Flags().word0 = Flags().word1;
    hoveredButton = -1;
    sp.gameState = 0;
    sp.cursorX = sp.cursorY = -1;
    UpdateWindowInput();
    return true;
}

// ---- The museum: entered by the "system" command "museum" ----

bool CVKXXCoreBasic::EnterMuseum() { return EnterFullScreenMode(8, museumMode); }

// Returns 1 when the museum is to be left, else 0, also when nothing is selected. Leaving is up to
// the caller.
int32_t CVKXXCoreBasic::MuseumDecide()
{
    if (museumMode.Selection() < 0) return 0;
    const bool leave = museumMode.Act();
    // The page is redrawn at once; the frame that shows it is presented now,
    // since the next update starts with nothing to present.
    CSystemParameter& sp = GetSystemParameter();
    // Acting may have changed the game state, for instance by starting a scene; the museum page is
    // then no longer the thing to draw.
    if (!leave && sp.gameState == 8) {
        museumMode.Update(GetScreenCompositor().Main());
        if (sp.redrawAll) Draw(nullptr);
    }
    return leave ? 1 : 0;
}

bool CVKXXCoreBasic::LeaveMuseum()
{
    Flags().word0 &= ~ScreenStateFlags::kReplay;
    PlaySystemSound(screen_sound::kDone);
    return ReturnToTitle();
}

// Called when a replayed scene ends. The sounds and the scene are cleared first, then the museum
// may start another scene; if it does, the game stays out of the museum page.
bool CVKXXCoreBasic::EndSceneReplay()
{
    GetBgmPlayer().Stop(1.0f);
    GetSoundEffectPlayer().StopAll();
    GetVoiceManager().ClearSlots();
    ClearSceneForMode();
    if (museumMode.StartSceneReplay()) return true;
    CSystemParameter& sp = GetSystemParameter();
    // No further scene: back to the museum state with the windows hidden. The page is drawn, kept
    // as the backup and shown at once, without a fade.
    sp.gameState = 8;
    GetWindowManager().ShowAll(false);
    ScreenCompositor& compositor = GetScreenCompositor();
    museumMode.ReturnFromReplay(compositor.Main());
    compositor.SaveMainToBackup();
    Draw(nullptr);
    return true;
}

bool CVKXXCoreBasic::MuseumInput(bool cancel)
{
    if (ScreenIsOpen()) {
        // Here the cancel is passed on, so the open screen decides what it means.
        ScreenDecide(cancel);
        return true;
    }
    ScreenCompositor& compositor = GetScreenCompositor();
    if (cancel) {
        // Cancelling closes a popup and redraws only if there was one; it does not leave the
        // museum.
        if (museumMode.CancelPopup(compositor.Main())) Draw(nullptr);
        return true;
    }
    if (MuseumDecide() == 1) LeaveMuseum();
    return true;
}

// ==== Developer tools and the monitor bridge ====

void CVKXXCoreBasic::DeveloperReport()
{
    // The cursor is made visible before the report is built from the main image.
    ShowCursorNow();
    DebugReport(GetScreenCompositor().Main());
}

void CVKXXCoreBasic::CopyBacklogToClipboard() {}
void CVKXXCoreBasic::SendThumbnailToMonitor() {}
void CVKXXCoreBasic::SendSoundStateToMonitor() {}
