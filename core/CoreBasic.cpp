/*
 * Runs the game core: start-up, the per-frame update, redrawing after a resize, and shutdown. Init
 * loads the script, opens sound, connects the hooks and then builds windows, buttons and screens
 * in that order, since buttons are attached to existing windows and screens are registered by the
 * buttons found. Update deals with movies, fades, voices and pending waits, then hands over to
 * UpdateByState, which uses gameState to choose between the script, the scene, an open screen and
 * the title, map or museum mode. waitDeadline and closeRequested carry waiting and quitting across
 * frames. Release saves first, then tears down screens, windows and buttons in that order.
 */
#include "core/CoreBasic.h"

#include <algorithm>
#include <ctime>
#include <exception>

#include "base/Config.h"
#include "base/DIBText.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/CoreShow.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "media/BgmPlayer.h"
#include "media/MovieObject.h"
#include "media/SoundDevice.h"
#include "media/SoundEffectBank.h"
#include "media/SoundEffectPlayer.h"
#include "media/SoundType.h"
#include "media/VoiceManager.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"
#include "platform/Random.h"
#include "platform/WindowSystem.h"
#include "scene/ActionPart.h"
#include "scene/CameraController.h"
#include "scene/LayerObjects.h"
#include "scene/MessageWindow.h"
#include "scene/NoticePopup.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowEnvironment.h"
#include "scene/WindowManager.h"
#include "screens/BackLog.h"
#include "screens/ConfigScreen.h"
#include "screens/DataManager.h"
#include "screens/DressScreen.h"
#include "screens/FreeSight.h"
#include "screens/ScreenSound.h"
#include "screens/StatusScreen.h"

using namespace platform;

namespace {

// One row per fixed button: key is looked up in the "system button" config section, and typeCode
// is the number that FindButton and LinkScreen are later given.
struct SystemButtonRow {
    const char16_t* key;
    int32_t typeCode;
    int32_t action;   // the core operation's slot
};

// The type codes must agree with kScreenButtons and RegisterSystemScreens. For example "save" has
// code 5, which kScreenButtons pairs with screen 16 and RegisterSystemScreens looks up by the same
// 5.
constexpr SystemButtonRow kSystemButtonRows[] = {
    {u"skip", 0, 29},         {u"auto", 1, 30},          {u"voice", 2, 31},       {u"view up", 17, 40},
    {u"view middle", 18, 41}, {u"view down", 19, 42},    {u"quick save", 3, 32},  {u"quick load", 4, 33},
    {u"save", 5, 34},         {u"load", 6, 35},          {u"config", 7, 36},      {u"status", 8, 37},
    {u"log", 9, 38},          {u"dress", 10, 43},        {u"view", 11, 39},       {u"auto ex", 12, 44},
    {u"cut in", 13, 45},      {u"hold menu", 14, 46},    {u"hold info", 15, 47},  {u"simple view", 20, 48},
    {u"simple strip", 21, 49},
};

// The buttons that open a screen, and the screen's id.
constexpr int32_t kScreenButtons[][2] = {{5, 16}, {6, 32}, {7, 48}, {9, 64}, {8, 80}, {10, 96}, {11, 112}};

// Each string serves twice in Init: as the key read from "follow window view" and, through
// MakeWindowId, as the id under which the follower list is stored.
constexpr const char16_t* kFollowerKeys[] = {u"mesg", u"game", u"info"};

void PlayBankSound(std::u16string_view name)
{
    // A string_view need not end in a terminator, so the name is copied into a string before
    // c_str() is passed on.
    const std::u16string n(name);
    GetSoundEffectBank().Play(n.c_str());
}

// True while the position has not reached its target on either axis or a shake flag is set. Update
// uses it to hold back the end of a wait for idle.
bool CameraMoving()
{
    const CameraController& c = GetCameraController();
    return c.currentX != c.targetX || c.currentY != c.targetY || c.shakeFlags != 0;
}

// The pseudo-random seed of the start: the seconds of the clock rotated by
// their own low five bits.
uint32_t StartSeed(uint32_t t)
{
    const uint32_t k = t & 31;
    return (t << k) | (t >> (31 - k));
}

// Loads "vkxx.dat", takes its digest and binds its database cells.
bool LoadScript(CSystemParameter& sp)
{
    // A failed Init returns before the digest, the cells and the interpreter are touched, and
    // CVKXXCoreBasic::Init then fails as well.
    if (!sp.script.Init()) return false;
    sp.script.CodeDigest(sp.scriptDigest);
    sp.script.BindDbCells(sp.ScriptDatabase());
    sp.interpreter.Attach(&sp.script, sp.ScriptDatabase());
    return true;
}

} // namespace

