// The voice manager on a null output: speaker ids, the configured entries
// and the "ex" defaults, the enable mask, music attenuation while a voice
// speaks, background voices silenced and restored, the backlog replay list,
// replay of ended voices, pans, stopping, and damaged voices.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "media/SoundType.h"

namespace {

// Drives the voice manager through play, mix and Update, and checks what it does to its speakers
// and to the music. A sound's first two characters form a speaker id, with the first in the low 16
// bits, and that id selects a slot holding one voice and one background voice. Play fills the
// slot, mixing the null output lets a voice run out, and Update then reacts to the end. For this
// reason the tests call Update before they look at attenuation or at a restored background voice.
// Levels are read from the tracks' buffers, so they show the master volume and the character's own
// volume combined.
constexpr uint32_t kAb = uint32_t(u'a') | uint32_t(u'b') << 16;
constexpr uint32_t kCd = uint32_t(u'c') | uint32_t(u'd') << 16;
constexpr uint32_t kXy = uint32_t(u'x') | uint32_t(u'y') << 16;

// There is no voice03, so reading stops after voice02 and the voice04 line has no effect. The
// speaker "xy" is left out on purpose, to fall back to the "ex" values. The bgv values 0 and -1
// test the rule that 0 or less means full volume.
constexpr std::string_view kConfig =
    "[config screen]\n"
    "voice01 = ab\n"
    "voice01 mask = 0x1\n"
    "voice01 voice = 0.5\n"
    "voice01 bgv = 0\n"
    "voice02 = cd\n"
    "voice02 mask = 0x2\n"
    "voice02 voice = 0.25\n"
    "voice02 bgv = 0.75\n"
    "voice04 = skipped\n"
    "voice ex mask = 0x4\n"
    "voice ex voice = 0.8\n"
    "voice ex bgv = -1\n";

class VoiceManagerTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        Configure(kConfig);
        // 22050 frames are half a second at 44100 Hz. The background voice and the music last
        // three seconds, so they outlast a voice that is mixed to its end.
        AddSound(u"voice", u"ab_001", 22050);
        AddSound(u"voice", u"ab_002", 22050);
        AddSound(u"voice", u"ab_bgv", 3 * 44100);
        AddSound(u"voice", u"cd_001", 22050);
        AddSound(u"voice", u"xy_001", 22050);
        AddSound(u"bgm", u"theme", 3 * 44100);
        // The file exists but holds no Ogg stream, so playing it fails while loading and not while
        // looking up the name.
        AddFile(u"voice", u"ab_bad", std::vector<uint8_t>(3000, 0x4F));
    }
    VoiceManager& Voices() { return GetVoiceManager(); }
    // The slot must exist, because FindSlot's result is used without a null check. The track
    // itself may be null.
    CAudioTrack* VoiceOf(uint32_t id) { return Voices().FindSlot(id)->voice.track.get(); }
    CAudioTrack* BgvOf(uint32_t id) { return Voices().FindSlot(id)->bgv.track.get(); }
};

TEST_F(VoiceManagerTest, SpeakerIdsAreTheFirstTwoUnits)
{
    EXPECT_EQ(SpeakerIdOf(u"ab_001"), kAb);
    EXPECT_EQ(SpeakerIdOf(u"a"), uint32_t(u'a'));
    // An empty name gives 0, the same value Play returns for failure and the volume calls take for
    // "ex".
    EXPECT_EQ(SpeakerIdOf(u""), 0u);
    EXPECT_EQ(SpeakerIdOf(u"\u3042\u3044x"), 0x3042u | 0x3044u << 16);
}

