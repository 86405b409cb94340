// The core's save data: the system data "save\common.dat" and the slot files
// "save\no%03d" (-1 quick save, 0 auto save, 1 on the player's slots).
//
// Both files are built whole in memory and written over the old file through
// WriteSaveFile (a temporary renamed over it), so a failure at any point,
// the program's death included, leaves the file as it was. A slot is read
// whole before anything of it applies; a body that does not read whole is
// undone by reading back the state the game had before.
#include <cstring>

#include "base/Log.h"
#include "core/CoreBasic.h"
#include "core/CoreShow.h"
#include "core/DeveloperTools.h"
#include "core/SaveSlot.h"
#include "core/ScreenStateFlags.h"
#include "core/SystemParameter.h"
#include "media/BgmPlayer.h"
#include "media/SoundEffectPlayer.h"
#include "media/SoundParts.h"
#include "media/SoundType.h"
#include "media/VoiceManager.h"
#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "scene/MessageWindow.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowManager.h"

namespace {

// Shown when a slot belongs to this script but does not read. A file that is absent or carries
// another script's digest makes LoadGame return false without this text.
constexpr const char16_t* kDamagedSlot =
    u"セーブデータの読み込みに失敗しました。\nセーブデータが破損している可能性があります。\n"
    u"続行すると動作が不安定になる恐れがある為、ゲームを再起動してください。";

// A register the script does not have counts as 0, so the slot summary can be filled in for every
// script.
int32_t RegisterValue(CScript& script, int32_t key)
{
    const int32_t* r = script.ReferRegister(key);
    return r ? *r : 0;
}

// The summary's message: the m most recent history entries, oldest first,
// each "【name】text" cleaned of markup, as many whole lines as fit.
std::u16string SummaryMessage(const CScript& script, uint8_t backlogOffset)
{
    std::u16string field;
    const int32_t count = script.HistoryCount();
    if (count <= 0) return field;
    // An offset of 0 still gives the latest message, and the history length is the limit: offset 5
    // with 3 entries takes 3. With 10 entries and offset 3 the loop visits 7, 8 and 9.
    const int32_t m = std::min<int32_t>(backlogOffset == 0 ? 1 : backlogOffset, count);
    for (int32_t i = count - m; i < count; ++i) {
        const ScriptMessage message = script.HistoryMessage(i);
        const char16_t* text = script.GetText(message.text);
        std::u16string line = CleanSummaryText(text ? text : u"");
        if (const char16_t* name = message.name >= 0 ? script.GetName(message.name) : nullptr)
            line = u"【" + std::u16string(name) + u"】" + line;
        // The first line that does not fit ends the summary. Later, shorter ones are not tried, so
        // the text has no gaps.
        if (!AppendSummaryLine(field, line)) break;
    }
    return field;
}

} // namespace

// ==== System data ====

bool CVKXXCoreBasic::SaveSystemData()
{
    CSystemParameter& sp = GetSystemParameter();
    // Parts go out in the order in which LoadSystemData reads them, and nothing marks where one
    // ends; change both together. If the window part fails, no file is written and the old one
    // stays.
    ByteWriter out;
    sp.WriteSystemPart(out);
    WriteSoundSystemParts(out);
    if (!GetWindowManager().SaveHold(out)) return false;
    // An optional hook. It has to be set together with readPlaylists: a part written but not read
    // back would leave the chart part starting at the wrong byte.
    if (writePlaylists) writePlaylists(out);
    sp.chart.WriteChartSystemPart(out);
    return WriteSaveFile(sp.SystemDataPath(), out.Data());
}

// False covers both an absent file and a damaged one. The chain of reads stops at the first
// failure, so the parts after it keep the values they had.
bool CVKXXCoreBasic::LoadSystemData()
{
    CSystemParameter& sp = GetSystemParameter();
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(sp.SystemDataPath(), bytes)) return false;
    ByteReader in(bytes);
    if (!sp.ReadSystemPart(in)) return false;
    // Parts before a damaged one stay applied, like settings read one by one.
    return ReadSoundSystemParts(in) && GetWindowManager().LoadHold(in) && (!readPlaylists || readPlaylists(in)) &&
           sp.chart.ReadChartSystemPart(in);
}

