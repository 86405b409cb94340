#pragma once
// The one global state object of the game: start-up settings, the script
// machine and interpreter, galleries, databases, chart, screen size, default
// font, cursor, dirty rectangle, user settings, game state and the dress
// table, with its parts of the system data and of a save slot.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"
#include "base/FontHolder.h"
#include "platform/Geometry.h"
#include "core/Chart.h"
#include "core/DataBase.h"
#include "core/Environment.h"
#include "core/Gallery.h"
#include "core/Interpreter.h"
#include "core/Script.h"
#include "core/ScriptDatabase.h"

class IObjectManager;

struct WearItem {
    uint8_t unlocked = 0;   // may be chosen on the dress-up screen
    uint8_t nude = 0;       // counts as a nude variant
    uint8_t worn = 0;       // worn now
};

// A part owned by another subsystem (the camera controller) that this
// object's slot part carries. The reader must leave its state alone when it
// fails; a reader that already applied is rolled back by reading back what
// the writer gave before.
struct ForeignPart {
    std::function<void(ByteWriter&)> write;
    std::function<bool(ByteReader&)> read;
    explicit operator bool() const { return write && read; }
};

class CSystemParameter : public CEnvironment {
public:
    CSystemParameter();
    ~CSystemParameter() override;
    CSystemParameter(const CSystemParameter&) = delete;
    CSystemParameter& operator=(const CSystemParameter&) = delete;

    // Parses "vkxx.cfg" and applies its start-up keys; false when the file
    // does not parse or the default font cannot be made.
    bool LoadConfiguration();
    // The configuration's keys alone, on the store as it stands.
    bool ApplyConfiguration();
    void ResetUserSettings(bool withWear);
    void ResetNewGame();
    void ClearWearFlags();
    void DebugUnlockAll();

    void ResetDirtyRect();
    void AddDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    Rect DirtyRect() const { return Rect{dirtyLeft, dirtyTop, dirtyRight, dirtyBottom}; }
    bool IsScreenEffectOn() const { return allEffects != 0 && effectLevel != 0; }
    bool IsEffectBitOn(int32_t n) const { return allEffects != 0 && n >= 0 && n < 32 && (uint32_t(effectBits) >> n & 1u); }
    uint8_t OptionAutoSelect(size_t t) const { return t < optionAutoSelect.size() ? optionAutoSelect[t] : 0; }
    std::u16string GetBackgroundName(size_t n) const { return n < backgroundNames.size() ? backgroundNames[n] : std::u16string(); }

    std::u16string SystemDataPath() const;
    std::u16string SlotPath(int32_t slot) const;
    // Base directory + "cache/" + the file name, the folder made on the way;
    // false (with a log line) when the folder cannot be made.
    bool EnsureCacheFolder(std::u16string& path, std::u16string_view fileName) const;
    double WearUnlockPercentage() const;
    bool SetThumbnailRatio(float ratio, int32_t width, int32_t height);
    bool UpdateCursorPosition();
    bool UpdateCursorFromTouch(int32_t x, int32_t y);
    int32_t GetFixedViewPosition(int32_t character, char16_t letter) const;
    // name -> (x, y) from a value-tree document of the anm resources.
    static bool LoadNamedPositions(std::map<std::u16string, Point>& map, const char16_t* fileName);

    void WriteSystemPart(ByteWriter& out) const;
    bool ReadSystemPart(ByteReader& in);
    void WriteSlotPart(ByteWriter& out) const;
    bool ReadSlotPart(ByteReader& in);
    void WriteDressState(ByteWriter& out) const;
    bool ReadDressState(ByteReader& in);

    // The database cells as the script and the interpreter bind them.
    IScriptDatabase* ScriptDatabase() { return &scriptDatabase; }

