/*
 * Keeps the program's shared settings and game state in one process-wide object and moves them
 * between the configuration, the running game and saved data. Applying the configuration sizes the
 * wear and option tables, and the readers later measure saved data against those sizes, so it has
 * to come before any load. Saved data comes in a system part and a slot part; neither carries
 * field tags, so each reader must take the fields in exactly the order its writer puts them out.
 * The readers parse into locals first, commit at the end, and use snapshots to put back pieces
 * that change while being read.
 */
#include "core/SystemParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/Config.h"
#include "base/Format.h"
#include "base/GraphicsUtil.h"
#include "base/Log.h"
#include "base/MainWindow.h"
#include "base/Singleton.h"
#include "platform/Text.h"
#include "base/ValueTree.h"
#include "platform/FileSystem.h"

namespace {

// A wear list holds at most this many items, whatever the configuration says.
constexpr int32_t kMaxWearItems = 0x10000;

const CFG::UValue& Key(std::u16string_view section, std::u16string_view key)
{
    return ConfigValue(section, key);
}

// The prefix counts UTF-16 units, not bytes: a text of 5 units stores 5 and then 10 bytes.
// ReadSlotPart reads the scene text back the same way.
void WriteUnits(ByteWriter& out, const std::u16string& text)
{
    out.I32(int32_t(text.size()));
    out.Units(text);
}

// Runs a foreign reader; on a later failure the caller puts the snapshot back.
std::vector<uint8_t> Snapshot(const std::function<void(ByteWriter&)>& write)
{
    ByteWriter out;
    write(out);
    return out.Take();
}

// The result of the read is dropped, since the bytes come from the writer that matches this
// reader.
void Restore(const std::vector<uint8_t>& snapshot, const std::function<bool(ByteReader&)>& read)
{
    ByteReader in(snapshot);
    read(in);
}

// The font services keep statics that are made when the first font is, after
// the process-wide object; its font is let go at exit before they are gone.
void ReleaseDefaultFontAtExit()
{
    if (ProcessWide<CSystemParameter>::Exists()) GetSystemParameter().defaultFont.Release();
}

} // namespace

// The interpreter is given the addresses of two members, so they must stay where they are for as
// long as it runs. The database view has no root yet; ApplyConfiguration sets it once the variable
// database is read.
CSystemParameter::CSystemParameter()
{
    interpreter.Attach(&script, &scriptDatabase);
}

// The holder is cleared only when it still points at this object's font; a holder set to another
// font is left alone.
CSystemParameter::~CSystemParameter()
{
    if (GetDefaultFontHolder() == &defaultFont) SetDefaultFontHolder(nullptr);
}

CSystemParameter& GetSystemParameter()
{
    return ProcessWide<CSystemParameter>::Get();
}

// The file in the working folder is required, while the one in the base directory is optional and
// its result is ignored. The file name is appended directly, so a base directory that is not empty
// has to end with a separator.
bool CSystemParameter::LoadConfiguration()
{
    ConfigStore& store = GetConfigStore();
    if (!ParseConfigFile(store, u"vkxx.cfg")) return false;
    if (!baseDirectory.empty()) ParseConfigFile(store, baseDirectory + u"vkxx.cfg");
    return ApplyConfiguration();
}

