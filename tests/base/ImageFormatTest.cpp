/*
 * Checks the plane codecs, the VKS-Graphics and BMP readers and writers, and the composition layer
 * walk on raw byte buffers, without an image object. The plane encoders append to a vector, and
 * the decoders return the number of bytes consumed, with 0 meaning failure. Streams are compared
 * with literal bytes and taken through round trips; LZ output must also match two slower encoders
 * in this test byte for byte. The header cases change an otherwise valid fixture and expect a
 * refusal or result code, and the truncation cases cut the input at each length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/ImageFormat.h"
#include "support/ByteBuilder.h"
#include "ImageFixtures.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Samples whose delta step gives exactly these deltas.
Bytes Integrate(const Bytes& deltas)
{
    // A running sum modulo 256 that starts from 0: deltas {5, 5, 5} become samples {5, 10, 15}.
    Bytes out(deltas.size());
    for (size_t i = 0; i < deltas.size(); ++i) out[i] = uint8_t(deltas[i] + (i ? out[i - 1] : 0));
    return out;
}

Bytes EncodeRLE(const Bytes& plane)
{
    Bytes out;
    EncodePlaneRLE(plane.data(), plane.size(), 1, out);
    return out;
}

Bytes EncodeLZ(const Bytes& plane)
{
    Bytes out;
    EncodePlaneLZ(plane.data(), plane.size(), 1, out);
    return out;
}

// The 4-byte length counts the packets but not itself. A control byte below 0x80 announces that
// many plus one literals; from 0x80 up it repeats one value 257 minus control times, so 0xFF is a
// pair and 0x81 a run of 128.
Bytes RLEStream(const Bytes& packets) { return ByteBuilder().u32(uint32_t(packets.size())).bytes(packets).take(); }
Bytes LZStream(uint8_t escape, const Bytes& tokens)
{
    // Unlike the run-length stream, the length here includes the 5 header bytes. Tokens are
    // deltas; the escape is followed either by itself, for a literal of that value, or by a
    // distance and a length.
    return ByteBuilder().u8(escape).u32(uint32_t(tokens.size() + 5)).bytes(tokens).take();
}

} // namespace

// ---------------------------------------------------------------- run-length planes

TEST(ImageFormatRLE, EncoderChoices)
{
    // The last sample never joins a literal packet here: {1, 2, 3} becomes a packet of two and a
    // packet of one. Two equal samples are already enough for a run.
    const struct {
        const char* what;
        Bytes plane;
        Bytes packets;
    } cases[] = {
        {"single sample", {7}, {0x00, 7}},
        {"two different samples end as two single literals", {1, 2}, {0x00, 1, 0x00, 2}},
        {"literals stop where a run begins", {1, 2, 3, 3}, {0x01, 1, 2, 0xFF, 3}},
        {"run then literal", {4, 4, 4, 9}, {0xFE, 4, 0x00, 9}},
        {"three different", {1, 2, 3}, {0x01, 1, 2, 0x00, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeRLE(c.plane), RLEStream(c.packets)) << c.what;
}

TEST(ImageFormatRLE, LongRunsSplitAt128)
{
    const Bytes plane(300, 0x5A);
    // 128 + 128 + 44 = 300, with 257 - 0x81 = 128 and 257 - 0xD5 = 44.
    EXPECT_EQ(EncodeRLE(plane), RLEStream({0x81, 0x5A, 0x81, 0x5A, 0xD5, 0x5A}));
    Bytes out(300);
    // The 10 bytes consumed are the 4-byte length and three packets of two bytes.
    EXPECT_EQ(DecodePlaneRLE(RLEStream({0x81, 0x5A, 0x81, 0x5A, 0xD5, 0x5A}).data(), 10, out.data(), 300, 1), 10u);
    EXPECT_EQ(out, plane);
}

TEST(ImageFormatRLE, LongLiteralsSplitAt127)
{
    Bytes plane(200);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = uint8_t(i);
    const Bytes s = EncodeRLE(plane);
    // 127 literals, then 72 (the count stops at the last sample), then the last alone.
    ASSERT_EQ(s.size(), 4u + 1 + 127 + 1 + 72 + 1 + 1);
    // A literal control byte is the count minus one. The first packet takes 128 bytes and the
    // second 73, which gives the positions of the next two control bytes.
    EXPECT_EQ(s[4], 126);
    EXPECT_EQ(s[4 + 128], 71);
    EXPECT_EQ(s[4 + 128 + 73], 0);
    Bytes out(200);
    EXPECT_EQ(DecodePlaneRLE(s.data(), s.size(), out.data(), out.size(), 1), s.size());
    EXPECT_EQ(out, plane);
}

TEST(ImageFormatRLE, DecoderStaysInsideStreamAndPlane)
{
    // The control byte 0x80 asks for 129 copies while the plane has room for 3, so the fourth byte
    // acts as a guard. The decoder still reports all 6 stream bytes as consumed, which is what
    // locates a following plane.
    Bytes out(4, 0xEE);
    // A run longer than the plane writes only the plane's samples.
    EXPECT_EQ(DecodePlaneRLE(RLEStream({0x80, 9}).data(), 6, out.data(), 3, 1), 6u);
    EXPECT_EQ(out, (Bytes{9, 9, 9, 0xEE}));
    const Bytes bad[] = {
        {1, 0, 0},                              // length field cut
        ByteBuilder().u32(3).u8(0).u8(1).take(), // length past the data
        RLEStream({0x02, 1, 2}),                 // literals cut
        RLEStream({0x90}),                       // run value missing
    };
    // A result of 0 cannot be mistaken for success, since a good stream consumes at least its 4
    // length bytes.
    for (const auto& b : bad) EXPECT_EQ(DecodePlaneRLE(b.data(), b.size(), out.data(), 4, 1), 0u);
}

// ---------------------------------------------------------------- LZ planes

TEST(ImageFormatLZ, EncoderChoices)
{
    // The escape is the least frequent delta, the lowest one on a tie. In the second case 0 to 6
    // occur once and 7 not at all, so 7 is chosen.
    const struct {
        const char* what;
        Bytes deltas;
        Bytes stream;
    } cases[] = {
        // Escape 0 (absent, lowest): a distance of 4 is written as 5; the
        // length never exceeds the distance and the shortest distance wins.
        {"repeats", {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40},
         LZStream(0, {10, 20, 30, 40, 0, 5, 4, 0, 5, 4})},
        // Escape 7: a distance below the escape is written as it is.
        {"distance below escape", {0, 1, 2, 3, 4, 5, 6, 9, 8, 9, 8, 9, 8, 9, 8},
         LZStream(7, {0, 1, 2, 3, 4, 5, 6, 9, 8, 9, 8, 7, 4, 4})},
        {"matches shorter than 4 stay literal", {1, 2, 3, 1, 2, 3}, LZStream(0, {1, 2, 3, 1, 2, 3})},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeLZ(Integrate(c.deltas)), c.stream) << c.what;
}

TEST(ImageFormatLZ, EscapeInDataIsDoubled)
{
    // Every value occurs; 1 twice, so the escape is 0 and the first delta (0) is doubled.
    Bytes deltas;
    for (int i = 0; i < 256; ++i) deltas.push_back(uint8_t(i));
    deltas.push_back(1);
    // The pair 0, 0 stands for one delta of 0, so 257 deltas become 258 tokens.
    Bytes tokens{0, 0};
    for (int i = 1; i < 256; ++i) tokens.push_back(uint8_t(i));
    tokens.push_back(1);
    const Bytes plane = Integrate(deltas);
    const Bytes s = EncodeLZ(plane);
    EXPECT_EQ(s, LZStream(0, tokens));
    Bytes out(plane.size());
    // The decoder has to read the doubled escape as one delta, or the samples after it would
    // shift.
    EXPECT_EQ(DecodePlaneLZ(s.data(), s.size(), out.data(), out.size(), 1), s.size());
    EXPECT_EQ(out, plane);
}

TEST(ImageFormatLZ, OverlappingCopyWithStride)
{
    // One literal 5, then a copy of 6 from one position back: seven deltas of 5.
    const Bytes s = LZStream(0xFF, {5, 0xFF, 1, 6});
    // Writing from byte 1 with stride 2 puts the samples at the odd positions; the 0xEE between
    // them shows that other planes stay untouched. The encoder keeps a length within its distance,
    // but the decoder also takes this copy of 6 from distance 1.
    Bytes out(14, 0xEE);
    EXPECT_EQ(DecodePlaneLZ(s.data(), s.size(), out.data() + 1, 7, 2), s.size());
    EXPECT_EQ(out, (Bytes{0xEE, 5, 0xEE, 10, 0xEE, 15, 0xEE, 20, 0xEE, 25, 0xEE, 30, 0xEE, 35}));
}

TEST(ImageFormatLZ, DecoderRejectsBadStreams)
{
    // The declared length has to cover the 5-byte header and fit the buffer: 4 is too small, and 7
    // is too large for 6 bytes. In the last case the escape is 2, so the stored 4 means distance 3
    // with only one delta written.
    const struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"header cut", {0xFF, 5, 0, 0}},
        {"length below the header", ByteBuilder().u8(0xFF).u32(4).take()},
        {"length past the data", ByteBuilder().u8(0xFF).u32(7).u8(1).take()},
        {"escape at the end", LZStream(0xFF, {1, 0xFF})},
        {"distance without length", LZStream(0xFF, {1, 0xFF, 1})},
        {"distance 0", LZStream(0xFF, {1, 0xFF, 0, 4})},
        {"distance past the output", LZStream(0xFF, {1, 2, 0xFF, 3, 4})},
        {"distance past the output after the escape shift", LZStream(2, {1, 2, 4, 1})},
    };
    Bytes out(16);
    for (const auto& c : cases) EXPECT_EQ(DecodePlaneLZ(c.stream.data(), c.stream.size(), out.data(), 16, 1), 0u) << c.what;
}

// The encoder's rules written out plainly: every distance, every length.
Bytes ReferenceLZ(const Bytes& samples)
{
    Bytes d(samples.size());
    // The inverse of Integrate: differences to the previous sample, modulo 256.
    for (size_t i = 0; i < d.size(); ++i) d[i] = uint8_t(samples[i] - (i ? samples[i - 1] : 0));
    size_t freq[256] = {};
    for (uint8_t v : d) ++freq[v];
    uint8_t escape = 0;
    // Starting at 0 with a strict comparison keeps the lowest value on a tie.
    for (int v = 1; v < 256; ++v)
        if (freq[v] < freq[escape]) escape = uint8_t(v);
    Bytes tokens;
    for (size_t p = 0; p < d.size();) {
        size_t best = 0, bestDist = 0;
        // Distances stop at 254 because those at or above the escape are stored one higher, and a
        // byte ends at 255.
        for (size_t dist = 1; dist <= 254 && dist <= p; ++dist) {
            size_t n = 0;
            while (n < dist && p + n < d.size() && d[p + n] == d[p + n - dist]) ++n;
            // Distances rise, so requiring a strictly longer match keeps the shortest distance
            // among equals.
            if (n >= 4 && n > best) {
                best = n;
                bestDist = dist;
            }
        }
        if (best) {
            // The shift keeps the distance byte from equalling the escape, so an escape followed
            // by itself can only be a literal. Distance 4 is stored as 5 with escape 0, but as 4
            // with escape 7.
            tokens.insert(tokens.end(), {escape, uint8_t(bestDist >= escape ? bestDist + 1 : bestDist), uint8_t(best)});
            p += best;
        } else {
            tokens.push_back(d[p]);
            if (d[p] == escape) tokens.push_back(escape);
            ++p;
        }
    }
    return LZStream(escape, tokens);
}

TEST(ImageFormatLZ, EncoderMatchesItsRulesOnManyPlanes)
{
    // The seed is fixed, so each run tests the same planes and a reported round can be repeated.
    uint32_t seed = 7;
    for (int round = 0; round < 40; ++round) {
        Bytes plane(size_t(50 + round * 37));
        // Six rounds in turn give alphabets of 1, 2, 3, 151, 5 and 6 values, from a flat plane to
        // near noise.
        const uint32_t alphabet = 1u + uint32_t(round % 6) * (round % 3 ? 1u : 50u);
        for (size_t i = 0; i < plane.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            // Runs, repeats at many distances and noise.
            const uint32_t r = seed >> 16;
            // The source lies 1 to 9 samples back, and i >= 9 keeps the furthest one inside the
            // plane.
            plane[i] = r % 4 == 0 && i >= 9 ? plane[i - 1 - r % 9] : uint8_t(r % alphabet);
        }
        EXPECT_EQ(EncodeLZ(plane), ReferenceLZ(plane)) << "round " << round;
    }
}

// The first LZ encoder, a scan of every distance at every position (skipping
// distances that cannot beat the best match), kept to check the faster search
// against: the output must stay the same byte for byte.
void ScanningLZ(const uint8_t* samples, size_t count, size_t stride, Bytes& out)
{
    std::vector<uint8_t> d(count);
    // The stride picks one plane out of interleaved samples, so d holds the deltas of that plane
    // alone.
    for (size_t i = 0; i < count; ++i) d[i] = uint8_t(samples[i * stride] - (i ? samples[(i - 1) * stride] : 0));
    size_t freq[256] = {};
    for (uint8_t v : d) ++freq[v];
    // min_element returns the first minimum, which is the lowest value on a tie, as in
    // ReferenceLZ.
    const uint8_t escape = uint8_t(std::min_element(freq, freq + 256) - freq);
    const size_t start = out.size();
    // The stream length is not known yet, so four zero bytes hold its place until the tokens are
    // written.
    out.insert(out.end(), {escape, 0, 0, 0, 0});
    size_t p = 0;
    while (p < count) {
        size_t bestLength = 0, bestDistance = 0;
        // Starting at distance 4 loses nothing: a match may not be longer than its distance and
        // must be at least 4 long.
        for (size_t dist = 4; dist <= 254 && dist <= p; ++dist) {
            // The shortest length that would improve on the best match so far, and never below 4.
            const size_t need = std::max<size_t>(bestLength + 1, 4);
            // The needed length does not shrink at larger distances, so once it runs past the end
            // the search can stop.
            if (p + need > count) break;
            // Comparing the last needed delta first rejects most useless distances without
            // counting a whole match.
            if (dist < need || d[p + need - 1] != d[p + need - 1 - dist]) continue;
            size_t length = 0;
            while (length < dist && p + length < count && d[p + length] == d[p + length - dist]) ++length;
            if (length >= need) {
                bestLength = length;
                bestDistance = dist;
            }
        }
        if (bestLength) {
            out.push_back(escape);
            out.push_back(uint8_t(bestDistance >= escape ? bestDistance + 1 : bestDistance));
            out.push_back(uint8_t(bestLength));
            p += bestLength;
        } else {
            out.push_back(d[p]);
            if (d[p] == escape) out.push_back(escape);
            ++p;
        }
    }
    // Measured from start, because out may already hold earlier planes. It includes the 5 header
    // bytes and is stored lowest byte first.
    const uint32_t length = uint32_t(out.size() - start);
    for (int i = 0; i < 4; ++i) out[start + 1 + size_t(i)] = uint8_t(length >> (8 * i));
}

TEST(ImageFormatLZ, EncoderMatchesTheScanningEncoder)
{
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The upper 16 bits are used because the low bits of such a generator repeat after short
        // periods.
        return seed >> 16;
    };
    for (int round = 0; round < 200; ++round) {
        const size_t stride = size_t(1 + round % 4);
        // Every twenty-fifth round uses 15000 to 19999 samples; the others use 0 to 2999.
        const size_t count = round % 25 == 0 ? 15000 + next() % 5000 : next() % 3000;
        const uint32_t alphabet = 1u + next() % (round % 3 == 0 ? 3u : 256u);
        Bytes samples(count * stride);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t r = next();
            uint8_t v;
            if (r % 8 < 3 && i >= 1) {
                // A repeat from up to 300 samples back: near and past the longest distance.
                const size_t back = 1 + (r >> 3) % 300;
                // Near the start, a distance that would reach before the plane falls back to
                // sample 0.
                v = samples[(i >= back ? i - back : 0) * stride];
            } else if (r % 8 < 5 && i >= 1) {
                // Steps of 0 to 2 give small, often repeated deltas and so many competing matches.
                v = uint8_t(samples[(i - 1) * stride] + (r >> 3) % 3);   // a gradient
            } else {
                v = uint8_t(r % alphabet);
            }
            // The further planes are the first one shifted by 17 each, so their deltas agree with
            // it except at the first sample.
            for (size_t c = 0; c < stride; ++c) samples[i * stride + c] = uint8_t(v + c * 17);
        }
        // Long flat stretches and long exact copies now and then.
        if (round % 7 == 0 && count > 1000)
            for (size_t i = 100; i < 900; ++i) samples[i * stride] = samples[99 * stride];
        // This copy and the flat stretch above change only the first plane, so the planes of one
        // buffer differ. The source is 700 samples back, beyond the longest distance, so no match
        // can point straight at it.
        if (round % 5 == 0 && count > 2000)
            for (size_t i = 1500; i < 2000; ++i) samples[i * stride] = samples[(i - 700) * stride];
        for (size_t c = 0; c < stride; ++c) {
            Bytes want, got;
            ScanningLZ(samples.data() + c, count, stride, want);
            // Each plane starts at its own byte offset and steps by the stride, the way pixel data
            // is passed.
            EncodePlaneLZ(samples.data() + c, count, stride, got);
            ASSERT_EQ(got, want) << "round " << round << ", plane " << c;
        }
    }
}

TEST(ImageFormatLZ, RoundTripsPictureLikePlanes)
{
    Bytes plane;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) plane.push_back(uint8_t((x / 7) * 13 + (y % 5) * 3 + ((x * y) % 11 == 0)));
    // The empty plane has to work too: its streams are bare headers of 5 and 4 bytes, and the
    // decoders return those sizes instead of 0.
    for (const Bytes& p : {plane, Bytes(600, 3), Bytes{}}) {
        const Bytes s = EncodeLZ(p);
        Bytes out(p.size());
        EXPECT_EQ(DecodePlaneLZ(s.data(), s.size(), out.data(), out.size(), 1), s.size());
        EXPECT_EQ(out, p);
        const Bytes r = EncodeRLE(p);
        Bytes out2(p.size());
        EXPECT_EQ(DecodePlaneRLE(r.data(), r.size(), out2.data(), out2.size(), 1), r.size());
        EXPECT_EQ(out2, p);
    }
}

// ---------------------------------------------------------------- "VKS-Graphics" images

TEST(ImageFormatGraphics, WriterHeaderFields)
{
    const Bytes pixels = TestPixels(3, 2, 4);
    GraphicsImageParams p;
    p.width = 3;
    p.height = 2;
    p.offsetX = -5;
    p.offsetY = 7;
    p.cellCount = 2;
    p.compression = 2;
    p.inverseOpacity = 0x10;
    p.blendMode = 3;
    p.pixels = pixels.data();
    Bytes file;
    ASSERT_EQ(BuildGraphicsImage(p, file), 0);
    // The fixture takes over the writer's own data, so comparing the files tests the 64 header
    // bytes and the sizes in them. The data is checked separately below.
    Bytes data(file.begin() + 64, file.end());
    // The fourth value is compression 2 and the fifth is the revision the writer must store, 1,
    // since the reader refuses LZ at revision 0.
    GraphicsFixture want{3, 2, 0, 2, 1, data};
    want.offsetX = -5;
    want.offsetY = 7;
    want.cellCount = 2;
    want.inverseOpacity = 0x10;
    want.blendMode = 3;
    EXPECT_EQ(file, want.Build());
    // The planes follow one another: B, G, R, A.
    Bytes expectData;
    // Plane 0 starts at byte 0, plane 3 at byte 3; each takes 6 samples, 4 bytes apart, and is
    // appended to the same vector.
    for (int plane = 0; plane < 4; ++plane) EncodePlaneLZ(pixels.data() + plane, 6, 4, expectData);
    EXPECT_EQ(data, expectData);
}

TEST(ImageFormatGraphics, RoundTripEveryFormatAndCompression)
{
    for (int32_t bits : {32, 24, 8})
        for (int32_t compression : {0, 1, 2}) {
            const int32_t w = 9, h = 5;
            const Bytes pixels = TestPixels(w, h, bits / 8);
            uint32_t palette[256];
            for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x01010101u;
            GraphicsImageParams p;
            p.width = w;
            p.height = h;
            p.bitCount = bits;
            p.compression = compression;
            p.pixels = pixels.data();
            p.palette = bits == 8 ? palette : nullptr;
            Bytes file;
            ASSERT_EQ(BuildGraphicsImage(p, file), 0);
            GraphicsInfo info;
            // 24-bit input also decodes to 4 bytes a pixel, because the reader adds the alpha.
            const size_t decoded = size_t(w * h) * (bits == 8 ? 1 : 4);
            // The filler makes a byte that the reader leaves out show up in the comparison.
            Bytes out(decoded, 0xEE);
            uint32_t readPalette[256] = {};
            ASSERT_EQ(ReadGraphicsData(file.data(), file.size(), &info, out.data(), out.size(), readPalette), 0)
                << bits << " bits, compression " << compression;
            EXPECT_EQ(info.decodedBytes, decoded);
            Bytes want = pixels;
            if (bits == 24) want = WithOpaqueAlpha(pixels);
            EXPECT_EQ(out, want) << bits << " bits, compression " << compression;
            if (bits == 8) {
                EXPECT_EQ(std::memcmp(readPalette, palette, sizeof palette), 0);
            }
        }
}

TEST(ImageFormatGraphics, WriterRefusals)
{
    const Bytes pixels(16);
    GraphicsImageParams p;
    p.width = p.height = 2;
    Bytes out;
    EXPECT_EQ(BuildGraphicsImage(p, out), 1);
    // Each step repairs the previous fault before setting the next, so a code belongs to one
    // cause: 1 for missing pixels, 3 for the compression, 4 for the bit count.
    p.pixels = pixels.data();
    p.compression = 3;
    EXPECT_EQ(BuildGraphicsImage(p, out), 3);
    p.compression = 0;
    p.bitCount = 16;
    EXPECT_EQ(BuildGraphicsImage(p, out), 4);
    EXPECT_TRUE(out.empty());
}

TEST(ImageFormatGraphics, HeaderChecks)
{
    const Bytes raw(2 * 2 * 4, 1);
    // Code 1 stands for the magic, 2 for the format, 3 for the compression and its revision, 4 for
    // sizes and positions. With zero width the derived decoded size falls to 0 while 16 data bytes
    // remain. The raw BGR case needs 2 * 2 * 3 = 12 bytes but declares 16.
    const struct {
        const char* what;
        void (*change)(GraphicsFixture&);
        int32_t result;
    } cases[] = {
        {"valid", [](GraphicsFixture&) {}, 0},
        {"magic", [](GraphicsFixture& f) { f.magic = "VKS-Graphicz"; }, 1},
        {"magic not terminated", [](GraphicsFixture& f) { f.magic = "VKS-Graphics2"; }, 1},
        {"format", [](GraphicsFixture& f) { f.format = 3; }, 2},
        {"compression", [](GraphicsFixture& f) { f.compression = 3; }, 3},
        {"LZ with revision 0", [](GraphicsFixture& f) { f.compression = 2; f.revision = 0; }, 3},
        {"zero width with pixels", [](GraphicsFixture& f) { f.width = 0; }, 4},
        {"zero width, empty", [](GraphicsFixture& f) { f.width = 0; f.decodedBytes = 0; f.dataSize = 0; f.data.clear(); }, 0},
        {"negative height", [](GraphicsFixture& f) { f.height = -2; }, 4},
        {"decoded size disagrees", [](GraphicsFixture& f) { f.decodedBytes = 15; }, 4},
        {"raw size disagrees", [](GraphicsFixture& f) { f.dataSize = 12; }, 4},
        {"raw BGR needs 3 bytes a pixel", [](GraphicsFixture& f) { f.format = 1; }, 4},
        {"data past the end", [](GraphicsFixture& f) { f.dataOffset = 65; }, 4},
        {"cell past the right", [](GraphicsFixture& f) { f.cellX = 1; }, 4},
        {"cell area past the bottom", [](GraphicsFixture& f) { f.cellAreaHeight = 3; }, 4},
        {"negative cell y", [](GraphicsFixture& f) { f.cellY = -1; }, 4},
        {"palette past the end", [](GraphicsFixture& f) { f.paletteOffset = 64; }, 4},
    };
    for (const auto& c : cases) {
        GraphicsFixture f{2, 2, 0, 0, 0, raw};
        // The change has to come before Build, which derives the fields left at -1 from the width,
        // height and data.
        c.change(f);
        const Bytes file = f.Build();
        Bytes out(16);
        // No palette buffer is passed and the format is 32-bit, yet a palette offset that leaves
        // too few bytes is still refused.
        EXPECT_EQ(ReadGraphicsData(file.data(), file.size(), nullptr, out.data(), out.size(), nullptr), c.result) << c.what;
    }
}

TEST(ImageFormatGraphics, TruncationAtEveryByteFails)
{
    const Bytes pixels = TestPixels(4, 3, 4);
    for (int32_t compression : {0, 1, 2}) {
        GraphicsImageParams p;
        p.width = 4;
        p.height = 3;
        p.compression = compression;
        p.pixels = pixels.data();
        Bytes file;
        ASSERT_EQ(BuildGraphicsImage(p, file), 0);
        Bytes out(48);
        for (size_t n = 0; n < file.size(); ++n)
            EXPECT_NE(ReadGraphicsData(file.data(), n, nullptr, out.data(), out.size(), nullptr), 0)
                << "compression " << compression << ", " << n << " bytes";
        // The declared data size is checked too: a stream cut inside the block fails.
        if (compression) {
            Bytes cut = file;
            // Byte 54 is the low byte of the declared data size. The file keeps all its bytes, so
            // the failure comes from the declared size and not from the end of the buffer.
            cut[54] = uint8_t(cut[54] - 1);
            EXPECT_EQ(ReadGraphicsData(cut.data(), cut.size(), nullptr, out.data(), out.size(), nullptr), 4);
        }
    }
}

// ---------------------------------------------------------------- BMP

TEST(ImageFormatBmp, ReadsEachBitCount)
{
    // 32 bits: the fourth byte is stored inverted, so 0 reads as opaque.
    Bytes out(8);
    BmpInfo info;
    Bytes f32 = BmpFixture{2, 1, 32, {1, 2, 3, 0, 4, 5, 6, 0xFF}}.Build();
    ASSERT_TRUE(ParseBmpHeader(f32.data(), f32.size(), info));
    ASSERT_TRUE(ReadBmpPixels(f32.data(), f32.size(), info, out.data(), out.size(), nullptr));
    EXPECT_EQ(out, (Bytes{1, 2, 3, 255, 4, 5, 6, 0}));

    // 24 bits: rows padded to 4 bytes, alpha 255.
    Bytes f24 = BmpFixture{1, 2, 24, {1, 2, 3, 0, 4, 5, 6, 0}}.Build();
    ASSERT_TRUE(ParseBmpHeader(f24.data(), f24.size(), info));
    ASSERT_TRUE(ReadBmpPixels(f24.data(), f24.size(), info, out.data(), out.size(), nullptr));
    // Rows come out in file order, which for a BMP means the bottom row first.
    EXPECT_EQ(out, (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));

    // 8 bits: packed rows and the palette between the headers and the pixels.
    BmpFixture f8{3, 2, 8, {1, 2, 3, 0, 4, 5, 6, 0}};
    f8.palette = {0x11223344, 0x55667788};
    Bytes b8 = f8.Build();
    ASSERT_TRUE(ParseBmpHeader(b8.data(), b8.size(), info));
    // The header fields after the image size are zero in the fixture, so the count follows from
    // the gap before the pixels: (62 - 54) / 4 = 2.
    EXPECT_EQ(info.paletteCount, 2u);
    uint32_t palette[256] = {};
    Bytes out8(6);
    ASSERT_TRUE(ReadBmpPixels(b8.data(), b8.size(), info, out8.data(), out8.size(), palette));
    // Each stored row has 4 bytes for 3 pixels, and the padding byte must not reach the output.
    EXPECT_EQ(out8, (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(palette[1], 0x55667788u);
}

TEST(ImageFormatBmp, RefusesBadHeadersAndTruncation)
{
    // The headers take 54 bytes, so an offset of 50 lies inside them. Three rows need 24 bytes
    // where 16 exist. The offset 0x7FFFFFF0 plus 16 is 0x80000000, which a signed 32-bit sum could
    // not hold.
    const struct {
        const char* what;
        void (*change)(BmpFixture&);
    } cases[] = {
        {"bit count 16", [](BmpFixture& f) { f.bitCount = 16; }},
        {"zero width", [](BmpFixture& f) { f.width = 0; }},
        {"negative height", [](BmpFixture& f) { f.height = -1; }},
        {"pixel offset inside the headers", [](BmpFixture& f) { f.pixelOffset = 50; }},
        {"rows past the end", [](BmpFixture& f) { f.height = 3; }},
        {"pixel offset past the end", [](BmpFixture& f) { f.pixelOffset = 0x7FFFFFF0; }},
    };
    BmpInfo info;
    for (const auto& c : cases) {
        BmpFixture f{2, 2, 32, Bytes(16, 1)};
        c.change(f);
        const Bytes b = f.Build();
        EXPECT_FALSE(ParseBmpHeader(b.data(), b.size(), info)) << c.what;
    }
    const Bytes good = BmpFixture{2, 2, 24, Bytes(16, 1)}.Build();
    ASSERT_TRUE(ParseBmpHeader(good.data(), good.size(), info));
    // Parsing the header also checks that the rows fit, so a file that lacks only its last padding
    // byte is refused here, before pixels are read.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(ParseBmpHeader(good.data(), n, info)) << n;
}

TEST(ImageFormatBmp, Writes24BitRowsPadded)
{
    const Bytes pixels{1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 9, 9, 10, 11, 12, 9, 13, 14, 15, 9, 16, 17, 18, 9};
    const Bytes b = MakeBmp24Bytes(3, 2, pixels.data());
    // The fourth byte of each pixel, 9, is dropped. The 9 bytes of a row are padded with zeros to
    // 12, and the row order is kept.
    BmpFixture want{3, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0}};
    EXPECT_EQ(b, want.Build());
    EXPECT_TRUE(MakeBmp24Bytes(0, 2, pixels.data()).empty());
}

// ---------------------------------------------------------------- "VKS-Composition"

TEST(ImageFormatComposition, HeaderAndLayerWalk)
{
    const Bytes layer = GraphicsFixture{1, 1, 0, 0, 0, {1, 2, 3, 4}}.Build();
    const Bytes file = ByteBuilder().bytes(CompositionHeader(2, 5, 6)).bytes(layer).bytes(layer).take();
    CompositionInfo info;
    ASSERT_TRUE(ParseCompositionHeader(file.data(), file.size(), info));
    EXPECT_EQ(info.layerCount, 2);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 6);
    size_t next = 0;
    ASSERT_TRUE(NextLayerStart(file.data(), file.size(), 32, next));
    // The step is the layer's data offset plus its data size, 64 + 4, so the next layer starts at
    // 32 + 68 = 100.
    EXPECT_EQ(next, 32 + layer.size());
    ASSERT_TRUE(NextLayerStart(file.data(), file.size(), next, next));
    // Landing exactly on the end of the file is allowed; that is where the last layer stops.
    EXPECT_EQ(next, file.size());
    EXPECT_FALSE(NextLayerStart(file.data(), file.size() - 1, 32 + layer.size(), next));   // leaves the file
    // The two fields occupy bytes 50 to 57 of the layer, so 58 bytes are needed and 57 are not
    // enough.
    EXPECT_FALSE(NextLayerStart(file.data(), 32 + 57, 32, next));                          // fields cut
    Bytes noMove = file;
    // With both fields zero the next layer would start where this one does. The step is refused,
    // so a walk cannot stay in one place.
    std::memset(noMove.data() + 32 + 50, 0, 8);
    EXPECT_FALSE(NextLayerStart(noMove.data(), noMove.size(), 32, next));
    EXPECT_FALSE(ParseCompositionHeader(file.data(), 31, info));
    Bytes wrong = file;
    // The name has 15 characters, so byte 15 is its terminating zero, and that byte is part of the
    // check.
    wrong[15] = '!';
    EXPECT_FALSE(IsComposition(wrong.data(), wrong.size()));
}
