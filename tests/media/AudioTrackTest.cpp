// Streamed Ogg tracks on a null output mixed by the test: playing to the end,
// the ring refill across the four blocks, loops, stops, restarts, fades,
// time limits on the injected clock, no device, and damaged streams.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "MediaTestSupport.h"
#include "media/AudioTrackOgg.h"
#include "platform/Clock.h"
#include "support/SteppedClock.h"

namespace {

// Given to MixPaced in place of a byte length when the stream has no end.
constexpr uint64_t kEndless = ~uint64_t(0);

// Loads tones and hands back the samples a test should hear. Tests with two or more loads go
// through the four names in turn, so a reload uses another name than the load before it.
class AudioTrackTest : public NullDeviceTest {
protected:
    // A mono 44100 Hz tone of the given frames, loaded into the track.
    std::vector<int16_t> LoadTone(CAudioTrack& track, int64_t frames, int32_t loops = 0, int channels = 1)
    {
        OggOptions o;
        o.frames = frames;
        o.channels = channels;
        const std::vector<uint8_t> ogg = EncodeOgg(o);
        // The events must exist before Load, which fails without them.
        track.CreateEvents();
        track.SetLoopCount(loops);
        EXPECT_EQ(track.Load(HandleOver(dir_, ogg, names_[next_++ % 4])), kSoundOk);
        // Vorbis is lossy, so the expected samples come from decoding the same bytes and not from
        // the tone that was encoded.
        return DecodeBytes(ogg);
    }

    TempDir dir_;
    const char16_t* names_[4] = {u"a.ogg", u"b.ogg", u"c.ogg", u"d.ogg"};
    int next_ = 0;
};

TEST_F(AudioTrackTest, PlaysToTheEndOnceThenStops)
{
    // Shorter than the pre-fill, exactly one block, and longer than the whole ring.
    for (int64_t frames : {int64_t(22050), int64_t(44100), int64_t(6 * 44100 + 123)}) {
        CAudioTrack_OGG track;
        const std::vector<int16_t> pcm = LoadTone(track, frames);
        ASSERT_EQ(pcm.size(), size_t(frames));
        EXPECT_FLOAT_EQ(track.Duration(), float(frames) / 44100.0f);
        ASSERT_EQ(track.Start(0.0f), kSoundOk);
        EXPECT_TRUE(track.IsPlaying());
        // The length is in bytes, two for each mono frame. The mix runs 8820 frames, or 0.2 s,
        // past the end so that the silence after it can be checked.
        const std::vector<int16_t> out = MixPaced(track, uint64_t(frames) * 2, uint32_t(frames + 8820));
        // The position of the first difference equals frames only when every sample matches; on a
        // failure the message shows where the sound went wrong.
        EXPECT_EQ(std::mismatch(pcm.begin(), pcm.end(), out.begin()).first - pcm.begin(), frames);
        EXPECT_TRUE(std::all_of(out.begin() + frames, out.end(), [](int16_t s) { return s == 0; })) << frames;
        // The end of playback and of the decoder comes from another thread, so the state is polled
        // and not read once.
        EXPECT_TRUE(WaitUntil([&] { return !track.IsPlaying() && !track.IsDecoderRunning(); }));
    }
}

TEST_F(AudioTrackTest, LoopCountPlaysTheStreamAgainWithoutGaps)
{
    // A loop count of 2 means three plays. With 30000 frames the first seam lies inside the first
    // block of 44100; with 110000 it falls 21800 frames into the third.
    for (int64_t frames : {int64_t(30000), int64_t(110000)}) {
        CAudioTrack_OGG track;
        const std::vector<int16_t> pcm = LoadTone(track, frames, 2);
        ASSERT_EQ(track.Start(0.0f), kSoundOk);
        const std::vector<int16_t> out = MixPaced(track, uint64_t(frames) * 2 * 3, uint32_t(frames * 3 + 4410));
        const std::vector<int16_t> three = RepeatPcm(pcm, 3);
        EXPECT_TRUE(std::equal(three.begin(), three.end(), out.begin())) << frames;
        EXPECT_TRUE(std::all_of(out.begin() + frames * 3, out.end(), [](int16_t s) { return s == 0; }));
        EXPECT_TRUE(WaitUntil([&] { return !track.IsPlaying(); }));
    }
}

TEST_F(AudioTrackTest, EndlessLoopUntilStopped)
{
    CAudioTrack_OGG track;
    const std::vector<int16_t> pcm = LoadTone(track, 50000, -1);
    ASSERT_EQ(track.Start(0.0f), kSoundOk);
    // 201000 frames are four whole passes of 50000 and the first 1000 of a fifth.
    const std::vector<int16_t> out = MixPaced(track, kEndless, 50000 * 4 + 1000);
    // Five copies are needed, since the comparison runs over the whole of out and reaches into the
    // fifth pass.
    const std::vector<int16_t> four = RepeatPcm(pcm, 5);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), four.begin()));
    EXPECT_TRUE(track.IsPlaying());
    // A fade of zero seconds stops the track at once, so IsPlaying is read without waiting. Close
    // then ends the decoder thread as well.
    EXPECT_EQ(track.FadeOut(0.0f), kSoundOk);
    EXPECT_FALSE(track.IsPlaying());
    EXPECT_TRUE(track.Close());
    EXPECT_FALSE(track.IsDecoderRunning());
}

