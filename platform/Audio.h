#pragma once
// The sound output: one device playing 44100 Hz, 16-bit stereo, fed by our own
// software mixer of secondary buffers. Each buffer holds PCM in its own format
// (rate, 8 or 16 bits, one or more channels), has a volume and pan in
// hundredths of a decibel, plays once or looping from a play position, and
// signals events when its play position reaches given offsets.
//
// On a machine with a sound card the mixer runs on SDL's audio thread. When
// SDL opens no device (no card, or the "dummy" driver), a null device takes
// its place and consumes samples at the real rate of the injectable clock, so
// sounds still play, end, loop and fade. A test may open the null device
// without its pump thread and mix by hand (MixFrames), reading the samples.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sync.h"

namespace platform {

constexpr uint32_t kOutputRate = 44100;
constexpr int32_t kOutputChannels = 2;

// Levels in hundredths of a decibel: -10000 silent, 0 unchanged.
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;
// Pan: -10000 left only, 0 centre, 10000 right only (the other side is lowered).
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;

struct PcmFormat {
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint16_t bitsPerSample = 0;
    uint16_t BlockAlign() const { return uint16_t(channels * (bitsPerSample / 8)); }
    uint32_t BytesPerSecond() const { return BlockAlign() * samplesPerSecond; }
    bool operator==(const PcmFormat&) const = default;
};

// The linear gain of a level in hundredths of a decibel (0 for -10000).
float GainOfLevel(int32_t level);

class Mixer;

// A secondary buffer. Its calls are safe from any thread; the mixer reads it
// under the device's lock.
class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const PcmFormat& Format() const { return format_; }
    uint32_t Size() const { return size_; }

    // Copies bytes in at the offset, going on at the start past the end (the
    // one or two regions of a lock). Returns the bytes written (at most Size()).
    uint32_t Write(uint32_t offset, const void* data, uint32_t bytes);
    // The same with one byte value (silence: 0x80 for 8-bit samples, else 0).
    uint32_t Fill(uint32_t offset, uint32_t bytes, uint8_t value);
    uint8_t SilenceByte() const { return format_.bitsPerSample == 8 ? 0x80 : 0; }

    void Play(bool looping);
    void Stop();
    bool IsPlaying() const;
    // The play position in bytes (a whole frame).
    uint32_t Position() const;
    void SetPosition(uint32_t offset);
    void SetVolume(int32_t level);   // clamped to kVolumeMin..kVolumeMax
    int32_t Volume() const;
    void SetPan(int32_t pan);        // clamped to kPanLeft..kPanRight
    int32_t Pan() const;

    // Events set when the play position reaches an offset (the position a
    // play starts from counts as reached). Not owned; they must outlive the
    // buffer or be replaced first.
    struct Notification {
        uint32_t offset = 0;
        Event* event = nullptr;
    };
    void SetNotifications(std::vector<Notification> list);

private:
    friend class Mixer;
    friend class SoundOutput;
    SoundBuffer(std::shared_ptr<Mixer> mixer, const PcmFormat& format, uint32_t size);
    // Adds this buffer's next output frames into acc (stereo, 32-bit sums).
    void MixInto(int32_t* acc, uint32_t frames);

    std::shared_ptr<Mixer> mixer_;
    PcmFormat format_;
    uint32_t size_ = 0;
    uint32_t frames_ = 0;            // whole frames the buffer holds
    std::vector<uint8_t> data_;
    bool playing_ = false;
    bool looping_ = false;
    uint32_t frame_ = 0;             // play position in frames
    uint32_t phase_ = 0;             // rate conversion: output-rate units into the frame
    bool frameReached_ = false;      // notifications of the current frame already given
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    std::vector<Notification> notifications_;
};

class SoundOutput {
public:
    virtual ~SoundOutput();

    // SDL's default output device, or the null device when none opens.
    static std::unique_ptr<SoundOutput> Open();
    // The null device; with pump false nothing is consumed until MixFrames.
    static std::unique_ptr<SoundOutput> OpenNull(bool pump = true);

    // True for the null device (no samples reach a speaker).
    virtual bool IsNull() const = 0;
    // The driver's name, or the reason the null device is in use.
    virtual std::u16string Description() const = 0;

    // A buffer of size bytes in the format, silent, stopped at 0; null for a
    // format the mixer does not take (8 or 16 bits, 1..8 channels,
    // 100..192000 Hz) or a size below one frame.
    std::shared_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, uint32_t size);

    // Mixes the next frames of every playing buffer into out (stereo,
    // interleaved). The device's own thread calls it; tests call it on a
    // device opened without a pump.
    void MixFrames(int16_t* out, uint32_t frames);
    // Buffers that exist on this device.
    size_t BufferCount() const;
    // While muted the buffers go on playing (positions, ends, events) but
    // the output is silence.
    void SetMuted(bool muted);
    bool IsMuted() const;

protected:
    SoundOutput();
    std::shared_ptr<Mixer> mixer_;
};

} // namespace platform
