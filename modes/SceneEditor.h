#pragma once
// The bust-up scene editor: the museum's page 3, where the player composes a
// scene as a comic panel (a background or event CG, one bust-up per
// configured character, a message window with name and text, free balloon
// messages), keeps scenes in slot files and exports up to four of them as
// one picture.
//
// The editor is a plain object held by value in the museum. It owns its
// layout document, images and records and draws the scene through the
// global layer manager, the message window "mesg" and the system
// parameters. The frame (this class's own operations) loads the layout,
// dispatches input to the current tab, redraws through the dirty rectangle,
// shows the help banners and resets the scene on every entry. The four tabs:
//   0 "bg_select"    BackgroundSelectTab  background or event CG choice
//   1 "setting_bu"   BustupSettingTab     characters, order, switches
//   2 "edit_message" MessageEditTab       message window and free messages
//   3 "data_store"   SlotStoreTab         slot files and picture output
//
// Hover ids: frame 120..123 the tab buttons, 124 leave; tab 0 0..n-1
// thumbnails, 256 and up page buttons, 512 the scroll bar while dragged;
// tab 1 0 panel, 2 order up, 3 order down, 4 position pointer, 80 + i on/off
// and 100 + i icon of order position i, 128 and up the free-sight control,
// 256 x (j + 1) + k option k of switch j; tab 2 0..n-1 sub menu, n..n+4
// command row, 64 name box, 65 text box, 256 empty space in free-message
// mode, 4096 + i free message i; tab 3 0..slots-1 slots, slots + k panel k,
// 100 output, 101 clear, 110..112 the command menu. -1 none; -2 makes the
// next frame recompute the hover states and redraw.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/DIB.h"
#include "base/FontHolder.h"
#include "base/ValueTree.h"
#include "modes/ColorPicker.h"
#include "modes/GridScrollBar.h"
#include "modes/SceneEditorRecords.h"
#include "modes/ScreenRect.h"
#include "platform/Geometry.h"
#include "scene/ThumbnailBuilder.h"
#include "screens/FreeSight.h"

class CMessageWindow;
class CVKXXObjectManagerBasic;
class BustupSceneEditor;

// ---------------------------------------------------------------- tab 0 (background)
// Pages of background and event-CG thumbnails, the variant list of one CG
// entry, page buttons in two groups.
struct BackgroundSelectTab {
    explicit BackgroundSelectTab(BustupSceneEditor& owner) : editor(owner) {}

    bool Init(const ValueNode* node);
    // Also the canvas rebuild after a selection change.
    void Enter();
    bool Update(int32_t& hoverId, int32_t x, int32_t y);
    // hoverId is this frame's control (its thumbnail is drawn bright);
    // refresh (or a hover id of -2) marks the frame after an action.
    void Draw(UDIB& target, int32_t hoverId, bool refresh = false);
    bool Click();

    BustupSceneEditor& editor;
    UDIB canvas;      // base, thumbnails and bar drawn once per rebuild
    UDIB base;        // sub-image k >= 1 frames thumbnail k - 1
    UDIB barBase;
    GridScrollBar scrollBar;
    UDIB numberFont;  // cells 0..9 digits, 10 the slash
    Point numberStep{};
    std::vector<UDIB> pageButtons[2];   // group 1 backgrounds, group 2 CG pages
    std::vector<Point> thumbPositions;  // its length: thumbnails per page
    uint8_t variantList = 0;            // the variants of one CG entry are shown
    int32_t lastShownCode = -1;         // -1 forces a rebuild
    std::deque<ThumbnailEntry> backgroundThumbnails;
    std::deque<ThumbnailEntry> variantThumbnails;
    // (tab 0's own additions below)
    static constexpr uint8_t kKindBackground = 0, kKindCG = 1;
    static constexpr uint8_t kNoChoice = 255;   // index after a page change, variant while the list is open

    // Every page button to 1, then button k of group g (0 or 1) to 3.
    void SetPageButtons(int32_t group, int32_t k);
    // The jobs of what is shown: the page's or the variant list's.
    std::deque<ThumbnailEntry>& ShownJobs() { return variantList ? variantThumbnails : backgroundThumbnails; }
    // The first entry of the visible rows (0 outside the variant list).
    int32_t FirstShown() const;
    // An entry that can be hovered and clicked.
    bool Selectable(int32_t entry);
    // The base, the visible slots and, in the variant list, the bar base.
    void DrawCanvas();
    // One entry into its slot, when the slot is visible.
    void DrawSlot(UDIB& target, int32_t entry, bool hovered);
    // A slot of the canvas drawn again over what lies under it, so the
    // loading frames do not pile up and a failed one leaves nothing.
    void RedrawCanvasSlot(int32_t entry);
};

