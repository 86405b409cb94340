#pragma once
// The players as the script executor drives them: music, sound effects and
// voices. The process-wide port forwards to the process-wide players; tests
// put a recording port in place through ProcessWide<CoreSound>.
#include <cstdint>

class CoreSound {
public:
    virtual ~CoreSound() = default;

    virtual bool PlayBgm(const char16_t* name, float fadeSeconds, bool loop);
    virtual void StopBgm(float fadeSeconds);
    virtual bool PlaySe(const char16_t* name, int32_t loopCount);
    virtual void StopSe(const char16_t* name);
    // SoundType 2: the one-shot effects; any other: the looping sounds.
    virtual void StopSeChannel(int32_t type);
    // The speaker id, 0 when nothing was played.
    virtual uint32_t PlayVoice(int32_t type, const char16_t* name, bool keepBgv, bool loadOnly);
    virtual void StopVoices(int32_t type, bool keepPlaying);
    virtual void StopBgv(uint32_t speakerId);
    virtual void DropDetachedVoices();
    // Seconds of the longest named voice.
    virtual float LongestVoice();
    virtual bool IsNamedVoicePlaying();
    virtual void SetPan(uint32_t speakerId, float pan);
    virtual void ResetPans();
};

// Created on first use.
CoreSound& GetCoreSound();
