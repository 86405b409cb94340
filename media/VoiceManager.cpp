/*
 * Plays character voices and looping background voices on slots found by speaker id. Play finds or
 * adds a slot and PlayOnSlot loads and starts its track; Update then brings silenced background
 * voices back and switches the music's attenuation. Volumes come from configured entries, or from
 * the "ex" values for a speaker without one, and are copied into the slots, so a changed entry has
 * to be passed on to them. Backlog tracks sit in a list of their own, outside the slots.
 */
#include "media/VoiceManager.h"

#include <algorithm>
#include <cmath>

#include "base/Config.h"
#include "base/Format.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "media/BgmPlayer.h"
#include "media/SoundDevice.h"
#include "media/SoundType.h"

namespace {

constexpr char16_t kSection[] = u"config screen";

// A configured volume: 0 or less (or a missing key) reads as 1.0.
float ConfiguredVolume(const ConfigSection& section, std::u16string_view key)
{
    const float v = section.Value(key).AsFloat();
    return v > 0.0f ? v : 1.0f;
}

// Indexes count from 0 and keys from 1: index 0 gives "voice01".
std::u16string EntryKey(size_t index) { return FormatText(u"voice%02d", int32_t(index + 1)); }

} // namespace

uint32_t SpeakerIdOf(std::u16string_view name)
{
    // "ab01" gives 0x61 | 0x62 << 16 = 0x00620061. An empty name gives 0, and a single unit leaves
    // the high half 0.
    const uint32_t low = name.size() > 0 ? name[0] : 0;
    const uint32_t high = name.size() > 1 ? name[1] : 0;
    return low | high << 16;
}

VoiceManager::VoiceManager() { Init(); }

VoiceManager::~VoiceManager() { Release(); }

SpeakerSlot* VoiceManager::FindSlot(uint32_t speakerId)
{
    for (SpeakerSlot& slot : slots_)
        if (slot.speakerId == speakerId) return &slot;
    return nullptr;
}

VoiceEntry* VoiceManager::FindEntry(uint32_t characterId)
{
    // 0 is the id of an empty name and means no character, so callers fall back to the "ex"
    // values.
    if (characterId == 0) return nullptr;
    for (VoiceEntry& entry : entries_)
        if (entry.characterId == characterId) return &entry;
    return nullptr;
}

const VoiceEntry* VoiceManager::FindEntry(uint32_t characterId) const
{
    return const_cast<VoiceManager*>(this)->FindEntry(characterId);
}

void VoiceManager::TakeEntryVolumes()
{
    for (SpeakerSlot& slot : slots_) {
        const VoiceEntry* entry = FindEntry(slot.speakerId);
        slot.voiceVolume = entry ? entry->voiceVolume : exVoiceVolume_;
        slot.bgvVolume = entry ? entry->bgvVolume : exBgvVolume_;
    }
    ApplyVolumes();
}

// The slot takes copies of the entry's mask and volumes. The returned reference points into
// slots_, and a later push_back may move the elements, so it must be used before another slot is
// added.
SpeakerSlot& VoiceManager::AddSlot(uint32_t speakerId, bool keepBgv)
{
    SpeakerSlot slot;
    slot.speakerId = speakerId;
    if (const VoiceEntry* entry = FindEntry(speakerId)) {
        slot.maskBit = entry->maskBit;
        slot.voiceVolume = entry->voiceVolume;
        slot.bgvVolume = entry->bgvVolume;
    } else {
        slot.maskBit = exMask_;
        slot.voiceVolume = exVoiceVolume_;
        slot.bgvVolume = exBgvVolume_;
    }
    slot.keepBgv = keepBgv;
    slots_.push_back(std::move(slot));
    return slots_.back();
}

uint32_t VoiceManager::Play(int32_t type, const char16_t* name, bool keepBgv, bool loadOnly)
{
    // Tested before the slot lookup, so a refused call adds no slot.
    if (!name || !GetSoundDevice().HasDevice()) return 0;
    const uint32_t id = SpeakerIdOf(name);
    SpeakerSlot* slot = FindSlot(id);
    if (!slot) slot = &AddSlot(id, keepBgv);
    // A background voice leaves the flag of an existing slot alone; it sets the flag only when its
    // call creates the slot.
    if (type == kSoundVoice) slot->keepBgv = keepBgv;
    // Loaded counts as success too, so a switched-off character still returns its id.
    return PlayOnSlot(*slot, type, name, loadOnly) == SlotResult::Failed ? 0 : id;
}