// ---------------------------------------------------------------- tab 1 (bust-up settings)
struct BustupSettingTab {
    explicit BustupSettingTab(BustupSceneEditor& owner) : editor(owner) {}

    bool Init(const ValueNode* node);
    void Enter();
    bool Update(int32_t& hoverId, int32_t x, int32_t y, bool& redraw);
    void Draw(UDIB& target);
    bool Click();

    BustupSceneEditor& editor;
    UDIB base;           // the panel; an opaque pixel is hover id 0
    UDIB orderUp;        // 1 normal, 2 hovered
    UDIB orderDown;
    UDIB onOffButton;    // its cell is the character's state
    UDIB posPointer;     // 1 hovered, else 0
    UDIB switchButton;   // option: 0 normal, 1 chosen, 2 not available
    Rect posRegion{};    // left, top, right = x + width, bottom = y + height
    // (tab 1's own additions below)
    static constexpr int32_t kPanel = 0, kOrderUp = 2, kOrderDown = 3, kPosition = 4;
    static constexpr int32_t kOnOffBase = 80, kIconBase = 100, kSwitchBase = 256;
};

// ---------------------------------------------------------------- tab 2 (message editing)
struct MessageEditTab {
    explicit MessageEditTab(BustupSceneEditor& owner) : editor(owner) {}

    bool Init(const ValueNode* node);
    void Enter();
    bool Update(int32_t& hoverId, int32_t x, int32_t y);
    void Draw(UDIB& target);
    bool Click();

    BustupSceneEditor& editor;
    std::vector<UDIB> subMenu;   // 0 message-window mode, 1 free-message mode
    // "fontsize", "fontcolor", "typesetting", "balloon", "delete"; its value
    // is the mode (0 message window, 1 free messages).
    ButtonRow commandRow;
    int32_t currentFreeMessage = -1;
    uint8_t dragArmed = 0;
    int32_t dragX = -1;
    int32_t dragY = -1;
    DIBRect caret{};
    uint8_t caretShown = 0;
    uint8_t caretOn = 0;        // blink phase
    uint32_t caretTime = 0;     // last blink
    FontHolder horizontalFont;
    FontHolder verticalFont;    // "@" + the face
    // (tab 2's own additions below)
    static constexpr int32_t kNameBoxId = 64;
    static constexpr int32_t kTextBoxId = 65;
    static constexpr int32_t kEmptySpaceId = 256;
    static constexpr int32_t kFreeMessageBase = 4096;
    enum Command : int32_t { kFontSize = 0, kFontColor = 1, kTypesetting = 2, kBalloon = 3, kDelete = 4, kCommands = 5 };
    enum Mode : int32_t { kWindowMode = 0, kFreeMode = 1 };
    // The caret where the last refresh left it: a key that only moves it
    // still redraws.
    int32_t shownCaretLine = 0;
    int32_t shownCaretColumn = 0;
    // The composition the message layer shows: the layer is drawn again when
    // the input method changes it, as that does not touch the entry.
    ImeComposition shownComposition;

    // The active entry when it is one of this tab's (the two entries of the
    // message window or the current free message's lines), else null.
    SceneTextEntry* ActiveEntry() const;
    FreeMessage* CurrentMessage();
    int32_t Mode() const { return commandRow.value; }
    int32_t CommandBase() const { return int32_t(subMenu.size()); }
    void SetSubMenuStates(uint32_t first, uint32_t second);
    // The command row with its bottom at (x, y), kept on the screen.
    void PlaceCommandRow(int32_t x, int32_t y);
    // The command row above the caret, shown.
    void ShowCommandRowAtCaret();
    void EnterWindowMode();
    void EnterFreeMode();
    // The holder a message of that writing is drawn with.
    FontHolder* FontFor(bool vertical);
    bool FreeCommand(int32_t command);
    void WindowCommand(int32_t command);
    bool HoverFreeMessages(int32_t x, int32_t y, int32_t& id);
};

// ---------------------------------------------------------------- tab 3 (data store)
struct SlotStoreTab {
    explicit SlotStoreTab(BustupSceneEditor& owner) : editor(owner) {}

    bool Init(const ValueNode* node);
    void Enter();
    bool Update(int32_t& hoverId, int32_t x, int32_t y);
    void Draw(UDIB& target);
    bool Click();

