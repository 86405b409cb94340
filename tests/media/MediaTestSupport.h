#pragma once
// Shared pieces of the audio tests: fixtures on disk as resource handles,
// whole decodes, and a sound device on a null output mixed by hand.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "OggFixture.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "media/OggVorbisDecoder.h"
#include "media/SoundDevice.h"
#include "support/TestSupport.h"

// A handle over bytes written to a file (optionally inside a larger container).
inline ResourceHandle HandleOver(const TempDir& dir, const std::vector<uint8_t>& bytes, const char16_t* name = u"s.ogg")
{
    ResourceHandle h;
    h.Open(ResourceEntry{dir.Write(name, bytes), -1, 0});
    return h;
}

// Every sample the decoder gives from its current position to the end.
inline std::vector<int16_t> DecodeAll(OggVorbisDecoder& d)
{
    std::vector<int16_t> out;
    const uint8_t* pcm = nullptr;
    uint32_t bytes = 0;
    while (d.Decode(pcm, bytes)) {
        for (uint32_t i = 0; i + 1 < bytes; i += 2) out.push_back(int16_t(uint16_t(pcm[i] | (pcm[i + 1] << 8))));
        d.Consume();
    }
    return out;
}

inline std::vector<int16_t> DecodeBytes(const std::vector<uint8_t>& ogg)
{
    TempDir dir;
    ResourceHandle h = HandleOver(dir, ogg);
    OggVorbisDecoder d;
    if (!d.Open(&h)) return {};
    return DecodeAll(d);
}

// The process-wide device on a null output that only the test mixes.
class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLogForTest();
        ProcessWide<SoundDevice>::Reset();
        GetSoundDevice().Attach(platform::SoundOutput::OpenNull(false));
    }
    void TearDown() override { ProcessWide<SoundDevice>::Reset(); }
    platform::SoundOutput& Output() { return *GetSoundDevice().Output(); }
    // Mixes frames and returns the left channel of each.
    std::vector<int16_t> MixLeft(uint32_t frames)
    {
        std::vector<int16_t> stereo(size_t(frames) * 2);
        Output().MixFrames(stereo.data(), frames);
        std::vector<int16_t> left(frames);
        for (uint32_t i = 0; i < frames; ++i) left[i] = stereo[i * 2];
        return left;
    }
};
