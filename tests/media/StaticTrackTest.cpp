// Static Ogg tracks (whole short sounds in one buffer) and the level formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "MediaTestSupport.h"
#include "media/AudioTrackOgg.h"
#include "platform/DebugOutput.h"

namespace {

// Checks how volume and pan become integer levels, then how whole Ogg tones load and play on a
// null output. The fixture encodes a tone in memory and a handle over it goes to Load, which
// decodes it into one sound buffer. The tests then compare the buffer's size, volume and mixed
// samples with the source. Playback advances as frames are mixed out, so a track reaches its end
// during MixLeft.
TEST(SoundLevelTest, VolumeFormula)
{
    // The levels are 2000 * log10(v), cut toward zero and held to -10000..0. For 0.5 that is
    // -602.06, so -602. The float 0.1f lies slightly above 0.1, which gives -1999.99... and
    // therefore -1999, not -2000. 1e-6f would give -12000 and stops at the floor, where zero,
    // negative and NaN input also land.
    const struct {
        float v;
        int32_t level;
    } cases[] = {{1.0f, 0}, {0.5f, -602}, {0.25f, -1204}, {0.1f, -1999}, {0.01f, -4000}, {0.0f, -10000}, {1e-6f, -10000},
                 {2.0f, 0}, {-1.0f, -10000}, {std::nanf(""), -10000}};
    for (const auto& c : cases) EXPECT_EQ(VolumeToLevel(c.v), c.level) << c.v;
}

TEST(SoundLevelTest, PanFormula)
{
    // The pan is x * 10000 without its fraction, held to -10000..10000: 0.33333 gives 3333 and
    // -0.00005 gives 0. NaN counts as the centre here, whereas the volume formula makes it silent.
    const struct {
        float x;
        int32_t pan;
    } cases[] = {{0.0f, 0}, {0.5f, 5000}, {-1.0f, -10000}, {2.0f, 10000}, {-3.0f, -10000}, {0.33333f, 3333},
                 {-0.00005f, 0}, {std::nanf(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(PanToLevel(c.x), c.pan) << c.x;
}

TEST(SoundLevelTest, MasterVolumeIsHeldToTheUnitRange)
{
    SoundDevice device;
    EXPECT_FLOAT_EQ(device.GetMasterVolume(), 1.0f);
    device.SetMasterVolume(0.3f);
    EXPECT_FLOAT_EQ(device.GetMasterVolume(), 0.3f);
    device.SetMasterVolume(7.0f);
    EXPECT_FLOAT_EQ(device.GetMasterVolume(), 1.0f);
    device.SetMasterVolume(-1.0f);
    EXPECT_FLOAT_EQ(device.GetMasterVolume(), 0.0f);
}

TEST(SoundLevelTest, DisabledAudioLeavesNoDevice)
{
    ResetLogForTest();
    SoundDevice device;
    device.Init(true, true, true);
    EXPECT_FALSE(device.HasDevice());
    EXPECT_TRUE(device.forceCreateBuffer);
    EXPECT_EQ(device.extraBufferFlags, 0u);
    std::shared_ptr<platform::SoundBuffer> buffer;
    // With no device the request must fail by its return code, since callers can still reach this
    // method after audio was disabled.
    EXPECT_EQ(device.CreateSoundBuffer8({1, 44100, 16}, 1000, 0, buffer), kSoundFail);
}

TEST(SoundLevelTest, WithoutASoundCardTheNullDeviceIsUsed)
{
    ResetLogForTest();
    SoundDevice device;   // the tests run with SDL_AUDIODRIVER=dummy
    device.Init(false, false, false);
    ASSERT_TRUE(device.HasDevice());
    EXPECT_TRUE(device.Output()->IsNull());
    EXPECT_EQ(device.extraBufferFlags, kBufferFlagGlobalFocus);
}

class StaticTrackTest : public NullDeviceTest {
protected:
    std::vector<uint8_t> Tone(int64_t frames, int channels = 1)
    {
        OggOptions o;
        o.frames = frames;
        o.channels = channels;
        return EncodeOgg(o);
    }
    TempDir dir_;
};

TEST_F(StaticTrackTest, LoadsWholeAndPlaysOnce)
{
    const std::vector<uint8_t> ogg = Tone(30000);
    CAudioTrackStatic_OGG track;
    std::vector<std::u16string> debug;
    auto old = platform::SetDebugOutputSink([&](std::u16string_view t) { debug.emplace_back(t); });
    ASSERT_EQ(track.Load(HandleOver(dir_, ogg)), kSoundOk);
    platform::SetDebugOutputSink(old);
    // The expected size repeats duration * channels * bytes per sample * rate in float and rounds
    // down, because float rounding can move the result off the exact 60000 bytes.
    const uint32_t size = uint32_t(std::floor(track.Duration() * 1.0f * 16.0f / 8.0f * 44100.0f));
    EXPECT_EQ(track.Buffer()->Size(), size);
    const std::vector<int16_t> pcm = DecodeBytes(ogg);
    EXPECT_TRUE(track.Play());
    // 40000 frames are more than the 30000 of the tone, so the track ends within this call and
    // silence follows.
    const std::vector<int16_t> out = MixLeft(40000);
    EXPECT_FALSE(track.IsPlaying());
    EXPECT_EQ(track.Buffer()->Position(), 0u);
    // Every chunk that fitted strictly below the end is there, in order;
    // the rest is silence, and each dropped chunk was reported.
    size_t same = std::mismatch(pcm.begin(), pcm.end(), out.begin()).first - pcm.begin();
    EXPECT_GT(same, 25000u);
    // size / 2 is the buffer's length in 16-bit samples; staying below it shows that the tail was
    // dropped.
    EXPECT_LT(same, size / 2);
    EXPECT_TRUE(std::all_of(out.begin() + same, out.end(), [](int16_t s) { return s == 0; }));
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug[0].rfind(u"buffer over?[", 0), 0u);
}

TEST_F(StaticTrackTest, AChunkEndingExactlyAtTheEndIsDropped)
{
    // The last chunk of a stream decoded in whole chunks ends at the buffer's end.
    const std::vector<uint8_t> ogg = Tone(44100);
    CAudioTrackStatic_OGG track;
    std::vector<std::u16string> debug;
    auto old = platform::SetDebugOutputSink([&](std::u16string_view t) { debug.emplace_back(t); });
    ASSERT_EQ(track.Load(HandleOver(dir_, ogg)), kSoundOk);
    platform::SetDebugOutputSink(old);
    // One second of mono: 44100 frames * 2 bytes = 88200.
    ASSERT_EQ(track.Buffer()->Size(), 88200u);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0].substr(debug[0].size() - 10), u">= 88200]\n");
}

TEST_F(StaticTrackTest, VolumeAndReloading)
{
    CAudioTrackStatic_OGG track;
    ASSERT_EQ(track.Load(HandleOver(dir_, Tone(8000))), kSoundOk);
    GetSoundDevice().SetMasterVolume(0.5f);
    track.SetVolume(0.5f);
    // Master 0.5 times track 0.5 is 0.25, which the level formula turns into -1204.
    EXPECT_EQ(track.Buffer()->Volume(), -1204);
    ASSERT_EQ(track.Load(HandleOver(dir_, Tone(9000, 2), u"b.ogg")), kSoundOk);
    EXPECT_EQ(Output().BufferCount(), 1u);   // the first buffer went before the second came
    EXPECT_EQ(track.Format().channels, 2);
    track.Release();
    EXPECT_EQ(Output().BufferCount(), 0u);
    EXPECT_FALSE(track.Play());
}

TEST_F(StaticTrackTest, RefusesDamagedOrOverlongStreams)
{
    CAudioTrackStatic_OGG track;
    EXPECT_EQ(track.Load(ResourceHandle()), kSoundFail);
    EXPECT_EQ(track.Load(HandleOver(dir_, ToBytes("OggS but nothing else"))), kSoundFail);
    // A last page that claims days of sound must not ask for that much memory.
    OggOptions o;
    o.frames = 4000;
    // 2^40 frames at 44100 Hz are about 288 days, and their byte size no longer fits in 32 bits.
    o.lastGranule = int64_t(1) << 40;
    EXPECT_EQ(track.Load(HandleOver(dir_, EncodeOgg(o), u"long.ogg")), kSoundFail);
    EXPECT_EQ(Output().BufferCount(), 0u);
}

} // namespace