    BustupSceneEditor& editor;
    UDIB baseImage;
    UDIB panelOverlay;          // "komaban", over a four-panel picture
    ButtonRow commandMenu;      // "save", "load", "toslot" (110..112), vertical
    Point menuOffset{};         // of the menu's base image
    UDIB output;                // 100
    UDIB clear;                 // 101
    std::vector<Point> slotPositions;    // one per slot
    std::vector<Point> panelPositions;
    int32_t selectedSlot = -1;
    std::vector<SlotThumbnail> slotThumbnails;
    std::vector<int32_t> panels;         // slot numbers, at most 4
    // (tab 3's own additions below)
};

// Where LoadSceneSlot puts what it reads: the editor's own members, or
// temporaries when a slot is only drawn.
struct SceneSlotDestinations {
    int32_t* storedBackground = nullptr;
    std::vector<SceneCharacter>* characters = nullptr;
    std::vector<CharacterOrderEntry>* order = nullptr;
    MessageWindowRecord* messageWindow = nullptr;
    std::vector<FreeMessage>* freeMessages = nullptr;
    UDIB** messageLayer = nullptr;   // the new "transparent" layer's image
};

class BustupSceneEditor {
public:
    static constexpr int32_t kTabs = 4;
    static constexpr int32_t kMenuBase = 120;         // 120..123 tabs
    static constexpr int32_t kLeave = 124;
    static constexpr int32_t kPageButtonBase = 256;   // tab 0's page buttons
    static constexpr int32_t kScrollBarId = 512;      // tab 0's scroll bar while dragged
    static constexpr int32_t kFreeSightBase = 128;
    static constexpr int32_t kNotices = 5;            // "bg", "bu", "msgwnd", "freemsg", "data"
    static constexpr uint32_t kNoticeFade = 500;      // ms each way
    static constexpr int32_t kRefresh = -2;

    BustupSceneEditor();
    ~BustupSceneEditor();
    BustupSceneEditor(const BustupSceneEditor&) = delete;
    BustupSceneEditor& operator=(const BustupSceneEditor&) = delete;

    // ---- frame ----
    // On entering page 3: the layout once per run, then the entry reset.
    // False: the editor does not run (the layout is tried again next time).
    bool Init();
    void Update(UDIB& target);
    // False: the player leaves the editor.
    bool Click();
    void Wheel(float delta);
    void SelectTab(int32_t tab);
    void ResetScene();
    // Notice k shown under id (once per run); out of range: none shown.
    void ShowNotice(int32_t k, int32_t id);
    // The notice being shown starts to fade out.
    void FadeOutNotice();
    // Closes the input method and clears the active text entry.
    static void CloseInputMethod();
    // The 4 selection bytes as one code (byte 0 the lowest).
    int32_t BackgroundSelectionCode() const;

    // ---- tab 0 (background) ----
    void ApplySceneBackground(int32_t index);
    // Before a bust-up is switched on (+1) or after one is switched off (-1).
    void RefreshBackgroundForCharacters(int32_t delta);
    // Characters whose state is below 2 (null: the editor's own).
    int32_t CountShownCharacters(const std::vector<SceneCharacter>* list = nullptr) const;
    static void RewriteBackgroundName(std::u16string& name);
    // Null manager: the global one.
    static void ApplyBackgroundByName(CVKXXObjectManagerBasic* manager, const std::u16string& name);
    static void ApplyEventCGLayers(CVKXXObjectManagerBasic* manager, const std::vector<ThumbnailLayerSpec>& layers);
    // "bu%02d%c%d%02d%d%c%02d" of the character's switches.
    std::u16string BustupPictureName(const SceneCharacter& character) const;
    bool ReloadSceneBustup();
    void DragSelectedBustup();
    void SelectPose(int32_t pose);   // 1-based
    void FindBustupVariant();
    bool ShowCharacterSwitches(int32_t orderPosition);
    void LayoutSwitchOptions(CharacterSwitch& sw, const SwitchLayout& layout, bool reset) const;
    void SetDressChoice(int32_t character, const std::vector<int32_t>& table, int32_t wearId, int32_t ngngIndex,
                        bool wearTableOnly) const;
    int32_t CurrentNgngIndex(int32_t character, int32_t wearId) const;

    // ---- tab 1 (bust-up settings) ----
    void SelectCharacter(int32_t orderPosition, bool fromIcon);
    void DrawCharacterSwitches(UDIB& target);
    // After a slot was loaded: no character selected, every icon plain, the
    // camera going back and the free-sight control taken from the loaded view.
    void ForgetCharacterSelection();