TEST_F(VoiceManagerTest, EntriesComeFromTheConfigurationUntilTheFirstGap)
{
    const auto& entries = Voices().Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].characterId, kAb);
    EXPECT_EQ(entries[0].maskBit, 1u);
    EXPECT_EQ(entries[0].voiceVolume, 0.5f);
    EXPECT_EQ(entries[0].bgvVolume, 1.0f);   // 0 or less reads as 1.0
    EXPECT_EQ(entries[1].characterId, kCd);
    EXPECT_EQ(entries[1].bgvVolume, 0.75f);
    EXPECT_EQ(Voices().GetCharacterVolume(kCd, kSoundVoice), 0.25f);
    EXPECT_EQ(Voices().GetCharacterVolume(kXy, kSoundVoice), 0.8f);
    EXPECT_EQ(Voices().GetCharacterVolume(0, kSoundBgv), 1.0f);
}

TEST_F(VoiceManagerTest, VolumesAreMasterTimesTheCharactersOwn)
{
    SetSoundTypeVolume(kSoundVoice, 0.5f);
    ASSERT_EQ(Voices().Play(kSoundVoice, u"ab_001"), kAb);
    // Master 0.5 times the configured 0.5 of "ab".
    EXPECT_EQ(VoiceOf(kAb)->GetVolume(), 0.25f);
    EXPECT_EQ(Level(VoiceOf(kAb)), VolumeToLevel(0.25f));
    // A character without entry takes the "ex" values.
    ASSERT_EQ(Voices().Play(kSoundVoice, u"xy_001"), kXy);
    EXPECT_EQ(VoiceOf(kXy)->GetVolume(), 0.4f);
    EXPECT_EQ(Voices().FindSlot(kXy)->maskBit, 4u);

    // The change reaches a voice that is already loaded, without a new Play: 0.5 * 1.0 = 0.5. "xy"
    // keeps its 0.4.
    Voices().SetCharacterVolume(kAb, kSoundVoice, 1.0f);
    EXPECT_EQ(VoiceOf(kAb)->GetVolume(), 0.5f);
    EXPECT_EQ(VoiceOf(kXy)->GetVolume(), 0.4f);
    Voices().SetCharacterVolume(0, kSoundVoice, 0.2f);   // the "ex" value
    EXPECT_FLOAT_EQ(VoiceOf(kXy)->GetVolume(), 0.1f);
    EXPECT_EQ(VoiceOf(kAb)->GetVolume(), 0.5f);
    Voices().SetCharacterVolume(kAb, kSoundVoice, 7.0f);
    EXPECT_EQ(Voices().GetCharacterVolume(kAb, kSoundVoice), 1.0f);

    // The configured character volumes come back and are applied to the loaded tracks, but the
    // master stays at 0.5, hence 0.25 below and not 0.5.
    Voices().ResetVolumes();
    EXPECT_EQ(Voices().GetCharacterVolume(kAb, kSoundVoice), 0.5f);
    EXPECT_EQ(Voices().GetCharacterVolume(0, kSoundVoice), 0.8f);
    EXPECT_EQ(VoiceOf(kAb)->GetVolume(), 0.25f);
}

TEST_F(VoiceManagerTest, MusicIsAttenuatedWhileAVoiceSpeaks)
{
    BgmPlayer& bgm = GetBgmPlayer();
    bgm.SetAttenuatedVolume(0.5f);
    ASSERT_TRUE(bgm.Play(u"theme", 0.0f, true));
    CAudioTrack* music = bgm.Track(bgm.CurrentIndex());
    Voices().Update();
    EXPECT_EQ(Level(music), 0);
    ASSERT_EQ(Voices().Play(kSoundVoice, u"ab_001"), kAb);
    EXPECT_TRUE(Voices().IsSpeakerPlaying(kAb));
    EXPECT_TRUE(Voices().IsNamedVoicePlaying());
    Voices().Update();
    EXPECT_TRUE(bgm.IsAttenuated());
    EXPECT_EQ(Level(music), VolumeToLevel(0.5f));
    // Running the voice out is not enough to check the music; the Update after it lifts the
    // attenuation.
    ASSERT_TRUE(MixUntilStopped(VoiceOf(kAb)));
    Voices().Update();
    EXPECT_FALSE(bgm.IsAttenuated());
    EXPECT_EQ(Level(music), 0);
}

