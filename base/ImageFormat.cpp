#include "base/ImageFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
int16_t ReadI16(const uint8_t* p) { return int16_t(ReadU16(p)); }
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, v);
    PutU16(out, v >> 16);
}
void PatchU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// True when [offset, offset + length) lies inside size bytes.
bool Fits(size_t size, uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; }

constexpr char kGraphicsMagic[] = "VKS-Graphics";
constexpr char kCompositionMagic[] = "VKS-Composition"; // 15 characters and the zero: 16 bytes

// ---- plane decoders
//
// A plane is decoded into a contiguous run of samples (literal runs and
// non-overlapping copies as block copies, every bound checked once per packet
// or token), then put into the pixels: LZ deltas are integrated in place and
// the planes of one image are interleaved sixteen pixels at a time.

int32_t PlaneCount(uint8_t format) { return format == 0 ? 4 : format == 1 ? 3 : 1; }

// At most how many samples a stream of this many bytes can give: a run-length
// packet of two bytes gives up to 128, an LZ copy of three bytes up to 255.
size_t MostSamplesRLE(size_t streamBytes) { return streamBytes / 2 * 128 + 128; }
size_t MostSamplesLZ(size_t streamBytes) { return streamBytes / 3 * 255 + 255; }

// Run-length packets into out[0, count); 0 when the stream does not fit.
size_t RunsToSamples(const uint8_t* stream, size_t size, uint8_t* out, size_t count, size_t& written)
{
    written = 0;
    if (size < 4) return 0;
    const uint32_t length = ReadU32(stream);
    if (length > size - 4) return 0;
    const uint8_t* p = stream + 4;
    const uint8_t* end = p + length;
    while (p < end) {
        const uint8_t control = *p++;
        // Short packets (most of them in a photo) move sixteen bytes at once
        // where the stream and the room allow; the bytes past the packet are
        // rewritten by the next ones or lie past what was decoded.
        const bool roomy = count - written >= 16;
        if (control < 0x80) {
            const size_t n = size_t(control) + 1;
            if (size_t(end - p) < n) return 0;
            if (n <= 16 && roomy && end - p >= 16) {
                std::memcpy(out + written, p, 16);
                written += n;
            } else {
                const size_t k = std::min(n, count - written);
                std::memcpy(out + written, p, k);
                written += k;
            }
            p += n;
        } else {
            if (p == end) return 0;
            const size_t n = size_t(257 - control);
            if (n <= 16 && roomy) {
                std::memset(out + written, *p++, 16);
                written += n;
            } else {
                const size_t k = std::min(n, count - written);
                std::memset(out + written, *p++, k);
                written += k;
            }
        }
    }
    return size_t(length) + 4;
}

// LZ tokens into out[0, count) as deltas (not yet integrated); 0 when the
// stream does not fit or a copy starts before the plane.
size_t TokensToDeltas(const uint8_t* stream, size_t size, uint8_t* out, size_t count, size_t& written)
{
    written = 0;
    if (size < 5) return 0;
    const uint8_t escape = stream[0];
    const uint32_t length = ReadU32(stream + 1);
    if (length < 5 || length > size) return 0;
    const uint8_t* p = stream + 5;
    const uint8_t* end = stream + length;
    while (p < end) {
        // Every byte up to the next escape is a literal; a single one (the
        // common case between matches) is taken without a search.
        if (*p != escape) {
            const uint8_t* literalsEnd = p + 1;
            if (literalsEnd != end && *literalsEnd != escape) {
                const void* next = std::memchr(literalsEnd, escape, size_t(end - literalsEnd));
                literalsEnd = next ? static_cast<const uint8_t*>(next) : end;
            }
            const size_t literals = std::min(size_t(literalsEnd - p), count - written);
            std::memcpy(out + written, p, literals);
            written += literals;
            p = literalsEnd;
            if (p == end) break;
        }
        if (++p == end) return 0;
        const uint8_t d = *p++;
        if (d == escape) {
            if (written < count) out[written++] = escape;
            continue;
        }
        if (p == end) return 0;
        const size_t n = *p++;
        const size_t distance = d > escape ? size_t(d) - 1 : d;
        if (distance == 0 || distance > written) return 0;
        const size_t k = std::min(n, count - written);
        uint8_t* dst = out + written;
        if (distance >= k) {
            std::memcpy(dst, dst - distance, k);
        } else if (distance == 1) {
            std::memset(dst, dst[-1], k);
        } else {
            // An overlapping copy repeats the last distance samples: copy them
            // once, then double what is done (always a whole number of periods).
            std::memcpy(dst, dst - distance, distance);
            for (size_t done = distance; done < k; done += std::min(done, k - done))
                std::memcpy(dst + done, dst, std::min(done, k - done));
        }
        written += k;
    }
    return length;
}