// Returns false only for an incomplete default font section or a font that cannot be created. By
// then the log, screen size and databases have already been set up. Failed database loads do not
// stop it; for two of them the outcome is kept in a flag that later code tests.
bool CSystemParameter::ApplyConfiguration()
{
    // The log first, so that everything after it can report.
    ULog* log = GetLog();
    if (const char16_t* name = Key(u"log", u"name").AsText()) log->Open((baseDirectory + name).c_str());
    if (log->IsOpen()) {
        const char16_t* level = Key(u"log", u"level").AsText();
        const std::u16string_view l = level ? level : u"";
        // Debug gives 2, warning gives 1, and any other or missing level gives 0.
        log->SetLevel(EqualsNoCase(l, u"debug") ? 2 : EqualsNoCase(l, u"warning") ? 1 : 0);
    }

    const ConfigSection* main = FindConfigSection(u"main window");
    screenWidth = ConfigValue(main, u"width").AsInt();
    screenHeight = ConfigValue(main, u"height").AsInt();
    // Special images, reductions and the screen tile take this size too.
    SetGraphicsScreenSize(screenWidth, screenHeight);
    maskRatio = ConfigValue(main, u"mask ratio").AsInt();
    if (maskRatio == 0) maskRatio = 5;
    databases.variableDbLoaded = databases.LoadVariableDatabase(ConfigValue(main, u"db name").AsText());
    // Has to follow LoadVariableDatabase, which supplies the root. Setting the root also discards
    // the table views made for an earlier tree.
    scriptDatabase.SetRoot(databases.variableDb.root);
    databases.achievementDbLoaded = databases.LoadAchievementDb(ConfigValue(main, u"achievement db").AsText());
    LoadNamedPositions(anchorPositions, ConfigValue(main, u"anchor db").AsText());
    LoadNamedPositions(cameraPositions, ConfigValue(main, u"camera pos db").AsText());
    chart.LoadChartDb(ConfigValue(main, u"chart db").AsText());
    sceneNames.LoadSceneNameDb(ConfigValue(main, u"scene name db").AsText());

    const ConfigSection* font = FindConfigSection(u"default font");
    const int32_t size = ConfigValue(font, u"size").AsInt();
    const int32_t width = ConfigValue(font, u"width").AsInt();
    const int32_t height = ConfigValue(font, u"height").AsInt();
    int32_t weight = ConfigValue(font, u"weight").AsInt();
    const int32_t lines = ConfigValue(font, u"line length").AsInt();
    const char16_t* face = ConfigValue(font, u"fontface").AsText();
    const char16_t* eudc = ConfigValue(font, u"eudcfontface").AsText();
    // Sizes, line length and the eudc face have no fallback, unlike the weight and the main face
    // below.
    if (size == 0 || width == 0 || height == 0 || lines == 0 || !eudc) return false;
    if (weight == 0) weight = 400;
    if (!face) face = u"ＭＳ ゴシック";
    if (!defaultFont.Create(size, weight, face, eudc)) return false;
    SetDefaultFontHolder(&defaultFont);
    // The static initialiser registers the handler once per process, even if the configuration is
    // applied again. Exit handlers run in reverse order of registration, so registering after
    // Create lets the font go before statics built during Create are destroyed.
    static const bool releaseAtExit = std::atexit(ReleaseDefaultFontAtExit) == 0;
    (void)releaseAtExit;
    fontWidth = width;
    fontHeight = height;
    lineLength = lines;
    fontEdge = ConfigValue(font, u"edge").GetBool() ? 1 : 0;
    fontShadow = ConfigValue(font, u"shadow").AsInt();
    ResetDirtyRect();

    // ReadSystemPart reads exactly as many bytes as this table holds, so changing the 2 changes
    // the layout of the system data.
    optionAutoSelect.assign(2, 0);
    mapFlags.assign(optionAutoSelect.size(), 0);

    if (const ConfigSection* bustup = FindConfigSection(u"bustup setting")) {
        // Counts characters from 1 up to the first missing key: with keys for ch1, ch2 and ch4 the
        // table gets two lists.
        size_t characters = 0;
        while (bustup->HasKey(FormatText(u"ch%d max wear no", int32_t(characters + 1)))) ++characters;
        if (characters > 0) wearTable.assign(characters, {});
        for (size_t c = 1; c <= wearTable.size(); ++c) {
            const int32_t maxWear = ConfigValue(bustup, FormatText(u"ch%d max wear no", int32_t(c))).AsInt();
            if (maxWear == 0) break;
            // The setting is the highest item number, so the list needs one more entry: 5 gives
            // items 0 to 5, six in all. A value of -1 or lower gives an empty list, and 65536 or
            // more is held to 65536 items. Clamping before adding 1 also keeps the largest int32
            // value from overflowing.
            int32_t items = std::clamp(maxWear, -1, kMaxWearItems - 1) + 1;
            if (maxWear >= kMaxWearItems)
                LogWrite(1, u"CSystemParameter::LoadConfiguration : ch%d max wear no が大きすぎます : %d\n", int32_t(c), maxWear);
            wearTable[c - 1].assign(size_t(items), WearItem{});
        }
        eyePattern = ConfigValue(bustup, u"eye pattern").AsUnsigned();
        eyeAnimeInterval = ConfigValue(bustup, u"eye anime interval").AsFloat();
    }

    if (const ConfigSection* sight = FindConfigSection(u"free-sight screen")) {
        freeSightMode = ConfigValue(sight, u"mode").GetBool() ? 1 : 0;
        if (freeSightMode) {
            ConfigValue(sight, u"fixed position").AsIntList(fixedPositions);
            // Looks for keys from "fixed position01a" to "fixed position09c". Only lists with
            // entries are stored, so a combination that is absent here falls back to the common
            // list in GetFixedViewPosition.
            for (int32_t c = 1; c <= 9; ++c)
                for (char16_t letter : {u'a', u'b', u'c'}) {
                    std::vector<int32_t> list;
                    if (ConfigValue(sight, FormatText(u"fixed position%02d%c", c, letter)).AsIntList(list) && !list.empty())
                        fixedPositionMap[c][letter] = std::move(list);
                }
        }
    }

    forcedAnimeLevel = uint32_t(ConfigValue(main, u"forced anime level").AsInt());
    if (forcedAnimeLevel == 0) forcedAnimeLevel = 1;
    return true;
}

