/*
 * Starts sounds by name and keeps their tracks in two channel lists; taking an entry out of its
 * list is how a sound is stopped. Volume belongs to the channel: a new track receives it before
 * starting, and the tracks already listed whenever it changes. Finished effects are removed only
 * during Play, Stop or a direct DropFinished call.
 */
#include "media/SoundEffectPlayer.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "media/SoundDevice.h"
#include "media/SoundType.h"
#include "platform/Text.h"

SoundEffectPlayer::SoundEffectPlayer() { Init(); }

SoundEffectPlayer::~SoundEffectPlayer() { Release(); }

// Only the se type means channel 0. Play does not use this mapping; it goes by the sign of the
// loop count.
int32_t SoundEffectPlayer::ChannelOf(int32_t type) { return type == kSoundSe ? 0 : 1; }

bool SoundEffectPlayer::Play(const char16_t* name, int32_t loopCount)
{
    if (!name || !GetSoundDevice().HasDevice()) return false;
    // -1 goes to channel 1; 0 and 3 go to channel 0.
    SoundChannel& channel = channels_[loopCount < 0 ? 1 : 0];
    ResourceHandle handle = GetResourceManager().GetHandle(ResourceCategory::Se, name);
    if (!handle.IsValid()) return false;
    DropFinished();
    NamedTrack entry{name, TrackRef::Create()};
    if (!entry.track) return false;
    entry.track->SetLoopCount(loopCount);
    // Set before Start, so the sound begins at its channel's volume.
    entry.track->SetVolume(channel.volume);
    if (entry.track->Load(std::move(handle)) != kSoundOk || entry.track->Start(0.0f) != kSoundOk) {
        LogWrite(1, u"SoundEffectPlayer::Play : the sound cannot be played : %s\n", name);
        return false;   // the track is stopped and released with the entry
    }
    channel.tracks.push_back(std::move(entry));
    return true;
}

void SoundEffectPlayer::DropFinished()
{
    auto& list = channels_[0].tracks;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](NamedTrack& t) {
                                  // Both must have ended: a silent track whose decoder still runs
                                  // stays listed.
                                  return !t.track || (!t.track->IsPlaying() && !t.track->IsDecoderRunning());
                              }),
               list.end());
}

void SoundEffectPlayer::Stop(const char16_t* name)
{
    if (!name) return;
    // Otherwise a finished effect could be found first and a sounding one of the same name play
    // on.
    DropFinished();
    for (SoundChannel& channel : channels_) {
        auto& list = channel.tracks;
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const NamedTrack& t) { return CompareNoCase(t.name, name) == 0; });
        if (it != list.end()) {
            list.erase(it);
            // One track per call: an effect and a loop sharing a name take two calls. Leaving at
            // once also avoids using the list iterators after the erase.
            return;
        }
    }
}

void SoundEffectPlayer::StopChannel(int32_t type)
{
    channels_[ChannelOf(type)].tracks.clear();
}

void SoundEffectPlayer::StopAll()
{
    for (SoundChannel& channel : channels_) channel.tracks.clear();
}

void SoundEffectPlayer::Release() { StopAll(); }

void SoundEffectPlayer::Init()
{
    Release();
    for (SoundChannel& channel : channels_) channel.volume = 1.0f;
}

void SoundEffectPlayer::SetVolume(int32_t type, float v)
{
    SoundChannel& channel = channels_[ChannelOf(type)];
    channel.volume = ClampVolume(v);
    ApplyVolume(channel);
}

void SoundEffectPlayer::ApplyVolume(SoundChannel& channel)
{
    for (NamedTrack& t : channel.tracks)
        if (t.track) t.track->SetVolume(channel.volume);
}

void SoundEffectPlayer::ApplyVolumes()
{
    for (SoundChannel& channel : channels_) ApplyVolume(channel);
}

void SoundEffectPlayer::Save(ByteWriter& out) const
{
    out.F32(channels_[0].volume);
    out.F32(channels_[1].volume);
}

bool SoundEffectPlayer::Load(ByteReader& in)
{
    float effects, loops;
    // Both values go into locals and are checked before either channel changes, in the order Save
    // wrote them: effects, then loops.
    if (!in.Fits(2, 4) || !in.F32(effects) || !in.F32(loops)) return false;
    if (!std::isfinite(effects) || !std::isfinite(loops)) return false;
    channels_[0].volume = ClampVolume(effects);
    channels_[1].volume = ClampVolume(loops);
    ApplyVolumes();
    return true;
}

SoundEffectPlayer& GetSoundEffectPlayer() { return ProcessWide<SoundEffectPlayer>::Get(); }