// The map modes are members; the protocol reaches them through these.
CVKXXCoreBasic::CVKXXCoreBasic() : mapMode(&mapModeObject), customMap(&customMapObject)
{
    // Both callbacks capture this, so they may be called only while this core object is alive and
    // at the same address.
    writePlaylists = [this](ByteWriter& out) { museumMode.SavePlaylists(out); };
    readPlaylists = [this](ByteReader& in) { return museumMode.LoadPlaylists(in); };
}

// Release deletes the buttons itself, so this matters when the core goes away with buttons still
// in the table. The Exists check comes before GetWindowManager so that the manager is used only if
// there is one.
CVKXXCoreBasic::~CVKXXCoreBasic()
{
    // The windows keep pointers to the buttons this core owns.
    if (!systemButtons.Entries().empty() && ProcessWide<UWindowManager>::Exists()) GetWindowManager().ClearAll();
}

// ---- Start and end ----

bool CVKXXCoreBasic::Init()
{
    // Returns false when the script, the compositor, the windows or the system buttons and screens
    // cannot be set up. A missing save folder or unreadable system data is only reported, and the
    // start goes on.
    CSystemParameter& sp = GetSystemParameter();
    LogWrite(2, u"CVKXXCoreBasic::Init > begin\n");

    if (!CreateDirectory(NormalizeSeparators(sp.baseDirectory + u"save\\")))
        ShowToPlayer(u"セーブデータ用のフォルダが作成できない為、ゲーム中のデータは一切保存されません。");

    if (!LoadScript(sp)) return false;

    Srand(StartSeed(uint32_t(std::time(nullptr))));

    const ConfigSection& system = GetConfigSection(u"system");
    // Either source is enough to turn a setting on: the config value or the matching bit in
    // optionFlags. A config value of false therefore does not cancel the option bit.
    const bool forceCreate =
        system.Value(u"force create buffer").GetBool() || (sp.optionFlags & CEnvironment::kOptionForceCreateBuffer);
    const bool noGlobalFocus =
        system.Value(u"disable global focus").GetBool() || (sp.optionFlags & CEnvironment::kOptionNoGlobalFocus);
    GetSoundDevice().Init(system.Value(u"disable audio").GetBool(), forceCreate, noGlobalFocus);

    ConnectHooks();

    if (!(sp.optionFlags & CEnvironment::kOptionNoSystemSounds)) GetSoundEffectBank().LoadSystemSounds();

    sp.gallery.Load(u"cg.dat");
    sp.thumbnails.Load(u"scene.dat");

    sp.backgroundNames.clear();
    // AsText can give a null pointer, which is replaced before the call below.
    const char16_t* signature = ConfigValue(u"main window", u"bg signature").AsText();
    GetResourceManager().ListNames(int32_t(ResourceCategory::Graphics), signature ? signature : u"",
                                   sp.backgroundNames);

    if (!GetScreenCompositor().Init()) {
        LogWrite(0, u"スクリーンマネージャの初期化に失敗しました。\n");
        return false;
    }

    UWindowManager& wm = GetWindowManager();
    CMessageWindow* mesg = wm.CreateMessageWindow();
    // The chain stops at the first failure, so without a message window the other two are not
    // created. Whatever was created by then is removed by ClearAll in the branch below.
    const bool windows = mesg && wm.CreateGameMenu() && wm.CreateInformationWindow();
    if (!windows || !SetupCustomInfoWindows()) {
        wm.ClearAll();
        LogWrite(0, u"情報ウィンドウの初期化に失敗しました。\n");
        return false;
    }
    messageWindow = mesg;

    followerWindows.clear();
    // Builds, for each leading window id, the list of windows that follow it. Names under four
    // characters are skipped before MakeWindowId sees them, and names that match no window are
    // left out, so the lists hold no null pointers.
    if (const ConfigSection* follow = FindConfigSection(u"follow window view"); follow && !follow->Empty()) {
        for (const char16_t* key : kFollowerKeys) {
            std::vector<std::u16string> names;
            follow->Value(key).AsTextList(names);
            for (const std::u16string& name : names) {
                if (name.size() < 4) continue;
                if (IWindowWithSystemButtons* w = wm.FindById(MakeWindowId(name)))
                    followerWindows[MakeWindowId(key)].push_back(w);
            }
        }
    }

    // An exception from the buttons or screens ends the start in the handler below, which clears
    // the windows and resets messageWindow, as it would otherwise point at a window that is gone.
    try {
        std::vector<std::u16string> scratch;
        for (const SystemButtonRow& row : kSystemButtonRows)
            AddSystemButton(u"system button", row.key, row.typeCode, row.action, scratch);
        // Numbered entries run until the first undefined key, so a gap ends the list, while a
        // malformed entry is passed over. The high bit keeps their codes apart from the table's: n
        // = 1 gives 0x80000000 and n = 2 gives 0x80000001, both negative as int32_t.
        for (int32_t n = 1;; ++n) {
            const std::u16string key = FormatText(u"sub menu%d", n);
            if (AddSystemButton(u"system button", key.c_str(), int32_t(uint32_t(n - 1) + 0x80000000u), 0, scratch) < 0)
                break;
        }

        const float ratio = ConfigValue(u"main window", u"thumbnail ratio").AsFloat();
        // Four bytes for each pixel: a 160 by 120 thumbnail takes 76800 bytes. The casts to size_t
        // come before the multiplication so that it is not done in 32-bit signed arithmetic.
        if (sp.SetThumbnailRatio(ratio, sp.screenWidth, sp.screenHeight))
            thumbnailPixels.assign(size_t(sp.thumbnailWidth) * size_t(sp.thumbnailHeight) * 4, 0);

        // Screens must be registered before the loop below looks them up. An id without a screen,
        // or a screen that does not implement ISystemButtonLink, gives a null cast and its button
        // stays unlinked.
        RegisterSystemScreens();
        for (const auto& [button, id] : kScreenButtons)
            if (auto* link = dynamic_cast<ISystemButtonLink*>(screens.Find(id))) systemButtons.LinkScreen(button, link);
    } catch (const std::exception&) {
        wm.ClearAll();
        messageWindow = nullptr;
        LogWrite(0, u"システム画面の初期化に失敗しました。\n");
        return false;
    }

    // Defaults go in before the load, so there are settings to run with if it fails.
    // systemDataRead is set even then, so Release will write the data; a start that fails earlier
    // never gets here to set it.
    sp.ResetUserSettings(true);
    if (!LoadSystemData()) LogWrite(1, u"システム共通設定が読み込めません。\n");
    systemDataRead = true;

    LogWrite(2, u"CVKXXCoreBasic::Init > end\n");
    return true;
}