// Restores the player's settings; with withWear false the wear table is left untouched, so
// unlocked items survive.
void CSystemParameter::ResetUserSettings(bool withWear)
{
    autoSpeed = 0.5f;
    textSpeed = 0.5f;
    effectLevel = 1;
    reservedSetting = 0x7FFFFFFF;
    messageBgColor = Key(u"message window", u"bg color").AsUnsigned();
    forcedAnimeCount = 0;
    effectBits = -1;
    effectSetting1 = effectSetting2 = effectSetting3 = 1;
    // Without that section cutIn keeps its present value; it is not set to 0.
    if (FindConfigSection(u"detailed effect setting")) cutIn = 1;
    effectSetting4 = 1;
    effectSetting5 = 0;
    allEffects = 1;
    modeSetting = skipUnread = voiceMode = 0;
    std::fill(optionAutoSelect.begin(), optionAutoSelect.end(), uint8_t(0));
    if (resetVolumes) resetVolumes();
    if (!withWear) return;

    // Clears the flags of every item, worn included, then opens item 0 of each list that has one.
    // The configured lists below only add to this.
    for (auto& list : wearTable) {
        std::fill(list.begin(), list.end(), WearItem{});
        if (!list.empty()) list[0].unlocked = list[0].nude = 1;
    }
    const ConfigSection* bustup = FindConfigSection(u"bustup setting");
    for (size_t c = 1; c <= wearTable.size(); ++c) {
        std::vector<int32_t> shown, nude;
        // A character without a displayed wear list ends the loop, so the characters after it keep
        // just item 0. A missing nude list ends it too, but only after this character's displayed
        // items were unlocked.
        if (!ConfigValue(bustup, FormatText(u"ch%d displayed wear", int32_t(c))).AsIntList(shown) || shown.empty()) break;
        auto& list = wearTable[c - 1];
        for (int32_t i : shown)
            if (i >= 0 && size_t(i) < list.size()) list[size_t(i)].unlocked = 1;
        if (!ConfigValue(bustup, FormatText(u"ch%d nude", int32_t(c))).AsIntList(nude)) break;
        for (int32_t i : nude)
            if (i >= 0 && size_t(i) < list.size()) list[size_t(i)].nude = 1;
    }
}

