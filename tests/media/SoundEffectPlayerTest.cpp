// Sound effects and the system-sound bank on a null output: loops without
// seams, stops by name and by channel, channel volumes, finished one-shot
// effects let go of, damaged sounds, and the static system sounds.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "media/SoundType.h"

namespace {

class SoundEffectPlayerTest : public PlayerTest {};

TEST_F(SoundEffectPlayerTest, ALoopOfTwoPlaysThreeTimesWithoutSeams)
{
    const std::vector<int16_t> pcm = AddSound(u"se", u"knock", 30000);
    SoundEffectPlayer& se = GetSoundEffectPlayer();
    // A loop count of 2 means two repeats after the first pass, hence three passes of 30000
    // frames.
    ASSERT_TRUE(se.Play(u"knock", 2));
    ASSERT_EQ(se.Channel(0).tracks.size(), 1u);
    CAudioTrack* track = se.Channel(0).tracks[0].track.get();
    // The stream is 30000 frames * 2 bytes * 3 passes = 180000 bytes. Mixing 4410 frames (100 ms)
    // beyond the 90000 shows that silence follows the last pass.
    const std::vector<int16_t> out = MixPaced(*track, 30000 * 2 * 3, 30000 * 3 + 4410);
    const std::vector<int16_t> three = RepeatPcm(pcm, 3);
    EXPECT_TRUE(std::equal(three.begin(), three.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + 90000, out.end(), [](int16_t s) { return s == 0; }));
}

// Looping sounds (-1) go to channel 1 and the others to channel 0, and each channel has a volume
// of its own. The sounds last three seconds and nothing is mixed here, so a track disappears only
// because the test stops it.
TEST_F(SoundEffectPlayerTest, ChannelsByLoopCountStopByNameAndByChannel)
{
    AddSound(u"se", u"rain", 3 * 44100);
    AddSound(u"se", u"wind", 3 * 44100);
    AddSound(u"se", u"bell", 3 * 44100);
    SoundEffectPlayer& se = GetSoundEffectPlayer();
    ASSERT_TRUE(se.Play(u"rain", -1));
    ASSERT_TRUE(se.Play(u"wind", -1));
    ASSERT_TRUE(se.Play(u"bell", 0));
    EXPECT_EQ(se.Channel(0).tracks.size(), 1u);
    ASSERT_EQ(se.Channel(1).tracks.size(), 2u);
    EXPECT_EQ(se.Channel(1).tracks[0].track->GetLoopCount(), -1);

    se.SetVolume(kSoundBgs, 0.5f);
    se.SetVolume(kSoundSe, 0.25f);
    // Checks the level on the output buffer, which shows that a volume change reaches tracks
    // already playing.
    EXPECT_EQ(Level(se.Channel(1).tracks[1].track.get()), VolumeToLevel(0.5f));
    EXPECT_EQ(Level(se.Channel(0).tracks[0].track.get()), VolumeToLevel(0.25f));
    ASSERT_TRUE(se.Play(u"bell", 0));   // a new effect takes its channel's volume
    EXPECT_EQ(se.Channel(0).tracks[1].track->GetVolume(), 0.25f);

    // Names are matched without regard to case, so this stops the track started as "rain" and
    // leaves "wind" alone.
    se.Stop(u"RAIN");
    ASSERT_EQ(se.Channel(1).tracks.size(), 1u);
    EXPECT_EQ(se.Channel(1).tracks[0].name, u"wind");
    se.Stop(u"bell");   // the first of that name
    EXPECT_EQ(se.Channel(0).tracks.size(), 1u);
    // A null name must stop nothing; the effect left on channel 0 is counted again below.
    se.Stop(nullptr);
    se.StopChannel(kSoundBgs);
    EXPECT_TRUE(se.Channel(1).tracks.empty());
    EXPECT_EQ(se.Channel(0).tracks.size(), 1u);
    se.StopChannel(kSoundSe);
    EXPECT_TRUE(se.Channel(0).tracks.empty());
    // Stopping a track also releases its output buffer, so none remain once both channels are
    // empty.
    EXPECT_EQ(Output().BufferCount(), 0u);
}

TEST_F(SoundEffectPlayerTest, MissingOrDamagedSoundsKeepNothing)
{
    // The file exists and is found, but its content is no Ogg stream, so Play fails later than it
    // does for a missing name.
    AddFile(u"se", u"broken", std::vector<uint8_t>(3000, 0x4F));
    SoundEffectPlayer& se = GetSoundEffectPlayer();
    const int32_t live = CAudioTrack::LiveCount();
    EXPECT_FALSE(se.Play(u"missing", 0));
    EXPECT_FALSE(se.Play(u"broken", 0));
    EXPECT_FALSE(se.Play(u"broken", -1));
    EXPECT_FALSE(se.Play(nullptr, 0));
    EXPECT_TRUE(se.Channel(0).tracks.empty());
    EXPECT_TRUE(se.Channel(1).tracks.empty());
    // A failed Play must also destroy the track it may have created, whether or not a channel ever
    // listed it.
    EXPECT_EQ(CAudioTrack::LiveCount(), live);
}

// Play lets go of finished effects before adding its own, so the number of tracks stays at one
// however many effects are played.
TEST_F(SoundEffectPlayerTest, ThreeHundredEffectsInARowLeaveNoTracksBehind)
{
    AddSound(u"se", u"tick", 2205);
    SoundEffectPlayer& se = GetSoundEffectPlayer();
    const int32_t live = CAudioTrack::LiveCount();
    const size_t buffers = Output().BufferCount();
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(se.Play(u"tick", 0)) << i;
        // The channel owns the track. This pointer is used only until the next Play, which may
        // destroy it.
        CAudioTrack* track = se.Channel(0).tracks.back().track.get();
        ASSERT_TRUE(MixUntilStopped(track)) << i;
        // The output buffer and the decoder thread stop separately, so both are awaited before the
        // next round.
        ASSERT_TRUE(WaitUntil([&] { return !track->IsDecoderRunning(); })) << i;
        ASSERT_LE(se.Channel(0).tracks.size(), 1u) << i;
    }
    // Only the last effect is still held, until the next one starts.
    EXPECT_EQ(CAudioTrack::LiveCount(), live + 1);
    EXPECT_EQ(Output().BufferCount(), buffers + 1);
    se.DropFinished();
    EXPECT_EQ(CAudioTrack::LiveCount(), live);
    EXPECT_EQ(Output().BufferCount(), buffers);
}

