#pragma once
// Background music: two streamed tracks, the new piece fading in on one while
// the old fades out on the other. The same piece asked for again while it
// plays goes on undisturbed. While a voice speaks (the voice manager sets the
// attenuate flag each frame) both tracks play at volume × attenuated factor.
#include <cstdint>
#include <string>

#include "base/ByteStream.h"
#include "media/TrackRef.h"

class BgmPlayer {
public:
    BgmPlayer();
    ~BgmPlayer();
    BgmPlayer(const BgmPlayer&) = delete;
    BgmPlayer& operator=(const BgmPlayer&) = delete;

    // Plays the bgm resource, crossfading over fadeSeconds; loop plays it for
    // ever, else once. False for a null name, without a device, for a name the
    // bgm category lacks (the current music goes on), or when the stream
    // cannot be loaded or started (that track is closed).
    bool Play(const char16_t* name, float fadeSeconds, bool loop);
    // Fades the current track out; the player is then not playing.
    void Stop(float fadeSeconds);

    void SetVolume(float v);
    float GetVolume() const { return volume_; }
    void SetAttenuatedVolume(float v);
    float GetAttenuatedVolume() const { return attenuatedFactor_; }
    // Set by the voice manager while a voice plays; re-applies both tracks on a change.
    void SetAttenuate(bool on);
    bool IsAttenuated() const { return attenuate_; }
    // Both tracks get volume × (factor while attenuated, else 1).
    void ApplyVolume();

    // Stops and releases both tracks; a set attenuate flag is cleared.
    void Release();
    // Release, then fresh tracks, volume and factor 1.0.
    void Init();

    bool IsPlaying() const { return playing_; }
    const std::u16string& CurrentName() const { return name_; }
    int32_t CurrentIndex() const { return index_; }
    CAudioTrack_OGG* Track(int32_t i) const { return tracks_[i & 1].get(); }

    // System data: volume and attenuated factor (two little-endian floats).
    void Save(ByteWriter& out) const;
    // Both floats or nothing (false, values kept); then ApplyVolume.
    bool Load(ByteReader& in);

private:
    std::u16string name_;
    TrackRef tracks_[2];
    int32_t index_ = 1;
    float volume_ = 1.0f;
    float attenuatedFactor_ = 1.0f;
    bool playing_ = false;
    bool attenuate_ = false;
};

// The process-wide player, created on first use (tests reset it through ProcessWide<BgmPlayer>).
BgmPlayer& GetBgmPlayer();