// Resets what belongs to one playthrough. Unlocked wear, user settings and the worn flags are not
// touched here.
void CSystemParameter::ResetNewGame()
{
    gameState = 0;
    freeSightValue = 0.0f;
    viewMode = 0;
    dressCharacter = 0;
    forcedAnimeCount = 0;
    databases.ResetPrivateTables();
    if (resetCamera) resetCamera();
    newGame = 1;
}

// Takes off what is worn but leaves the unlocked and nude flags, so the same items can be chosen
// again.
void CSystemParameter::ClearWearFlags()
{
    for (auto& list : wearTable)
        for (WearItem& item : list) item.worn = 0;
}

void CSystemParameter::DebugUnlockAll()
{
    gallery.UnlockAll();
    thumbnails.MarkAllSeen();
    for (auto& list : wearTable)
        for (WearItem& item : list) item.unlocked = 1;
    // The configuration names the script variable; -1 sets all 32 of its bits. Nothing happens
    // when the name is missing or the script has no such variable.
    if (const char16_t* name = Key(u"museum phase", u"mode state").AsText())
        if (int32_t* variable = script.ReferVariable(name)) *variable = -1;
    chart.MarkChartAllReached();
}

// Makes an inside-out rectangle, left and top at the far edges and right and bottom at 0, so the
// first rectangle added inside the screen replaces it entirely. It needs the screen size to be set
// already.
void CSystemParameter::ResetDirtyRect()
{
    dirtyLeft = screenWidth;
    dirtyTop = screenHeight;
    dirtyRight = 0;
    dirtyBottom = 0;
}

// Grows the area to the bounding box of everything added. On an 800 by 600 screen, adding (100,
// 50, 200, 150) after a reset gives just that, and adding (150, 20, 300, 100) then gives (100, 20,
// 300, 150).
void CSystemParameter::AddDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    dirtyLeft = std::min(dirtyLeft, left);
    dirtyTop = std::min(dirtyTop, top);
    dirtyRight = std::max(dirtyRight, right);
    dirtyBottom = std::max(dirtyBottom, bottom);
}

std::u16string CSystemParameter::SystemDataPath() const
{
    return platform::NormalizeSeparators(FormatText(commonFileFormat, baseDirectory));
}

std::u16string CSystemParameter::SlotPath(int32_t slot) const
{
    return platform::NormalizeSeparators(FormatText(slotFileFormat, baseDirectory, slot));
}

// Sets path only on success; when the folder cannot be created, the caller's string keeps its old
// content.
bool CSystemParameter::EnsureCacheFolder(std::u16string& path, std::u16string_view fileName) const
{
    const std::u16string folder = platform::NormalizeSeparators(baseDirectory + u"cache\\");
    if (!platform::CreateDirectory(folder)) {
        LogWrite(1, u"cache用のフォルダが作成できませんでした。");
        return false;
    }
    path = folder + std::u16string(fileName);
    return true;
}

double CSystemParameter::WearUnlockPercentage() const
{
    size_t unlocked = 0, all = 0;
    for (const auto& list : wearTable)
        for (const WearItem& item : list) {
            unlocked += item.unlocked != 0;
            ++all;
        }
    // With no items at all the result is 100, which also avoids dividing by zero. Three unlocked
    // items out of eight give 37.5.
    return all == 0 ? 100.0 : 100.0 * double(unlocked) / double(all);
}

bool CSystemParameter::SetThumbnailRatio(float ratio, int32_t width, int32_t height)
{
    // The range test is negated as a whole so that NaN is refused too; on refusal the old ratio
    // and sizes stay.
    if (!(ratio >= 0.01f && ratio <= 0.5f)) return false;
    thumbnailRatio = ratio;
    // Rounds down: a ratio of 0.25 on a width of 1366 gives 341.5 and so 341.
    thumbnailWidth = int32_t(std::floor(ratio * float(width)));
    thumbnailHeight = int32_t(std::floor(ratio * float(height)));
    return true;
}

