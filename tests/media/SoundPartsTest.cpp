// The sound parts of the system data and of a save slot, byte for byte
// against a builder, read back, and refused whole when cut short or hostile;
// the "default volume" section; muting while the window is away.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerTestSupport.h"
#include "media/SoundParts.h"
#include "media/SoundType.h"
#include "support/ByteBuilder.h"

namespace {

// A character id packs two UTF-16 units with the first in the low half: "ab" is 0x00620061 and
// "cd" is 0x00640063. As numbers, ab therefore sorts before cd.
constexpr uint32_t kAb = uint32_t(u'a') | uint32_t(u'b') << 16;
constexpr uint32_t kCd = uint32_t(u'c') | uint32_t(u'd') << 16;

class SoundPartsTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // Comes after the base SetUp, which empties the configuration store. Configure then resets
        // the voice manager, so it picks up the two characters and their masks.
        Configure("[config screen]\nvoice01 = ab\nvoice01 mask = 1\nvoice02 = cd\nvoice02 mask = 2\n");
    }
    // Volumes that differ from every default.
    static void SetVolumes()
    {
        SetSoundTypeVolume(kSoundMaster, 0.9f);
        SetSoundTypeVolume(kSoundBgm, 0.8f);
        SetSoundTypeVolume(kSoundAttenuatedBgm, 0.7f);
        SetSoundTypeVolume(kSoundSe, 0.6f);
        SetSoundTypeVolume(kSoundBgs, 0.5f);
        SetSoundTypeVolume(kSoundVoice, 0.4f);
        SetSoundTypeVolume(kSoundBgv, 0.3f);
        // Changes the mask from all bits set to ~2, which clears the bit configured for cd.
        GetVoiceManager().ToggleVoice(1);
        GetVoiceManager().SetCharacterVolume(kAb, kSoundVoice, 0.25f);
        GetVoiceManager().SetCharacterVolume(kCd, kSoundBgv, 0.125f);
        // Id 0 has a pair of volumes of its own, stored after the listed characters.
        GetVoiceManager().SetCharacterVolume(0, kSoundVoice, 0.0625f);
    }
    // Built by hand from literals, so it does not depend on the writer under test. The parts are
    // master volume (bytes 0 to 3), music (4 to 11), effects (12 to 19) and voices (20 to 63).
    // Within the voice part come two volumes, the mask, an id with two volumes per character, and
    // the pair for id 0. Volumes SetVolumes leaves alone appear as 1.0.
    static ByteBuilder Expected()
    {
        ByteBuilder b;
        b.f32(0.9f).f32(0.8f).f32(0.7f).f32(0.6f).f32(0.5f);
        b.f32(0.4f).f32(0.3f).u32(~2u);
        b.u32(kAb).f32(0.25f).f32(1.0f);
        b.u32(kCd).f32(1.0f).f32(0.125f);
        b.f32(0.0625f).f32(1.0f);
        return b;
    }
    static std::vector<float> Volumes()
    {
        std::vector<float> v;
        for (int32_t t = 0; t < kSoundTypeCount; ++t) v.push_back(GetSoundTypeVolume(t));
        v.push_back(GetVoiceManager().GetCharacterVolume(kAb, kSoundVoice));
        v.push_back(GetVoiceManager().GetCharacterVolume(kCd, kSoundBgv));
        v.push_back(GetVoiceManager().GetCharacterVolume(0, kSoundVoice));
        v.push_back(float(GetVoiceManager().EnableMask()));
        return v;
    }
};

TEST_F(SoundPartsTest, SystemPartsByteForByte)
{
    SetVolumes();
    ByteWriter out;
    WriteSoundSystemParts(out);
    EXPECT_EQ(out.Data(), Expected().data());
}

TEST_F(SoundPartsTest, SystemPartsReadBackAndSetTheBank)
{
    SetVolumes();
    const std::vector<float> saved = Volumes();
    // ResetPlayers does not touch the sound device, so the master volume has to be put back
    // separately.
    ProcessWide<SoundDevice>::Get().SetMasterVolume(1.0f);
    ResetPlayers();
    // Proves that the reset changed something; without it the comparison after reading could pass
    // even if nothing were read.
    ASSERT_NE(Volumes(), saved);
    const std::vector<uint8_t> bytes = Expected().take();
    ByteReader in(bytes);
    ASSERT_TRUE(ReadSoundSystemParts(in));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(Volumes(), saved);
    // The bank has no field in the data. It takes over the effects volume once the parts have been
    // read.
    EXPECT_EQ(GetSoundEffectBank().GetVolume(), 0.6f);
}