    const char16_t* commonFileFormat = u"%ssave\\common.dat";
    const char16_t* slotFileFormat = u"%ssave\\no%03d";
    std::u16string baseDirectory;
    char scriptDigest[32] = {};
    CScript script;
    UInterpreter interpreter;
    CCGGallery gallery;
    CThumbnail thumbnails;
    std::vector<std::u16string> backgroundNames;
    IObjectManager* layerManager = nullptr;   // set by the core at start-up
    UDataBase databases;          // the variable databases and the achievement table
    ValueTreeScriptDatabase scriptDatabase;
    CSceneChart chart;
    CSceneNames sceneNames;
    uint32_t eyePattern = 0;
    float eyeAnimeInterval = 0.0f;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t maskRatio = 5;
    FontHolder defaultFont;
    int32_t fontWidth = 0;
    int32_t fontHeight = 0;
    int32_t lineLength = 0;
    uint8_t fontEdge = 0;
    int32_t fontShadow = 0;
    float thumbnailRatio = 0.0f;
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;
    int32_t cursorX = -1;
    int32_t cursorY = -1;
    int32_t touchState = 0;
    int32_t dirtyLeft = 0;
    int32_t dirtyTop = 0;
    int32_t dirtyRight = 0;
    int32_t dirtyBottom = 0;
    uint8_t redrawAll = 0;
    uint8_t freeSightMode = 0;
    uint8_t aspectFitEnabled = 1;
    std::vector<int32_t> fixedPositions;
    std::map<int32_t, std::map<char16_t, std::vector<int32_t>>> fixedPositionMap;
    uint32_t forcedAnimeCount = 0;
    uint32_t forcedAnimeLevel = 1;
    uint8_t skipKeyFlag = 0;
    uint8_t voiceShownFlag = 0;
    std::map<std::u16string, Point> anchorPositions;
    // "camera pos db", kept here for the camera controller.
    std::map<std::u16string, Point> cameraPositions;

    // User settings (system data).
    int32_t lastSlot = 0;
    int32_t slotSortOrder = 0;
    int32_t screenMode = 0;
    uint8_t aspectState = 0;
    int32_t effectLevel = 1;
    int32_t reservedSetting = 0x7FFFFFFF;
    float autoSpeed = 0.5f;
    float textSpeed = 0.5f;
    uint32_t messageBgColor = 0;
    int32_t effectBits = -1;
    uint8_t effectSetting1 = 1;
    uint8_t effectSetting2 = 1;
    uint8_t effectSetting3 = 1;
    uint8_t cutIn = 0;
    uint8_t autoEx = 0;
    uint8_t effectSetting4 = 1;
    uint8_t effectSetting5 = 0;
    uint8_t allEffects = 1;
    uint8_t modeSetting = 0;
    uint8_t skipUnread = 0;
    uint8_t voiceMode = 0;

    std::vector<uint8_t> mapFlags = std::vector<uint8_t>(2, 0);
    std::vector<uint8_t> optionAutoSelect = std::vector<uint8_t>(2, 0);
    int32_t gameState = 0;
    float freeSightValue = 0.0f;
    int32_t viewMode = 0;
    int32_t dressCharacter = 0;
    std::vector<std::vector<WearItem>> wearTable;
    std::u16string sceneText;
    uint8_t newGame = 0;

    // Seams to the subsystems that own them: the camera controller's state
    // (first field of the slot part) and its reset on a new game, and the
    // volumes that a settings reset puts back.
    ForeignPart cameraPart;
    std::function<void()> resetCamera;
    std::function<void()> resetVolumes;

private:
    // The wear table's lists, one byte of each item (unlocked or worn).
    void WriteWear(ByteWriter& out, uint8_t WearItem::*field) const;
    bool ParseWear(ByteReader& in, std::vector<std::vector<uint8_t>>& staged) const;
    void ApplyWear(const std::vector<std::vector<uint8_t>>& staged, uint8_t WearItem::*field);
};

// The one global state object, created on first use (tests replace or reset
// it through ProcessWide<CSystemParameter>).
CSystemParameter& GetSystemParameter();