// The track is not stopped, only set to volume 0. The flag makes ApplySlotVolumes hold it there
// until Update, StopBgv or StopAll clears it.
void VoiceManager::SilenceBgv(SpeakerSlot& slot)
{
    if (!slot.bgv.track) return;
    slot.bgv.track->SetVolume(0.0f);
    slot.bgvSilenced = true;
}

// The resource is looked up before the slot is touched, so a missing file leaves the earlier track
// and name in place. After a failed load or start the name and track go together, because other
// methods read a track without a name as a detached voice.
VoiceManager::SlotResult VoiceManager::PlayOnSlot(SpeakerSlot& slot, int32_t type, const char16_t* name, bool loadOnly)
{
    ResourceHandle handle = GetResourceManager().GetHandle(ResourceCategory::Voice, name);
    if (!handle.IsValid()) return SlotResult::Failed;
    const bool voice = type == kSoundVoice;
    NamedTrack& named = voice ? slot.voice : slot.bgv;
    if (!named.track) named.track = TrackRef::Create();
    if (!named.track) return SlotResult::Failed;
    float volume;
    if (voice) {
        // If the load below fails, no voice plays on this slot, and Update lifts the silence once
        // the list is quiet too.
        if (!slot.keepBgv) SilenceBgv(slot);
        volume = voiceMaster_ * slot.voiceVolume;
    } else {
        // A background voice that arrives under a speaking voice starts at 0 with the flag set, so
        // Update can raise it later. Otherwise master 0.5 and slot volume 0.8 give 0.4.
        if (slot.voice.track.IsPlaying() && !slot.keepBgv) slot.bgvSilenced = true;
        volume = slot.bgvSilenced ? 0.0f : bgvMaster_ * slot.bgvVolume;
    }
    named.name = name;
    named.track->SetLoopCount(voice ? 0 : -1);
    if (named.track->Load(std::move(handle)) != kSoundOk) {
        LogWrite(1, u"VoiceManager::Play : the voice cannot be loaded : %s\n", name);
        named.name.clear();
        named.track.reset();
        return SlotResult::Failed;
    }
    named.track->SetVolume(volume);
    named.track->SetPan(slot.pan);
    // The track stays loaded, so ToggleVoice can start it once the character is switched on. A
    // mask of 0 passes this test whatever the enable mask holds.
    if (!IsEnabled(slot.maskBit)) return SlotResult::Loaded;
    if (loadOnly) return SlotResult::Loaded;
    if (named.track->Start(0.0f) != kSoundOk) {
        LogWrite(1, u"VoiceManager::Play : the voice cannot be started : %s\n", name);
        named.name.clear();
        named.track.reset();
        return SlotResult::Failed;
    }
    return SlotResult::Started;
}

void VoiceManager::Update()
{
    bool listPlaying = false;
    // Worked out before the slot loop, because a playing list holds back the return of background
    // voices on all slots, not just on one.
    for (const TrackRef& t : list_) listPlaying = listPlaying || t.IsPlaying();
    bool attenuated = listPlaying;
    for (SpeakerSlot& slot : slots_) {
        const bool speaking = slot.voice.track.IsPlaying();
        attenuated = attenuated || speaking;
        // The slot's own voice must have ended as well. The flag is cleared even without a
        // background track, so the next one starts at its normal volume.
        if (!listPlaying && slot.bgvSilenced && !speaking) {
            if (slot.bgv.track) slot.bgv.track->SetVolume(bgvMaster_ * slot.bgvVolume);
            slot.bgvSilenced = false;
        }
    }
    BgmPlayer& bgm = GetBgmPlayer();
    // The player is told only when the state changes, not on each frame.
    if (attenuated != bgm.IsAttenuated()) bgm.SetAttenuate(attenuated);
}

