// The music player on a null output: crossfades on a clock the test moves,
// the same music asked for again, missing and damaged music, volumes with
// attenuation, and no device.
#include <gtest/gtest.h>

#include <dirent.h>

#include "PlayerTestSupport.h"
#include "media/SoundType.h"

namespace {

// Open file descriptors of the process (a handle left open shows here).
size_t OpenFiles()
{
    // The count takes in the entries for the directory itself and its parent, and the descriptor
    // opendir uses. They are the same in each call, so only the comparison of two counts has a
    // meaning; without /proc the result is 0.
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

class BgmPlayerTest : public PlayerTest {};

class BgmPlayerClockTest : public PlayerTest {
protected:
    // Declared before scoped_ so that it is still alive when scoped_ is destroyed.
    SteppedClock clock_;
    platform::ScopedClock scoped_{clock_};
};

TEST_F(BgmPlayerClockTest, CrossfadeLowersTheOldAndRaisesTheNew)
{
    AddSound(u"bgm", u"first", 3 * 44100);
    AddSound(u"bgm", u"second", 3 * 44100);
    BgmPlayer& bgm = GetBgmPlayer();
    bgm.SetVolume(0.8f);
    ASSERT_TRUE(bgm.Play(u"first", 0.0f, true));
    CAudioTrack* first = bgm.Track(bgm.CurrentIndex());
    EXPECT_EQ(bgm.CurrentIndex(), 0);
    EXPECT_EQ(Level(first), VolumeToLevel(0.8f));

    ASSERT_TRUE(bgm.Play(u"second", 2.0f, true));
    CAudioTrack* second = bgm.Track(bgm.CurrentIndex());
    ASSERT_NE(first, second);
    EXPECT_EQ(bgm.CurrentName(), u"second");
    EXPECT_EQ(Level(second), -10000);
    for (float at : {0.5f, 1.0f, 1.5f}) {
        clock_.Advance(500);
        EXPECT_TRUE(WaitUntil([&] {
            // The two volumes add up to 0.8 all the way: after 0.5 of 2 seconds the old track has
            // 0.8 * 0.75 = 0.6 and the new one 0.2. Both must hold in the same look.
            return Level(first) == VolumeToLevel(0.8f * (1.0f - at / 2.0f)) &&
                   Level(second) == VolumeToLevel(0.8f * at / 2.0f);
        })) << at << ": " << Level(first) << " " << Level(second);
        EXPECT_TRUE(first->IsPlaying());
    }
    // 2100 ms in all, so both fades are over: the old track stops and the new one rests at the
    // full 0.8.
    clock_.Advance(600);
    EXPECT_TRUE(WaitUntil([&] { return !first->IsPlaying() && !second->IsFadeRunning(); }));
    EXPECT_EQ(Level(second), VolumeToLevel(0.8f));
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_TRUE(bgm.IsPlaying());
}

TEST_F(BgmPlayerClockTest, TheSameMusicGoesOnAndPlaysAgainAfterAStop)
{
    AddSound(u"bgm", u"theme", 3 * 44100);
    BgmPlayer& bgm = GetBgmPlayer();
    ASSERT_TRUE(bgm.Play(u"theme", 0.0f, true));
    const int32_t index = bgm.CurrentIndex();
    CAudioTrack* track = bgm.Track(index);
    // Moves the play position on, so that a restart by the next call would show as a changed
    // position.
    MixLeft(4410);
    const uint32_t position = track->Buffer()->Position();
    // Asked for again (in another case): nothing changes, no fade starts.
    EXPECT_TRUE(bgm.Play(u"THEME", 2.0f, true));
    EXPECT_EQ(bgm.CurrentIndex(), index);
    EXPECT_FALSE(track->IsFadeRunning());
    EXPECT_EQ(track->Buffer()->Position(), position);
    EXPECT_TRUE(track->IsPlaying());

    bgm.Stop(0.0f);
    EXPECT_FALSE(bgm.IsPlaying());
    EXPECT_FALSE(track->IsPlaying());
    ASSERT_TRUE(bgm.Play(u"theme", 0.0f, true));
    // After a stop the same name no longer counts as playing, so the request starts on the other
    // track and does not revive the old one.
    EXPECT_NE(bgm.CurrentIndex(), index);
    EXPECT_TRUE(bgm.Track(bgm.CurrentIndex())->IsPlaying());
}

TEST_F(BgmPlayerTest, MissingOrDamagedMusicFailsAndClosesItsFile)
{
    AddSound(u"bgm", u"theme", 3 * 44100);
    // This file exists but holds no stream, so it fails later than a missing name, when the track
    // loads it.
    AddFile(u"bgm", u"broken", std::vector<uint8_t>(3000, 0x4F));
    BgmPlayer& bgm = GetBgmPlayer();
    ASSERT_TRUE(bgm.Play(u"theme", 0.0f, true));
    CAudioTrack* playing = bgm.Track(bgm.CurrentIndex());
    // The missing name is noticed before the current music is touched: it plays on, and the
    // requested fade of one second does not start.
    EXPECT_FALSE(bgm.Play(u"missing", 1.0f, true));
    EXPECT_EQ(bgm.CurrentName(), u"theme");
    EXPECT_TRUE(playing->IsPlaying());
    EXPECT_FALSE(playing->IsFadeRunning());
    EXPECT_FALSE(bgm.Play(nullptr, 0.0f, true));

    const size_t files = OpenFiles();
    // Unlike the missing name, the broken file costs the current music: it is stopped and the
    // current name is cleared.
    EXPECT_FALSE(bgm.Play(u"broken", 0.0f, true));
    EXPECT_FALSE(bgm.IsPlaying());
    EXPECT_TRUE(bgm.CurrentName().empty());
    EXPECT_EQ(OpenFiles(), files);   // the broken file is closed again
    // The music that was stopped for it plays again on request.
    EXPECT_TRUE(bgm.Play(u"theme", 0.0f, true));
    EXPECT_TRUE(bgm.IsPlaying());
}

TEST_F(BgmPlayerTest, VolumeTimesTheAttenuatedFactorWhileAttenuated)
{
    AddSound(u"bgm", u"theme", 3 * 44100);
    BgmPlayer& bgm = GetBgmPlayer();
    ASSERT_TRUE(bgm.Play(u"theme", 0.0f, true));
    CAudioTrack* track = bgm.Track(bgm.CurrentIndex());
    SetSoundTypeVolume(kSoundBgm, 0.5f);
    SetSoundTypeVolume(kSoundAttenuatedBgm, 0.5f);
    // The attenuated factor is already set but has no effect before SetAttenuate. After that the
    // level is 0.5 * 0.5 = 0.25, and the master volume halves it to 0.125.
    EXPECT_EQ(Level(track), VolumeToLevel(0.5f));
    bgm.SetAttenuate(true);
    EXPECT_EQ(Level(track), VolumeToLevel(0.25f));
    SetSoundTypeVolume(kSoundMaster, 0.5f);
    EXPECT_EQ(Level(track), VolumeToLevel(0.125f));
    bgm.SetAttenuate(false);
    EXPECT_EQ(Level(track), VolumeToLevel(0.25f));
    // Setters clamp.
    SetSoundTypeVolume(kSoundBgm, 3.0f);
    EXPECT_EQ(GetSoundTypeVolume(kSoundBgm), 1.0f);
    SetSoundTypeVolume(kSoundAttenuatedBgm, -1.0f);
    EXPECT_EQ(GetSoundTypeVolume(kSoundAttenuatedBgm), 0.0f);
    // A type number outside the known ones reads as volume 0.
    EXPECT_EQ(GetSoundTypeVolume(7), 0.0f);
    // Release clears a set attenuate flag.
    bgm.SetAttenuate(true);
    bgm.Release();
    EXPECT_FALSE(bgm.IsAttenuated());
    EXPECT_FALSE(bgm.IsPlaying());
}

TEST_F(BgmPlayerTest, WithoutDeviceNothingPlays)
{
    AddSound(u"bgm", u"theme", 44100);
    AddSound(u"se", u"click", 4410);
    AddSound(u"voice", u"ab_001", 4410);
    // The players are reset while the device is still attached; only then is it taken away.
    ResetPlayers();
    GetSoundDevice().Attach(nullptr);
    EXPECT_FALSE(GetBgmPlayer().Play(u"theme", 0.0f, true));
    GetBgmPlayer().Stop(1.0f);
    EXPECT_FALSE(GetSoundEffectPlayer().Play(u"click", 0));
    EXPECT_FALSE(GetSoundEffectPlayer().Play(u"click", -1));
    // 0 is the result for a voice that did not start.
    EXPECT_EQ(GetVoiceManager().Play(kSoundVoice, u"ab_001"), 0u);
    EXPECT_EQ(GetVoiceManager().Play(kSoundBgv, u"ab_001"), 0u);
    const char16_t* names[] = {u"ab_001"};
    GetVoiceManager().PlayList(1, names);
    EXPECT_TRUE(GetVoiceManager().List().empty());
    EXPECT_FALSE(GetVoiceManager().Replay());
    GetVoiceManager().Update();
    EXPECT_FALSE(GetSoundEffectBank().Load(u"click"));
    EXPECT_FALSE(GetSoundEffectBank().Play(u"click"));
    SetSoundTypeVolume(kSoundMaster, 0.5f);
    // The refused plays must not leave a track behind in the channel.
    EXPECT_EQ(GetSoundEffectPlayer().Channel(0).tracks.size(), 0u);
}

} // namespace