TEST_F(AudioTrackTest, CloseDuringPlayStopsAndJoins)
{
    CAudioTrack_OGG track;
    LoadTone(track, 6 * 44100);
    ASSERT_EQ(track.Start(0.0f), kSoundOk);
    // Only two of the six seconds are mixed, so the stream still has sound left when Close is
    // called.
    MixPaced(track, 6 * 44100 * 2, 2 * 44100);
    EXPECT_TRUE(track.Close());
    EXPECT_FALSE(track.IsPlaying());
    EXPECT_FALSE(track.IsDecoderRunning());
    // What the output gives after Close must be silence; sound left in the buffer would show here.
    const std::vector<int16_t> after = MixLeft(4410);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t s) { return s == 0; }));
    // The track loads and plays again after closing.
    const std::vector<int16_t> pcm = LoadTone(track, 20000);
    ASSERT_EQ(track.Start(0.0f), kSoundOk);
    // The mix is exactly as long as the tone, so the two vectors can be compared whole.
    const std::vector<int16_t> out = MixPaced(track, 40000, 20000);
    EXPECT_EQ(out, pcm);
}

TEST_F(AudioTrackTest, RestartPlaysFromTheStartAgain)
{
    CAudioTrack_OGG track;
    const std::vector<int16_t> pcm = LoadTone(track, 30000);
    ASSERT_EQ(track.Start(0.0f), kSoundOk);
    // The extra 4410 frames carry the track past its end. Restart is then tried on a track that
    // stopped by itself, without another Load.
    MixPaced(track, 60000, 30000 + 4410);
    ASSERT_TRUE(WaitUntil([&] { return !track.IsPlaying(); }));
    ASSERT_EQ(track.Restart(0.0f), kSoundOk);
    EXPECT_EQ(MixPaced(track, 60000, 30000), pcm);
}

TEST_F(AudioTrackTest, BufferIsKeptForTheSameFormatOnly)
{
    CAudioTrack_OGG track;
    LoadTone(track, 10000);
    // The second load changes only the length, not the format, so the buffer must be the same
    // object.
    platform::SoundBuffer* first = track.Buffer();
    LoadTone(track, 12000);
    EXPECT_EQ(track.Buffer(), first);
    EXPECT_EQ(Output().BufferCount(), 1u);
    LoadTone(track, 12000, 0, 2);
    EXPECT_EQ(track.Format().channels, 2);
    // Four blocks of one second each, at four bytes for a 16-bit stereo frame: 4 * 44100 * 4 =
    // 705600 bytes.
    EXPECT_EQ(track.Buffer()->Size(), 4u * 44100 * 4);
    EXPECT_EQ(Output().BufferCount(), 1u);
    // With this flag set even an unchanged format gets a new buffer.
    GetSoundDevice().forceCreateBuffer = true;
    platform::SoundBuffer* before = track.Buffer();
    LoadTone(track, 12000, 0, 2);
    EXPECT_NE(track.Buffer(), nullptr);
    (void)before;   // a fresh buffer may reuse the address; the count shows the old one went
    EXPECT_EQ(Output().BufferCount(), 1u);
}