void VoiceManager::PlayList(int32_t count, const char16_t* const* names)
{
    if (count <= 0 || !names || !GetSoundDevice().HasDevice()) return;
    for (SpeakerSlot& slot : slots_) {
        if (slot.voice.track) slot.voice.track->FadeOut(0.5f);
        // The slot's keepBgv flag is not asked here: during a replay its background voice goes
        // quiet too.
        SilenceBgv(slot);
    }
    ClearList();
    // One place per name keeps list indexes equal to name indexes. With three names and the second
    // missing, list_[1] stays an empty TrackRef, which reports not playing.
    list_.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const char16_t* name = names[i];
        if (!name) continue;
        ResourceHandle handle = GetResourceManager().GetHandle(ResourceCategory::Voice, name);
        if (!handle.IsValid()) continue;
        TrackRef track = TrackRef::Create();
        if (!track || track->Load(std::move(handle)) != kSoundOk) continue;
        const VoiceEntry* entry = FindEntry(SpeakerIdOf(name));
        // Set once for the run of the track, since ApplyVolumes walks the slots and not this list.
        track->SetVolume(voiceMaster_ * (entry ? entry->voiceVolume : exVoiceVolume_));
        if (track->Start(0.0f) != kSoundOk) continue;
        list_[size_t(i)] = std::move(track);
    }
}

// Shared by Replay and ToggleVoice. The background voice is silenced first, even when there is no
// voice to restart; Update then raises it again. A voice without a name was detached by StopAll,
// so it is dropped and not played a second time.
void VoiceManager::RestartSlot(SpeakerSlot& slot)
{
    if (!slot.keepBgv) SilenceBgv(slot);
    if (!slot.voice.track) return;
    if (slot.voice.name.empty()) {
        slot.voice.track.reset();
        return;
    }
    slot.voice.track->Restart(0.0f);
}

bool VoiceManager::Replay()
{
    bool any = false;
    for (SpeakerSlot& slot : slots_) {
        if (!slot.voice.track || slot.voice.track->IsPlaying() || !IsEnabled(slot.maskBit)) continue;
        // Looked at before RestartSlot, and by name, so a slot that merely loses its detached
        // voice does not count.
        any = any || !slot.voice.name.empty();
        RestartSlot(slot);
    }
    return any;
}

void VoiceManager::StopAll(int32_t type, bool keepPlaying)
{
    for (SpeakerSlot& slot : slots_) {
        if (type == kSoundVoice) {
            slot.keepBgv = false;
            // With keepPlaying, the cleared name is what marks the track as detached: LongestVoice
            // and IsNamedVoicePlaying pass over it, while Update still counts it as speaking.
            slot.voice.name.clear();
            if (!keepPlaying) slot.voice.track.reset();
        } else {
            // A flag left set would start the next background voice at volume 0.
            slot.bgvSilenced = false;
            slot.bgv.name.clear();
            slot.bgv.track.reset();
        }
    }
}

void VoiceManager::DropDetachedVoices()
{
    for (SpeakerSlot& slot : slots_)
        if (slot.voice.track && slot.voice.name.empty()) slot.voice.track.reset();
}

void VoiceManager::StopBgv(uint32_t speakerId)
{
    SpeakerSlot* slot = FindSlot(speakerId);
    if (!slot) return;
    slot->bgvSilenced = false;
    slot->bgv.name.clear();
    slot->bgv.track.reset();
}

void VoiceManager::ClearSlots()
{
    slots_.clear();
}

void VoiceManager::ClearList()
{
    list_.clear();
}

void VoiceManager::Release()
{
    ClearSlots();
    ClearList();
}

void VoiceManager::Init()
{
    // The slots go first, because they hold masks and volumes copied from the entries that
    // LoadEntries replaces.
    Release();
    voiceMaster_ = 1.0f;
    bgvMaster_ = 1.0f;
    enableMask_ = 0xFFFFFFFFu;
    LoadEntries();
}

void VoiceManager::SetPan(uint32_t speakerId, float x)
{
    SpeakerSlot* slot = FindSlot(speakerId);
    // Adding the slot keeps a pan given before the character's first voice; PlayOnSlot applies it
    // to the track when one is loaded.
    if (!slot) slot = &AddSlot(speakerId, false);
    slot->pan = x;
    if (slot->voice.track) slot->voice.track->SetPan(x);
    if (slot->bgv.track) slot->bgv.track->SetPan(x);
}

