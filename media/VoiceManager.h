#pragma once
// Voices: one slot per speaking character, each with a voice (plays once)
// and a background voice (loops), per-character volumes and a bit in the
// voice-enable mask. A character (speaker) is known by the first two UTF-16
// units of its voice file names, taken as one 32-bit id with the first unit
// in the low half: all voice files of one character share that prefix.
//
// A voice silences its slot's background voice unless the slot keeps it;
// Update (every frame) gives silenced background voices their volume back
// once no voice of theirs plays, and lowers the music while any voice plays.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteStream.h"
#include "media/SoundType.h"
#include "media/TrackRef.h"

// The speaker id of a voice file name (or of a configured character id text).
uint32_t SpeakerIdOf(std::u16string_view name);

// A character's stored settings, from section "config screen".
struct VoiceEntry {
    uint32_t characterId = 0;
    uint32_t maskBit = 0;   // its bit of the enable mask, as a bit value
    float voiceVolume = 1.0f;
    float bgvVolume = 1.0f;
};

struct SpeakerSlot {
    uint32_t speakerId = 0;
    uint32_t maskBit = 0;
    float voiceVolume = 1.0f;   // its entry's, or the "ex" values
    float bgvVolume = 1.0f;
    float pan = 0.0f;
    bool keepBgv = false;
    bool bgvSilenced = false;
    NamedTrack voice;
    NamedTrack bgv;
};

class VoiceManager {
public:
    VoiceManager();
    ~VoiceManager();
    VoiceManager(const VoiceManager&) = delete;
    VoiceManager& operator=(const VoiceManager&) = delete;

    // type kSoundVoice or kSoundBgv. The speaker id, or 0 for a null name,
    // without a device, or when the voice resource is missing or cannot be
    // loaded or started (nothing is kept then). A voice whose character is
    // switched off is loaded but not started (its id is returned).
    uint32_t Play(int32_t type, const char16_t* name, bool keepBgv = false, bool loadOnly = false);
    // Every frame: the attenuation of the music and the return of silenced
    // background voices.
    void Update();
    // Backlog replay: the slots' voices fade out, their background voices
    // are silenced, and the names play together in order; a missing or
    // unplayable name leaves its place empty.
    void PlayList(int32_t count, const char16_t* const* names);
    // Plays again every slot's voice that has ended (and is switched on);
    // true when any started.
    bool Replay();
    // type kSoundVoice: voice names and keep flags cleared, the voices
    // stopped, or with keepPlaying left to play out detached (dropped by
    // DropDetachedVoices). Other types: every background voice stopped.
    void StopAll(int32_t type, bool keepPlaying = false);
    void DropDetachedVoices();
    void StopBgv(uint32_t speakerId);
    void ClearSlots();
    void ClearList();
    void Release();
    // Release, both masters 1.0, enable mask all set, LoadEntries.
    void Init();

    // The slot (added when missing) keeps x and applies it to both tracks.
    void SetPan(uint32_t speakerId, float x);
    void ResetPans();

    void SetMasterVolume(int32_t type, float v);
    float GetMasterVolume(int32_t type) const { return type == kSoundBgv ? bgvMaster_ : voiceMaster_; }
    // With id 0 or an id without entry: the "ex" values (setting re-applies
    // to the slots of characters without entry).
    void SetCharacterVolume(uint32_t characterId, int32_t type, float v);
    float GetCharacterVolume(uint32_t characterId, int32_t type) const;
    void ApplyVolumes();

    // Seconds of the longest named voice of a switched-on character (0: none).
    float LongestVoice() const;
    // Flips bit n (0..31) of the enable mask: its characters' voices start
    // again when switched on and stop at once when switched off.
    void ToggleVoice(int32_t n);
    uint32_t EnableMask() const { return enableMask_; }
    bool IsEnabled(uint32_t maskBit) const { return (enableMask_ & maskBit) == maskBit; }

    bool IsNamedVoicePlaying() const;
    bool IsAnyVoicePlaying() const;
    bool IsSpeakerPlaying(uint32_t speakerId) const;
    SpeakerSlot* FindSlot(uint32_t speakerId);
    const VoiceEntry* FindEntry(uint32_t characterId) const;
    VoiceEntry* FindEntry(uint32_t characterId);

    // Section "config screen": "voice%02d" from 01 until the first missing
    // number, with " mask", " voice", " bgv"; "voice ex mask", "voice ex
    // voice", "voice ex bgv". Volumes of 0 or less read as 1.0.
    void LoadEntries();
    // The volumes of every entry and the "ex" volumes re-read; mask all on.
    void ResetVolumes();

    const std::vector<SpeakerSlot>& Slots() const { return slots_; }
    const std::vector<VoiceEntry>& Entries() const { return entries_; }
    const std::vector<TrackRef>& List() const { return list_; }

    // System data: voice master, background master, enable mask, then per
    // entry in configuration order its id, voice and background volume (no
    // count), then the "ex" voice and background volumes.
    void Save(ByteWriter& out) const;
    // The whole part or nothing (false, values kept): the configuration
    // fixes the number of entries; a stored id without entry is skipped.
    bool Load(ByteReader& in);

private:
    enum class SlotResult { Started, Loaded, Failed };

    SpeakerSlot& AddSlot(uint32_t speakerId, bool keepBgv);
    SlotResult PlayOnSlot(SpeakerSlot& slot, int32_t type, const char16_t* name, bool loadOnly);
    void RestartSlot(SpeakerSlot& slot);
    void ApplySlotVolumes(SpeakerSlot& slot);
    void SilenceBgv(SpeakerSlot& slot);
    // Every slot takes its entry's (or the "ex") volumes, applied.
    void TakeEntryVolumes();

    std::vector<SpeakerSlot> slots_;
    float voiceMaster_ = 1.0f;
    float bgvMaster_ = 1.0f;
    std::vector<TrackRef> list_;
    std::vector<VoiceEntry> entries_;
    uint32_t enableMask_ = 0xFFFFFFFFu;
    uint32_t exMask_ = 0;
    float exVoiceVolume_ = 1.0f;
    float exBgvVolume_ = 1.0f;
};

VoiceManager& GetVoiceManager();