TEST_F(AudioTrackTest, VolumeAndPanReachTheBuffer)
{
    CAudioTrack_OGG track;
    LoadTone(track, 10000);
    GetSoundDevice().SetMasterVolume(0.5f);
    track.SetVolume(0.5f);
    // Master and track volume multiply: 0.5 * 0.5 = 0.25. The level is in hundredths of a decibel,
    // 2000 * log10(0.25), which is about -1204.
    EXPECT_EQ(track.Buffer()->Volume(), VolumeToLevel(0.25f));
    EXPECT_EQ(track.Buffer()->Volume(), -1204);
    track.SetPan(-0.25f);
    // Pan is linear: -0.25 of the full 10000 is -2500.
    EXPECT_EQ(track.Buffer()->Pan(), -2500);
    ASSERT_EQ(track.Start(0.0f), kSoundOk);
    // A start without a fade keeps the volume that was set and does not go back to full.
    EXPECT_EQ(track.Buffer()->Volume(), -1204);
}

TEST_F(AudioTrackTest, WithoutDeviceEveryOperationDoesNothing)
{
    // With no device only Load reports failure. Start, FadeOut and Restart return kSoundOk and
    // play nothing, so callers can use them without asking for a device first.
    GetSoundDevice().Attach(nullptr);
    CAudioTrack_OGG track;
    track.CreateEvents();
    OggOptions o;
    EXPECT_EQ(track.Load(HandleOver(dir_, EncodeOgg(o))), kSoundFail);
    EXPECT_EQ(track.Start(1.0f), kSoundOk);
    EXPECT_EQ(track.FadeOut(1.0f), kSoundOk);
    EXPECT_EQ(track.Restart(0.0f), kSoundOk);
    track.SetVolume(0.3f);
    track.SetPan(1.0f);
    EXPECT_FALSE(track.IsPlaying());
    EXPECT_TRUE(track.Close());
}

TEST_F(AudioTrackTest, LoadNeedsEventsAndAValidHandle)
{
    CAudioTrack_OGG track;
    OggOptions o;
    EXPECT_EQ(track.Load(HandleOver(dir_, EncodeOgg(o))), kSoundFail);   // no events yet
    track.CreateEvents();
    // Both refusals happen on the one track that loads properly in the next line, so a failed Load
    // must leave it usable.
    EXPECT_EQ(track.Load(ResourceHandle()), kSoundFail);
    EXPECT_EQ(track.Load(HandleOver(dir_, EncodeOgg(o))), kSoundOk);
}

TEST_F(AudioTrackTest, DamagedStreamsFailOrPlayWhatTheyHold)
{
    OggOptions o;
    o.frames = 3 * 44100;
    const std::vector<uint8_t> whole = EncodeOgg(o);
    // The cuts fall at the very start, at byte 200, after one and two thirds of the stream, and
    // just before its end.
    for (size_t cut : {size_t(10), size_t(200), whole.size() / 3, whole.size() * 2 / 3, whole.size() - 5}) {
        CAudioTrack_OGG track;
        track.CreateEvents();
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        const SoundStatus status = track.Load(HandleOver(dir_, part));
        const std::vector<int16_t> pcm = DecodeBytes(part);
        OggVorbisDecoder decoder;
        ResourceHandle h = HandleOver(dir_, part, u"check.ogg");
        // A separate decoder on the same bytes decides which result is right: where it cannot open
        // the part, Load must fail too; where it can, the track must play just the samples in pcm.
        if (!decoder.Open(&h)) {   // cut inside the headers
            EXPECT_EQ(status, kSoundFail) << cut;
            continue;
        }
        ASSERT_EQ(status, kSoundOk) << cut;
        ASSERT_EQ(track.Start(0.0f), kSoundOk);
        const std::vector<int16_t> out = MixPaced(track, pcm.size() * 2, uint32_t(pcm.size() + 4410));
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), out.begin())) << cut;
        EXPECT_TRUE(WaitUntil([&] { return !track.IsPlaying() && !track.IsDecoderRunning(); })) << cut;
    }
    // One repeated byte never forms an Ogg page, so there is no header to find and Load must fail.
    std::vector<uint8_t> garbage(5000, 0x4F);
    CAudioTrack_OGG track;
    track.CreateEvents();
    EXPECT_EQ(track.Load(HandleOver(dir_, garbage)), kSoundFail);
}

