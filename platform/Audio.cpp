/*
 * Mixes sound buffers in software into 16-bit stereo and feeds the result to an SDL device, or to
 * a thread that discards it at the pace of the clock. A buffer enters its mixer's list when
 * constructed and leaves it when destroyed; the output side calls MixFrames, which has the mixer
 * add up the listed buffers. One lock per device guards the list and the buffers' changing state,
 * so a control call waits while a period is being mixed.
 */
#include "platform/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/Text.h"
#include "platform/Clock.h"

namespace platform {

// The lowest level gives exactly 0, where the formula would still leave 0.00001. For example,
// -2000 is -20 dB and gives 0.1.
float GainOfLevel(int32_t level)
{
    if (level <= kVolumeMin) return 0.0f;
    if (level >= kVolumeMax) return 1.0f;
    // Hundredths of a decibel: amplitude 10^(dB / 20) = 10^(level / 2000).
    return float(std::pow(10.0, double(level) / 2000.0));
}

// Every buffer of one device, under one lock that the mixing thread takes
// for each period.
class Mixer {
public:
    std::mutex lock;
    // Plain pointers that own nothing: each buffer adds and removes itself.
    std::vector<SoundBuffer*> buffers;
    std::vector<int32_t> acc;
    bool muted = false;

    void Mix(int16_t* out, uint32_t frames)
    {
        std::lock_guard<std::mutex> l(lock);
        acc.assign(size_t(frames) * kOutputChannels, 0);
        for (SoundBuffer* b : buffers) b->MixInto(acc.data(), frames);
        // Silenced only after mixing, so that positions and events still advance while muted.
        if (muted) acc.assign(acc.size(), 0);
        // Sums are limited here and not per buffer: two samples of 30000 add up to 60000 and come
        // out as 32767.
        for (size_t i = 0; i < acc.size(); ++i) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
    }
};

// The format must already be checked, since its frame size is a divisor here. A tail shorter than
// a frame is stored but not played: 10 bytes of 4-byte frames make 2 frames. Sharing the mixer
// lets a buffer outlive its SoundOutput.
SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, const PcmFormat& format, uint32_t size)
    : mixer_(std::move(mixer)), format_(format), size_(size), frames_(size / format.BlockAlign()),
      data_(size, format.bitsPerSample == 8 ? 0x80 : 0)
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    mixer_->buffers.push_back(this);
}

SoundBuffer::~SoundBuffer()
{
    // Taking the lock lets a mix in progress finish before the buffer's memory goes away.
    std::lock_guard<std::mutex> l(mixer_->lock);
    auto& list = mixer_->buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

uint32_t SoundBuffer::Write(uint32_t offset, const void* data, uint32_t bytes)
{
    if (size_ == 0) return 0;
    std::lock_guard<std::mutex> l(mixer_->lock);
    bytes = std::min(bytes, size_);
    offset %= size_;
    // The part up to the end of the buffer; the rest goes to the start. With size 100, offset 90
    // and 30 bytes, 10 are copied to 90 and 20 to 0.
    const uint32_t first = std::min(bytes, size_ - offset);
    const uint8_t* src = static_cast<const uint8_t*>(data);
    std::memcpy(data_.data() + offset, src, first);
    std::memcpy(data_.data(), src + first, bytes - first);
    return bytes;
}

uint32_t SoundBuffer::Fill(uint32_t offset, uint32_t bytes, uint8_t value)
{
    if (size_ == 0) return 0;
    std::lock_guard<std::mutex> l(mixer_->lock);
    bytes = std::min(bytes, size_);
    offset %= size_;
    const uint32_t first = std::min(bytes, size_ - offset);
    std::memset(data_.data() + offset, value, first);
    std::memset(data_.data(), value, bytes - first);
    return bytes;
}

void SoundBuffer::Play(bool looping)
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    // Starting from a stop makes the current frame's events fire again; a call on a playing buffer
    // changes only the looping. The position is kept, so Play after Stop goes on where it left
    // off.
    if (!playing_) frameReached_ = false;
    playing_ = true;
    looping_ = looping;
}

void SoundBuffer::Stop()
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    playing_ = false;
}

bool SoundBuffer::IsPlaying() const
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    return playing_;
}

uint32_t SoundBuffer::Position() const
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    return frame_ * format_.BlockAlign();
}