TEST_F(VoiceManagerTest, AVoiceSilencesItsBackgroundVoiceUntilItEnds)
{
    SetSoundTypeVolume(kSoundBgv, 0.5f);
    ASSERT_EQ(Voices().Play(kSoundBgv, u"ab_bgv"), kAb);
    CAudioTrack* bgv = BgvOf(kAb);
    EXPECT_EQ(bgv->GetLoopCount(), -1);
    EXPECT_EQ(Level(bgv), VolumeToLevel(0.5f));
    ASSERT_EQ(Voices().Play(kSoundVoice, u"ab_001"), kAb);
    EXPECT_TRUE(Voices().FindSlot(kAb)->bgvSilenced);
    // Silencing sets the lowest level and leaves the track in place, so that it can be heard again
    // later without a new Play.
    EXPECT_EQ(Level(bgv), -10000);
    Voices().Update();   // still speaking
    EXPECT_EQ(Level(bgv), -10000);
    ASSERT_TRUE(MixUntilStopped(VoiceOf(kAb)));
    Voices().Update();
    EXPECT_FALSE(Voices().FindSlot(kAb)->bgvSilenced);
    EXPECT_EQ(Level(bgv), VolumeToLevel(0.5f));
    EXPECT_TRUE(bgv->IsPlaying());

    // Kept: a voice asked to keep the background voice leaves it alone.
    ASSERT_EQ(Voices().Play(kSoundVoice, u"ab_002", true), kAb);
    EXPECT_FALSE(Voices().FindSlot(kAb)->bgvSilenced);
    EXPECT_EQ(Level(bgv), VolumeToLevel(0.5f));
    ASSERT_TRUE(MixUntilStopped(VoiceOf(kAb)));

    // A background voice started while a voice speaks starts silenced.
    Voices().StopAll(kSoundBgv);
    EXPECT_FALSE(Voices().FindSlot(kAb)->bgv.track);
    ASSERT_EQ(Voices().Play(kSoundVoice, u"ab_001"), kAb);
    ASSERT_EQ(Voices().Play(kSoundBgv, u"ab_bgv"), kAb);
    EXPECT_TRUE(Voices().FindSlot(kAb)->bgvSilenced);
    EXPECT_EQ(Level(BgvOf(kAb)), -10000);
    // The silenced flag goes together with the track, although the voice that caused it has not
    // been mixed to its end.
    Voices().StopBgv(kAb);
    EXPECT_FALSE(Voices().FindSlot(kAb)->bgv.track);
    EXPECT_FALSE(Voices().FindSlot(kAb)->bgvSilenced);
}

TEST_F(VoiceManagerTest, AVoiceOfASwitchedOffCharacterIsLoadedButSilent)
{
    // The argument is a bit index, not a mask: 1 << 1 is 0x2, the mask of "cd". The mask starts
    // with all bits set, so this leaves ~2u.
    Voices().ToggleVoice(1);   // bit 0x2: character "cd"
    EXPECT_EQ(Voices().EnableMask(), ~2u);
    ASSERT_EQ(Voices().Play(kSoundVoice, u"cd_001"), kCd);
    ASSERT_NE(VoiceOf(kCd), nullptr);
    EXPECT_FALSE(VoiceOf(kCd)->IsPlaying());
    // A loaded voice that is switched off does not count towards the longest length. Once switched
    // on it gives 22050 / 44100 = 0.5 seconds.
    EXPECT_EQ(Voices().LongestVoice(), 0.0f);
    Voices().ToggleVoice(1);
    EXPECT_TRUE(VoiceOf(kCd)->IsPlaying());
    EXPECT_FLOAT_EQ(Voices().LongestVoice(), 0.5f);
    Voices().ToggleVoice(1);
    EXPECT_FALSE(VoiceOf(kCd)->IsPlaying());
    // The mask has 32 bits, so index 40 names none of them and the mask must stay as it was.
    Voices().ToggleVoice(40);   // out of range: nothing
    EXPECT_EQ(Voices().EnableMask(), ~2u);
}