// The running sum of the deltas (modulo 256), in place.
void Integrate(uint8_t* p, size_t n)
{
    size_t i = 0;
    uint8_t sum = 0;
#if defined(__SSE2__)
    __m128i carry = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi8(x, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), x);
        // The last sum in every byte, for the next sixteen.
        const __m128i high = _mm_unpackhi_epi8(x, x);
        carry = _mm_shuffle_epi32(_mm_unpackhi_epi16(high, high), 0xFF);
    }
    if (i) sum = p[i - 1];
#endif
    for (; i < n; ++i) p[i] = sum = uint8_t(sum + p[i]);
}

// One plane's samples into every stride-th byte of out.
void Scatter(const uint8_t* samples, size_t n, uint8_t* out, size_t stride)
{
    for (size_t i = 0; i < n; ++i) out[i * stride] = samples[i];
}

// Work space for the contiguous planes of one image, per thread. Kept
// between decodes up to kKeptBytes, so that decoding picture after picture
// does not allocate; larger needs get their own block for the one decode.
class PlaneSpace {
public:
    uint8_t* Get(size_t bytes)
    {
        constexpr size_t kKeptBytes = size_t(16) << 20;
        thread_local std::unique_ptr<uint8_t[]> kept;
        thread_local size_t keptBytes = 0;
        if (bytes > kKeptBytes) {
            own_.reset(new (std::nothrow) uint8_t[bytes]);
            return own_.get();
        }
        if (keptBytes < bytes) {
            kept.reset(new (std::nothrow) uint8_t[bytes]);
            keptBytes = kept ? bytes : 0;
        }
        return kept.get();
    }

private:
    std::unique_ptr<uint8_t[]> own_;
};

// A plane decoded into samples (room for at least min(count, the stream's
// most samples)); the stream bytes used, 0 on failure.
size_t DecodeSamples(uint8_t compression, const uint8_t* stream, size_t size, uint8_t* samples, size_t count,
                     size_t& written)
{
    if (compression == 1) return RunsToSamples(stream, size, samples, count, written);
    const size_t used = TokensToDeltas(stream, size, samples, count, written);
    if (used) Integrate(samples, written);
    return used;
}

// The most samples a plane stream at the front of size bytes can give, from
// its length field (0 when it has none), and the stream's length.
size_t PlaneRoom(uint8_t compression, const uint8_t* stream, size_t size, size_t count, size_t& length)
{
    length = 0;
    if (compression == 1) {
        if (size < 4) return 0;
        length = std::min<size_t>(size_t(ReadU32(stream)) + 4, size);
        return std::min(count, MostSamplesRLE(length));
    }
    if (size < 5) return 0;
    length = std::min<size_t>(std::max<size_t>(ReadU32(stream + 1), 5), size);
    return std::min(count, MostSamplesLZ(length));
}

// Four planes of n samples (the fourth null: alpha 255) into n B, G, R, A pixels.
void Interleave(const uint8_t* const planes[4], size_t n, uint8_t* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi8(char(0xFF));
    for (; i + 16 <= n; i += 16) {
        auto load = [&](const uint8_t* plane) {
            return plane ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(plane + i)) : opaque;
        };
        const __m128i b = load(planes[0]), g = load(planes[1]), r = load(planes[2]), a = load(planes[3]);
        const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
        const __m128i raLow = _mm_unpacklo_epi8(r, a), raHigh = _mm_unpackhi_epi8(r, a);
        __m128i* dst = reinterpret_cast<__m128i*>(out + i * 4);
        _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(bgLow, raLow));
        _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(bgLow, raLow));
        _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
        _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
    }
