// The software mixer and the null output: levels, pan, rate conversion,
// one-shot and looping play, notifications, and the clock-driven pump.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "support/SteppedClock.h"

namespace {

using platform::PcmFormat;
using platform::SoundBuffer;
using platform::SoundOutput;

// Pulls frames by hand and returns them as interleaved stereo: frame f has its left sample at 2f
// and its right at 2f + 1, whatever the source's channel count.
std::vector<int16_t> Mix(SoundOutput& out, uint32_t frames)
{
    std::vector<int16_t> s(size_t(frames) * 2);
    out.MixFrames(s.data(), frames);
    return s;
}

// A 16-bit buffer whose frames hold their own index (channel c: index + c).
std::shared_ptr<SoundBuffer> Ramp(SoundOutput& out, uint16_t channels, uint32_t rate, uint32_t frames)
{
    auto b = out.CreateBuffer({channels, rate, 16}, frames * channels * 2);
    std::vector<uint8_t> bytes;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c) {
            // Stored low byte first. In a stereo ramp frame 3 holds 3 on the left and 1003 on the
            // right, so a sample tells both its frame and its channel.
            const uint16_t v = uint16_t(f + c * 1000);
            bytes.push_back(uint8_t(v & 0xFF));
            bytes.push_back(uint8_t(v >> 8));
        }
    b->Write(0, bytes.data(), uint32_t(bytes.size()));
    return b;
}

TEST(SoundMixerTest, LevelsAndPanInHundredthsOfADecibel)
{
    EXPECT_EQ(platform::GainOfLevel(0), 1.0f);
    // The lowest level is true silence: the formula alone, 10 to the power of level / 2000, would
    // still give 0.00001.
    EXPECT_EQ(platform::GainOfLevel(-10000), 0.0f);
    EXPECT_NEAR(platform::GainOfLevel(-602), 0.5f, 0.001f);
    // Tests that pass false advance playback through Mix; the clock-driven test passes true and
    // never calls it.
    auto out = SoundOutput::OpenNull(false);
    auto b = out->CreateBuffer({1, 44100, 16}, 2000);
    std::vector<uint8_t> loud(2000);
    for (size_t i = 0; i < loud.size(); i += 2) loud[i] = 0x10, loud[i + 1] = 0x27;   // 10000
    b->Write(0, loud.data(), 2000);
    // Pan only lowers the opposite side: -4000 leaves the left at 10000 and scales the right by
    // 0.01 to 100. The last case goes beyond both ranges and stays silent.
    const struct {
        int32_t volume, pan;
        int16_t left, right;
    } cases[] = {{0, 0, 10000, 10000},       {-602, 0, 5000, 5000},       {0, 10000, 0, 10000},
                 {0, -10000, 10000, 0},      {0, -4000, 10000, 100},     {-10000, 0, 0, 0},
                 {-20000, 20000, 0, 0}};
    for (const auto& c : cases) {
        b->SetVolume(c.volume);
        b->SetPan(c.pan);
        // Looping play goes on from case to case, so each one starts again from the first frame.
        b->SetPosition(0);
        b->Play(true);
        const auto s = Mix(*out, 4);
        EXPECT_NEAR(s[2], c.left, 1) << c.volume << " " << c.pan;
        EXPECT_NEAR(s[3], c.right, 1) << c.volume << " " << c.pan;
    }
}

TEST(SoundMixerTest, OnceStopsAtTheEndAndLoopingWraps)
{
    auto out = SoundOutput::OpenNull(false);
    auto b = Ramp(*out, 2, 44100, 10);
    b->Play(false);
    auto s = Mix(*out, 12);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 1000);
    // Index 18 is the left sample of frame 9, the last of the ten.
    EXPECT_EQ(s[18], 9);
    EXPECT_EQ(s[20], 0);   // stopped after the last frame
    EXPECT_FALSE(b->IsPlaying());
    // Running off the end also rewinds, so the next Play starts at the beginning.
    EXPECT_EQ(b->Position(), 0u);
    b->Play(true);
    s = Mix(*out, 12);
    EXPECT_EQ(s[20], 0);
    EXPECT_EQ(s[22], 1);
    EXPECT_TRUE(b->IsPlaying());
    // Positions are in bytes: 12 frames played minus the 10 of the buffer leaves 2, at 4 bytes per
    // stereo frame.
    EXPECT_EQ(b->Position(), 2u * 4);
}