// Returns -1 for an undefined key, 1 for a malformed value, 2 for a missing window and otherwise
// 0. Only the -1 ends the "sub menu" loop in Init. The value needs exactly five parts: one passed
// unchanged to CreateSystemButton, the state count, x, y and a window name of at least four
// characters.
int32_t CVKXXCoreBasic::AddSystemButton(const char16_t* section, const char16_t* key, int32_t typeCode, int32_t action,
                                        std::vector<std::u16string>& scratch)
{
    const CFG::UValue& value = ConfigValue(section, key);
    if (!value.IsDefined()) return -1;
    scratch.clear();
    value.AsTextList(scratch);
    if (scratch.size() != 5 || scratch[4].size() < 4) {
        LogWrite(0, u"パラメータの数が足りません'%s'\n", key);
        return 1;
    }
    const int32_t states = EvaluateExpression(scratch[1]);
    const int32_t x = EvaluateExpression(scratch[2]);
    const int32_t y = EvaluateExpression(scratch[3]);
    // A button whose window is missing is not made at all, so that it
    // neither counts as existing nor lies in the table without a window.
    IWindowWithSystemButtons* window = GetWindowManager().FindById(MakeWindowId(scratch[4]));
    if (!window) return 2;
    // A state count of zero or less becomes 1, so -2 is passed as 1 and never as a huge unsigned
    // number. The window gets only a pointer; the button belongs to systemButtons.
    if (CSystemButton* button = CreateSystemButton(systemButtons, scratch[0], typeCode, action, x, y,
                                                   uint32_t(states > 0 ? states : 1)))
        window->AddButton(button);
    return 0;
}