#endif
    for (; i < n; ++i) {
        out[i * 4 + 0] = planes[0][i];
        out[i * 4 + 1] = planes[1][i];
        out[i * 4 + 2] = planes[2][i];
        out[i * 4 + 3] = planes[3] ? planes[3][i] : 255;
    }
}

// Decodes the compressed planes of one image into pixels; false when a
// stream does not fit the data block (the pixels are then not written).
// Bytes of planes that stop short stay as they were; a 24-bit picture gets
// alpha 255 as far as its longest plane reached.
bool DecodePlanes(const GraphicsInfo& info, const uint8_t* stream, size_t size, uint8_t* pixels)
{
    const size_t count = info.PixelCount();
    // Room for every plane, from the streams' own lengths, so that a small
    // file declaring a huge picture takes little space.
    const int32_t planes = PlaneCount(info.format);
    size_t room[4] = {0, 0, 0, 0}, total = 0;
    {
        const uint8_t* s = stream;
        size_t left = size;
        for (int32_t k = 0; k < planes; ++k) {
            size_t length = 0;
            room[k] = PlaneRoom(info.compression, s, left, count, length);
            total += room[k];
            s += length;
            left -= length;
        }
    }
    PlaneSpace space;
    uint8_t* work = space.Get(std::max<size_t>(total, 1));
    if (!work) return false;
    const uint8_t* plane[4] = {nullptr, nullptr, nullptr, nullptr};
    size_t written[4] = {0, 0, 0, 0};
    uint8_t* at = work;
    for (int32_t k = 0; k < planes; ++k) {
        const size_t used = DecodeSamples(info.compression, stream, size, at, room[k], written[k]);
        if (used == 0) return false;
        plane[k] = at;
        at += room[k];
        stream += used;
        size -= used;
    }
    // All planes together as far as the shortest goes, then each on its own.
    const size_t common = *std::min_element(written, written + planes);
    const size_t reached = *std::max_element(written, written + planes);
    if (info.format != 2) Interleave(plane, common, pixels);
    if (info.format == 2) {
        if (written[0]) std::memcpy(pixels, plane[0], written[0]);
        return true;
    }
    for (int32_t k = 0; k < planes; ++k)
        Scatter(plane[k] + common, written[k] - common, pixels + common * 4 + size_t(k), 4);
    if (info.format == 1)
        for (size_t i = common; i < reached; ++i) pixels[i * 4 + 3] = 255;
    return true;
}