TEST(SoundMixerTest, OtherRatesAreHeldToTheOutputRate)
{
    auto out = SoundOutput::OpenNull(false);
    auto b = Ramp(*out, 1, 22050, 100);
    b->Play(false);
    const auto s = Mix(*out, 8);
    // At half the output rate each source frame is used twice, with no blending between
    // neighbours.
    const int16_t expected[] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s[i * 2], expected[i]);
    // Eight-bit samples are centred on 0x80.
    auto eight = out->CreateBuffer({1, 44100, 8}, 4);
    EXPECT_EQ(eight->SilenceByte(), 0x80);
    const uint8_t bytes[] = {0x80, 0x81, 0x7F, 0xFF};
    eight->Write(0, bytes, 4);
    // Buffers that play together are summed, so the ramp has to stop before the eight-bit samples
    // can be read exactly.
    b->Stop();
    eight->Play(false);
    const auto e = Mix(*out, 4);
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[2], 256);
    EXPECT_EQ(e[4], -256);
    // An eight-bit sample becomes (byte - 0x80) * 256, so 0xFF gives 127 * 256.
    EXPECT_EQ(e[6], 127 * 256);
}

TEST(SoundMixerTest, WritesWrapAndNotificationsFireWhenReached)
{
    auto out = SoundOutput::OpenNull(false);
    auto b = out->CreateBuffer({1, 44100, 16}, 40);   // 20 frames
    const uint8_t six[6] = {1, 0, 2, 0, 3, 0};
    // Four bytes fit at 36 to 39 and the other two go to offset 0; the return value counts both
    // parts.
    EXPECT_EQ(b->Write(36, six, 6), 6u);
    platform::Event at0(true), at20(true);
    b->SetNotifications({{0, &at0}, {20, &at20}});
    // Offset 34 is frame 17, one silent frame before the written samples.
    b->SetPosition(34);
    b->Play(true);
    auto s = Mix(*out, 4);
    EXPECT_EQ(s[2], 1);
    EXPECT_EQ(s[4], 2);
    EXPECT_EQ(s[6], 3);   // wrapped to offset 0
    EXPECT_TRUE(at0.IsSet());
    EXPECT_FALSE(at20.IsSet());
    // The first mix ended at offset 2. Eight more frames reach 18, still short of 20, and the
    // single frame after that reaches it exactly.
    Mix(*out, 8);
    EXPECT_FALSE(at20.IsSet());
    Mix(*out, 1);
    EXPECT_TRUE(at20.IsSet());
    // The position a play starts from counts as reached.
    b->Stop();
    at0.Reset();
    b->SetPosition(0);
    b->Play(true);
    Mix(*out, 1);
    EXPECT_TRUE(at0.IsSet());
}

TEST(SoundMixerTest, RefusesFormatsItCannotMix)
{
    auto out = SoundOutput::OpenNull(false);
    EXPECT_EQ(out->CreateBuffer({1, 44100, 24}, 100), nullptr);
    EXPECT_EQ(out->CreateBuffer({0, 44100, 16}, 100), nullptr);
    EXPECT_EQ(out->CreateBuffer({2, 50, 16}, 100), nullptr);
    // Three bytes are less than one 4-byte stereo frame.
    EXPECT_EQ(out->CreateBuffer({2, 44100, 16}, 3), nullptr);
    // A refused request leaves nothing registered with the output.
    EXPECT_EQ(out->BufferCount(), 0u);
}

TEST(SoundMixerTest, NullDeviceConsumesAtTheClocksRate)
{
    SteppedClock clock;
    // Installed before the output is opened, so that the output's pump runs on the stepped clock.
    platform::ScopedClock scoped(clock);
    auto out = SoundOutput::OpenNull(true);
    // Two seconds of sound, so the one second played below cannot wrap.
    auto b = out->CreateBuffer({1, 44100, 16}, 88200 * 2);
    b->Play(true);
    EXPECT_EQ(b->Position(), 0u);
    clock.Advance(250);
    // 250 ms at 44100 Hz is 11025 frames of 2 bytes. The position is polled because it need not
    // have caught up by the time Advance returns.
    EXPECT_TRUE(WaitUntil([&] { return b->Position() == 11025u * 2; }));
    clock.Advance(750);
    EXPECT_TRUE(WaitUntil([&] { return b->Position() == 44100u * 2; }));
}

TEST(SoundMixerTest, OpenFallsBackToTheNullDeviceWithoutASoundCard)
{
    auto out = SoundOutput::Open();   // SDL_AUDIODRIVER=dummy under the tests
    // The fallback is a usable output object, not a null pointer.
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->IsNull());
    EXPECT_FALSE(out->Description().empty());
}

} // namespace
