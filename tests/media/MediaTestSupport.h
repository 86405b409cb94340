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
#include "media/AudioTrack.h"
#include "media/OggVorbisDecoder.h"
#include "media/SoundDevice.h"
#include "support/SteppedClock.h"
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
    // Mixes frames in steps of 10 ms, each only once the decoder has written
    // two blocks beyond what was mixed (or has finished and silenced the
    // rest), so the output does not depend on how fast the threads run.
    std::vector<int16_t> MixPaced(CAudioTrack& track, uint64_t streamBytes, uint32_t frames)
    {
        const uint64_t block = track.Format().BytesPerSecond();
        const uint32_t step = 441;
        std::vector<int16_t> out;
        uint64_t consumed = 0;
        while (out.size() < frames) {
            EXPECT_TRUE(WaitUntil([&] {
                if (!track.IsPlaying() || !track.IsDecoderRunning()) return true;
                const uint64_t streamed = track.StreamedBytes();
                if (streamed >= streamBytes) return track.InPlayOut();
                return streamed >= consumed + 2 * block;
            }));
            const std::vector<int16_t> part = MixLeft(step);
            out.insert(out.end(), part.begin(), part.end());
            consumed += step * track.Format().BlockAlign();
        }
        out.resize(frames);
        return out;
    }
};

// The PCM played times times in a row.
inline std::vector<int16_t> RepeatPcm(const std::vector<int16_t>& pcm, int times)
{
    std::vector<int16_t> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}