void CVKXXCoreBasic::RegisterSystemScreens()
{
    // The system screens, each under its id when its button exists; one
    // save-and-load object serves 16 and 32.
    const bool save = systemButtons.FindButton(5) != nullptr, load = systemButtons.FindButton(6) != nullptr;
    if (save || load) {
        auto dataManager = std::make_unique<UDataManager>();
        // The reference is taken before the unique_ptr is moved away. It stays valid because the
        // move hands over ownership without moving the object, so the second id can be registered
        // without a second owner.
        UDataManager& shared = *dataManager;
        screens.Register(save ? kScreenSave : kScreenLoad, std::move(dataManager));
        if (save && load) screens.Register(kScreenLoad, shared);
    }
    if (systemButtons.FindButton(7)) screens.Register(kScreenConfig, std::make_unique<UConfig>());
    if (systemButtons.FindButton(9)) screens.Register(kScreenBacklog, std::make_unique<UBackLog>());
    if (systemButtons.FindButton(8)) screens.Register(kScreenStatus, std::make_unique<UStatus>());
    if (systemButtons.FindButton(10)) screens.Register(kScreenDress, std::make_unique<UDress>());
    if (systemButtons.FindButton(11)) screens.Register(kScreenFreeSight, std::make_unique<UFreeSight>());
}

void CVKXXCoreBasic::ConnectHooks()
{
    // The lambdas in this method capture nothing and fetch their singleton at each call, so they
    // keep no pointer to this core.
    updateFreeSightFocus = [] { UpdateFreeSightFocus(); };
    WindowEnvironment& env = GetWindowEnvironment();
    env.screenFlags = [] { return GetScreenStateFlags().word0; };
    env.playSystemSound = PlayBankSound;
    SetSystemSoundHook(PlayBankSound);
    SetMusicHook([](std::u16string_view name, float crossfade, bool loop) {
        const std::u16string n(name);
        GetBgmPlayer().Play(n.c_str(), crossfade, loop);
    });
    LayerObjectHooks& layerHooks = GetLayerObjectHooks();
    layerHooks.screenStateFlags = [] { return GetScreenStateFlags().word0; };
    layerHooks.playSystemSound = [](const char16_t* name) { GetSoundEffectBank().Play(name); };
    GetNoticePopup().playSound = [](const char16_t* name) { GetSoundEffectBank().Play(name); };

    ScreenCompositor& compositor = GetScreenCompositor();
    compositor.isSkipping = [] { return (GetScreenStateFlags().word0 & ScreenStateFlags::kSkip) != 0; };
    compositor.drawWindows = [](UDIB& target) { GetWindowManager().Draw(target, 0, 0, 0); };
    compositor.present = nullptr;   // the main window
    InstallMovieFactories(compositor);
    InstallSceneObjectFactories();

    CSystemParameter& sp = GetSystemParameter();
    sp.layerManager = &GetObjectManager();
    sp.cameraPart.write = [](ByteWriter& out) { GetCameraController().SaveState(out); };
    sp.cameraPart.read = [](ByteReader& in) { return GetCameraController().LoadState(in); };
    sp.resetCamera = [] { GetCameraController().Reset(); };
    sp.resetVolumes = ApplyDefaultSoundVolumes;
}

void CVKXXCoreBasic::Release()
{
    LogWrite(2, u"CVKXXCoreBasic::Release > begin\n");
    // Saving comes before any teardown, and only if Init got as far as setting systemDataRead.
    if (systemDataRead) SaveSystemData();
    GetBgmPlayer().Release();
    GetSoundEffectPlayer().Release();
    GetVoiceManager().Release();
    GetSoundEffectBank().Clear();
    screens.Clear();
    // The windows go before the buttons they point at.
    GetWindowManager().ClearAll();
    messageWindow = nullptr;
    // These lists hold plain pointers to the windows just cleared, so they must be emptied too.
    followerWindows.clear();
    systemButtons.DeleteAll();
    ScreenCompositor& compositor = GetScreenCompositor();
    compositor.StopMovie();
    compositor.SetEffect(nullptr);
    LogWrite(2, u"CVKXXCoreBasic::Release > end\n");
}

