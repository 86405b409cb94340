// The plane decoders against the sample-by-sample reference decoders: the
// same result, the same count and the same bytes on encoder output, on
// mutated and truncated streams, on random tokens and on whole pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "ImageDecodeReference.h"
#include "ImageFixtures.h"
#include "base/ImageFormat.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Samples of one of several kinds: noise, long runs, a gradient, or a mix
// of short runs and noise (which gives matches at every distance).
Bytes Samples(std::mt19937& rng, size_t n)
{
    Bytes s(n);
    const int kind = int(rng() % 4);
    uint8_t v = uint8_t(rng());
    for (size_t i = 0; i < n; ++i) {
        switch (kind) {
        case 0: s[i] = uint8_t(rng()); break;
        case 1: if (rng() % 200 == 0) v = uint8_t(rng()); s[i] = v; break;
        case 2: s[i] = uint8_t(i / 3 + (rng() & 1)); break;
        default: if (rng() % 6 == 0) v = uint8_t(rng() % 4); s[i] = rng() % 3 ? v : uint8_t(rng()); break;
        }
    }
    return s;
}

// LZ tokens chosen at random: literals, doubled escapes and copies of any
// distance byte and length, so overlapping and impossible copies are common.
Bytes RandomTokens(std::mt19937& rng)
{
    const uint8_t escape = uint8_t(rng());
    Bytes s{escape, 0, 0, 0, 0};
    const size_t tokens = rng() % 120;
    for (size_t t = 0; t < tokens; ++t) {
        switch (rng() % 4) {
        case 0: s.push_back(uint8_t(rng())); break;
        case 1: s.push_back(escape); s.push_back(escape); break;
        default:
            s.push_back(escape);
            s.push_back(uint8_t(rng() % 2 ? rng() % 8 : rng()));
            s.push_back(uint8_t(rng()));
        }
    }
    for (int i = 0; i < 4; ++i) s[1 + size_t(i)] = uint8_t(s.size() >> (8 * i));
    return s;
}

// Random packets, some of them cut short by the stream's length.
Bytes RandomPackets(std::mt19937& rng)
{
    Bytes s{0, 0, 0, 0};
    const size_t packets = rng() % 60;
    for (size_t t = 0; t < packets; ++t) {
        const uint8_t control = uint8_t(rng());
        s.push_back(control);
        const size_t n = control < 0x80 ? size_t(control) + 1 : 1;
        for (size_t i = 0; i < n; ++i) s.push_back(uint8_t(rng()));
    }
    const uint32_t length = uint32_t(s.size() - 4 - (rng() % 3 == 0 ? rng() % 4 : 0));
    for (int i = 0; i < 4; ++i) s[size_t(i)] = uint8_t(length >> (8 * i));
    return s;
}

// A few bytes of a stream changed, or the stream cut.
void Mutate(std::mt19937& rng, Bytes& s)
{
    if (s.empty()) return;
    switch (rng() % 3) {
    case 0: s.resize(rng() % s.size()); break;
    case 1: for (int i = 0; i < 3; ++i) s[rng() % s.size()] = uint8_t(rng()); break;
    default: s[rng() % std::min<size_t>(s.size(), 5)] = uint8_t(rng()); break;   // a length field
    }
}

using Decoder = size_t (*)(const uint8_t*, size_t, uint8_t*, size_t, size_t, size_t*);

// Decodes with both; the same result, count and (when it decodes) bytes.
void ExpectSame(Decoder ours, Decoder reference, const Bytes& stream, size_t count, size_t stride, const char* what,
                int round)
{
    const size_t outBytes = count * stride + 7;
    Bytes a(outBytes, 0xA5), b(outBytes, 0xA5);
    size_t decodedA = 99, decodedB = 99;
    const size_t usedA = ours(stream.data(), stream.size(), a.data(), count, stride, &decodedA);
    const size_t usedB = reference(stream.data(), stream.size(), b.data(), count, stride, &decodedB);
    ASSERT_EQ(usedA, usedB) << what << " round " << round;
    if (usedB == 0) return;   // refused: what a refused stream leaves is not used
    ASSERT_EQ(decodedA, decodedB) << what << " round " << round;
    ASSERT_EQ(a, b) << what << " round " << round << " count " << count << " stride " << stride;
}

} // namespace

