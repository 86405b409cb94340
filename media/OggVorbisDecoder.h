#pragma once
// An Ogg Vorbis stream, read from a resource handle positioned at its start,
// as interleaved 16-bit PCM chunks of at most 4096 samples (8192 bytes).
// A stream that is cut short or damaged ends early or fails to open; reads
// never pass the handle's entry.
#include <cstdint>
#include <memory>

#include "media/StreamFile.h"

class OggVorbisDecoder : public PcmChunkSource {
public:
    // Samples in one chunk (all channels together) and its byte capacity.
    static constexpr uint32_t kChunkSamples = 4096;
    static constexpr uint32_t kChunkBytes = kChunkSamples * 2;

    // A decoded float sample as 16 bits: × 32767, truncated, held to the
    // 16-bit range (NaN from a damaged stream is silence).
    static int16_t ToSample(float value);

    OggVorbisDecoder();
    ~OggVorbisDecoder() override;
    OggVorbisDecoder(const OggVorbisDecoder&) = delete;
    OggVorbisDecoder& operator=(const OggVorbisDecoder&) = delete;

    // Clears any previous state, refers to the handle (not owned) at its
    // position and reads the three headers; false (decoder empty) when the
    // stream is no Vorbis stream or its headers or format are unusable.
    bool Open(ResourceHandle* handle);
    bool ReadHeaders();
    // Back to the stream's start: the Ogg state, the file and the synthesis
    // (so a looped stream decodes the same samples every pass).
    bool Rewind() override;
    // The next page into the logical stream; false at the end of the file.
    bool ReadPage();
    // The next packet; false after the end-of-stream page or at the end of the file.
    bool NextPacket();
    // Samples per channel, from the granule position of the last page; the
    // stream is rewound before and after.
    int64_t TotalSamples();
    bool Decode(const uint8_t*& pcm, uint32_t& bytes) override;
    void Consume() override;
    void Clear();
    void ClearStream();

    bool IsReady() const;
    int32_t Channels() const;
    int32_t Rate() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};