// How many bytes, at most limit, a and b have in common from the start; the
// first known ones are known equal. Eight bytes at a time where that is
// cheap, the first difference found from the lowest differing bit.
size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t limit, size_t known)
{
    size_t n = known;
    if constexpr (std::endian::native == std::endian::little) {
        while (n + 8 <= limit) {
            uint64_t x, y;
            std::memcpy(&x, a + n, 8);
            std::memcpy(&y, b + n, 8);
            if (x != y) return n + size_t(std::countr_zero(x ^ y) / 8);
            n += 8;
        }
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

} // namespace

// ---------------------------------------------------------------- BMP

size_t BmpInfo::DecodedBytes() const
{
    return size_t(width) * size_t(height) * (bitCount == 8 ? 1 : 4);
}

bool ParseBmpHeader(const uint8_t* data, size_t size, BmpInfo& info)
{
    if (!data || size < kBmpHeaderSize || data[0] != 'B' || data[1] != 'M') return false;
    info = BmpInfo{};
    info.pixelOffset = ReadU32(data + 10);
    info.width = int32_t(ReadU32(data + 18));
    info.height = int32_t(ReadU32(data + 22));
    info.bitCount = ReadU16(data + 28);
    if (info.bitCount != 8 && info.bitCount != 24 && info.bitCount != 32) return false;
    if (info.width <= 0 || info.height <= 0 || info.pixelOffset < kBmpHeaderSize) return false;
    info.fileRowBytes = (uint64_t(info.width) * (info.bitCount / 8) + 3) & ~uint64_t(3);
    if (!Fits(size, info.pixelOffset, uint64_t(info.fileRowBytes) * uint64_t(info.height))) return false;
    if (info.bitCount == 8) info.paletteCount = std::min<uint32_t>((info.pixelOffset - kBmpHeaderSize) / 4, 256);
    return true;
}

bool ReadBmpPixels(const uint8_t* data, size_t size, const BmpInfo& info, uint8_t* out, size_t outBytes,
                   uint32_t* palette)
{
    if (!data || !out || outBytes < info.DecodedBytes()) return false;
    if (!Fits(size, info.pixelOffset, uint64_t(info.fileRowBytes) * uint64_t(info.height))) return false;
    const size_t w = size_t(info.width);
    if (palette)
        for (uint32_t i = 0; i < info.paletteCount; ++i) palette[i] = ReadU32(data + kBmpHeaderSize + 4 * i);
    for (size_t row = 0; row < size_t(info.height); ++row) {
        const uint8_t* src = data + info.pixelOffset + row * info.fileRowBytes;
        switch (info.bitCount) {
        case 8:
            std::memcpy(out + row * w, src, w);
            break;
        case 24: {
            uint8_t* dst = out + row * w * 4;
            for (size_t x = 0; x < w; ++x, src += 3, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
            break;
        }
        default: {
            uint8_t* dst = out + row * w * 4;
            for (size_t x = 0; x < w; ++x, src += 4, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = src[3] ^ 0xFF;
            }
            break;
        }
        }
    }
    return true;
}

std::vector<uint8_t> MakeBmpBytes(int32_t width, int32_t height, int32_t bitCount, const uint8_t* pixels,
                                  const uint32_t* palette)
{
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || !pixels || (bitCount != 8 && bitCount != 24 && bitCount != 32)) return out;
    const size_t inBytes = bitCount == 8 ? 1 : 4;
    const size_t outBytes = size_t(bitCount / 8);
    const size_t rowBytes = (size_t(width) * outBytes + 3) & ~size_t(3);
    const uint64_t imageSize = uint64_t(rowBytes) * uint64_t(height);
    const size_t pixelOffset = kBmpHeaderSize + (bitCount == 8 ? kGraphicsPaletteBytes : 0);
    if (imageSize > 0xFFFFFFFFu - pixelOffset) return out;
    out.reserve(pixelOffset + imageSize);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, uint32_t(pixelOffset + imageSize));
    PutU32(out, 0);
    PutU32(out, uint32_t(pixelOffset));
    PutU32(out, 40);
    PutU32(out, uint32_t(width));
    PutU32(out, uint32_t(height));
    PutU16(out, 1);
    PutU16(out, uint32_t(bitCount));
    PutU32(out, 0);
    PutU32(out, uint32_t(imageSize));
    for (int i = 0; i < 4; ++i) PutU32(out, 0);
    if (bitCount == 8)
        for (uint32_t i = 0; i < 256; ++i) PutU32(out, palette ? palette[i] : i * 0x010101u);
    for (size_t row = 0; row < size_t(height); ++row) {
        const uint8_t* src = pixels + row * size_t(width) * inBytes;
        for (size_t x = 0; x < size_t(width); ++x, src += inBytes) {
            out.insert(out.end(), src, src + std::min<size_t>(outBytes, 3));
            if (bitCount == 32) out.push_back(src[3] ^ 0xFF);
        }
        out.resize(pixelOffset + (row + 1) * rowBytes, 0);
    }
    return out;
}

// ---------------------------------------------------------------- VKS-Graphics: header