// ==== Slot files ====

bool CVKXXCoreBasic::WriteSlotBody(ByteWriter& out)
{
    CSystemParameter& sp = GetSystemParameter();
    // Writes the running game in the order ReadSlotBody expects: script and settings, backlog
    // offset, sounds, layers, windows, chart. LoadGame also uses it to take a copy in memory for
    // undoing a failed load, so it must not change the game.
    sp.WriteSlotPart(out);
    out.U8(backlogOffset);
    SoundSlotState sound;
    sound.bgmIndex = bgmIndex;
    sound.soundList = soundList;
    sound.bgvMap = backgroundVoices;
    sound.pans = voicePans;
    sound.Write(out);
    if (!GetObjectManager().SaveLayers(out)) return false;
    if (!GetWindowManager().SaveState(out)) return false;
    sp.chart.WriteChartSlotPart(out);
    return true;
}

// On false the game may be partly replaced: sp, the layers and the windows apply as they are read.
// Callers need a copy made by WriteSlotBody beforehand, as LoadGame has.
bool CVKXXCoreBasic::ReadSlotBody(ByteReader& in)
{
    CSystemParameter& sp = GetSystemParameter();
    // Each foreign reader refuses a bad part whole; the ones read before it
    // are the caller's to undo.
    if (!sp.ReadSlotPart(in)) return false;
    uint8_t offset = 0;
    SoundSlotState sound;
    if (!in.U8(offset) || !sound.Read(in)) return false;
    if (!GetObjectManager().LoadLayers(in) || !GetWindowManager().LoadState(in) || !sp.chart.ReadChartSlotPart(in))
        return false;
    // The core's own fields are set only after every part has been read, so a failed read leaves
    // these five as they were.
    backlogOffset = offset;
    bgmIndex = sound.bgmIndex;
    soundList = std::move(sound.soundList);
    backgroundVoices = std::move(sound.bgvMap);
    voicePans = std::move(sound.pans);
    return true;
}

// The file holds the script digest, a size, the thumbnail, the summary and the body, in that
// order. The picture is whatever CaptureThumbnail stored last; it is not taken here.
bool CVKXXCoreBasic::SaveGame(int32_t slot)
{
    CSystemParameter& sp = GetSystemParameter();
    CScript& script = sp.script;
    SaveSlotInfo info;
    info.register0 = RegisterValue(script, 0);
    info.register1 = RegisterValue(script, 1);
    info.labelIndex = script.CurrentLabel();

    // The system data is written first, and without it no slot is saved. This failure returns
    // without a message to the player.
    if (!SaveSystemData()) return false;
    // (The layer manager answers false while any layer's image failed.)
    if (!GetObjectManager().HasFailedLayerImage()) {
        ShowToPlayer(u"読み込みに失敗した画像があるため、データを保存することが出来ません。");
        return false;
    }

    const platform::LocalTime now = platform::GetLocalTime();
    if (now.year > 0) info.SetTime(now);
    // Only the low 8 bits of the page number are stored, joined with the block value. -1 means the
    // chart has no pages.
    info.chartPosition = sp.chart.pages.empty() ? -1 : ((sp.chart.currentPage & 0xFF) | sp.chart.currentBlock);
    if (messageWindow && messageWindow->IsVisible()) info.message = SummaryMessage(script, backlogOffset);

    const std::u16string path = sp.SlotPath(slot);
    if (path.empty()) return false;

    ByteWriter out;
    out.Bytes(sp.scriptDigest, sizeof sp.scriptDigest);
    // One size covers the summary and the thumbnail: 30000 bytes of pixels give kSlotInfoSize +
    // 30000.
    out.I32(kSlotInfoSize + int32_t(thumbnailPixels.size()));
    out.Bytes(thumbnailPixels);
    info.Write(out);
    // WriteSlotBody comes first, so a body that cannot be built does not touch the old slot file.
    if (!WriteSlotBody(out) || !WriteSaveFile(path, out.Data())) {
        ShowToPlayer(u"データの保存に失敗しました。");
        return false;
    }
    return true;
}

