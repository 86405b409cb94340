/*
 * Sends a volume channel number to the object that holds its value, for setting and for reading,
 * and applies the configured defaults. No volume is kept here: the device, BGM player, effect
 * player, effect bank and voice manager hold their own. A change of the master channel is followed
 * by a re-apply on the four players.
 */
#include "media/SoundType.h"

#include "base/Config.h"
#include "media/BgmPlayer.h"
#include "media/SoundDevice.h"
#include "media/SoundEffectBank.h"
#include "media/SoundEffectPlayer.h"
#include "media/VoiceManager.h"

float ClampVolume(float v)
{
    // The negated test also catches NaN, for which every comparison is false; a plain v < 0 would
    // let NaN through.
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

void ApplyAllSoundVolumes()
{
    GetBgmPlayer().ApplyVolume();
    GetSoundEffectPlayer().ApplyVolumes();
    GetVoiceManager().ApplyVolumes();
    GetSoundEffectBank().ApplyVolume();
}

void SetSoundTypeVolume(int32_t type, float v)
{
    switch (type) {
    case kSoundMaster:
        GetSoundDevice().SetMasterVolume(v);
        ApplyAllSoundVolumes();
        break;
    case kSoundBgm: GetBgmPlayer().SetVolume(v); break;
    case kSoundSe:
        GetSoundEffectPlayer().SetVolume(kSoundSe, v);
        // The effect volume is held twice; GetSoundTypeVolume reads the player's copy, so both are
        // set together.
        GetSoundEffectBank().SetVolume(v);
        break;
    case kSoundBgs: GetSoundEffectPlayer().SetVolume(kSoundBgs, v); break;
    case kSoundVoice:
    case kSoundBgv: GetVoiceManager().SetMasterVolume(type, v); break;
    case kSoundAttenuatedBgm: GetBgmPlayer().SetAttenuatedVolume(v); break;
    default: break;
    }
}

float GetSoundTypeVolume(int32_t type)
{
    switch (type) {
    case kSoundMaster: return GetSoundDevice().GetMasterVolume();
    case kSoundBgm: return GetBgmPlayer().GetVolume();
    case kSoundSe:
    case kSoundBgs: return GetSoundEffectPlayer().GetVolume(type);
    case kSoundVoice:
    case kSoundBgv: return GetVoiceManager().GetMasterVolume(type);
    case kSoundAttenuatedBgm: return GetBgmPlayer().GetAttenuatedVolume();
    default: return 0.0f;
    }
}

void ApplyDefaultSoundVolumes()
{
    const ConfigSection& section = GetConfigSection(u"default volume");
    SetSoundTypeVolume(kSoundMaster, 1.0f);
    GetBgmPlayer().SetVolume(section.Value(u"bgm").AsFloat());
    // Without the key the present factor stays, where the other channels would take 0.
    if (section.HasKey(u"attenuated bgm")) GetBgmPlayer().SetAttenuatedVolume(section.Value(u"attenuated bgm").AsFloat());
    GetSoundEffectPlayer().SetVolume(kSoundSe, section.Value(u"se").AsFloat());
    GetSoundEffectPlayer().SetVolume(kSoundBgs, section.Value(u"bgs").AsFloat());
    GetVoiceManager().SetMasterVolume(kSoundVoice, section.Value(u"voice").AsFloat());
    GetVoiceManager().SetMasterVolume(kSoundBgv, section.Value(u"bgv").AsFloat());
    // Reads "config screen", not this section, and also sets the whole voice-enable mask.
    GetVoiceManager().ResetVolumes();
    GetSoundEffectBank().SetVolume(section.Value(u"se").AsFloat());
}