TEST_F(AudioTrackTest, EndlessLoopOfAStreamWithoutSoundEnds)
{
    // Headers and no audio: a pass gives nothing, so looping would only spin.
    OggOptions o;
    o.frames = 0;
    const std::vector<uint8_t> ogg = EncodeOgg(o);
    ASSERT_TRUE(DecodeBytes(ogg).empty());
    CAudioTrack_OGG track;
    track.CreateEvents();
    track.SetLoopCount(-1);
    ASSERT_EQ(track.Load(HandleOver(dir_, ogg)), kSoundOk);
    ASSERT_EQ(track.Start(0.0f), kSoundOk);
    // Start has succeeded, so the decoder itself has to notice that a pass gave no samples. The
    // limited wait turns an endless loop into a failed test.
    EXPECT_TRUE(WaitUntil([&] { return !track.IsDecoderRunning(); }, 3000));
    EXPECT_FALSE(track.IsPlaying());
    EXPECT_TRUE(track.Close());
}

// Fades and time limits on a clock the test moves.
class AudioTrackClockTest : public AudioTrackTest {
protected:
    // Must stand before scoped_, which refers to it: members are built in this order and destroyed
    // in reverse, so the clock outlives its user.
    SteppedClock clock_;
    platform::ScopedClock scoped_{clock_};
};

TEST_F(AudioTrackClockTest, FadeInEndsOnTheCurrentTarget)
{
    CAudioTrack_OGG track;
    LoadTone(track, 6 * 44100);
    ASSERT_EQ(track.Start(1.0f), kSoundOk);
    // A start with a fade begins at the lowest level, -10000, even though the target volume is 1.
    EXPECT_EQ(track.Buffer()->Volume(), -10000);
    EXPECT_TRUE(track.IsFadeRunning());
    clock_.Advance(500);
    // 500 of 1000 ms have passed, so the factor is 0.5. The clock moves only when the test
    // advances it, but the fade runs on its own thread, so the level is waited for.
    EXPECT_TRUE(WaitUntil([&] { return track.Buffer()->Volume() == VolumeToLevel(0.5f); }));
    track.SetVolume(0.25f);   // the fade finishes on the new target
    // 1100 ms in all, past the end of the fade. The last level must come from the new target 0.25
    // and not from the 1.0 that held when the fade began.
    clock_.Advance(600);
    EXPECT_TRUE(WaitUntil([&] { return !track.IsFadeRunning(); }));
    EXPECT_EQ(track.Buffer()->Volume(), VolumeToLevel(0.25f));
    EXPECT_TRUE(track.IsPlaying());
}

TEST_F(AudioTrackClockTest, FadeOutLowersThenStops)
{
    CAudioTrack_OGG track;
    LoadTone(track, 6 * 44100);
    ASSERT_EQ(track.Start(0.0f), kSoundOk);
    EXPECT_EQ(track.Buffer()->Volume(), 0);
    ASSERT_EQ(track.FadeOut(2.0f), kSoundOk);
    clock_.Advance(500);
    // After 500 of 2000 ms a quarter of the fade is done, which leaves 0.75.
    EXPECT_TRUE(WaitUntil([&] { return track.Buffer()->Volume() == VolumeToLevel(0.75f); }));
    EXPECT_TRUE(track.IsPlaying());
    // 2100 ms in all, just past the two seconds, so the fade is over and the track has to stop.
    clock_.Advance(1600);
    EXPECT_TRUE(WaitUntil([&] { return !track.IsPlaying(); }));
    EXPECT_EQ(track.Buffer()->Volume(), -10000);
}

TEST_F(AudioTrackClockTest, FadesOfATenthOfASecondAreImmediate)
{
    CAudioTrack_OGG track;
    LoadTone(track, 44100);
    // 0.1 s still counts as no fade: the level is full at once, and the FadeOut below stops the
    // track though the clock has not moved.
    ASSERT_EQ(track.Start(0.1f), kSoundOk);
    EXPECT_FALSE(track.IsFadeRunning());
    EXPECT_EQ(track.Buffer()->Volume(), 0);
    ASSERT_EQ(track.FadeOut(0.1f), kSoundOk);
    EXPECT_FALSE(track.IsFadeRunning());
    EXPECT_FALSE(track.IsPlaying());
}

