#pragma once
// CVKXXCoreBasic: the one object that runs the game. It owns the game state's
// handlers, the system screens, the modes, the choice window and the system
// buttons, runs the per-frame update and is the only receiver of input. Every
// operation is virtual, in the slot order of the interface, and the core's
// own operations call each other through the virtual table, so a derived
// class (a test) can replace any of them.
//
// The operations are spread over several files by group:
//   CoreBasic.cpp  construction, Init, Release, Resize, Update, Draw, quit
//   CoreInput.cpp  PushButton, InputKey, TouchGesture, MouseMoved
//   CoreScript.cpp, CoreMessage.cpp, CoreCommands.cpp  the script executor,
//                  messages, waits, skip, auto, fades, the text commands
//   CoreActions.cpp, CoreSave.cpp  button actions, screens and modes, saving
//
// A close of the program asked for inside an operation (a confirmed quit,
// the script's end) is only posted: the window is destroyed, and the core
// deleted, after the operation has returned (RequestClose).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/DIB.h"
#include "core/IVKXXCore.h"
#include "core/Interpreter.h"
#include "platform/Geometry.h"
#include "scene/Select.h"
#include "scene/SystemButton.h"
#include "screens/ScreenRegistry.h"
#include "modes/CustomMap.h"
#include "modes/MapMode.h"
#include "modes/ModeProtocol.h"
#include "modes/MuseumMode.h"
#include "modes/TitleMode.h"

class ByteReader;
class ByteWriter;
class CMessageWindow;
class IWindowWithSystemButtons;

class CVKXXCoreBasic : public IVKXXCore {
public:
    // The special values of the wait deadline.
    static constexpr uint32_t kNoWait = 0;
    static constexpr uint32_t kWaitAtOnce = 1;            // ends on the next update
    static constexpr uint32_t kWaitUntilIdle = 0xFFFFFFFFu;

    CVKXXCoreBasic();
    ~CVKXXCoreBasic() override;                                 // 0
    CVKXXCoreBasic(const CVKXXCoreBasic&) = delete;
    CVKXXCoreBasic& operator=(const CVKXXCoreBasic&) = delete;

    // ---- IVKXXCore ----
    bool Init() override;                                       // 1
    void Release() override;                                    // 2
    void AllocateScreenBuffers(int32_t width, int32_t height) override;   // 3
    void Resize(int32_t width, int32_t height) override;        // 4
    void Update() override;                                     // 5
    void Draw(UDIB* target) override;                           // 6
    void PushButton(char16_t action) override;                  // 7
    void InputKey(char16_t character) override;                 // 8
    void TouchGesture(int32_t gesture) override;                // 9
    void MouseMoved(int32_t dx, int32_t dy) override;           // 10
    bool IsFading() override;                                   // 11
    void ConfirmQuit() override;                                // 12
    void QuitReplay() override;                                 // 13
    void DeveloperReport() override;                            // 14
    void CopyBacklogToClipboard() override;                     // 15
    // 16 to 23 (fps and the flags) are the interface's own.
    void SnapshotBuffers() override;                            // 24
    bool SaveSystemData() override;                             // 25
    bool LoadSystemData() override;                             // 26
    bool SaveGame(int32_t slot) override;                       // 27
    bool LoadGame(int32_t slot) override;                       // 28

    // ---- Button actions ----
    virtual void SkipAction();                                  // 29
    virtual void AutoAction();                                  // 30
    virtual void VoiceAction();                                 // 31
    virtual void QuickSaveAction();                             // 32
    virtual void QuickLoadAction();                             // 33
    virtual void SaveAction();                                  // 34
    virtual void LoadAction();                                  // 35
    virtual void ConfigAction();                                // 36
    virtual void StatusAction();                                // 37
    virtual void LogAction();                                   // 38
    virtual void ViewAction();                                  // 39
    virtual void ViewUpAction();                                // 40
    virtual void ViewMiddleAction();                            // 41
    virtual void ViewDownAction();                              // 42
    virtual void DressAction();                                 // 43
    virtual void AutoExAction();                                // 44
    virtual void CutInAction();                                 // 45
    virtual void HoldMenuAction();                              // 46
    virtual void HoldInfoAction();                              // 47
    virtual void SimpleViewAction();                            // 48
    virtual void SimpleStripAction();                           // 49
    virtual void CloseOverlay();                                // 50
    virtual void OpenOverlay();                                 // 51
    // Null: the main buffer.
    virtual bool Snapshot(UDIB* image);                         // 52