void CVKXXCoreBasic::RequestClose()
{
    // The flag lets through only the first request, so repeated calls post a single WM_CLOSE. The
    // message is posted and not handled at once, which is why Update checks the flag and does no
    // more work.
    if (closeRequested) return;
    closeRequested = true;
    PostMessage(MainHandle(), WM_CLOSE, 1, 0);
}

// With now = 0xFFFFFFF0, a wait of 16 ms wraps to 0 and is returned as 2, and a wait of 15 ms
// gives 0xFFFFFFFF and is returned as 0xFFFFFFFE.
uint32_t CVKXXCoreBasic::DeadlineAfter(uint32_t now, uint32_t ms)
{
    // 0, 1 and 0xFFFFFFFF mean something else: a deadline that lands on one
    // of them moves by a millisecond.
    const uint32_t d = now + ms;
    if (d == kNoWait || d == kWaitAtOnce) return 2;
    if (d == kWaitUntilIdle) return kWaitUntilIdle - 1;
    return d;
}

// The signed difference keeps the test right when the clock wraps: deadline 0xFFFFFFF0 and now
// 0x10 differ by 32, so it has passed. This holds for waits under 2^31 ms, about 24 days. Callers
// must sort out kNoWait and kWaitUntilIdle first, as Update does.
bool CVKXXCoreBasic::DeadlinePassed(uint32_t deadline, uint32_t now)
{
    return deadline == kWaitAtOnce || int32_t(now - deadline) >= 0;
}

// ---- Screen ----

void CVKXXCoreBasic::AllocateScreenBuffers(int32_t width, int32_t height)
{
    GetScreenCompositor().AllocateBuffers(width, height);
}

void CVKXXCoreBasic::Draw(UDIB* target) { GetScreenCompositor().Present(target); }

void CVKXXCoreBasic::Resize(int32_t width, int32_t height)
{
    CSystemParameter& sp = GetSystemParameter();
    ScreenCompositor& compositor = GetScreenCompositor();
    const ScreenStateFlags& flags = GetScreenStateFlags();
    AllocateScreenBuffers(width, height);
    // 1 for a 4:3 size, in whole numbers: 800 by 600 gives 200 * 3 = 600 and matches, while 1280
    // by 720 gives 960 and does not. The windows are placed by this value, so it is set before
    // Place.
    sp.aspectState = height == (width / 4) * 3 ? 1 : 0;
    UWindowManager& wm = GetWindowManager();
    wm.Place(sp.aspectState != 0);
    wm.AfterPlace();
    UDIB& main = compositor.Main();
    const int32_t state = sp.gameState;
    if (state == 6 || state == 7 || state == 8) {
        // The title, map and museum modes draw over the kept backup.
        ClearAndDrawScreenTile(main);
        main.Draw(kBlendOwn, 0, 0, compositor.Backup());
    }
    switch (state) {
    case 6: titleMode.Redraw(main, !flags.IsScreenOpen()); break;
    case 7:
        if (mapMode) mapMode->Redraw(main, !flags.IsScreenOpen());
        break;
    case 8: museumMode.Redraw(main, false); break;
    default: Redraw(main, compositor.Backup()); break;
    }
    if (flags.IsScreenOpen()) {
        if (ISystemScreen* screen = screens.Current()) {
            // The main buffer now holds the picture without the screen. It is copied to the
            // transition buffer before the open screen is opened again on the newly allocated
            // buffers.
            compositor.CopyMainToTransition();
            screen->Open(flags.OpenScreenId(), &compositor.TransitionBuffer(), &compositor.Second(),
                         &compositor.Backup());
        }
    }
    Draw(&main);
}

// ---- Cursor and quitting ----

void CVKXXCoreBasic::ShowCursorNow()
{
    // The display counter rises by one a call; a bounded loop in case a
    // driver never reports it.
    for (int i = 0; i < 64 && GetWindowSystem().ShowCursor(true) < 0; ++i) {}
}

// The reverse of ShowCursorNow: it calls until the counter drops below zero, with the same limit
// of 64 calls.
void CVKXXCoreBasic::HideCursorNow()
{
    for (int i = 0; i < 64 && GetWindowSystem().ShowCursor(false) >= 0; ++i) {}
}