// The position is set to (-1, -1) first, so a failed update leaves no stale point behind.
bool CSystemParameter::UpdateCursorPosition()
{
    cursorX = cursorY = -1;
    MainWindow* window = GetMainWindow();
    Point point;
    if (!window->IsActive() || !window->GetCursorGamePos(point)) return false;
    cursorX = point.x;
    cursorY = point.y;
    return true;
}

// Does the same for a touch, whose screen coordinates are converted to game coordinates instead of
// asking for the cursor.
bool CSystemParameter::UpdateCursorFromTouch(int32_t x, int32_t y)
{
    cursorX = cursorY = -1;
    MainWindow* window = GetMainWindow();
    Point point{x, y};
    if (!window->IsActive() || !window->ScreenToGame(point)) return false;
    cursorX = point.x;
    cursorY = point.y;
    return true;
}

// A list for this character and letter replaces the common one completely. If it is too short for
// viewMode the result is -1; the common list is not tried again.
int32_t CSystemParameter::GetFixedViewPosition(int32_t character, char16_t letter) const
{
    const std::vector<int32_t>* list = &fixedPositions;
    if (auto c = fixedPositionMap.find(character); c != fixedPositionMap.end())
        if (auto l = c->second.find(letter); l != c->second.end()) list = &l->second;
    return viewMode >= 0 && size_t(viewMode) < list->size() ? (*list)[size_t(viewMode)] : -1;
}

// Adds to the map without clearing it, so names from an earlier load also win over new ones. An
// entry at (0, 0) is skipped and its name stays unknown.
bool CSystemParameter::LoadNamedPositions(std::map<std::u16string, Point>& map, const char16_t* fileName)
{
    if (!fileName) return false;
    ValueDocument doc;
    if (!doc.LoadResource(fileName)) return false;
    for (const ValueNode* entry = doc.root->value.child; entry; entry = entry->next) {
        if (entry->type != kValueArray || !entry->name) continue;
        const Point p{GetValueInt(GetValueChildAt(entry, 0)), GetValueInt(GetValueChildAt(entry, 1))};
        if (p.x == 0 && p.y == 0) continue;
        map.emplace(WideFromUtf8(entry->name), p);   // a name already present keeps its first position
    }
    return true;
}

void CSystemParameter::WriteSystemPart(ByteWriter& out) const
{
    // The digest comes first so that ReadSystemPart can refuse data written under a different
    // script before reading further.
    out.Bytes(scriptDigest, sizeof scriptDigest);
    out.I32(lastSlot);
    out.I32(slotSortOrder);
    out.I32(screenMode);
    out.U8(aspectState);
    out.I32(effectLevel);
    out.I32(reservedSetting);
    out.F32(autoSpeed);
    out.F32(textSpeed);
    out.U32(messageBgColor);
    out.I32(effectBits);
    // These eleven bytes are read back by position, so their order must match the fields array in
    // ReadSystemPart.
    for (uint8_t b : {effectSetting1, effectSetting2, effectSetting3, cutIn, autoEx, effectSetting4, effectSetting5, allEffects,
                      modeSetting, skipUnread, voiceMode})
        out.U8(b);
    out.Bytes(optionAutoSelect);
    WriteWear(out, &WearItem::unlocked);
    // The cells are present only when the variable database was loaded, and the reader tests the
    // same flag. Writing with it and reading without it would shift everything behind.
    if (databases.variableDbLoaded) databases.WriteTableCells(out, "common");
    databases.WriteAchievements(out);
    out.WriteWithStream([&](std::ostream& os) { return script.WriteGlobalPart(os); });
    gallery.WriteFlags(out);
    thumbnails.WriteFlags(out);
}

// The member pointer picks the flag to store: unlocked for the system part, worn for a slot. Lists
// of 3 and 2 items are written as 2, then 3 and three flags, then 2 and two flags.
void CSystemParameter::WriteWear(ByteWriter& out, uint8_t WearItem::*field) const
{
    out.I32(int32_t(wearTable.size()));
    for (const auto& list : wearTable) {
        out.I32(int32_t(list.size()));
        for (const WearItem& item : list) out.U8(item.*field);
    }
}