    // ---- Script, messages, waits, fades ----
    // False: the script cannot go on (its end or a fatal error), or a wait
    // deadline is pending (the script is not run then).
    virtual bool ExecuteScript();                               // 53
    virtual bool ScriptTimingLog(const char16_t* text);         // 54
    // The command text and its string index (the key of the compiled cache).
    virtual bool SystemCommand(const char16_t* text, int32_t stringIndex);   // 55
    virtual void Redraw(UDIB& main, UDIB& backup);              // 56
    virtual bool RedrawRect(UDIB& main, UDIB& backup, const Rect& area);   // 57
    virtual void FadeStart(int32_t type, double lengthMs);      // 58
    virtual void FadeStep();                                    // 59
    virtual void FadeEnd();                                     // 60
    virtual void SendThumbnailToMonitor();                      // 61
    virtual void SendSoundStateToMonitor();                     // 62
    // text, name and face are string indices (name and face -1: none);
    // voices holds voiceCount string indices (null when there are none).
    virtual void ShowMessage(uint8_t flag, int32_t text, int32_t name, int32_t voiceCount, int32_t face,
                             const int32_t* voices);            // 63
    virtual void FinishMessage();                               // 64
    virtual bool ReturnToTitle();                               // 65
    virtual void ResetSoundState();                             // 66
    virtual void BeginMessageWait();                            // 67
    virtual void EndMessageWait();                              // 68
    virtual void ClearSkip();                                   // 69
    virtual void CheckCtrlSkip();                               // 70
    virtual void ClearAuto();                                   // 71

    // ---- Save data, screens and modes ----
    virtual void CaptureThumbnail(bool withWindows);            // 72
    virtual void AutoSave();                                    // 73
    virtual bool SetupCustomInfoWindows();                      // 74
    // -1 the key is missing, 1 the value does not have five fields, 2 no
    // window has the id, 0 the button was added.
    virtual int32_t AddSystemButton(const char16_t* section, const char16_t* key, int32_t typeCode,
                                    int32_t action, std::vector<std::u16string>& scratch);   // 75
    virtual void RunButtonAction();                             // 76
    virtual int32_t OpenScreen(int32_t id);                     // 77
    virtual int32_t OpenScreenByScript(int32_t id, int32_t page);   // 78
    virtual void ScreenDecide(bool cancel);                     // 79
    virtual bool OpenChoice();                                  // 80
    virtual bool ChoiceDecide();                                // 81
    virtual bool EnterTitle();                                  // 82
    virtual bool TitleDecide();                                 // 83
    virtual bool EnterMap();                                    // 84
    virtual bool MapDecide(bool cancel);                        // 85
    virtual bool EnterCustomMap();                              // 86
    virtual bool CustomMapDecide();                             // 87
    virtual bool EnterMuseum();                                 // 88
    virtual int32_t MuseumDecide();                             // 89
    virtual bool LeaveMuseum();                                 // 90
    virtual bool EndSceneReplay();                              // 91
    virtual bool MuseumInput(bool cancel);                      // 92

    // ---- Helpers (not slots) ----
    // Posts the window's close without asking (once); the close is carried
    // out by the message loop after the running operation has returned.
    void RequestClose();
    bool CloseRequested() const { return closeRequested; }
    // now + ms as a wait deadline, never one of the special values.
    static uint32_t DeadlineAfter(uint32_t now, uint32_t ms);
    // True once the clock has reached the deadline (wrapping difference;
    // kWaitAtOnce has always passed).
    static bool DeadlinePassed(uint32_t deadline, uint32_t now);

    // ---- Data model ----
    CMessageWindow* messageWindow = nullptr;      // the window "mesg"
    std::vector<uint8_t> thumbnailPixels;         // width x height x 4 of the next save's picture
    SystemButtonTable systemButtons;
    int32_t hoveredButton = -1;                   // type code under the pointer, -1 none
    ScreenRegistry screens;
    USelect choiceWindow;                         // game state 3
    CTitleMode titleMode;                         // game state 6
    // The map mode (7), the museum (8) and the custom map (9) are members here
    // once they are built; until then their game states do nothing.
    int32_t fadeType = 0;
    double fadeLength = 0.0;                      // ms; > 0 while a fade runs
    uint32_t fadeStart = 0;
    int32_t fadeStep = 0;
    uint8_t messageRead = 0;
    uint8_t pendingUpdateWarning = 0;
    int32_t bgmIndex = -1;                        // string index of the playing music, -1 none
    std::vector<int32_t> soundList;               // looping sounds the script started
    std::map<int32_t, int32_t> backgroundVoices;  // speaker id -> string index
    std::map<int32_t, float> voicePans;           // speaker id -> pan
    std::vector<int32_t> speakingVoices;          // speaker ids the message wait waits for
    uint32_t autoWait = 0;                        // ms the message stays before auto advance
    uint32_t waitDeadline = kNoWait;
    uint32_t cursorHideDeadline = 0;              // 0 while the cursor is hidden
    uint32_t autoExRemaining = 0;
    uint32_t autoExLastTick = 0;
    int32_t messageRepeatCount = -1;              // set by "sync"
    uint8_t backlogOffset = 0;
    uint8_t pushGuard = 0;                        // one action per frame
    CompiledCommandCache compiledCommands;        // string index -> compiled "system" text
    std::map<uint32_t, std::vector<IWindowWithSystemButtons*>> followerWindows;   // window id -> followers
    bool closeRequested = false;
    // Set once Init has read (or tried to read) the system data: only then
    // does Release write it, so a start that failed earlier never puts the
    // defaults over the player's saved settings.
    bool systemDataRead = false;

