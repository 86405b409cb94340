/*
 * Loads sounds by name into a map that owns the tracks and plays them at one shared volume.
 * current_ merely points into that map, which is why Clear nulls it before dropping the tracks.
 * Play compares names to tell a repeat of the current sound from a change.
 */
#include "media/SoundEffectBank.h"

#include "base/Log.h"
#include "base/Singleton.h"
#include "media/SoundDevice.h"
#include "media/SoundType.h"
#include "platform/Text.h"

bool SoundEffectBank::Load(const char16_t* name)
{
    if (!name || !GetSoundDevice().HasDevice() || sounds_.count(std::u16string_view(name))) return false;
    auto track = std::make_unique<CAudioTrackStatic_OGG>();
    if (track->Load(GetResourceManager().GetHandle(ResourceCategory::Se, name)) != kSoundOk) {
        LogWrite(1, u"SoundEffectBank::Load : the sound cannot be loaded : %s\n", name);
        return false;
    }
    track->SetVolume(volume_);
    sounds_.emplace(name, std::move(track));
    return true;
}

bool SoundEffectBank::LoadSystemSounds()
{
    bool all = true;
    // Load stands before && so that one failure does not keep the remaining sounds from loading. A
    // second call returns false, since names already loaded count as failures.
    for (const char16_t* name : kSystemSounds) all = Load(name) && all;
    return all;
}

bool SoundEffectBank::Play(const char16_t* name)
{
    if (!name || !GetSoundDevice().HasDevice()) return false;
    if (current_ && CompareNoCase(currentName_, name) == 0) {
        current_->Stop();
        current_->Play();
        return true;
    }
    CAudioTrackStatic_OGG* track = Find(name);
    // Leaves before current_ changes, so an unknown name keeps the previous effect current.
    if (!track) return false;
    current_ = track;
    currentName_ = name;
    track->SetVolume(volume_);
    return track->Play();
}

void SoundEffectBank::SetVolume(float v)
{
    volume_ = ClampVolume(v);
    ApplyVolume();
}

void SoundEffectBank::ApplyVolume()
{
    for (auto& [name, track] : sounds_) track->SetVolume(volume_);
}

void SoundEffectBank::Clear()
{
    current_ = nullptr;
    currentName_.clear();
    sounds_.clear();
    volume_ = 1.0f;
}

CAudioTrackStatic_OGG* SoundEffectBank::Find(const char16_t* name) const
{
    if (!name) return nullptr;
    auto it = sounds_.find(std::u16string_view(name));
    return it == sounds_.end() ? nullptr : it->second.get();
}

SoundEffectBank& GetSoundEffectBank() { return ProcessWide<SoundEffectBank>::Get(); }