int32_t ParseGraphicsHeader(const uint8_t* data, size_t size, GraphicsInfo& info)
{
    // The magic is compared as a zero-terminated string.
    if (!data || size < kGraphicsHeaderSize || std::memcmp(data, kGraphicsMagic, sizeof kGraphicsMagic) != 0)
        return kGraphicsNotGraphics;
    info = GraphicsInfo{};
    info.revision = data[16];
    info.imageCount = data[17];
    info.decodedBytes = ReadU32(data + 18);
    info.width = ReadI16(data + 22);
    info.height = ReadI16(data + 24);
    info.offsetX = ReadI16(data + 32);
    info.offsetY = ReadI16(data + 34);
    info.cellX = ReadI16(data + 36);
    info.cellY = ReadI16(data + 38);
    info.cellWidth = ReadI16(data + 40);
    info.cellAreaHeight = ReadI16(data + 42);
    info.currentCell = data[44];
    info.cellCount = data[45];
    info.format = data[48];
    info.compression = data[49];
    info.dataOffset = ReadU32(data + 50);
    info.dataSize = ReadU32(data + 54);
    info.paletteOffset = ReadU32(data + 58);
    info.inverseOpacity = data[62];
    info.blendMode = data[63];
    if (info.format > 2) return kGraphicsBadFormat;
    if (info.compression > 2 || (info.compression == 2 && info.revision == 0)) return kGraphicsBadCompression;

    if (info.width < 0 || info.height < 0) return kGraphicsBadData;   // 0 x N: an empty picture
    if (info.decodedBytes != info.PixelCount() * info.DecodedPixelBytes()) return kGraphicsBadData;
    if (info.cellX < 0 || info.cellY < 0 || info.cellWidth < 0 || info.cellAreaHeight < 0 ||
        info.cellX + info.cellWidth > info.width || info.cellY + info.cellAreaHeight > info.height)
        return kGraphicsBadData;
    if (!Fits(size, info.dataOffset, info.dataSize)) return kGraphicsBadData;
    if (info.paletteOffset != 0 && !Fits(size, info.paletteOffset, kGraphicsPaletteBytes)) return kGraphicsBadData;
    if (info.compression == 0) {
        const size_t stored = info.PixelCount() * (info.format == 0 ? 4 : info.format == 1 ? 3 : 1);
        if (info.dataSize != stored) return kGraphicsBadData;
    }
    return kGraphicsOk;
}

int32_t ReadGraphicsData(const uint8_t* data, size_t size, GraphicsInfo* infoOut, uint8_t* pixels, size_t pixelBytes,
                         uint32_t* palette)
{
    GraphicsInfo info;
    const int32_t result = ParseGraphicsHeader(data, size, info);
    if (infoOut) *infoOut = info;
    if (result != kGraphicsOk || !pixels) return result;
    if (pixelBytes < info.decodedBytes) return kGraphicsBadData;

    const uint8_t* stream = data + info.dataOffset;
    if (info.compression == 0) {
        if (info.format == 1) {
            for (size_t i = 0; i < info.PixelCount(); ++i) {
                pixels[i * 4 + 0] = stream[i * 3 + 0];
                pixels[i * 4 + 1] = stream[i * 3 + 1];
                pixels[i * 4 + 2] = stream[i * 3 + 2];
                pixels[i * 4 + 3] = 255;
            }
        } else {
            std::memcpy(pixels, stream, info.dataSize);
        }
    } else if (!DecodePlanes(info, stream, info.dataSize, pixels)) {
        return kGraphicsBadData;
    }
    if (palette && info.paletteOffset != 0)
        for (size_t i = 0; i < 256; ++i) palette[i] = ReadU32(data + info.paletteOffset + 4 * i);
    return kGraphicsOk;
}

// ---------------------------------------------------------------- VKS-Graphics: planes

void EncodePlaneRLE(const uint8_t* samples, size_t count, size_t stride, std::vector<uint8_t>& out)
{
    const size_t lengthAt = out.size();
    PutU32(out, 0);
    auto at = [&](size_t i) { return samples[i * stride]; };
    size_t p = 0;
    while (p < count) {
        if (p + 1 < count && at(p + 1) == at(p)) {
            // A run: the following equal samples, at most 127, cover count + 1 samples.
            size_t run = 0;
            while (run < 127 && p + 1 + run < count && at(p + 1 + run) == at(p)) ++run;
            out.push_back(uint8_t(256 - run));
            out.push_back(at(p));
            p += run + 1;
        } else {
            // Literals: the following samples while each differs from the one
            // before it, at most 127; the last sample alone is one literal.
            size_t n = 0;
            while (n < 127 && p + 1 + n < count && at(p + 1 + n) != at(p + n)) ++n;
            if (n == 0) n = 1;
            out.push_back(uint8_t(n - 1));
            for (size_t i = 0; i < n; ++i) out.push_back(at(p + i));
            p += n;
        }
    }
    PatchU32(out, lengthAt, uint32_t(out.size() - lengthAt - 4));
}