    // ---- Members of the museum ----
    CMuseumMode museumMode;                       // game state 8
    bool EnterFullScreenMode(int32_t state, IExtraSystemMode& mode);
    void ShowEnteredMode();

    // ---- Members of the script executor ----
    // Milliseconds since the mark of "begin count" (0 without a counter).
    double ElapsedMilliseconds();
    uint64_t countMark = 0;                       // counter value of "begin count"
    uint64_t counterFrequency = 0;                // read once, ticks a second
    // Label markers and cached commands one frame's script run carries out at
    // most before it yields (a script looping over markers alone must not
    // hang the frame).
    static constexpr int32_t kMaxContinuations = 4096;

    // ---- Members of the actions and save data ----
    // The map mode (7) and the custom map (9) as the core drives them; not
    // owned, null until they are built (their states cannot be entered).
    IMapMode* mapMode = nullptr;
    ICustomMap* customMap = nullptr;
    // ---- The map modes: what mapMode and customMap point at ----
    CMapMode mapModeObject;                       // game state 7
    UCustomMap customMapObject;                   // game state 9
    // The museum's playlists in the system data, between the window holds
    // and the chart flags (the core points them at the museum; unset, nothing is written).
    std::function<void(ByteWriter&)> writePlaylists;
    std::function<bool(ByteReader&)> readPlaylists;
    int32_t snapshotCounter = 0;                  // numbers the snapshots of this run
    int32_t stripLevel = 0;                       // the simple strip action's level
    bool stripTableRead = false;
    std::vector<int32_t> stripTable;              // ["system button"]["simple strip table"]
    // The slot body after the summary (the parts from the system parameters'
    // slot part to the chart's) written from the running game, and read back
    // into it; a body that does not read whole leaves the game as it was.
    bool WriteSlotBody(ByteWriter& out);
    bool ReadSlotBody(ByteReader& in);
    // Skip (button 0) or auto (button 1) begins while a message waits.
    void StartSkipOrAuto(int32_t typeCode, uint32_t bit);
    // The decide action taken by an open screen, the overlay or a hovered
    // button before a choice or the custom map sees it; true when taken.
    bool DecideOverScene();
    // Runs the button action of an operation slot (29 to 49); others nothing.
    void RunCoreAction(int32_t slot);
    // The free-sight focus after a view-mode change (set by the free-sight
    // screen; unset: nothing).
    std::function<void()> updateFreeSightFocus;

protected:
    // The layer and window managers' frame; true when something changed.
    bool UpdateScene();
    // The hover pass over the windows' buttons.
    void UpdateWindowInput();
    void ShowCursorNow();
    void HideCursorNow();
    // The screens whose buttons exist; the later screens register here.
    void RegisterSystemScreens();
    // Points the hooks of the players, windows, screens and layers at this core.
    void ConnectHooks();
    void UpdateByState();

    // ---- Script executor helpers ----
    // One opcode that ends the frame's script run; its result.
    bool RunOpcode(int32_t opcode, const uint8_t* operands);
    // The string of a text argument; null (with a log line naming the
    // opcode) when the index resolves to none.
    const char16_t* ScriptString(int32_t opcode, int32_t index);
    void UpdateScreen(int32_t type, int32_t tenths);
    void MoveCamera(int32_t kind, int32_t tenths, int32_t a, int32_t b);
    void ShowWindowByScript(int32_t window, bool show);
    void StartChoice();
    void StartWait(int32_t kind, int32_t tenths);
    // A layer opcode's image failure, shown while debug flag B is set.
    void ShowImageFailure(const char16_t* format, const char16_t* name);
    // The text commands' parts (CoreCommands.cpp).
    void OpenScreenCommand(std::u16string_view rest);
    void PanCommand(std::u16string_view rest);
    void AnimatedCommand(std::u16string_view rest);
    void RandomCommand(std::u16string_view rest);
    void RandomBackgroundCommand();
    void PercentageCommand(std::u16string_view rest);
    void SceneCommand(std::u16string_view rest, bool get);
};