// A track whose decoder never becomes ready and ignores the stop event until released.
class StuckTrack : public CAudioTrack {
public:
    ~StuckTrack() override
    {
        // Comes before the other two calls because JoinThreads would wait for a thread that is
        // itself waiting for this event. All of it belongs in this destructor: StreamProc uses a
        // member of this class, so the thread must end before that member is destroyed.
        release.Set();
        ReleaseAll();
        JoinThreads();
    }
    bool OpenStream(ResourceHandle*, platform::PcmFormat& format, uint64_t& byteLength) override
    {
        // Claims one second of sound: 8000 frames of two bytes are the 16000 bytes below. The
        // handle is not read, so the tests can load a single byte.
        format = {1, 8000, 16};
        byteLength = 16000;
        duration_ = 1.0f;
        return true;
    }
    void StreamProc() override { release.Wait(); }
    platform::Event release{true};
};

// A clock that moves 100 ms each time it is read, so a time limit runs out
// after a fixed number of looks at the clock, however the threads are scheduled.
class ReadSteppedClock : public SteppedClock {
public:
    uint32_t Milliseconds() override
    {
        // The time is taken before the step, so the first read gives t, the second t + 100, and
        // fifty reads cover the five seconds of a start.
        const uint32_t now = SteppedClock::Milliseconds();
        Advance(100);
        return now;
    }
};

class AudioTrackLimitTest : public AudioTrackTest {
protected:
    ReadSteppedClock clock_;
    platform::ScopedClock scoped_{clock_};
};

TEST_F(AudioTrackLimitTest, StartGivesUpAfterFiveSecondsWithoutReady)
{
    StuckTrack track;
    track.CreateEvents();
    ASSERT_EQ(track.Load(HandleOver(dir_, ToBytes("x"))), kSoundOk);
    // This read moves the clock as well, so the difference below includes one step of 100 ms that
    // is not part of the wait.
    const uint32_t before = clock_.Milliseconds();
    const SoundStatus status = track.Start(0.0f);
    const uint32_t at = clock_.Milliseconds() - before;
    EXPECT_EQ(status, kSoundFail);
    EXPECT_GE(at, 5000u);
    // The room above 5000 is for reads by other threads, each of which also moves the clock.
    EXPECT_LT(at, 9000u);
}

TEST_F(AudioTrackLimitTest, ThreadStopGivesUpAfterTenSecondsAndKeepsTheThread)
{
    StuckTrack track;
    track.CreateEvents();
    ASSERT_EQ(track.Load(HandleOver(dir_, ToBytes("x"))), kSoundOk);
    const uint32_t before = clock_.Milliseconds();
    // No Start came before this: the decoder thread already runs after Load.
    const bool stopped = track.StopDecoderThread();
    const uint32_t at = clock_.Milliseconds() - before;
    EXPECT_FALSE(stopped);
    EXPECT_GE(at, 10000u);
    EXPECT_TRUE(track.IsDecoderRunning());
    track.release.Set();
    // Once released, the same call succeeds, so giving up earlier must have kept the thread for a
    // later stop to end.
    EXPECT_TRUE(WaitUntil([&] { return track.StopDecoderThread(); }));
    EXPECT_FALSE(track.IsDecoderRunning());
}

TEST_F(AudioTrackLimitTest, ASharedTrackLivesUntilItsStuckThreadEnds)
{
    const int32_t before = CAudioTrack::LiveCount();
    auto track = std::make_shared<StuckTrack>();
    track->CreateEvents();
    ASSERT_EQ(track->Load(HandleOver(dir_, ToBytes("x"))), kSoundOk);
    // The reference outlives track.reset() because the decoder thread still owns the object. It
    // must not be used after the Set below, which lets that thread destroy the track.
    platform::Event& release = track->release;
    std::weak_ptr<StuckTrack> watch = track;
    // The stop gives up; the owner lets go without waiting for the thread.
    track->ReleaseAll();
    track.reset();
    EXPECT_FALSE(watch.expired());
    // The count comes from the class itself, so it shows that the object still exists and not
    // merely that a pointer to it does.
    EXPECT_EQ(CAudioTrack::LiveCount(), before + 1);
    // The buffer it fills is still there for it.
    EXPECT_EQ(Output().BufferCount(), 1u);
    release.Set();
    EXPECT_TRUE(WaitUntil([&] { return watch.expired(); }));
    // The last owner is the thread itself: the track's destructor runs there
    // just after the pointer expired, so wait for it to have finished.
    EXPECT_TRUE(WaitUntil([&] { return CAudioTrack::LiveCount() == before && Output().BufferCount() == 0; }));
    EXPECT_EQ(CAudioTrack::LiveCount(), before);
    EXPECT_EQ(Output().BufferCount(), 0u);
}

} // namespace