void VoiceManager::ResetPans()
{
    // The ids come from existing slots, so SetPan finds each one and does not grow slots_ during
    // this loop.
    for (SpeakerSlot& slot : slots_) SetPan(slot.speakerId, 0.0f);
}

void VoiceManager::ApplySlotVolumes(SpeakerSlot& slot)
{
    if (slot.voice.track) slot.voice.track->SetVolume(voiceMaster_ * slot.voiceVolume);
    if (slot.bgv.track) slot.bgv.track->SetVolume(slot.bgvSilenced ? 0.0f : bgvMaster_ * slot.bgvVolume);
}

void VoiceManager::ApplyVolumes()
{
    for (SpeakerSlot& slot : slots_) ApplySlotVolumes(slot);
}

void VoiceManager::SetMasterVolume(int32_t type, float v)
{
    if (type == kSoundVoice) voiceMaster_ = ClampVolume(v);
    else if (type == kSoundBgv) bgvMaster_ = ClampVolume(v);
    else return;
    ApplyVolumes();
}

// Writes the stored value, then the copies in the matching slots. Without an entry the value goes
// to the "ex" volume and to every slot whose speaker has no entry, whatever id was passed. For
// example, 0.5 with a voice master of 0.8 gives those voices 0.4.
void VoiceManager::SetCharacterVolume(uint32_t characterId, int32_t type, float v)
{
    v = ClampVolume(v);
    const bool bgv = type == kSoundBgv;
    VoiceEntry* entry = FindEntry(characterId);
    if (entry) (bgv ? entry->bgvVolume : entry->voiceVolume) = v;
    else (bgv ? exBgvVolume_ : exVoiceVolume_) = v;
    for (SpeakerSlot& slot : slots_) {
        const bool match = entry ? slot.speakerId == entry->characterId : FindEntry(slot.speakerId) == nullptr;
        if (!match) continue;
        (bgv ? slot.bgvVolume : slot.voiceVolume) = v;
        ApplySlotVolumes(slot);
    }
}

float VoiceManager::GetCharacterVolume(uint32_t characterId, int32_t type) const
{
    const bool bgv = type == kSoundBgv;
    if (const VoiceEntry* entry = FindEntry(characterId)) return bgv ? entry->bgvVolume : entry->voiceVolume;
    return bgv ? exBgvVolume_ : exVoiceVolume_;
}

// Whether the voice is playing is not asked, so one that is loaded but not started, or has ended,
// still counts.
float VoiceManager::LongestVoice() const
{
    float longest = 0.0f;
    for (const SpeakerSlot& slot : slots_)
        if (slot.voice.track && !slot.voice.name.empty() && IsEnabled(slot.maskBit))
            longest = std::max(longest, slot.voice.track->Duration());
    return longest;
}

void VoiceManager::ToggleVoice(int32_t n)
{
    // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined.
    if (n < 0 || n > 31) return;
    const uint32_t bit = 1u << n;
    enableMask_ ^= bit;
    for (SpeakerSlot& slot : slots_) {
        if ((slot.maskBit & bit) == 0) continue;
        // A slot with several bits is on only when all of them are set: with maskBit 3 and an
        // enable mask going from 0 to 1, 1 & 3 is not 3, so the slot takes the other branch.
        if (IsEnabled(slot.maskBit)) {
            // Started before RestartSlot, which then silences it unless the slot keeps it.
            if (slot.bgv.track) slot.bgv.track->Start(0.0f);
            RestartSlot(slot);
        } else {
            if (slot.voice.track) slot.voice.track->FadeOut(0.0f);
            if (slot.bgv.track) slot.bgv.track->FadeOut(0.0f);
        }
    }
}

bool VoiceManager::IsNamedVoicePlaying() const
{
    for (const SpeakerSlot& slot : slots_)
        if (!slot.voice.name.empty() && slot.voice.track.IsPlaying()) return true;
    return false;
}

bool VoiceManager::IsAnyVoicePlaying() const
{
    for (const SpeakerSlot& slot : slots_)
        if (slot.voice.track.IsPlaying()) return true;
    for (const TrackRef& t : list_)
        if (t.IsPlaying()) return true;
    return false;
}

bool VoiceManager::IsSpeakerPlaying(uint32_t speakerId) const
{
    // The first match decides; ids stay unique because Play and SetPan add a slot only after
    // FindSlot found none.
    for (const SpeakerSlot& slot : slots_)
        if (slot.speakerId == speakerId) return slot.voice.track.IsPlaying();
    return false;
}