TEST_F(SoundPartsTest, ACutOrHostilePartKeepsItsValues)
{
    const std::vector<uint8_t> whole = Expected().take();
    // Cut inside the voice part (at 28 bytes and beyond): the parts before it
    // are applied, the voice values stay.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // Starts every cut from the defaults, so a value other than 1.0 can only come from this
        // round's bytes.
        ResetPlayers();
        GetSoundDevice().SetMasterVolume(1.0f);
        ByteReader in(whole.data(), cut);
        EXPECT_FALSE(ReadSoundSystemParts(in)) << cut;
        EXPECT_EQ(GetVoiceManager().GetMasterVolume(kSoundVoice), 1.0f) << cut;
        EXPECT_EQ(GetVoiceManager().EnableMask(), ~0u) << cut;
        EXPECT_EQ(GetVoiceManager().GetCharacterVolume(kAb, kSoundVoice), 1.0f) << cut;
        // A part is applied once it is complete: a cut at 15 bytes holds the whole music part, so
        // music is 0.8, but only part of the effects, which stay at 1.0. From 20 bytes on both are
        // applied.
        EXPECT_EQ(GetSoundEffectPlayer().GetVolume(kSoundSe), cut >= 20 ? 0.6f : 1.0f) << cut;
        EXPECT_EQ(GetBgmPlayer().GetVolume(), cut >= 12 ? 0.8f : 1.0f) << cut;
        // Stays at its default even when the effects part was complete, because the bank is set
        // only after all parts have succeeded.
        EXPECT_EQ(GetSoundEffectBank().GetVolume(), 1.0f) << cut;
    }
    // A value that is no number refuses its part.
    for (size_t at : {size_t(0), size_t(4), size_t(16), size_t(20), size_t(36), size_t(60)}) {
        ResetPlayers();
        GetSoundDevice().SetMasterVolume(1.0f);
        std::vector<uint8_t> bytes = whole;
        ASSERT_LE(at + 4, bytes.size());
        const float nan = std::nanf("");
        // The offsets hit the master volume, music, background sounds, the voice volume, ab's
        // voice volume and the last value of all, so a NaN is tried in each part and at the very
        // end.
        std::memcpy(bytes.data() + at, &nan, 4);
        ByteReader in(bytes);
        EXPECT_FALSE(ReadSoundSystemParts(in)) << at;
        // Holds for the early offsets because reading stops before the voice part, and for the
        // later ones because that part is checked whole before it is applied.
        EXPECT_EQ(GetVoiceManager().GetMasterVolume(kSoundVoice), 1.0f) << at;
    }
    // Out of range volumes are held to 0..1.
    ResetPlayers();
    std::vector<uint8_t> loud = ByteBuilder(Expected()).patch32(4, 0x40000000).take();   // 2.0
    ByteReader in(loud);
    ASSERT_TRUE(ReadSoundSystemParts(in));
    EXPECT_EQ(GetBgmPlayer().GetVolume(), 1.0f);
}

TEST_F(SoundPartsTest, StoredEntriesGoToTheCharactersTheyName)
{
    // The configuration now lists the characters the other way round.
    const std::vector<uint8_t> bytes = Expected().take();
    // Swaps the order and moves each mask along with its character. Stored entries must be matched
    // by id: matched by position, ab's 0.25 would end up with cd.
    Configure("[config screen]\nvoice01 = cd\nvoice01 mask = 2\nvoice02 = ab\nvoice02 mask = 1\n");
    ByteReader in(bytes);
    ASSERT_TRUE(ReadSoundSystemParts(in));
    EXPECT_EQ(GetVoiceManager().GetCharacterVolume(kAb, kSoundVoice), 0.25f);
    EXPECT_EQ(GetVoiceManager().GetCharacterVolume(kCd, kSoundBgv), 0.125f);
    EXPECT_EQ(GetVoiceManager().Entries()[0].characterId, kCd);
}

TEST(SoundSlotStateTest, ByteForByteAndBack)
{
    SoundSlotState state;
    state.bgmIndex = 12;
    state.soundList = {3, 7};
    // Listed with cd first on purpose: the expected bytes have ab first, so entries are written in
    // ascending order of id.
    state.bgvMap = {{int32_t(kCd), 9}, {int32_t(kAb), 5}};
    state.pans = {{int32_t(kAb), -0.5f}};
    ByteWriter out;
    state.Write(out);
    ByteBuilder b;
    b.i32(12).i32(2).i32(3).i32(7);
    // Each list is preceded by its count, and the entries of the two maps take 8 bytes: an id and
    // a value.
    b.i32(2).u32(kAb).i32(5).u32(kCd).i32(9);
    b.i32(1).u32(kAb).f32(-0.5f);
    ASSERT_EQ(out.Data(), b.data());

    SoundSlotState read;
    ByteReader in(b.data());
    ASSERT_TRUE(read.Read(in));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(read, state);

    ByteWriter empty;
    SoundSlotState().Write(empty);
    // A default state still writes 16 bytes: index -1 for no music, and three counts of zero.
    EXPECT_EQ(empty.Data(), ByteBuilder().i32(-1).i32(0).i32(0).i32(0).data());
}