void CSystemParameter::ApplyWear(const std::vector<std::vector<uint8_t>>& staged, uint8_t WearItem::*field)
{
    // The first min(stored, configured) bytes of a list apply; surplus bytes were skipped.
    for (size_t c = 0; c < wearTable.size() && c < staged.size(); ++c)
        for (size_t i = 0; i < wearTable[c].size() && i < staged[c].size(); ++i) wearTable[c][i].*field = staged[c][i];
}

// The number of lists must equal the configured one, but the lists themselves may differ in
// length. Eight stored flags for a list of six are all consumed, which keeps the reader aligned
// with the next field; four stored flags leave the last two items as they are.
bool CSystemParameter::ParseWear(ByteReader& in, std::vector<std::vector<uint8_t>>& staged) const
{
    int32_t lists;
    if (!in.Count(lists, 4) || size_t(lists) != wearTable.size()) return false;
    staged.assign(wearTable.size(), {});
    for (size_t c = 0; c < wearTable.size(); ++c) {
        int32_t items;
        if (!in.Count(items, 1) || !in.Bytes(size_t(items), staged[c])) return false;
    }
    return true;
}

bool CSystemParameter::ReadSystemPart(ByteReader& in)
{
    // Everything is read and checked first; the running state changes only
    // when the whole part is sound.
    std::vector<uint8_t> digest;
    if (!in.Bytes(sizeof scriptDigest, digest) || !std::equal(digest.begin(), digest.end(), scriptDigest)) return false;
    int32_t ints[3];
    uint8_t aspect;
    int32_t level, reserved, bits;
    float autoValue, textValue;
    uint32_t color;
    uint8_t bytes[11];
    for (int32_t& v : ints)
        if (!in.I32(v)) return false;
    if (!in.U8(aspect) || !in.I32(level) || !in.I32(reserved) || !in.F32(autoValue) || !in.F32(textValue) || !in.U32(color) ||
        !in.I32(bits))
        return false;
    for (uint8_t& b : bytes)
        if (!in.U8(b)) return false;
    std::vector<uint8_t> autoSelect;
    if (!in.Bytes(optionAutoSelect.size(), autoSelect)) return false;
    std::vector<std::vector<uint8_t>> wear;
    if (!ParseWear(in, wear)) return false;
    StagedTableCells cells;
    if (databases.variableDbLoaded && !databases.ParseTableCells(in, "common", cells)) return false;
    StagedAchievements achievements;
    if (!databases.ParseAchievements(in, achievements)) return false;
    // The script's part applies as it reads; it is put back if what follows fails.
    const std::vector<uint8_t> before = Snapshot([&](ByteWriter& w) { w.WriteWithStream([&](std::ostream& os) { return script.WriteGlobalPart(os); }); });
    auto readScript = [&](ByteReader& r) { return r.ReadWithStream([&](std::istream& is) { return script.ReadGlobalPart(is); }); };
    if (!readScript(in)) return false;
    StagedFlags galleryFlags, sceneFlags;
    if (!gallery.ParseFlags(in, galleryFlags) || !thumbnails.ParseFlags(in, sceneFlags)) {
        Restore(before, readScript);
        return false;
    }

    // Nothing from here on returns a failure, so the settings are taken over together.
    lastSlot = ints[0];
    slotSortOrder = ints[1];
    screenMode = ints[2];
    aspectState = aspect;
    effectLevel = level;
    reservedSetting = reserved;
    autoSpeed = autoValue;
    textSpeed = textValue;
    messageBgColor = color;
    effectBits = bits;
    // Same order as the byte list in WriteSystemPart; adding a setting means extending both, the
    // array of 11 and the loop bound.
    uint8_t* fields[] = {&effectSetting1, &effectSetting2, &effectSetting3, &cutIn, &autoEx, &effectSetting4,
                         &effectSetting5, &allEffects, &modeSetting, &skipUnread, &voiceMode};
    for (size_t i = 0; i < 11; ++i) *fields[i] = bytes[i];
    optionAutoSelect = std::move(autoSelect);
    ApplyWear(wear, &WearItem::unlocked);
    if (databases.variableDbLoaded) databases.ApplyTableCells("common", cells);
    UDataBase::ApplyAchievements(achievements);
    gallery.ApplyFlags(galleryFlags);
    thumbnails.ApplyFlags(sceneFlags);
    return true;
}