TEST(ImageDecode, PlanesMatchTheReferenceOnValidRandomAndHostileStreams)
{
    std::mt19937 rng(20260101);
    for (int round = 0; round < 3000; ++round) {
        const size_t n = rng() % 4 == 0 ? rng() % 5000 : rng() % 300;
        const Bytes samples = Samples(rng, n);
        // Decoded into as many samples as encoded, fewer, or more.
        const size_t count = rng() % 3 == 0 ? n : rng() % 2 ? n / 2 : n + rng() % 50;
        const size_t stride = std::array<size_t, 3>{1, 3, 4}[rng() % 3];
        Bytes rle, lz;
        EncodePlaneRLE(samples.data(), samples.size(), 1, rle);
        EncodePlaneLZ(samples.data(), samples.size(), 1, lz);
        ExpectSame(DecodePlaneRLE, reference::DecodePlaneRLE, rle, count, stride, "run-length", round);
        ExpectSame(DecodePlaneLZ, reference::DecodePlaneLZ, lz, count, stride, "LZ", round);
        Mutate(rng, rle);
        Mutate(rng, lz);
        ExpectSame(DecodePlaneRLE, reference::DecodePlaneRLE, rle, count, stride, "mutated run-length", round);
        ExpectSame(DecodePlaneLZ, reference::DecodePlaneLZ, lz, count, stride, "mutated LZ", round);
        const size_t small = rng() % 400;
        ExpectSame(DecodePlaneLZ, reference::DecodePlaneLZ, RandomTokens(rng), small, stride, "random tokens", round);
        ExpectSame(DecodePlaneRLE, reference::DecodePlaneRLE, RandomPackets(rng), small, stride, "random packets",
                   round);
    }
}

TEST(ImageDecode, WholePicturesMatchTheReference)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 1500; ++round) {
        const int32_t format = int32_t(rng() % 3), compression = 1 + int32_t(rng() % 2);
        const int32_t w = int32_t(rng() % 40), h = int32_t(rng() % 20);
        const size_t count = size_t(w) * size_t(h);
        const int32_t planes = format == 0 ? 4 : format == 1 ? 3 : 1;
        Bytes data;
        for (int32_t k = 0; k < planes; ++k) {
            // Planes of the picture's length, shorter or longer, some broken.
            const size_t n = rng() % 4 == 0 ? rng() % (count + 20) : count;
            const Bytes samples = Samples(rng, n);
            Bytes stream;
            if (compression == 1) EncodePlaneRLE(samples.data(), n, 1, stream);
            else EncodePlaneLZ(samples.data(), n, 1, stream);
            if (rng() % 10 == 0) Mutate(rng, stream);
            data.insert(data.end(), stream.begin(), stream.end());
        }
        const Bytes file = GraphicsFixture(w, h, format, compression, 1, data).Build();
        GraphicsInfo info;
        const int32_t parsed = ParseGraphicsHeader(file.data(), file.size(), info);
        ASSERT_EQ(parsed, kGraphicsOk) << round;
        Bytes ours(info.decodedBytes + 1, 0x5A), theirs(info.decodedBytes + 1, 0x5A);
        const int32_t result = ReadGraphicsData(file.data(), file.size(), nullptr, ours.data(), ours.size(), nullptr);
        const bool decoded = reference::DecodePlanes(info, file.data() + info.dataOffset, info.dataSize, theirs.data());
        ASSERT_EQ(result == kGraphicsOk, decoded) << round;
        if (decoded) {
            ASSERT_EQ(ours, theirs) << round << " format " << format << " compression " << compression;
        }
    }
}