void SoundBuffer::SetPosition(uint32_t offset)
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    // Rounds down to a whole frame: offset 7 with 4-byte frames becomes frame 1, which Position
    // reports as 4. An offset past the last frame goes to the start.
    frame_ = offset / format_.BlockAlign();
    if (frame_ >= frames_) frame_ = 0;
    phase_ = 0;
    frameReached_ = false;
}

void SoundBuffer::SetVolume(int32_t level)
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    volume_ = std::clamp(level, kVolumeMin, kVolumeMax);
}

int32_t SoundBuffer::Volume() const
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    return volume_;
}

void SoundBuffer::SetPan(int32_t pan)
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    pan_ = std::clamp(pan, kPanLeft, kPanRight);
}

int32_t SoundBuffer::Pan() const
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    return pan_;
}

void SoundBuffer::SetNotifications(std::vector<Notification> list)
{
    // Once this returns, the mixer no longer uses the previous list, so its events may then be
    // destroyed.
    std::lock_guard<std::mutex> l(mixer_->lock);
    notifications_ = std::move(list);
}

// The caller must hold the mixer's lock, as Mix does; the state is read and advanced here without
// taking it.
void SoundBuffer::MixInto(int32_t* acc, uint32_t frames)
{
    if (!playing_ || frames_ == 0) return;
    const uint32_t block = format_.BlockAlign();
    const float gain = GainOfLevel(volume_);
    // The side away from the pan is lowered by the pan's level.
    const float left = pan_ > 0 ? gain * GainOfLevel(-pan_) : gain;
    // With pan -2000 the right side gets a tenth of the gain and the left side all of it.
    const float right = pan_ < 0 ? gain * GainOfLevel(pan_) : gain;
    auto reach = [&] {
        // Offsets are compared for equality with the frame's first byte, so with 4-byte frames an
        // event at 8 fires and one at 6 does not.
        const uint32_t at = frame_ * block;
        for (const Notification& n : notifications_)
            if (n.event && n.offset == at) n.event->Set();
        frameReached_ = true;
    };
    const bool eight = format_.bitsPerSample == 8;
    auto sample = [&](uint32_t index) -> int32_t {
        // 8-bit samples are unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255 becomes
        // 32512.
        if (eight) return (int32_t(data_[index]) - 128) * 256;
        return int16_t(uint16_t(data_[index * 2] | (data_[index * 2 + 1] << 8)));
    };
    for (uint32_t f = 0; f < frames; ++f) {
        // Covers the frame that playing starts from; later frames are reported as the position
        // steps onto them.
        if (!frameReached_) reach();
        const uint32_t first = frame_ * format_.channels;
        const int32_t l = sample(first);
        // Mono goes to both sides; channels after the second are not heard.
        const int32_t r = format_.channels > 1 ? sample(first + 1) : l;
        acc[f * 2] += int32_t(float(l) * left);
        acc[f * 2 + 1] += int32_t(float(r) * right);
        // Rate conversion by holding each source frame for its share of output frames.
        phase_ += format_.samplesPerSecond;
        while (phase_ >= kOutputRate) {
            phase_ -= kOutputRate;
            if (++frame_ >= frames_) {
                frame_ = 0;
                if (!looping_) {
                    // A buffer played to its end stops with its position back at the start.
                    playing_ = false;
                    phase_ = 0;
                    frameReached_ = false;
                    // The rest of the period gets nothing from this buffer, and reach is not
                    // called for the start position.
                    return;
                }
            }
            reach();
        }
    }
}

SoundOutput::SoundOutput() : mixer_(std::make_shared<Mixer>()) {}
SoundOutput::~SoundOutput() = default;

std::shared_ptr<SoundBuffer> SoundOutput::CreateBuffer(const PcmFormat& format, uint32_t size)
{
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return nullptr;
    if (format.channels < 1 || format.channels > 8) return nullptr;
    if (format.samplesPerSecond < 100 || format.samplesPerSecond > 192000) return nullptr;
    // At least one whole frame is required, so frames_ is never 0 for a buffer made here.
    if (size < format.BlockAlign()) return nullptr;
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<SoundBuffer>(new SoundBuffer(mixer_, format, size));
}

void SoundOutput::MixFrames(int16_t* out, uint32_t frames)
{
    mixer_->Mix(out, frames);
}

size_t SoundOutput::BufferCount() const
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    return mixer_->buffers.size();
}

void SoundOutput::SetMuted(bool muted)
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    mixer_->muted = muted;
}

