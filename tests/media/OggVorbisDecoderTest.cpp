// The Ogg Vorbis decoder: headers, chunks, totals, rewinding, bounded reads
// and damaged streams.
#include <gtest/gtest.h>

#include <cmath>

#include "MediaTestSupport.h"

namespace {

TEST(OggVorbisDecoderTest, OpensMonoAndStereoAndCountsSamples)
{
    for (int channels : {1, 2}) {
        OggOptions o;
        o.channels = channels;
        o.rate = 22050;
        o.frames = 5000;
        TempDir dir;
        // Open takes the handle's address, so the handle is declared before the decoder and
        // outlives it.
        ResourceHandle h = HandleOver(dir, EncodeOgg(o));
        OggVorbisDecoder d;
        ASSERT_TRUE(d.Open(&h)) << channels;
        EXPECT_EQ(d.Channels(), channels);
        EXPECT_EQ(d.Rate(), 22050);
        EXPECT_EQ(d.TotalSamples(), 5000);
        // The total counts samples per channel, but the decoded data is interleaved: stereo gives
        // 5000 * 2 = 10000 values for a total of 5000.
        EXPECT_EQ(DecodeAll(d).size(), size_t(5000 * channels));
    }
}

TEST(OggVorbisDecoderTest, ChunksHoldAtMost4096Samples)
{
    for (int channels : {1, 2}) {
        OggOptions o;
        o.channels = channels;
        o.frames = 30000;
        TempDir dir;
        ResourceHandle h = HandleOver(dir, EncodeOgg(o));
        OggVorbisDecoder d;
        ASSERT_TRUE(d.Open(&h));
        const uint8_t* pcm;
        uint32_t bytes, largest = 0;
        while (d.Decode(pcm, bytes)) {
            largest = std::max(largest, bytes);
            d.Consume();
        }
        EXPECT_LE(largest, 8192u) << channels;   // 4096 mono frames or 2048 stereo frames
        // Without this check a decoder that gave nothing would pass the upper limit.
        EXPECT_GT(largest, 0u);
    }
}

TEST(OggVorbisDecoderTest, RewindGivesTheSameSamplesAgain)
{
    OggOptions o;
    o.frames = 20000;
    TempDir dir;
    ResourceHandle h = HandleOver(dir, EncodeOgg(o));
    OggVorbisDecoder d;
    ASSERT_TRUE(d.Open(&h));
    // Decodes to the very end, so Rewind is tried on an exhausted decoder and not on one in
    // mid-stream.
    const std::vector<int16_t> first = DecodeAll(d);
    ASSERT_TRUE(d.Rewind());
    EXPECT_EQ(DecodeAll(d), first);
    // The tone is there (not silence).
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 10000);
}

TEST(OggVorbisDecoderTest, FloatSamplesBecome16Bits)
{
    EXPECT_EQ(OggVorbisDecoder::ToSample(1.0f), 32767);
    EXPECT_EQ(OggVorbisDecoder::ToSample(-1.0f), -32767);
    // Values are scaled by 32767 and then held to the 16-bit range: 2.0 becomes 65534 and is cut
    // to 32767, -2.0 becomes -65534 and is cut to -32768. That is why -1.0 gives -32767 and not
    // the lowest value.
    EXPECT_EQ(OggVorbisDecoder::ToSample(2.0f), 32767);
    EXPECT_EQ(OggVorbisDecoder::ToSample(-2.0f), -32768);
    EXPECT_EQ(OggVorbisDecoder::ToSample(0.5f), 16383);     // 16383.5 truncated
    EXPECT_EQ(OggVorbisDecoder::ToSample(-0.5f), -16383);
    // Converting a NaN to an integer is undefined in C++, and range comparisons with it are false,
    // so it needs a result of its own: silence.
    EXPECT_EQ(OggVorbisDecoder::ToSample(std::nanf("")), 0);
}

// Two complete streams lie back to back. Ogg allows chained streams, so a decoder that read past
// its entry could carry on into the second and count 12000 samples instead of 3000.
TEST(OggVorbisDecoderTest, ReadsOnlyItsOwnEntry)
{
    OggOptions a;
    a.frames = 3000;
    OggOptions b;
    b.frames = 9000;
    const std::vector<uint8_t> first = EncodeOgg(a);
    std::vector<uint8_t> container = {'J', 'U', 'N', 'K'};
    container.insert(container.end(), first.begin(), first.end());
    const std::vector<uint8_t> second = EncodeOgg(b);
    container.insert(container.end(), second.begin(), second.end());
    TempDir dir;
    ResourceHandle h;
    // The entry starts at offset 4, after the JUNK bytes, and is exactly as long as the first
    // stream.
    ASSERT_TRUE(h.Open(ResourceEntry{dir.Write(u"pack.vka", container), 4, int64_t(first.size())}));
    OggVorbisDecoder d;
    ASSERT_TRUE(d.Open(&h));
    EXPECT_EQ(d.TotalSamples(), 3000);
    EXPECT_EQ(DecodeAll(d).size(), 3000u);
}

