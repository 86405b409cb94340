#pragma once
// The interface sounds ("done", "cancel", "check", "achievement" and any
// other se resource loaded by name), each decoded whole into one static
// buffer. Playing the current effect again stops it and plays it on from
// where it stood; another effect becomes current and plays once.
#include <map>
#include <memory>
#include <string>

#include "base/ResourceManager.h"
#include "media/AudioTrackOgg.h"

class SoundEffectBank {
public:
    SoundEffectBank() = default;
    ~SoundEffectBank() { Clear(); }
    SoundEffectBank(const SoundEffectBank&) = delete;
    SoundEffectBank& operator=(const SoundEffectBank&) = delete;

    // The system sounds that screens, buttons and notices play.
    static constexpr const char16_t* kSystemSounds[4] = {u"done", u"cancel", u"check", u"achievement"};

    // False for a null name, without a device, for a name already loaded, or
    // when the se resource does not load.
    bool Load(const char16_t* name);
    // Loads the four system sounds; false when any of them failed.
    bool LoadSystemSounds();
    // False for a null name, without a device, or for a name not loaded.
    bool Play(const char16_t* name);

    void SetVolume(float v);
    float GetVolume() const { return volume_; }
    void ApplyVolume();
    // Drops every sound; volume 1.0, no current effect.
    void Clear();

    CAudioTrackStatic_OGG* Find(const char16_t* name) const;
    const std::u16string& CurrentName() const { return currentName_; }
    size_t Size() const { return sounds_.size(); }

private:
    std::map<std::u16string, std::unique_ptr<CAudioTrackStatic_OGG>, ResourceNameLess> sounds_;
    float volume_ = 1.0f;
    std::u16string currentName_;
    CAudioTrackStatic_OGG* current_ = nullptr;
};

SoundEffectBank& GetSoundEffectBank();