void EncodePlaneLZ(const uint8_t* samples, size_t count, size_t stride, std::vector<uint8_t>& out)
{
    // Delta step: each sample minus the one before it (modulo 256).
    std::vector<uint8_t> d(count);
    for (size_t i = 0; i < count; ++i) d[i] = uint8_t(samples[i * stride] - (i ? samples[(i - 1) * stride] : 0));

    // The escape is the least frequent delta value, the lowest among equals.
    std::array<size_t, 256> freq{};
    for (uint8_t v : d) ++freq[v];
    const uint8_t escape = uint8_t(std::min_element(freq.begin(), freq.end()) - freq.begin());

    // A match of at least 4 at a distance of at least 4 starts with the same
    // four deltas as the position, so only earlier positions with the same
    // four deltas can give one. Every position joins the chain of its four
    // deltas' hash, newest first; a chain walk meets the candidates in order
    // of growing distance, which is the order of the full scan, and the walk
    // ends past the longest distance. The links of the last 256 positions are
    // all a walk can reach, so they live in a ring.
    constexpr size_t kMaxDistance = 254;
    constexpr int32_t kHashBits = 13;
    constexpr size_t kNone = SIZE_MAX;
    std::vector<size_t> heads(size_t(1) << kHashBits, kNone);
    std::array<size_t, 256> links{};
    auto quad = [&d](size_t i) {
        return uint32_t(d[i]) | (uint32_t(d[i + 1]) << 8) | (uint32_t(d[i + 2]) << 16) | (uint32_t(d[i + 3]) << 24);
    };
    auto hash = [](uint32_t q) { return size_t((q * 2654435761u) >> (32 - kHashBits)); };
    size_t chained = 0;   // positions below this are in their chains

    const size_t start = out.size();
    out.push_back(escape);
    PutU32(out, 0);
    size_t p = 0;
    while (p < count) {
        // A match counts from 4 samples and must be strictly longer than the
        // best so far, so the shortest distance wins ties; a match is never
        // longer than its distance. Candidates that cannot reach that length
        // are skipped by testing its last sample first.
        size_t bestLength = 0, bestDistance = 0;
        if (p + 4 <= count) {
            for (; chained < p; ++chained) {
                const size_t h = hash(quad(chained));
                links[chained & 255] = heads[h];
                heads[h] = chained;
            }
            const uint32_t here = quad(p);
            for (size_t q = heads[hash(here)]; q != kNone && p - q <= kMaxDistance; q = links[q & 255]) {
                const size_t dist = p - q;
                const size_t need = std::max<size_t>(bestLength + 1, 4);
                if (need > kMaxDistance || p + need > count) break;
                if (dist < need || d[p + need - 1] != d[q + need - 1] || quad(q) != here) continue;
                const size_t length = MatchLength(d.data() + p, d.data() + q, std::min(dist, count - p), 4);
                if (length >= need) {
                    bestLength = length;
                    bestDistance = dist;
                }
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
    PatchU32(out, start + 1, uint32_t(out.size() - start));
}

namespace {

// One plane decoded into work space, then put into every stride-th byte of out.
size_t DecodePlane(uint8_t compression, const uint8_t* stream, size_t size, uint8_t* out, size_t count,
                   size_t stride, size_t* decoded)
{
    size_t written = 0, length = 0;
    const size_t room = PlaneRoom(compression, stream, size, count, length);
    PlaneSpace space;
    uint8_t* samples = space.Get(std::max<size_t>(room, 1));
    if (!samples) return 0;
    const size_t used = DecodeSamples(compression, stream, size, samples, room, written);
    if (used && written && stride == 1) std::memcpy(out, samples, written);
    else if (used) Scatter(samples, written, out, stride);
    if (used && decoded) *decoded = written;
    return used;
}

} // namespace

size_t DecodePlaneRLE(const uint8_t* stream, size_t size, uint8_t* out, size_t count, size_t stride, size_t* decoded)
{
    return DecodePlane(1, stream, size, out, count, stride, decoded);
}

size_t DecodePlaneLZ(const uint8_t* stream, size_t size, uint8_t* out, size_t count, size_t stride, size_t* decoded)
{
    return DecodePlane(2, stream, size, out, count, stride, decoded);
}

// ---------------------------------------------------------------- VKS-Graphics: writer

int32_t BuildGraphicsImage(const GraphicsImageParams& params, std::vector<uint8_t>& out)
{
    if (!params.pixels) return 1;
    if (params.compression < 0 || params.compression > 2) return 3;
    const int32_t format = params.bitCount == 32 ? 0 : params.bitCount == 24 ? 1 : params.bitCount == 8 ? 2 : -1;
    if (format < 0) return 4;
    const size_t bytesPerPixel = size_t(params.bitCount / 8);
    const size_t count = size_t(std::max(params.width, 0)) * size_t(std::max(params.height, 0));

    const size_t start = out.size();
    out.resize(start + kGraphicsHeaderSize, 0);
    if (params.compression == 0) {
        out.insert(out.end(), params.pixels, params.pixels + count * bytesPerPixel);
    } else {
        for (size_t plane = 0; plane < bytesPerPixel; ++plane) {
            if (params.compression == 1)
                EncodePlaneRLE(params.pixels + plane, count, bytesPerPixel, out);
            else
                EncodePlaneLZ(params.pixels + plane, count, bytesPerPixel, out);
        }
    }
    const uint32_t dataSize = uint32_t(out.size() - start - kGraphicsHeaderSize);
    uint32_t paletteOffset = 0;
    if (params.palette) {
        paletteOffset = uint32_t(kGraphicsHeaderSize) + dataSize;
        for (size_t i = 0; i < 256; ++i) PutU32(out, params.palette[i]);
    }

    std::vector<uint8_t> h;
    h.reserve(kGraphicsHeaderSize);
    h.insert(h.end(), kGraphicsMagic, kGraphicsMagic + sizeof kGraphicsMagic);
    h.resize(16, 0);
    h.push_back(params.compression >= 2 ? 1 : 0);
    h.push_back(1);
    PutU32(h, uint32_t(count * (format == 2 ? 1 : 4)));
    PutU16(h, uint32_t(params.width));
    PutU16(h, uint32_t(params.height));
    PutU32(h, 16);
    PutU16(h, 0);
    PutU16(h, uint32_t(params.offsetX));
    PutU16(h, uint32_t(params.offsetY));
    PutU16(h, 0);                                  // cell x
    PutU16(h, 0);                                  // cell y
    PutU16(h, uint32_t(params.width));             // cell width
    PutU16(h, uint32_t(params.height));            // height of the cell area
    h.push_back(0);                                // current cell
    h.push_back(uint8_t(params.cellCount));
    PutU16(h, 0);
    h.push_back(uint8_t(format));
    h.push_back(uint8_t(params.compression));
    PutU32(h, uint32_t(kGraphicsHeaderSize));
    PutU32(h, dataSize);
    PutU32(h, paletteOffset);
    h.push_back(params.inverseOpacity);
    h.push_back(params.blendMode);
    std::copy(h.begin(), h.end(), out.begin() + ptrdiff_t(start));
    return 0;
}

// ---------------------------------------------------------------- VKS-Composition

bool IsComposition(const uint8_t* data, size_t size)
{
    return data && size >= sizeof kCompositionMagic && std::memcmp(data, kCompositionMagic, sizeof kCompositionMagic) == 0;
}

bool ParseCompositionHeader(const uint8_t* data, size_t size, CompositionInfo& info)
{
    if (!IsComposition(data, size) || size < kCompositionHeaderSize) return false;
    info.revision = data[16];
    info.layerCount = data[17];
    info.width = ReadI16(data + 22);
    info.height = ReadI16(data + 24);
    return true;
}

bool NextLayerStart(const uint8_t* data, size_t size, size_t start, size_t& next)
{
    if (!data || !Fits(size, start, 58)) return false;
    const uint64_t n = uint64_t(start) + ReadU32(data + start + 50) + ReadU32(data + start + 54);
    if (n <= start || n > size) return false;
    next = size_t(n);
    return true;
}