bool SoundOutput::IsMuted() const
{
    std::lock_guard<std::mutex> l(mixer_->lock);
    return mixer_->muted;
}

namespace {

// Consumes the mix at the rate of the injectable clock, discarding it. Its
// thread sleeps in real time and never moves the clock itself.
class NullOutput : public SoundOutput {
public:
    NullOutput(bool pump, std::u16string why) : why_(std::move(why)), start_(GetMilliseconds())
    {
        if (pump) thread_ = std::thread([this] { Run(); });
    }
    ~NullOutput() override
    {
        // The thread calls MixFrames on this object, so it must be joined before any member or the
        // base is destroyed.
        if (thread_.joinable()) {
            stop_.Set();
            thread_.join();
        }
    }
    bool IsNull() const override { return true; }
    std::u16string Description() const override { return why_; }

private:
    void Run()
    {
        constexpr uint32_t kPeriod = 4096;
        constexpr uint64_t kMaxCatchUp = uint64_t(kOutputRate) * 10;   // after a jump of the clock
        std::vector<int16_t> scratch(size_t(kPeriod) * kOutputChannels);
        uint32_t last = start_;
        uint64_t owed = 0;   // output frames × 1000 not yet consumed
        while (!stop_.Wait(5)) {
            const uint32_t now = GetMilliseconds();
            // The unsigned difference stays right when the counter wraps. 5 ms owe 220500, which
            // is 220 frames with 500 carried over; the next 5 ms then give 221, so no fraction is
            // lost.
            owed += uint64_t(now - last) * kOutputRate;
            last = now;
            // Frames beyond ten seconds' worth are dropped, not made up later.
            uint64_t frames = std::min<uint64_t>(owed / 1000, kMaxCatchUp);
            owed %= 1000;
            // Checking the stop event between periods keeps a long catch-up from delaying the
            // destructor.
            while (frames > 0 && !stop_.IsSet()) {
                const uint32_t n = uint32_t(std::min<uint64_t>(frames, kPeriod));
                MixFrames(scratch.data(), n);
                frames -= n;
            }
        }
    }

    std::u16string why_;
    uint32_t start_;   // consumption counts from the device's opening
    Event stop_{true, false};
    std::thread thread_;
};

class SdlOutput : public SoundOutput {
public:
    ~SdlOutput() override
    {
        // The device closes first, which ends the callbacks into this object. Each step has its
        // own flag, so a Start that failed halfway is undone correctly.
        if (device_) SDL_CloseAudioDevice(device_);
        if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // False with the reason when no real device opens.
    bool Start(std::u16string& why)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = WideFromUtf8(SDL_GetError());
            return false;
        }
        started_ = true;
        const char* driver = SDL_GetCurrentAudioDriver();
        driver_ = WideFromUtf8(driver ? driver : "");
        // These SDL drivers open without a sound card, so they are turned down in favour of the
        // null device.
        if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0) {
            why = u"no sound output driver";
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = int(kOutputRate);
        want.format = AUDIO_S16SYS;
        want.channels = uint8_t(kOutputChannels);
        want.samples = 1024;
        want.callback = [](void* self, Uint8* stream, int len) {
            // The length is in bytes: 4096 bytes are 1024 stereo frames.
            static_cast<SdlOutput*>(self)->MixFrames(reinterpret_cast<int16_t*>(stream),
                                                     uint32_t(len) / (2 * kOutputChannels));
        };
        want.userdata = this;
        SDL_AudioSpec have{};
        // The last 0 allows no change of format, so SDL converts if needed and the callback keeps
        // the layout that MixFrames writes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            why = WideFromUtf8(SDL_GetError());
            return false;
        }
        // SDL opens devices paused; the callback begins with this call.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    bool IsNull() const override { return false; }
    std::u16string Description() const override { return driver_; }

private:
    bool started_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::u16string driver_;
};

} // namespace

std::unique_ptr<SoundOutput> SoundOutput::Open()
{
    auto sdl = std::make_unique<SdlOutput>();
    std::u16string why;
    if (sdl->Start(why)) return sdl;
    // Shuts SDL's audio down before the null device starts; the reason lives on in why.
    sdl.reset();
    return std::make_unique<NullOutput>(true, why);
}

std::unique_ptr<SoundOutput> SoundOutput::OpenNull(bool pump)
{
    return std::make_unique<NullOutput>(pump, u"null device");
}

} // namespace platform
