#pragma once
// The volume channels shared by the players and the configuration screens,
// and the setters that route a channel's volume to its player. Volumes are
// 0..1, clamped by every setter.
#include <cstdint>

enum SoundType : int32_t {
    kSoundMaster = 0,          // the sound device; every player is re-applied
    kSoundBgm = 1,             // BgmPlayer::SetVolume
    kSoundSe = 2,              // effects channel 0 and the sound-effect bank
    kSoundBgs = 3,             // effects channel 1 (looping background sounds)
    kSoundVoice = 4,           // voice master
    kSoundBgv = 5,             // background-voice master
    kSoundAttenuatedBgm = 6,   // BGM factor while a voice speaks
};
constexpr int32_t kSoundTypeCount = 7;

// Clamps v to 0..1 (NaN gives 0).
float ClampVolume(float v);

// Sets the volume of a channel; nothing for a number outside 0..6.
void SetSoundTypeVolume(int32_t type, float v);
// The current volume of a channel; 0 for a number outside 0..6.
float GetSoundTypeVolume(int32_t type);
// Re-applies the volumes of every player (after the master volume changed).
void ApplyAllSoundVolumes();
// The defaults of section "default volume" (a missing key reads 0): master
// 1.0, "bgm", "attenuated bgm" (only when the key exists), "se" (effects and
// bank), "bgs", "voice", "bgv", then the per-character voice volumes reset.
void ApplyDefaultSoundVolumes();