TEST(SoundSlotStateTest, CutOrHostileCountsKeepTheState)
{
    SoundSlotState kept;
    kept.bgmIndex = 4;
    kept.soundList = {1};
    const SoundSlotState original = kept;
    ByteBuilder whole;
    whole.i32(12).i32(2).i32(3).i32(7).i32(1).u32(kAb).i32(5).i32(1).u32(kAb).f32(0.25f);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        ByteReader in(whole.data().data(), cut);
        // Read must fill something temporary and assign only on success. With 36 of the 40 bytes
        // everything but the last pan is present, and even then the index 12 must not replace the
        // 4.
        EXPECT_FALSE(kept.Read(in)) << cut;
        EXPECT_EQ(kept, original) << cut;
    }
    // Counts are to be checked against the bytes left before anything is allocated. The third case
    // claims 0x20000000 entries of 8 bytes, a product of 0x100000000 that wraps to 0 in 32 bits
    // and would slip through a 32-bit size check. The last one has valid counts but a NaN as its
    // pan.
    const std::vector<std::vector<uint8_t>> hostile = {
        ByteBuilder().i32(0).i32(0x7FFFFFFF).i32(1).take(),
        ByteBuilder().i32(0).i32(-1).take(),
        ByteBuilder().i32(0).i32(0).i32(0x20000000).i32(1).i32(2).take(),
        ByteBuilder().i32(0).i32(0).i32(0).i32(1).u32(kAb).f32(std::nanf("")).take(),
    };
    for (const auto& bytes : hostile) {
        ByteReader in(bytes);
        EXPECT_FALSE(kept.Read(in));
        EXPECT_EQ(kept, original);
    }
}

TEST_F(SoundPartsTest, DefaultVolumesFromTheConfiguration)
{
    ASSERT_TRUE(ParseConfigText(GetConfigStore(),
                                "[default volume]\nbgm = 0.5\nse = 0.25\nbgs = 2\nvoice = 0.75\nbgv = 0.125\n"
                                "[config screen]\nvoice01 = ab\nvoice01 voice = 0.5\n"));
    ProcessWide<VoiceManager>::Reset();
    // Moves the volumes away from their defaults first, so the checks can tell a value that was
    // applied from one left alone: the attenuated volume keeps its 0.7, while the master goes from
    // 0.9 back to 1.0.
    SetVolumes();
    ApplyDefaultSoundVolumes();
    EXPECT_EQ(GetSoundTypeVolume(kSoundMaster), 1.0f);
    EXPECT_EQ(GetSoundTypeVolume(kSoundBgm), 0.5f);
    EXPECT_EQ(GetSoundTypeVolume(kSoundAttenuatedBgm), 0.7f);   // no key: unchanged
    EXPECT_EQ(GetSoundTypeVolume(kSoundSe), 0.25f);
    EXPECT_EQ(GetSoundEffectBank().GetVolume(), 0.25f);
    // The configured 2 is held to the upper limit of 1.
    EXPECT_EQ(GetSoundTypeVolume(kSoundBgs), 1.0f);
    EXPECT_EQ(GetSoundTypeVolume(kSoundVoice), 0.75f);
    EXPECT_EQ(GetSoundTypeVolume(kSoundBgv), 0.125f);
    EXPECT_EQ(GetVoiceManager().GetCharacterVolume(kAb, kSoundVoice), 0.5f);
    EXPECT_EQ(GetVoiceManager().EnableMask(), ~0u);
    // The new text replaces the earlier settings, so the attenuated volume now has a key and the
    // music volume has lost its own. The two treat a missing key differently: the first keeps its
    // value, the second drops to 0.
    ASSERT_TRUE(ParseConfigText(GetConfigStore(), "[default volume]\nattenuated bgm = 0.5\n"));
    ApplyDefaultSoundVolumes();
    EXPECT_EQ(GetSoundTypeVolume(kSoundAttenuatedBgm), 0.5f);
    EXPECT_EQ(GetSoundTypeVolume(kSoundBgm), 0.0f);   // a missing key reads 0
}

TEST_F(SoundPartsTest, WithoutGlobalFocusSoundsFallSilentWhileTheWindowIsAway)
{
    AddSound(u"se", u"hum", 3 * 44100);
    ASSERT_TRUE(GetSoundEffectPlayer().Play(u"hum", -1));
    // Mixes 100 ms per call and so moves playback on. The peak is taken in 32 bits because the
    // absolute value of -32768 does not fit in 16.
    auto loudest = [&] {
        std::vector<int16_t> left = MixLeft(4410);
        int32_t peak = 0;
        for (int16_t s : left) peak = std::max(peak, std::abs(int32_t(s)));
        return peak;
    };
    SoundDevice& device = GetSoundDevice();
    EXPECT_GT(loudest(), 1000);
    device.SetWindowActive(false);   // global focus (the default): still heard
    EXPECT_GT(loudest(), 1000);
    // The window was marked as away before this call, and that state must survive Init: silence is
    // expected without another SetWindowActive.
    device.Init(true, false, true);   // "disable global focus"
    EXPECT_EQ(loudest(), 0);
    EXPECT_TRUE(GetSoundEffectPlayer().Channel(1).tracks[0].track.IsPlaying());
    device.SetWindowActive(true);
    // The loop is heard again without a new Play, so being away silences the output and does not
    // stop the track.
    EXPECT_GT(loudest(), 1000);
}

} // namespace