void CVKXXCoreBasic::MouseMoved(int32_t, int32_t)
{
    const uint16_t delay = GetSystemParameter().cursorHideDelay;
    // A delay of 0 turns automatic hiding off. Otherwise the cursor is shown only when the
    // deadline is 0, its hidden mark, so that further moves just push the deadline on without
    // raising the display counter.
    if (delay == 0) return;
    if (cursorHideDeadline == 0) ShowCursorNow();
    cursorHideDeadline = GetMilliseconds() + delay;
    if (cursorHideDeadline == 0) cursorHideDeadline = 1;   // 0 means hidden
}

bool CVKXXCoreBasic::IsFading() { return fadeLength > 0.0; }

void CVKXXCoreBasic::ConfirmQuit()
{
    // Counts as a mouse move so that a cursor hidden by the delay is visible for the question.
    MouseMoved(0, 0);
    const CSystemParameter& sp = GetSystemParameter();
    if (ShowMessageBox(MainHandle(), u"終了しますか？", sp.title, kMbYesNo) == kIdYes)
        RequestClose();
    else
        GetWindowSystem().InvalidateWindow(MainHandle());
}

void CVKXXCoreBasic::QuitReplay()
{
    if ((GetScreenStateFlags().word0 & ScreenStateFlags::kReplay) && museumMode.CurrentPage() == 2) EndSceneReplay();
}

// ---- The frame ----

bool CVKXXCoreBasic::UpdateScene()
{
    // Both managers are updated every time, even if the first already reports a change. On true,
    // the callers redraw the dirty rectangle.
    uint8_t layers = 0, windows = 0;
    GetObjectManager().Update(layers);
    GetWindowManager().Update(windows);
    return layers != 0 || windows != 0;
}

void CVKXXCoreBasic::UpdateWindowInput()
{
    ScreenCompositor& compositor = GetScreenCompositor();
    UWindowManager& wm = GetWindowManager();
    // The frame's small changes first: the message text typing out
    // and the click-wait prompt (without them a message only appeared whole
    // after a click).
    wm.DrawIncremental(compositor.Main(), compositor.Backup());
    wm.UpdateButtons(compositor.Main(), compositor.Backup());
    hoveredButton = wm.HoveredButton();
}

void CVKXXCoreBasic::Update()
{
    pushGuard = 0;
    if (closeRequested) return;
    ScreenCompositor& compositor = GetScreenCompositor();
    // While this returns true the movie has the frame to itself: fades, voices, waits and the
    // script are not reached.
    if (compositor.UpdateMovie()) return;

    CSystemParameter& sp = GetSystemParameter();
    const uint32_t now = GetMilliseconds();
    if (sp.cursorHideDelay && cursorHideDeadline && int32_t(now - cursorHideDeadline) > 0) {
        cursorHideDeadline = 0;
        HideCursorNow();
    }
    if (sp.gameState != 0) CheckCtrlSkip();
    if (IsFading()) {
        FadeStep();
        return;
    }

    VoiceManager& voices = GetVoiceManager();
    // While the flag is up, VoiceAction is not called. The update that finds the named voice
    // finished only clears the flag, so VoiceAction can follow on the next one at the earliest.
    if (sp.voiceShownFlag) {
        if (!voices.IsNamedVoicePlaying()) sp.voiceShownFlag = 0;
    } else if (sp.voiceMode == 1) {
        VoiceAction();
    }
    voices.Update();
    // Speakers that have gone silent are dropped after voices.Update, so voicesPending reflects
    // this frame. It holds back only the wait for idle, not a timed one.
    std::erase_if(speakingVoices, [&](int32_t id) { return !voices.IsSpeakerPlaying(uint32_t(id)); });
    const bool voicesPending = !speakingVoices.empty();

    ScreenStateFlags& flags = GetScreenStateFlags();
    if (waitDeadline == kWaitUntilIdle) {
        CVKXXObjectManagerBasic& layers = GetObjectManager();
        if (!layers.HasTasks() && !layers.AnyBusy() && !voicesPending && !CameraMoving()) EndMessageWait();
    } else if (waitDeadline != kNoWait) {
        if (DeadlinePassed(waitDeadline, now)) EndMessageWait();
    } else if (sp.autoEx && autoExRemaining && sp.gameState == 1) {
        if (!flags.IsScreenOpen() && !flags.IsOverlay()) {
            // The wrapping difference is the time passed, across a wrap too;
            // a frame longer than what remains ends the countdown.
            const uint32_t elapsed = now - autoExLastTick;
            if (elapsed >= autoExRemaining) {
                autoExRemaining = 0;
                EndMessageWait();
            } else {
                autoExRemaining -= elapsed;
            }
        }
        // The tick is renewed even while a screen or overlay is open, so that time is not charged.
        // With 500 ms left and a screen open for 3 seconds, the first 16 ms frame after it closes
        // leaves 484.
        autoExLastTick = now;
    }

    // Cleared before UpdateByState, which reads both to decide what to redraw and present, so
    // marks from the previous frame do not count again.
    sp.ResetDirtyRect();
    sp.redrawAll = 0;
    NoticePopup& notice = GetNoticePopup();
    // Remembered so that the frame in which the notice disappears is still presented once, which
    // takes it off the display.
    const bool noticeWasVisible = notice.visible != 0;
    notice.Update();

    UpdateByState();
    if (closeRequested) return;

    if ((notice.visible && notice.redrawRequest) || (noticeWasVisible && !notice.visible)) Draw(nullptr);
}