void CSystemParameter::WriteDressState(ByteWriter& out) const
{
    out.F32(freeSightValue);
    out.I32(viewMode);
    out.I32(dressCharacter);
    WriteWear(out, &WearItem::worn);
}

// Assigns nothing until all four pieces have parsed, so a failure leaves the dress state
// unchanged.
bool CSystemParameter::ReadDressState(ByteReader& in)
{
    float value;
    int32_t mode, character;
    std::vector<std::vector<uint8_t>> worn;
    if (!in.F32(value) || !in.I32(mode) || !in.I32(character) || !ParseWear(in, worn)) return false;
    freeSightValue = value;
    viewMode = mode;
    dressCharacter = character;
    ApplyWear(worn, &WearItem::worn);
    return true;
}

// ReadSlotPart depends on this order. The camera part is written only when its functions are set,
// so saving and loading must agree on that as well.
void CSystemParameter::WriteSlotPart(ByteWriter& out) const
{
    if (cameraPart) cameraPart.write(out);
    out.I32(gameState);
    WriteUnits(out, sceneText);
    out.U8(newGame);
    WriteDressState(out);
    if (databases.variableDbLoaded) databases.WriteTableCells(out, "private");
    out.WriteWithStream([&](std::ostream& os) { return script.WriteSlotPart(os); });
}

bool CSystemParameter::ReadSlotPart(ByteReader& in)
{
    std::vector<uint8_t> cameraBefore;
    if (cameraPart) {
        // Reading the camera part changes the camera at once, so its present state is kept for the
        // failures further down.
        cameraBefore = Snapshot(cameraPart.write);
        if (!cameraPart.read(in)) return false;
    }
    // Returns false itself, so each failing check can undo the camera and leave in one statement.
    auto undoCamera = [&] {
        if (cameraPart) Restore(cameraBefore, cameraPart.read);
        return false;
    };
    int32_t state, length;
    std::u16string text;
    uint8_t fresh;
    if (!in.I32(state) || !in.Count(length, 2) || !in.Units(size_t(length), text) || !in.U8(fresh)) return undoCamera();
    // A state the game never runs in (5 is never set) would leave it stuck.
    if (state < 0 || state > 9 || state == 5) return undoCamera();
    // The dress state is checked on a copy of the reader, then read for real below.
    ByteReader dress = in;
    float value;
    int32_t mode, character;
    std::vector<std::vector<uint8_t>> worn;
    if (!dress.F32(value) || !dress.I32(mode) || !dress.I32(character) || !ParseWear(dress, worn)) return undoCamera();
    StagedTableCells cells;
    if (databases.variableDbLoaded && !databases.ParseTableCells(dress, "private", cells)) return undoCamera();
    // The script is read last, after the other pieces have passed their checks, so a fault in one
    // of those never reaches it.
    if (!dress.ReadWithStream([&](std::istream& is) { return script.ReadSlotPart(is); })) return undoCamera();

    // This reader still stands at the dress state, whose bytes have just parsed on the copy, so
    // the result needs no test. The cells and the script were consumed through the copy only,
    // which is why its position is taken over at the end.
    ReadDressState(in);
    gameState = state;
    sceneText = std::move(text);
    newGame = fresh;
    if (databases.variableDbLoaded) databases.ApplyTableCells("private", cells);
    in = dress;
    return true;
}