TEST_F(VoiceManagerTest, BacklogListPlaysEveryVoiceThatExists)
{
    ASSERT_EQ(Voices().Play(kSoundBgv, u"ab_bgv"), kAb);
    ASSERT_EQ(Voices().Play(kSoundVoice, u"cd_001"), kCd);
    // One name for each outcome: a configured speaker, a missing file, a null name, a damaged file
    // and a speaker without entry.
    const char16_t* names[] = {u"ab_001", u"missing", nullptr, u"ab_bad", u"xy_001"};
    Voices().PlayList(5, names);
    const auto& list = Voices().List();
    // Failed names keep an empty place, so an index in the list still matches the index in names.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_TRUE(list[0].IsPlaying());
    EXPECT_FALSE(list[1]);
    EXPECT_FALSE(list[2]);
    EXPECT_FALSE(list[3]);
    EXPECT_TRUE(list[4].IsPlaying());
    EXPECT_EQ(list[0]->GetVolume(), 0.5f);   // its character's volume
    EXPECT_EQ(list[4]->GetVolume(), 0.8f);   // the "ex" volume
    EXPECT_TRUE(Voices().FindSlot(kAb)->bgvSilenced);
    // The voice that was speaking gives way to the list, either by a fade still under way or by
    // having stopped already.
    EXPECT_TRUE(VoiceOf(kCd)->IsFadeRunning() || !VoiceOf(kCd)->IsPlaying());
    Voices().Update();
    EXPECT_TRUE(GetBgmPlayer().IsAttenuated());
    EXPECT_TRUE(Voices().FindSlot(kAb)->bgvSilenced);   // not while the list plays

    ASSERT_TRUE(MixUntilStopped(list[0].get()));
    ASSERT_TRUE(MixUntilStopped(list[4].get()));
    ASSERT_TRUE(MixUntilStopped(VoiceOf(kCd)));
    Voices().Update();
    EXPECT_FALSE(GetBgmPlayer().IsAttenuated());
    EXPECT_FALSE(Voices().FindSlot(kAb)->bgvSilenced);
    // A count of 0 returns without touching the earlier list, which is why its five places remain.
    Voices().PlayList(0, names);   // nothing
    EXPECT_EQ(Voices().List().size(), 5u);
}

TEST_F(VoiceManagerTest, ReplayStartsEndedVoicesAgain)
{
    EXPECT_FALSE(Voices().Replay());
    ASSERT_EQ(Voices().Play(kSoundVoice, u"ab_001"), kAb);
    EXPECT_FALSE(Voices().Replay());   // still playing
    ASSERT_TRUE(MixUntilStopped(VoiceOf(kAb)));
    EXPECT_TRUE(Voices().Replay());
    EXPECT_TRUE(VoiceOf(kAb)->IsPlaying());
    // A detached voice (no name) is dropped instead.
    ASSERT_TRUE(MixUntilStopped(VoiceOf(kAb)));
    // The voice has ended, yet with true its track stays in the slot and just the name is cleared.
    // Replay needs a name, so it drops the track and reports that nothing was started.
    Voices().StopAll(kSoundVoice, true);
    EXPECT_NE(VoiceOf(kAb), nullptr);
    EXPECT_FALSE(Voices().Replay());
    EXPECT_EQ(VoiceOf(kAb), nullptr);
}

