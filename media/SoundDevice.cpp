/*
 * Converts linear volumes and pans to mixer levels and holds the output that sound buffers are
 * made from. Init opens the output or Attach replaces it, and both call ApplyFocus, which derives
 * muting from the window state and the global-focus flag. Without an output, focus changes are
 * only remembered and buffer creation fails.
 */
#include "media/SoundDevice.h"

#include <cmath>

#include "base/Log.h"
#include "base/Singleton.h"

int32_t VolumeToLevel(float v)
{
    // NaN and non-positive values are silence (log10 has no value there).
    if (!(v > 0.0f)) return platform::kVolumeMin;
    // 0.5 gives -602.06 and so -602; 0.1 gives -2000. The limits are tested on the double, so
    // infinity never reaches the integer conversion.
    const double level = std::trunc(2000.0 * std::log10(double(v)));
    if (level < platform::kVolumeMin) return platform::kVolumeMin;
    if (level > platform::kVolumeMax) return platform::kVolumeMax;
    return int32_t(level);
}

int32_t PanToLevel(float x)
{
    if (x != x) return 0;
    const float pan = x * 10000.0f;
    if (pan <= float(platform::kPanLeft)) return platform::kPanLeft;
    if (pan >= float(platform::kPanRight)) return platform::kPanRight;
    return int32_t(pan);
}

void SoundDevice::Init(bool disableAudio, bool forceCreate, bool disableGlobalFocus)
{
    forceCreateBuffer = forceCreate;
    extraBufferFlags = disableGlobalFocus ? 0 : kBufferFlagGlobalFocus;
    // Needed before the early returns: a device that already exists must follow the new flag.
    ApplyFocus();
    if (disableAudio) {
        LogWrite(0, u"オーディオモジュールは初期化しませんでした。\n");
        return;
    }
    if (device) return;
    device = platform::SoundOutput::Open();
    if (device->IsNull())
        LogWrite(2, u"SoundDevice::Init : no sound output (%s), sounds play silently\n", device->Description());
    SetPrimaryFormat();
    ApplyFocus();
}

void SoundDevice::Attach(std::unique_ptr<platform::SoundOutput> output)
{
    device = std::move(output);
    ApplyFocus();
}

void SoundDevice::SetWindowActive(bool active)
{
    windowActive_ = active;
    ApplyFocus();
}

void SoundDevice::ApplyFocus()
{
    if (device) device->SetMuted(!windowActive_ && (extraBufferFlags & kBufferFlagGlobalFocus) == 0);
}

bool SoundDevice::SetPrimaryFormat()
{
    return device != nullptr;
}

void SoundDevice::SetMasterVolume(float v)
{
    // Written as a negation so that NaN becomes 0 too.
    if (!(v >= 0.0f)) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    masterVolume.store(v, std::memory_order_relaxed);
}

SoundStatus SoundDevice::CreateSoundBuffer8(const platform::PcmFormat& format, uint32_t size, uint32_t flags,
                                            std::shared_ptr<platform::SoundBuffer>& out)
{
    // The caller's old buffer is let go even when creation fails, so a failure leaves null.
    out.reset();
    if (!device) return kSoundFail;
    (void)(flags | extraBufferFlags | kBufferFlagSoftware);   // every buffer is mixed in software
    out = device->CreateBuffer(format, size);
    return out ? kSoundOk : kSoundFail;
}

SoundDevice& GetSoundDevice() { return ProcessWide<SoundDevice>::Get(); }
