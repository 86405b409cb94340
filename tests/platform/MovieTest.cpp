/*
 * Plays small clips, encoded on the spot, through MoviePlayer and checks which pictures reach the
 * sink and when. Encode() paints frame n in ColourOf(n), so a recorded pixel tells which frame it
 * came from. The tests open a file range, call Run(), then alternate Pump() with steps of a manual
 * clock; at 10 frames a second one picture lasts 100 ms. Decoding goes on in real time beside that
 * clock, so the tests that depend on sound or on reading ahead also sleep.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Movie.h"
#include "support/MovieClips.h"
#include "support/TestSupport.h"

using namespace platform;

namespace {

// Frame n is one solid colour: red rises, blue falls.
uint32_t ColourOf(int32_t n) { return 0xFF000000u | uint32_t(20 + 20 * n) << 16 | 0x40u << 8 | uint32_t(230 - 20 * n); }

// Keeps a copy of each delivered picture, so checks do not depend on the player's buffer after
// RenderSample() returns. Pixel() needs the format from SetMediaType(), which therefore has to
// arrive before any pixel is read.
class RecordingSink : public MovieFrameSink {
public:
    MovieVideoFormat format;
    std::vector<std::vector<uint8_t>> frames;
    long SetMediaType(const MovieVideoFormat& f) override
    {
        format = f;
        // Zero accepts the format and -1 refuses it; Pixel() can only read three or four bytes per
        // pixel.
        return f.bitsPerPixel == 24 || f.bitsPerPixel == 32 ? 0 : -1;
    }
    long RenderSample(const uint8_t* bits, size_t size) override
    {
        frames.emplace_back(bits, bits + size);
        return 0;
    }
    // B, G, R of a pixel (y from the top).
    uint32_t Pixel(size_t frame, int32_t x, int32_t y) const
    {
        const size_t bpp = size_t(format.bitsPerPixel / 8);
        // Rows are stored bottom-up: with height 16, y 0 is the last row in memory, row 15.
        // RowBytes() includes the padding, which width times bpp would miss.
        const uint8_t* p = frames[frame].data() + format.RowBytes() * size_t(format.height - 1 - y) + bpp * size_t(x);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
};

class Movie : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This setting is global and outlives the fixture object, so TearDown() has to switch it
        // off again for later tests.
        SetDeterministicMoviePacing(true);
        // Starting away from zero shows that movie time counts from Run() and not from the clock's
        // own zero.
        clock.SetMilliseconds(5000);
    }
    void TearDown() override { SetDeterministicMoviePacing(false); }

    std::u16string Encode(const std::u16string& name, int32_t width, bool audio, int32_t frames = 6)
    {
        MovieEncodeSettings s;
        s.width = width;
        s.height = 16;
        s.frames = frames;
        s.fps = 10;
        s.withAudio = audio;
        std::string error;
        const std::u16string path = dir / name;
        // ColourOf travels as an untyped pointer, so the compiler cannot check its signature
        // against what the painter expects. EXPECT is used because ASSERT cannot return from a
        // function that has a result.
        EXPECT_TRUE(EncodeMovie(path, s, PaintSolidClipFrame, reinterpret_cast<void*>(&ColourOf), error)) << error;
        return path;
    }

    TempDir dir;
    // Must stay above scoped, which refers to it: members are built in this order and destroyed in
    // reverse.
    ManualClock clock;
    ScopedClock scoped{clock};
};

} // namespace

TEST_F(Movie, FramesArriveInOrderByTheClockWithPaddedRows)
{
    for (int32_t bits : {24, 32}) {
        // Width 642 makes padding matter: 642 * 3 is 1926 bytes, rounded up to 1928 for 24 bits,
        // while 642 * 4 is 2568 and needs none.
        const auto path = Encode(u"m.avi", 642, false);
        RecordingSink sink;
        std::string error;
        // Offset -1 with length 0 stands for the whole file. The sink is declared before the
        // player, so it is destroyed after it.
        auto player = MoviePlayer::Open(OpenMovieFileRange(path, -1, 0), &sink, bits, nullptr, error);
        ASSERT_TRUE(player) << error;
        EXPECT_EQ(sink.format.width, 642);
        EXPECT_EQ(sink.format.height, 16);
        EXPECT_EQ(sink.format.RowBytes(), bits == 24 ? 1928u : 2568u);
        player->Run();
        for (int32_t n = 0; n < 6; ++n) {
            // Frame 0 is due at once after Run(), before the clock moves; each later frame needs
            // the 100 ms step at the end of the loop.
            player->Pump();
            ASSERT_EQ(sink.frames.size(), size_t(n + 1)) << "bits " << bits << " frame " << n;
            // First and last column of the top and bottom rows: a skewed copy
            // would move colours between rows.
            for (int32_t y : {0, 15})
                for (int32_t x : {0, 641})
                    EXPECT_TRUE(NearColour(sink.Pixel(size_t(n), x, y), ColourOf(n) & 0xFFFFFF))
                        << bits << " x " << x << " y " << y << " " << std::hex << sink.Pixel(size_t(n), x, y) << " vs " << ColourOf(n);
            player->Pump();   // nothing new within the same frame time
            EXPECT_EQ(sink.frames.size(), size_t(n + 1));
            clock.Advance(100);
        }
        int32_t code = 0;
        // Six steps have brought the movie to 600 ms, the end of the last frame, so this pump
        // brings the end event and no picture. GetEvent() hands it out once.
        player->Pump();
        ASSERT_TRUE(player->GetEvent(code));
        EXPECT_EQ(code, kMovieEventComplete);
        EXPECT_FALSE(player->GetEvent(code));

        // Rewound, it plays again from the first frame.
        player->Rewind();
        // No second Run() is needed after Rewind(). The new picture is the seventh recorded, so it
        // has index 6.
        player->Pump();
        ASSERT_EQ(sink.frames.size(), 7u);
        EXPECT_TRUE(NearColour(sink.Pixel(6, 3, 3), ColourOf(0) & 0xFFFFFF));
    }
}

TEST_F(Movie, StoppedMovieHoldsItsPicture)
{
    const auto path = Encode(u"m.avi", 32, false);
    RecordingSink sink;
    std::string error;
    auto player = MoviePlayer::Open(OpenMovieFileRange(path, -1, 0), &sink, 32, nullptr, error);
    ASSERT_TRUE(player) << error;
    player->Run();
    player->Pump();
    clock.Advance(100);
    player->Pump();
    player->Stop();
    EXPECT_FALSE(player->IsRunning());
    // Time spent stopped must not count. Frame 1 was shown at 100 ms, so after Run() and another
    // 100 ms the movie stands at 200 ms and shows frame 2, although the clock has moved 1200 ms in
    // all.
    clock.Advance(1000);
    player->Pump();
    EXPECT_EQ(sink.frames.size(), 2u);
    player->Run();
    clock.Advance(100);
    player->Pump();
    ASSERT_EQ(sink.frames.size(), 3u);
    EXPECT_TRUE(NearColour(sink.Pixel(2, 0, 0), ColourOf(2) & 0xFFFFFF));
}

TEST_F(Movie, ReadsFromARangeInsideAnotherFile)
{
    const auto path = Encode(u"m.avi", 32, false);
    const auto movie = ReadBytes(path);
    // Filler on both sides, 777 bytes before and 333 after, makes the reader fail if it seeks from
    // the start of the file or takes the file's end for the movie's end.
    std::vector<uint8_t> archive(777 + movie.size() + 333, 0xCD);
    std::memset(archive.data(), 0xAB, 777);
    std::memcpy(archive.data() + 777, movie.data(), movie.size());
    const auto packed = dir.Write(u"pack.bin", archive);
    RecordingSink sink;
    std::string error;
    auto player = MoviePlayer::Open(OpenMovieFileRange(packed, 777, int64_t(movie.size())), &sink, 24, nullptr, error);
    ASSERT_TRUE(player) << error;
    player->Run();
    player->Pump();
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_TRUE(NearColour(sink.Pixel(0, 5, 5), ColourOf(0) & 0xFFFFFF));
}

TEST_F(Movie, DamagedOrMissingFilesAreRefused)
{
    std::string error;
    RecordingSink sink;
    EXPECT_EQ(OpenMovieFileRange(dir / u"missing.avi", -1, 0), nullptr);
    // Open() takes a null source and returns null, which is why the other tests can pass it the
    // result of OpenMovieFileRange() unchecked.
    EXPECT_EQ(MoviePlayer::Open(nullptr, &sink, 32, nullptr, error), nullptr);

    std::vector<uint8_t> junk(4096);
    // A fixed pattern (7, 138, 13, ...) keeps the junk the same on each run.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 131 + 7);
    const auto bad = dir.Write(u"bad.avi", junk);
    EXPECT_EQ(MoviePlayer::Open(OpenMovieFileRange(bad, -1, 0), &sink, 32, nullptr, error), nullptr);
    EXPECT_FALSE(error.empty());

    // A real movie cut short still opens and ends instead of hanging.
    const auto path = Encode(u"m.avi", 32, false);
    auto bytes = ReadBytes(path);
    bytes.resize(bytes.size() / 2);
    const auto cut = dir.Write(u"cut.avi", bytes);
    auto player = MoviePlayer::Open(OpenMovieFileRange(cut, -1, 0), &sink, 32, nullptr, error);
    // A refusal passes as well. If the file does open, the end must come within 20 pumps, 2
    // seconds of clock time against the 600 ms of the whole clip.
    if (player) {
        player->Run();
        int32_t code = 0;
        bool ended = false;
        for (int i = 0; i < 20 && !ended; ++i) {
            player->Pump();
            ended = player->GetEvent(code);
            clock.Advance(100);
        }
        EXPECT_TRUE(ended);
    }
}

TEST_F(Movie, SoundPlaysOutBeforeTheEnd)
{
    // This output plays nothing by itself here; the test draws the sound out with MixFrames(). It
    // is declared before the player, which gets a raw pointer to it, so it is destroyed later.
    auto output = SoundOutput::OpenNull(false);
    const auto path = Encode(u"s.avi", 32, true, 5);
    RecordingSink sink;
    std::string error;
    auto player = MoviePlayer::Open(OpenMovieFileRange(path, -1, 0), &sink, 32, output.get(), error);
    ASSERT_TRUE(player) << error;
    player->SetVolume(-600);
    player->Run();
    std::vector<int16_t> mixed(4410 * 2);
    bool heard = false, ended = false;
    int32_t code = 0;
    // Each step uses up 100 ms of both sound and clock. Forty steps allow 4 seconds for a clip of
    // five frames, so a player that never ends fails the test instead of hanging it.
    for (int step = 0; step < 40 && !ended; ++step) {
        player->Pump();
        ended = player->GetEvent(code);
        // Give the decoder time to fill the ring, then consume 100 ms of output.
        for (int wait = 0; wait < 200 && !heard && step == 0; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Mixes a single stereo frame, two samples, so that waiting uses up hardly any sound.
            // The wait lasts at most about 400 ms and stops at the first sample that is not
            // silent.
            output->MixFrames(mixed.data(), 1);
            for (int i = 0; i < 2; ++i) heard = heard || mixed[size_t(i)] != 0;
        }
        // A real sleep, because moving the manual clock gives the decoder no time to work.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        output->MixFrames(mixed.data(), 4410);
        for (int16_t v : mixed) heard = heard || v != 0;
        clock.Advance(100);
    }
    EXPECT_TRUE(heard);
    EXPECT_TRUE(ended);
    EXPECT_EQ(code, kMovieEventComplete);
    EXPECT_GE(sink.frames.size(), 5u);
}

// A sound that ends long before the pictures (or pictures that end long
// before the sound) must not make the decoder read the rest of the file into
// memory while the movie waits.
TEST_F(Movie, DecodingAheadStaysBoundedWhenOneStreamEndsEarly)
{
    auto output = SoundOutput::OpenNull(false);
    struct Case {
        int32_t frames, soundFrames;
    };
    // Lopsided both ways: 300 frames are 30 seconds of pictures with hardly any sound, then a
    // single picture with long sound.
    for (const Case c : {Case{300, 2}, Case{1, 300}}) {
        MovieEncodeSettings s;
        s.width = 32;
        s.height = 16;
        s.frames = c.frames;
        s.fps = 10;
        s.withAudio = true;
        s.soundFrames = c.soundFrames;
        std::string error;
        const std::u16string path = dir / u"uneven.avi";
        ASSERT_TRUE(EncodeMovie(path, s, PaintSolidClipFrame, reinterpret_cast<void*>(&ColourOf), error)) << error;
        RecordingSink sink;
        auto player = MoviePlayer::Open(OpenMovieFileRange(path, -1, 0), &sink, 32, output.get(), error);
        ASSERT_TRUE(player) << error;
        // Not running: nothing is used up, so the decoder can only fill ahead.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_LE(player->QueuedFrames(), 40u) << c.frames << " " << c.soundFrames;
        // Five seconds of 16-bit stereo at 44100 Hz, 882000 bytes. Both limits are checked in both
        // cases, since either stream may be the one that runs on.
        EXPECT_LE(player->QueuedSoundBytes(), size_t(44100 * 4 * 5)) << c.frames << " " << c.soundFrames;
    }
}
