#pragma once
// The one sound device of the process and the level formulas every track
// uses. Operation results are status codes: kSoundOk (0) or kSoundFail.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/Audio.h"

using SoundStatus = int32_t;
constexpr SoundStatus kSoundOk = 0;
constexpr SoundStatus kSoundFail = int32_t(0x80004005u);

// Secondary-buffer creation flags (stored and combined as the callers give them).
constexpr uint32_t kBufferFlagSoftware = 0x8;
constexpr uint32_t kBufferFlagGlobalFocus = 0x8000;
constexpr uint32_t kStreamBufferFlags = 0x101E0;   // position, notify, volume, pan, frequency
constexpr uint32_t kStaticBufferFlags = 0xE0;      // volume, pan, frequency

// The level of a linear volume: -10000 for 0 (or less), else
// trunc(2000 × log10(v)) hundredths of a decibel, held to -10000..0.
int32_t VolumeToLevel(float v);
// The buffer pan of x in -1..1: x × 10000 truncated, held to -10000..10000.
int32_t PanToLevel(float x);

class SoundDevice {
public:
    SoundDevice() = default;
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Start-up: opens the output unless audio is disabled (which is logged),
    // and takes the buffer switches. Nothing happens when a device exists.
    void Init(bool disableAudio, bool forceCreate, bool disableGlobalFocus);
    // Puts an output in place (tests use a null device without a pump);
    // null turns audio off. Only while no buffer of the old one is in use.
    void Attach(std::unique_ptr<platform::SoundOutput> output);

    bool HasDevice() const { return device != nullptr; }
    platform::SoundOutput* Output() const { return device.get(); }

    // The output always mixes 44100 Hz, 16-bit stereo; false without a device.
    bool SetPrimaryFormat();

    float GetMasterVolume() const { return masterVolume.load(std::memory_order_relaxed); }
    // Stores v held to 0..1; callers then re-apply every player's volume.
    void SetMasterVolume(float v);

    // A secondary buffer (the extra flags and the software flag are added).
    // kSoundFail without a device or for a format the mixer refuses.
    SoundStatus CreateSoundBuffer8(const platform::PcmFormat& format, uint32_t size, uint32_t flags,
                                   std::shared_ptr<platform::SoundBuffer>& out);

    // The main window gained or lost the focus. Buffers made without the
    // global-focus flag ("disable global focus") fall silent while it is
    // away; with the flag they go on being heard.
    void SetWindowActive(bool active);
    bool IsWindowActive() const { return windowActive_; }

    std::unique_ptr<platform::SoundOutput> device;
    std::atomic<float> masterVolume{1.0f};
    bool forceCreateBuffer = false;
    uint32_t extraBufferFlags = kBufferFlagGlobalFocus;

private:
    void ApplyFocus();
    bool windowActive_ = true;
};

// The process-wide device record, created on first use (audio off until Init).
SoundDevice& GetSoundDevice();