void VoiceManager::LoadEntries()
{
    const ConfigSection& section = GetConfigSection(kSection);
    entries_.clear();
    for (size_t i = 0;; ++i) {
        const std::u16string key = EntryKey(i);
        const char16_t* text = section.Value(key).AsText();
        if (!text) break;
        VoiceEntry entry;
        entry.characterId = SpeakerIdOf(text);
        entry.maskBit = section.Value(key + u" mask").AsUnsigned();
        entry.voiceVolume = ConfiguredVolume(section, key + u" voice");
        entry.bgvVolume = ConfiguredVolume(section, key + u" bgv");
        entries_.push_back(entry);
    }
    exMask_ = section.Value(u"voice ex mask").AsUnsigned();
    exVoiceVolume_ = ConfiguredVolume(section, u"voice ex voice");
    exBgvVolume_ = ConfiguredVolume(section, u"voice ex bgv");
}

// Index and key still match because LoadEntries adds one entry per number without gaps:
// entries_[2] is "voice03". Ids, masks and the two master volumes are left alone.
void VoiceManager::ResetVolumes()
{
    const ConfigSection& section = GetConfigSection(kSection);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const std::u16string key = EntryKey(i);
        entries_[i].voiceVolume = ConfiguredVolume(section, key + u" voice");
        entries_[i].bgvVolume = ConfiguredVolume(section, key + u" bgv");
    }
    exVoiceVolume_ = ConfiguredVolume(section, u"voice ex voice");
    exBgvVolume_ = ConfiguredVolume(section, u"voice ex bgv");
    // Sets the bits alone; unlike ToggleVoice it restarts no track.
    enableMask_ = 0xFFFFFFFFu;
    TakeEntryVolumes();
}

void VoiceManager::Save(ByteWriter& out) const
{
    out.F32(voiceMaster_);
    out.F32(bgvMaster_);
    out.U32(enableMask_);
    // No count is written, so Load relies on the configuration giving the same number of entries.
    for (const VoiceEntry& entry : entries_) {
        out.U32(entry.characterId);
        out.F32(entry.voiceVolume);
        out.F32(entry.bgvVolume);
    }
    out.F32(exVoiceVolume_);
    out.F32(exBgvVolume_);
}

// Values are read into locals, and members are written only after the last read succeeded, so a
// false return changes no volume. With 3 entries the part needs 36 + 20 = 56 bytes.
bool VoiceManager::Load(ByteReader& in)
{
    // 12 bytes of masters and mask, 12 per entry, 8 of "ex" volumes.
    if (!in.Fits(entries_.size(), 12) || in.Remaining() - 12 * entries_.size() < 20) return false;
    // Rejects NaN and infinity; a finite value out of range passes and is clamped below.
    auto volume = [&](float& v) { return in.F32(v) && std::isfinite(v); };
    float voice, bgv, exVoice, exBgv;
    uint32_t mask;
    struct Stored {
        uint32_t id;
        float voice, bgv;
    };
    std::vector<Stored> stored(entries_.size());
    if (!volume(voice) || !volume(bgv) || !in.U32(mask)) return false;
    for (Stored& s : stored)
        if (!in.U32(s.id) || !volume(s.voice) || !volume(s.bgv)) return false;
    if (!volume(exVoice) || !volume(exBgv)) return false;

    voiceMaster_ = ClampVolume(voice);
    bgvMaster_ = ClampVolume(bgv);
    enableMask_ = mask;
    for (const Stored& s : stored) {
        // Matched by id and not by position, so entries reordered in the configuration still get
        // their own volumes.
        VoiceEntry* entry = FindEntry(s.id);
        if (!entry) continue;
        entry->voiceVolume = ClampVolume(s.voice);
        entry->bgvVolume = ClampVolume(s.bgv);
    }
    exVoiceVolume_ = ClampVolume(exVoice);
    exBgvVolume_ = ClampVolume(exBgv);
    // The slots hold copies, which would otherwise keep the volumes from before the load.
    TakeEntryVolumes();
    return true;
}

VoiceManager& GetVoiceManager() { return ProcessWide<VoiceManager>::Get(); }