TEST_F(SoundEffectPlayerTest, PlayingEffectsAreKept)
{
    AddSound(u"se", u"long", 3 * 44100);
    SoundEffectPlayer& se = GetSoundEffectPlayer();
    // Playing the same name twice gives two independent tracks. Neither can finish, as no frames
    // are mixed, so DropFinished has to keep both.
    ASSERT_TRUE(se.Play(u"long", 0));
    ASSERT_TRUE(se.Play(u"long", 0));
    se.DropFinished();
    EXPECT_EQ(se.Channel(0).tracks.size(), 2u);
    se.StopAll();
    EXPECT_TRUE(se.Channel(0).tracks.empty());
}

class SoundEffectBankTest : public PlayerTest {};

TEST_F(SoundEffectBankTest, SystemSoundsAreStaticAndPlayOnce)
{
    std::vector<int16_t> done;
    for (const char16_t* name : SoundEffectBank::kSystemSounds) {
        std::vector<int16_t> pcm = AddSound(u"se", name, 4000);
        // The files are encoded with identical options, so the first one's samples serve as the
        // expected ones for "done" whatever the order of the names.
        if (done.empty()) done = pcm;
    }
    SoundEffectBank& bank = GetSoundEffectBank();
    ASSERT_TRUE(bank.LoadSystemSounds());
    EXPECT_EQ(bank.Size(), 4u);
    EXPECT_EQ(CAudioTrack::LiveCount(), 0);   // no streamed track for them
    EXPECT_FALSE(bank.Load(u"done"));          // already there
    EXPECT_FALSE(bank.Load(u"missing"));
    EXPECT_FALSE(bank.Play(u"missing"));
    EXPECT_FALSE(bank.Play(nullptr));

    bank.SetVolume(0.5f);
    ASSERT_TRUE(bank.Play(u"done"));
    EXPECT_EQ(bank.CurrentName(), u"done");
    CAudioTrackStatic_OGG* track = bank.Find(u"done");
    EXPECT_EQ(track->Buffer()->Volume(), VolumeToLevel(0.5f));
    // Longer than the 4000 frames of the sound, so it has ended by the time IsPlaying is checked.
    // The expected samples are scaled by the level's gain and truncated, as a plain rounding would
    // differ by one.
    std::vector<int16_t> out = MixLeft(4410);
    // (The last chunk of a static sound is dropped when it would end at the buffer's end.)
    for (size_t i = 0; i < 2000; ++i) ASSERT_EQ(out[i], int16_t(float(done[i]) * platform::GainOfLevel(VolumeToLevel(0.5f)))) << i;
    EXPECT_FALSE(track->IsPlaying());

    // The current effect again: stopped and played on from where it stood.
    ASSERT_TRUE(bank.Play(u"done"));
    // 1000 mono frames of 2 bytes move the position to byte 2000. The next Play of the same name
    // must keep that position instead of going back to 0.
    MixLeft(1000);
    ASSERT_TRUE(bank.Play(u"done"));
    EXPECT_TRUE(track->IsPlaying());
    EXPECT_EQ(track->Buffer()->Position(), 2000u);
    ASSERT_TRUE(bank.Play(u"check"));
    EXPECT_EQ(bank.CurrentName(), u"check");

    bank.Clear();
    EXPECT_EQ(bank.Size(), 0u);
    // Clear also puts the volume back to full; it was 0.5 before.
    EXPECT_EQ(bank.GetVolume(), 1.0f);
}

TEST_F(SoundEffectBankTest, AMissingSystemSoundIsReported)
{
    AddSound(u"se", u"done", 4000);
    EXPECT_FALSE(GetSoundEffectBank().LoadSystemSounds());
    // The failure is reported, yet the one sound that was found stays loaded.
    EXPECT_EQ(GetSoundEffectBank().Size(), 1u);
}

} // namespace
