/*
 * Crossfades background music between two track slots: Play fades out the current slot, flips
 * index_ and starts the new piece on the other. The volume, the attenuated factor and the
 * attenuate flag are kept here and reach both tracks as one product through ApplyVolume.
 */
#include "media/BgmPlayer.h"

#include <cmath>

#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "media/SoundDevice.h"
#include "media/SoundType.h"
#include "platform/Text.h"

BgmPlayer::BgmPlayer() { Init(); }

BgmPlayer::~BgmPlayer() { Release(); }

bool BgmPlayer::Play(const char16_t* name, float fadeSeconds, bool loop)
{
    if (!name || !GetSoundDevice().HasDevice()) return false;
    ResourceHandle handle = GetResourceManager().GetHandle(ResourceCategory::Bgm, name);
    if (!handle.IsValid()) return false;
    // After Stop the same name is loaded anew, because playing_ is false by then.
    if (playing_ && CompareNoCase(name_, name) == 0) return true;
    Stop(fadeSeconds);
    name_ = name;
    // The flip follows Stop, which must still see the slot of the old piece.
    index_ ^= 1;
    TrackRef& track = tracks_[index_];
    if (!track) track = TrackRef::Create();
    if (!track) {
        name_.clear();
        return false;
    }
    track->SetLoopCount(loop ? -1 : 0);
    // Needed after the slot is filled: a track just created does not know the player's volume yet.
    ApplyVolume();
    if (track->Load(std::move(handle)) != kSoundOk || track->Start(fadeSeconds) != kSoundOk) {
        LogWrite(1, u"BgmPlayer::Play : the music cannot be played : %s\n", name);
        track->Close();
        name_.clear();
        return false;
    }
    playing_ = true;
    return true;
}

void BgmPlayer::Stop(float fadeSeconds)
{
    if (tracks_[index_]) tracks_[index_]->FadeOut(fadeSeconds);
    playing_ = false;
}

void BgmPlayer::SetVolume(float v)
{
    volume_ = ClampVolume(v);
    ApplyVolume();
}

void BgmPlayer::SetAttenuatedVolume(float v)
{
    attenuatedFactor_ = ClampVolume(v);
    ApplyVolume();
}

void BgmPlayer::SetAttenuate(bool on)
{
    if (attenuate_ == on) return;
    attenuate_ = on;
    ApplyVolume();
}

void BgmPlayer::ApplyVolume()
{
    // A volume of 0.8 with a factor of 0.5 gives 0.4 while attenuated and 0.8 otherwise.
    const float v = volume_ * (attenuate_ ? attenuatedFactor_ : 1.0f);
    for (TrackRef& t : tracks_)
        if (t) t->SetVolume(v);
}

void BgmPlayer::Release()
{
    name_.clear();
    for (TrackRef& t : tracks_) t.reset();
    playing_ = false;
    attenuate_ = false;
}

void BgmPlayer::Init()
{
    Release();
    name_.reserve(260);
    for (TrackRef& t : tracks_) {
        t = TrackRef::Create();
        if (t) t->SetLoopCount(-1);
    }
    // Play flips before it loads, so the first piece goes to slot 0.
    index_ = 1;
    volume_ = 1.0f;
    attenuatedFactor_ = 1.0f;
    ApplyVolume();
}

void BgmPlayer::Save(ByteWriter& out) const
{
    out.F32(volume_);
    out.F32(attenuatedFactor_);
}

bool BgmPlayer::Load(ByteReader& in)
{
    float volume, factor;
    // Both values are read and tested in locals, so a bad second one cannot leave the first
    // applied.
    if (!in.Fits(2, 4) || !in.F32(volume) || !in.F32(factor)) return false;
    if (!std::isfinite(volume) || !std::isfinite(factor)) return false;
    volume_ = ClampVolume(volume);
    attenuatedFactor_ = ClampVolume(factor);
    ApplyVolume();
    return true;
}

BgmPlayer& GetBgmPlayer() { return ProcessWide<BgmPlayer>::Get(); }