    // ---- tab 2 (message editing) ----
    void ActivateTextEntry(SceneTextEntry* entry);
    void SetEntryMetrics(int32_t sizeCode, SceneTextEntry& entry);
    void RefreshMessages();
    void BuildNameFromLines(MessageWindowRecord& record) const;
    void LayoutMessageText(MessageWindowRecord& record) const;
    static void BuildFreeMessageText(FreeMessage& message);
    void ComputeFreeMessageBox();
    void DrawMessageLayer(UDIB& image, std::vector<FreeMessage>& messages, bool windowTextPresent);
    void UpdateCaret();
    void BlinkCaret(UDIB& target);
    void InvertRect(UDIB& image, DIBRect rect) const;
    void AddFreeMessage();
    void SelectFreeMessage(int32_t index);
    void StartFreeMessageDrag(int32_t x, int32_t y);
    void PurgeEmptyFreeMessages();

    // ---- tab 3 (data store) ----
    // "buex_ds%02d.dat" in the save folder; false for a negative slot.
    bool SlotFilePath(int32_t slot, std::u16string& path) const;
    bool SaveSceneSlot(int32_t slot, SlotThumbnail& thumbnail);
    // Null target: into the editor and the live scene; else the slot's scene
    // drawn into target, the editor untouched.
    bool LoadToObjectManager(int32_t slot, UDIB* target);
    bool LoadSceneSlot(CVKXXObjectManagerBasic& manager, const std::u16string& path,
                       const SceneSlotDestinations& destinations);
    bool ReadSlotThumbnail(int32_t slot, UDIB& image) const;
    bool SaveScenePicture();

    // ================================================================ frame members
    uint8_t layoutLoaded = 0;
    int32_t currentTab = 0;
    int32_t hoverId = -1;
    ValueDocument layout;
    std::vector<UDIB> menuButtons;   // "main_menu": button i is 120 + i
    UDIB loading;                    // drawn in place of a thumbnail being built
    std::vector<NoticeEntry> notices;
    NoticeEntry* currentNotice = nullptr;
    uint32_t noticeTime = 0;         // start of the running fade
    uint8_t noticeFading = 0;        // a fade runs (a clock may well read 0)
    int32_t noticeId = -1;
    uint8_t backgroundSelection[4] = {};   // kind, page, index, variant
    int32_t appliedBackground = 0;
    int32_t storedBackground = 0;
    ThumbnailJobOwner thumbnailJobs;
    // Screen width and height (full), thumbnail ratio, thumbnail width and
    // height (reduced): the size block of every thumbnail request.
    ThumbnailGeometry sizes;

    // characters and their tables (tab 1's layout fills them)
    std::vector<SceneCharacter> characters;
    std::vector<CharacterOrderEntry> order;
    int32_t selectedCharacter = -1;   // order position
    std::vector<SwitchLayout> switchLayouts;   // pose, view, ngng, wear, under-wear, face
    std::u16string poseLetters;       // "pose_signature"
    std::u16string viewLetters;       // "view_signature"
    std::vector<int32_t> ngngTable;   // "ngng_convert_table"
    CFreeSightControl freeSight;      // tab 1, base code 128

    // messages (tab 2's layout fills them)
    UDIB* messageLayer = nullptr;     // the "transparent" layer's image
    CMessageWindow* messageWindow = nullptr;
    DIBRect nameBox{};
    DIBRect textBox{};
    MessageWindowRecord messageRecord;
    FreeMessage freeMessageTemplate;
    std::vector<FreeMessage> freeMessages;
    ColorPicker colorPicker;

    // tabs
    BackgroundSelectTab backgroundTab;
    BustupSettingTab settingTab;
    MessageEditTab messageTab;
    SlotStoreTab storeTab;

private:
    bool LoadLayout();
    void EnterEditor();
    // The notice fade for the hover id of this frame; true while one runs.
    bool AnimateNotice(int32_t id);
    int32_t HitMenu(int32_t x, int32_t y) const;
    // Hover states of the menu buttons below "selected"; true when one changed.
    bool SetMenuStates(int32_t id);
    bool TabUpdate(int32_t& id, int32_t x, int32_t y, bool& redraw);
    // id: this frame's hover id (the stored one is still the last frame's).
    void TabDraw(UDIB& target, int32_t id);
    bool TabClick();
    void TabEnter();
};
