/*
 * Fetches the matching process-wide player on each call and passes arguments and result through
 * unchanged. The port keeps no state of its own, so replacing it loses nothing.
 */
#include "core/CoreSound.h"

#include "base/Singleton.h"
#include "media/BgmPlayer.h"
#include "media/SoundEffectPlayer.h"
#include "media/VoiceManager.h"

bool CoreSound::PlayBgm(const char16_t* name, float fadeSeconds, bool loop)
{
    return GetBgmPlayer().Play(name, fadeSeconds, loop);
}
void CoreSound::StopBgm(float fadeSeconds) { GetBgmPlayer().Stop(fadeSeconds); }
bool CoreSound::PlaySe(const char16_t* name, int32_t loopCount) { return GetSoundEffectPlayer().Play(name, loopCount); }
void CoreSound::StopSe(const char16_t* name) { GetSoundEffectPlayer().Stop(name); }
void CoreSound::StopSeChannel(int32_t type) { GetSoundEffectPlayer().StopChannel(type); }
// The result tells the caller who speaks: opcode 62 lists the speaker unless it is 0.
uint32_t CoreSound::PlayVoice(int32_t type, const char16_t* name, bool keepBgv, bool loadOnly)
{
    return GetVoiceManager().Play(type, name, keepBgv, loadOnly);
}
void CoreSound::StopVoices(int32_t type, bool keepPlaying) { GetVoiceManager().StopAll(type, keepPlaying); }
void CoreSound::StopBgv(uint32_t speakerId) { GetVoiceManager().StopBgv(speakerId); }
void CoreSound::DropDetachedVoices() { GetVoiceManager().DropDetachedVoices(); }
float CoreSound::LongestVoice() { return GetVoiceManager().LongestVoice(); }
bool CoreSound::IsNamedVoicePlaying() { return GetVoiceManager().IsNamedVoicePlaying(); }
void CoreSound::SetPan(uint32_t speakerId, float pan) { GetVoiceManager().SetPan(speakerId, pan); }
void CoreSound::ResetPans() { GetVoiceManager().ResetPans(); }

// The methods are virtual, so a derived port held by ProcessWide<CoreSound> receives the calls
// without any change at the call sites.
CoreSound& GetCoreSound() { return ProcessWide<CoreSound>::Get(); }
