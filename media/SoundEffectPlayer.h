#pragma once
// Sound effects: channel 0 holds one-shot effects (a loop count of 0 or
// more), channel 1 the looping background sounds (a negative count). Each
// channel has its own volume. A one-shot effect that has played out is let
// go of when the next effect starts or a name is stopped, so the list does
// not grow with every effect played.
#include <cstdint>
#include <vector>

#include "base/ByteStream.h"
#include "media/TrackRef.h"

struct SoundChannel {
    float volume = 1.0f;
    std::vector<NamedTrack> tracks;
};

class SoundEffectPlayer {
public:
    SoundEffectPlayer();
    ~SoundEffectPlayer();
    SoundEffectPlayer(const SoundEffectPlayer&) = delete;
    SoundEffectPlayer& operator=(const SoundEffectPlayer&) = delete;

    // Plays the se resource; channel 1 for a negative loop count, else 0.
    // False for a null name, without a device, for a missing name, or when
    // the stream cannot be loaded or started (nothing is kept then).
    bool Play(const char16_t* name, int32_t loopCount);
    // Stops and drops the first track of that name (channel 0 first).
    void Stop(const char16_t* name);
    // SoundType 2 (se) clears channel 0, any other type channel 1.
    void StopChannel(int32_t type);
    void StopAll();
    void Release();
    // Release, both channel volumes 1.0.
    void Init();

    // SoundType 2 sets channel 0, any other channel 1; clamped, applied to its tracks.
    void SetVolume(int32_t type, float v);
    float GetVolume(int32_t type) const { return channels_[ChannelOf(type)].volume; }
    void ApplyVolumes();

    const SoundChannel& Channel(int32_t index) const { return channels_[index & 1]; }
    // Drops the one-shot effects that have stopped and whose decoder has ended.
    void DropFinished();

    // System data: channel 0 and channel 1 volumes (two little-endian floats).
    void Save(ByteWriter& out) const;
    // Both floats or nothing (false, volumes kept); then re-applied.
    bool Load(ByteReader& in);

private:
    static int32_t ChannelOf(int32_t type);
    void ApplyVolume(SoundChannel& channel);

    SoundChannel channels_[2];
};

SoundEffectPlayer& GetSoundEffectPlayer();
