#pragma once
// The sound parts of the stored files. In the system data, one after another
// (each value 4 bytes little-endian): the master volume, the music part, the
// sound-effect part and the voice part (see each player's Save); reading
// them ends by giving the sound-effect bank the effects' volume. In a save
// slot: the music playing, the looping sounds, the background voices and
// the speaker pans that the script set (the core keeps them by string index).
//
// A part that is cut short or holds a count or value that cannot be is
// refused whole: the values it would have set stay as they were.
#include <cstdint>
#include <map>
#include <vector>

#include "base/ByteStream.h"

void WriteSoundSystemParts(ByteWriter& out);
// False at the first part refused (parts before it are applied).
bool ReadSoundSystemParts(ByteReader& in);

struct SoundSlotState {
    int32_t bgmIndex = -1;                 // string index of the music; -1 none
    std::vector<int32_t> soundList;        // string indices of the looping sounds
    std::map<int32_t, int32_t> bgvMap;     // speaker id -> string index of its background voice
    std::map<int32_t, float> pans;         // speaker id -> pan

    // int32 music index; int32 k, k int32; int32 k, k × {int32 id, int32
    // index}; int32 k, k × {int32 id, real32 pan}.
    void Write(ByteWriter& out) const;
    // The whole part or nothing (false, state kept).
    bool Read(ByteReader& in);
    bool operator==(const SoundSlotState&) const = default;
};
