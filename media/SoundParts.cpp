/*
 * Stores sound settings as bare values without tags, so reading must follow the writing order
 * exactly. The system functions work directly on the live device and players, while SoundSlotState
 * only carries values and touches no player.
 */
#include "media/SoundParts.h"

#include <cmath>

#include "media/BgmPlayer.h"
#include "media/SoundDevice.h"
#include "media/SoundEffectBank.h"
#include "media/SoundEffectPlayer.h"
#include "media/SoundType.h"
#include "media/VoiceManager.h"

void WriteSoundSystemParts(ByteWriter& out)
{
    out.F32(GetSoundDevice().GetMasterVolume());
    GetBgmPlayer().Save(out);
    GetSoundEffectPlayer().Save(out);
    GetVoiceManager().Save(out);
}

bool ReadSoundSystemParts(ByteReader& in)
{
    float master;
    if (!in.F32(master) || !std::isfinite(master)) return false;
    GetSoundDevice().SetMasterVolume(master);
    // Stops at the first refusal; later parts are not read, as their position depends on the ones
    // before.
    if (!GetBgmPlayer().Load(in) || !GetSoundEffectPlayer().Load(in) || !GetVoiceManager().Load(in)) return false;
    // The bank's volume is not stored; it follows the effects channel, so that must be loaded
    // first.
    GetSoundEffectBank().SetVolume(GetSoundEffectPlayer().GetVolume(kSoundSe));
    return true;
}

void SoundSlotState::Write(ByteWriter& out) const
{
    // A default state is 16 bytes: -1 and three zero counts.
    out.I32(bgmIndex);
    out.I32(int32_t(soundList.size()));
    for (int32_t index : soundList) out.I32(index);
    out.I32(int32_t(bgvMap.size()));
    for (const auto& [speaker, index] : bgvMap) {
        out.I32(speaker);
        out.I32(index);
    }
    out.I32(int32_t(pans.size()));
    for (const auto& [speaker, pan] : pans) {
        out.I32(speaker);
        out.F32(pan);
    }
}

bool SoundSlotState::Read(ByteReader& in)
{
    // Filled aside and moved in at the end, so a failure midway changes nothing.
    SoundSlotState read;
    int32_t count;
    if (!in.I32(read.bgmIndex) || !in.Count(count, 4)) return false;
    read.soundList.resize(size_t(count));
    for (int32_t& index : read.soundList)
        if (!in.I32(index)) return false;
    if (!in.Count(count, 8)) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t speaker, index;
        if (!in.I32(speaker) || !in.I32(index)) return false;
        // If a speaker id is repeated, the last entry wins.
        read.bgvMap[speaker] = index;
    }
    if (!in.Count(count, 8)) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t speaker;
        float pan;
        if (!in.I32(speaker) || !in.F32(pan) || !std::isfinite(pan)) return false;
        read.pans[speaker] = pan;
    }
    *this = std::move(read);
    return true;
}
