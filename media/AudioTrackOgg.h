#pragma once
// Ogg Vorbis tracks: the streamed track on the Ogg decoder (music, looping
// sounds, voices) and the static track that decodes a whole short sound once
// into one buffer (interface sounds).
#include <cstdint>
#include <memory>

#include "media/AudioTrack.h"
#include "media/OggVorbisDecoder.h"

// The PCM format of a decoded stream (16 bits) and its byte length.
void DescribeOggStream(OggVorbisDecoder& decoder, platform::PcmFormat& format, uint64_t& byteLength, float& duration);

class CAudioTrack_OGG : public CAudioTrack {
public:
    CAudioTrack_OGG() = default;
    ~CAudioTrack_OGG() override;

    bool Close() override;
    bool OpenStream(ResourceHandle* handle, platform::PcmFormat& format, uint64_t& byteLength) override;
    void StreamProc() override;

private:
    OggVorbisDecoder decoder_;
};

class CAudioTrackStatic {
public:
    // The largest buffer a static sound may need (about three minutes of
    // 44100 Hz stereo); a stream that claims more is refused.
    static constexpr uint32_t kMaxBufferBytes = 32u << 20;

    CAudioTrackStatic() = default;
    virtual ~CAudioTrackStatic();
    CAudioTrackStatic(const CAudioTrackStatic&) = delete;
    CAudioTrackStatic& operator=(const CAudioTrackStatic&) = delete;

    virtual bool OpenStream(ResourceHandle* handle, platform::PcmFormat& format, uint64_t& byteLength) = 0;
    virtual void Close() = 0;
    virtual bool DecodeAll(uint32_t offset, uint32_t size) = 0;

    SoundStatus Load(ResourceHandle handle);
    void Release();
    void SetVolume(float v);
    float GetVolume() const { return volume_; }
    void SetPan(float x);
    // Plays once from the current position; false without a buffer.
    bool Play();
    void Stop();
    bool IsPlaying() const { return buffer_ && buffer_->IsPlaying(); }
    float Duration() const { return duration_; }
    const platform::PcmFormat& Format() const { return format_; }
    platform::SoundBuffer* Buffer() const { return buffer_.get(); }

protected:
    platform::PcmFormat format_{};
    std::shared_ptr<platform::SoundBuffer> buffer_;
    StreamFile file_;
    float duration_ = 0.0f;
    float volume_ = 1.0f;
};

class CAudioTrackStatic_OGG : public CAudioTrackStatic {
public:
    ~CAudioTrackStatic_OGG() override;
    bool OpenStream(ResourceHandle* handle, platform::PcmFormat& format, uint64_t& byteLength) override;
    void Close() override;
    bool DecodeAll(uint32_t offset, uint32_t size) override;

private:
    OggVorbisDecoder decoder_;
};