// Works in three stages: check and read the file, reset what belongs to the game before, then
// rebuild picture, message and sound from the loaded state. All the returns with false are in the
// first stage, before sounds are stopped or flags cleared.
bool CVKXXCoreBasic::LoadGame(int32_t slot)
{
    CSystemParameter& sp = GetSystemParameter();
    const std::u16string path = sp.SlotPath(slot);
    std::vector<uint8_t> bytes;
    if (path.empty() || !platform::ReadWholeFile(path, bytes)) return false;
    // Another script's save (or too short to tell) is refused without a word.
    if (bytes.size() < kScriptDigestSize || std::memcmp(bytes.data(), sp.scriptDigest, kScriptDigestSize) != 0)
        return false;

    // Starts at byte 0 again: the digest compared above is still part of the head that is read
    // here.
    ByteReader in(bytes);
    SaveSlotHead head;
    std::string why;
    bool read = ReadSaveSlotHead(in, head, &why);
    if (read) {
        ByteWriter before;
        // The running game is copied before the body overwrites it. If the copy cannot be made the
        // load is still tried, but a bad body can then not be undone, and that is logged.
        const bool undoable = WriteSlotBody(before);
        read = ReadSlotBody(in);
        if (!read) {
            why = "a part of the slot body does not read";
            ByteReader back(before.Data());
            if (!undoable || !ReadSlotBody(back)) LogWrite(0, u"LoadGame : the game before the load could not be restored\n");
        }
    }
    if (!read) {
        LogWrite(1, u"LoadGame : %s : %S\n", path, why);
        ShowToPlayer(kDamagedSlot);
        return false;
    }
    SendSoundStateToMonitor();

    // The sounds and the picture of the moment that was saved.
    if (CSystemButton* quickLoad = systemButtons.FindButton(4)) quickLoad->ResetState();
    // Old sounds stop before the saved ones are started further down; in the other order this
    // would silence the new ones.
    GetBgmPlayer().Stop(0.0f);
    GetSoundEffectPlayer().StopAll();
    GetVoiceManager().ClearSlots();
    pendingUpdateWarning = 0;
    waitDeadline = kNoWait;
    ScreenStateFlags& flags = GetScreenStateFlags();
    // Ends skip, auto, overlay and any open screen. This has to precede the ShowMessage calls,
    // which would otherwise treat the message as skipped.
    flags.word0 = flags.word1 = 0;
    screens.SetCurrent(nullptr);
    hoveredButton = -1;

    ScreenCompositor& compositor = GetScreenCompositor();
    UWindowManager& windows = GetWindowManager();
    const DrawFlags drawFlags = GetObjectManager().Flags();
    // Rebuilds the images in their usual layers: scene and windows in the backup, a copy of it in
    // main, buttons on main alone.
    compositor.Second().Clear();
    compositor.DrawScene(compositor.Backup());
    windows.Draw(compositor.Backup(), 0, 0, drawFlags);
    compositor.RestoreMainFromBackup();
    windows.DrawButtons(compositor.Main(), 0, 0, drawFlags);
    sp.UpdateCursorPosition();
    UpdateWindowInput();

    if (messageWindow) {
        messageWindow->ClearMessageText();
        if (messageWindow->IsVisible()) {
            CScript& script = sp.script;
            if (backlogOffset != 0) {
                const int32_t count = script.HistoryCount();
                // Shows the saved rows again, oldest first. With offset 3 and 10 history entries
                // it reads 7, 8 and 9 with repeat counts 2, 1 and 0, so ShowMessage fills rows 0
                // to 2 and draws to the display at the last.
                for (int32_t i = backlogOffset; i >= 1; --i) {
                    const ScriptMessage m = script.HistoryMessage(count - i);
                    messageRepeatCount = i - 1;
                    ShowMessage(0, m.text, m.name, int32_t(m.voices.size()), m.face,
                                m.voices.empty() ? nullptr : m.voices.data());
                }
                // Back to -1, or the next message of the script would be taken as part of this
                // series.
                messageRepeatCount = -1;
            } else {
                const ScriptMessage m = script.CurrentMessage();
                // A negative text index means there is no current message, and the window stays
                // empty.
                if (m.text >= 0)
                    ShowMessage(0, m.text, m.name, int32_t(m.voices.size()), m.face,
                                m.voices.empty() ? nullptr : m.voices.data());
            }
            messageWindow->DrawMessageText(compositor.Main(), false);
            if (sp.autoEx) autoExRemaining = autoExLastTick = 0;
        }
    }

    CScript& script = sp.script;
    // A negative index means no music was playing when the game was saved.
    if (bgmIndex >= 0) GetBgmPlayer().Play(script.GetString(bgmIndex), 0.0f, true);
    for (int32_t sound : soundList) GetSoundEffectPlayer().Play(script.GetString(sound), -1);
    // Saved pans are set before the background voices start below, unless the configuration or the
    // player's options turn panning off.
    if (!ConfigValue(u"system", u"disable pan").GetBool() && !(sp.optionFlags & CEnvironment::kOptionNoSpeakerPan))
        for (const auto& [speaker, pan] : voicePans) GetVoiceManager().SetPan(uint32_t(speaker), pan);
    for (const auto& [speaker, index] : backgroundVoices) GetVoiceManager().Play(kSoundBgv, script.GetString(index));

    SendMonitorState();
    choiceWindow.Reset();
    // The remaining states need a plain Draw; 3, 7 and 9 reopen their own view instead. If that
    // fails, the load still counts as done, because the game state has already been replaced.
    switch (sp.gameState) {
    case 3: OpenChoice(); break;
    case 7:
        if (!EnterMap()) ShowToPlayer(u"マップ画面のロードに失敗しました。\n");
        break;
    case 9:
        if (!EnterCustomMap()) ShowToPlayer(u"カスタムマップ画面のロードに失敗しました。\n");
        break;
    default: Draw(nullptr); break;
    }
    return true;
}