TEST(OggVorbisDecoderTest, NonVorbisOrEmptyStreamsFailAndLeaveItEmpty)
{
    // The cases fail at successively later points: no data, no Ogg page, a valid page whose packet
    // is not Vorbis, and a packet with the Vorbis signature but none of the fields that should
    // follow it.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        ToBytes("not an ogg file at all"),
        OggPageWith(ToBytes("\x01video header"), true, true),
        OggPageWith(ToBytes("\x01vorbis"), true, true),   // identification header cut short
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TempDir dir;
        ResourceHandle h = HandleOver(dir, cases[i]);
        OggVorbisDecoder d;
        EXPECT_FALSE(d.Open(&h)) << i;
        EXPECT_FALSE(d.IsReady()) << i;
        const uint8_t* pcm;
        uint32_t bytes;
        // Decoding after a failed Open must report the end; pcm and bytes are uninitialised here
        // and are not read.
        EXPECT_FALSE(d.Decode(pcm, bytes)) << i;
    }
}

TEST(OggVorbisDecoderTest, TruncatedStreamsFailOrEndEarly)
{
    OggOptions o;
    o.frames = 30000;
    const std::vector<uint8_t> whole = EncodeOgg(o);
    for (size_t cut : {size_t(1), size_t(27), size_t(58), size_t(100), size_t(3000), size_t(4200), whole.size() / 2,
                       whole.size() - 1}) {
        // Held to the stream's length because the fixed cut positions do not depend on how large
        // the encoder's output is.
        std::vector<uint8_t> part(whole.begin(), whole.begin() + std::min(cut, whole.size()));
        TempDir dir;
        ResourceHandle h = HandleOver(dir, part);
        OggVorbisDecoder d;
        // Both outcomes are accepted. What counts is that a cut stream neither hangs the decoder
        // nor yields more than the 30000 samples encoded.
        if (!d.Open(&h)) continue;   // the headers were cut
        EXPECT_LE(d.TotalSamples(), 30000) << cut;
        EXPECT_LE(DecodeAll(d).size(), 30000u) << cut;
    }
}

TEST(OggVorbisDecoderTest, GarbagePagesAreSkippedOrRefused)
{
    OggOptions o;
    o.frames = 20000;
    const std::vector<uint8_t> whole = EncodeOgg(o);
    // Garbage between pages, a page of another stream, and bytes flipped in the audio.
    // Cut at the first audio page (the third page; the headers come first).
    size_t cut = 0;
    // The page counter rises only where the capture pattern matches, so the loop stops with cut at
    // the start of the third page.
    for (int pages = 0; cut + 4 < whole.size(); ++cut)
        if (std::memcmp(&whole[cut], "OggS", 4) == 0 && ++pages == 3) break;
    std::vector<uint8_t> noisy(whole.begin(), whole.begin() + cut);
    for (int i = 0; i < 3000; ++i) noisy.push_back(uint8_t(i * 37));
    // A well-formed page with a valid checksum but another serial number, so it has to be told
    // apart by its stream and not by damage.
    const std::vector<uint8_t> stranger = OggPageWith(std::vector<uint8_t>(500, 0x55), false, false, 999);
    noisy.insert(noisy.end(), stranger.begin(), stranger.end());
    noisy.insert(noisy.end(), whole.begin() + cut, whole.end());
    std::vector<uint8_t> flipped = whole;
    // Starts at cut to leave the headers intact: the stream still opens, and the damage is met
    // while decoding audio.
    for (size_t i = cut; i < flipped.size(); i += 97) flipped[i] ^= 0xA5;
    std::vector<uint8_t> random(20000);
    for (size_t i = 0; i < random.size(); ++i) random[i] = uint8_t((i * 2654435761u) >> 13);
    // Gives the noise the start of an Ogg page, so it is not turned away at its first four bytes.
    random[0] = 'O', random[1] = 'g', random[2] = 'g', random[3] = 'S';
    for (const auto* bytes : {&noisy, &flipped, &random}) {
        const std::vector<int16_t> pcm = DecodeBytes(*bytes);
        EXPECT_LE(pcm.size(), 40000u);
    }
    // The noisy stream still holds every original page, so more than half of its 20000 samples
    // must come through.
    EXPECT_GT(DecodeBytes(noisy).size(), 10000u);
}

} // namespace