void CVKXXCoreBasic::UpdateByState()
{
    CSystemParameter& sp = GetSystemParameter();
    ScreenCompositor& compositor = GetScreenCompositor();
    const ScreenStateFlags& flags = GetScreenStateFlags();
    UDIB& main = compositor.Main();
    UDIB& backup = compositor.Backup();
    ISystemScreen* screen = flags.IsScreenOpen() ? screens.Current() : nullptr;
    const bool overlay = flags.IsOverlay();

    switch (sp.gameState) {
    case 0:
        if (screen) {
            screen->Update(main);
            if (sp.redrawAll) Draw(nullptr);
        } else {
            // A wait still pending is not the end of the script: it ends on
            // a later update and the script goes on then.
            const bool waiting = waitDeadline != kNoWait;
            if (!ExecuteScript() && !waiting) RequestClose();
        }
        break;
    case 1:
    case 3:
    case 9: {
        // A screen opened over a message wait or a choice is presented as
        // it redraws, as in the other states.
        if (screen) {
            screen->Update(main);
            if (sp.redrawAll) Draw(nullptr);
            break;
        }
        if (pendingUpdateWarning) {
            // Cleared before the message is shown, so one request gives one warning.
            pendingUpdateWarning = 0;
            ShowToPlayer(u"画面更新が必要な状態で入力待ちになりました\n");
        }
        const bool changed = UpdateScene();
        if (changed) RedrawRect(main, backup, sp.DirtyRect());
        // Under an overlay the scene still moves and is redrawn, but windows, choices and the
        // custom map get no input.
        if (!overlay) {
            UpdateWindowInput();
            if (sp.gameState == 3) choiceWindow.UpdateItems(main, backup);
            if (sp.gameState == 9 && customMap) customMap->Hover(main, backup);
        }
        if (sp.redrawAll || changed) Draw(nullptr);
        break;
    }
    case 2: {
        const bool changed = UpdateScene();
        if (changed) RedrawRect(main, backup, sp.DirtyRect());
        UpdateWindowInput();
        if (sp.redrawAll || changed) Draw(nullptr);
        // gameState is read again because the work above may have moved it from 2 to 1. The
        // message wait then begins in this same frame.
        if (sp.gameState == 1) BeginMessageWait();
        break;
    }
    case 4:
        // In this state the scene goes on moving but the windows take no input, and a frame
        // without changes is not presented.
        if (UpdateScene()) {
            RedrawRect(main, backup, sp.DirtyRect());
            Draw(nullptr);
        }
        break;
    case 6:
    case 7:
    case 8:
        // An open screen takes the place of the mode's own update, so the mode stands still until
        // it closes. Either one has to set redrawAll for its drawing to be presented here.
        if (screen) {
            screen->Update(main);
        } else if (sp.gameState == 6) {
            titleMode.Update(main);
        } else if (sp.gameState == 7 && mapMode) {
            mapMode->Update(main);
        } else if (sp.gameState == 8) {
            museumMode.Update(main);
        }
        if (sp.redrawAll) Draw(nullptr);
        break;
    default: break;   // 5 is never set
    }
}