void CVKXXCoreBasic::CaptureThumbnail(bool withWindows)
{
    CSystemParameter& sp = GetSystemParameter();
    // The current buffer also fixes the size a new thumbnail must have, so an empty one means that
    // no thumbnails are made.
    if (thumbnailPixels.empty()) return;
    ScreenCompositor& compositor = GetScreenCompositor();
    UDIB& picture = compositor.TransitionBuffer();
    if (sp.gameState == 7) {
        compositor.CopyMainToTransition();
    } else {
        CVKXXObjectManagerBasic& layers = GetObjectManager();
        // The layer flags are changed for this drawing only and put back below; left set,
        // kDrawOffscreen would affect later drawing. The picture is built in the transition
        // buffer, whose former content is lost.
        const DrawFlags before = layers.Flags();
        layers.SetFlags(before | kDrawOffscreen);
        compositor.DrawScene(picture);
        if (withWindows && !GetScreenStateFlags().IsOverlay()) {
            GetWindowManager().Draw(picture, 0, 0, layers.Flags());
            GetWindowManager().DrawButtons(picture, 0, 0, layers.Flags());
            if (sp.gameState == 3) choiceWindow.DrawItems(picture);
            if (sp.gameState == 9 && customMap) customMap->Draw(picture);
        }
        layers.SetFlags(before);
    }
    // The old thumbnail is replaced only by one of exactly the same byte count; if the reduction
    // fails, the previous picture stays and is what gets saved.
    std::vector<uint8_t> pixels;
    if (MakeReducedImage(picture, sp.thumbnailRatio, pixels) && pixels.size() == thumbnailPixels.size())
        thumbnailPixels = std::move(pixels);
}

// Writes slot 0, but not during a replay, whose state is not the player's own progress. The
// picture is taken first because SaveGame stores the thumbnail as it finds it. The result of the
// save is not passed on.
void CVKXXCoreBasic::AutoSave()
{
    if (GetScreenStateFlags().word0 & ScreenStateFlags::kReplay) return;
    CaptureThumbnail(true);
    SaveGame(0);
}