TEST_F(VoiceManagerTest, StopAllKeepsPlayingVoicesDetachedOnRequest)
{
    // Started with the background voice kept, so that the check below can show detaching clears
    // that flag too.
    ASSERT_EQ(Voices().Play(kSoundVoice, u"ab_001", true), kAb);
    Voices().StopAll(kSoundVoice, true);
    const SpeakerSlot* slot = Voices().FindSlot(kAb);
    EXPECT_TRUE(slot->voice.name.empty());
    EXPECT_FALSE(slot->keepBgv);
    EXPECT_TRUE(slot->voice.track.IsPlaying());
    // A detached voice is still heard but has no name, so the two queries differ: it counts as any
    // voice, not as a named one.
    EXPECT_FALSE(Voices().IsNamedVoicePlaying());
    EXPECT_TRUE(Voices().IsAnyVoicePlaying());
    Voices().DropDetachedVoices();
    EXPECT_FALSE(slot->voice.track);
    ASSERT_EQ(Voices().Play(kSoundVoice, u"ab_001"), kAb);
    Voices().StopAll(kSoundVoice);
    EXPECT_FALSE(Voices().FindSlot(kAb)->voice.track);
    Voices().ClearSlots();
    EXPECT_TRUE(Voices().Slots().empty());
}

TEST_F(VoiceManagerTest, PansReachBothTracksOfTheSpeaker)
{
    // The pan is stored in the slot before a track exists and is applied to both tracks when they
    // start: -0.5 * 10000 = -5000.
    Voices().SetPan(kAb, -0.5f);   // the slot is made for it
    ASSERT_EQ(Voices().Slots().size(), 1u);
    ASSERT_EQ(Voices().Play(kSoundVoice, u"ab_001"), kAb);
    ASSERT_EQ(Voices().Play(kSoundBgv, u"ab_bgv"), kAb);
    EXPECT_EQ(VoiceOf(kAb)->Buffer()->Pan(), -5000);
    EXPECT_EQ(BgvOf(kAb)->Buffer()->Pan(), -5000);
    // 2.0 is held to 1.0, so the buffer receives 10000, fully right.
    Voices().SetPan(kAb, 2.0f);
    EXPECT_EQ(VoiceOf(kAb)->Buffer()->Pan(), 10000);
    // Heard on the right only: the left side is silent.
    std::vector<int16_t> stereo(2 * 4410);
    Output().MixFrames(stereo.data(), 4410);
    int32_t left = 0, right = 0;
    // Samples are interleaved left, right, so even indexes are left. Widening to 32 bits before
    // abs keeps -32768 from overflowing.
    for (size_t i = 0; i < stereo.size(); i += 2) {
        left = std::max(left, std::abs(int32_t(stereo[i])));
        right = std::max(right, std::abs(int32_t(stereo[i + 1])));
    }
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 1000);
    Voices().ResetPans();
    EXPECT_EQ(VoiceOf(kAb)->Buffer()->Pan(), 0);
    EXPECT_EQ(BgvOf(kAb)->Buffer()->Pan(), 0);
}

TEST_F(VoiceManagerTest, MissingOrDamagedVoicesGiveNoSpeaker)
{
    // The count covers all live tracks, so it is compared with its value at the start. An equal
    // count at the end shows that the failed loads left no track behind.
    const int32_t live = CAudioTrack::LiveCount();
    EXPECT_EQ(Voices().Play(kSoundVoice, nullptr), 0u);
    EXPECT_EQ(Voices().Play(kSoundVoice, u"ab_missing"), 0u);
    EXPECT_EQ(Voices().Play(kSoundVoice, u"ab_bad"), 0u);
    EXPECT_EQ(Voices().Play(kSoundBgv, u"ab_bad"), 0u);
    const SpeakerSlot* slot = Voices().FindSlot(kAb);
    // The slot exists even though no sound of this speaker could be played, so a slot does not
    // imply a track.
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(slot->voice.track);
    EXPECT_FALSE(slot->bgv.track);
    EXPECT_EQ(CAudioTrack::LiveCount(), live);
}

} // namespace
