/*
 * Computes MD5 digests incrementally and writes the digest of a range of the script file as hex
 * text. Update gathers input into 64-byte blocks and passes each to Block, which mixes it into the
 * four state words. Finish pads through Update, reads out the state and resets the object.
 * DigestScriptRange feeds the file through this chain piece by piece, so memory use does not grow
 * with the range.
 */
#include "base/Digest.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/FileSystem.h"

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left rotations, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Valid for n from 1 to 31, as a shift by 32 is undefined; the table above stays within 4 to 23.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

constexpr uint32_t kInitial[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// The script is hashed in pieces of this size.
constexpr size_t kPieceSize = 1 << 20;

} // namespace

Md5::Md5() { std::memcpy(state_, kInitial, sizeof state_); }

void Md5::Block(const uint8_t* block)
{
    uint32_t m[16];
    // Words are built byte by byte as little-endian, so neither the host's byte order nor the
    // block's alignment matters.
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        // Picks the message word for the step; within each round every one of the 16 words is used
        // exactly once.
        int g;
        switch (round) {
        case 0: f = (b & c) | (~b & d); g = i; break;
        case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        const uint32_t next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

// Between calls fewer than 64 bytes are pending. With 10 pending and 100 new bytes, 54 complete
// the block and the other 46 are kept for later.
void Md5::Update(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    length_ += size;
    if (pendingSize_ > 0) {
        const size_t take = size < 64 - pendingSize_ ? size : 64 - pendingSize_;
        std::memcpy(pending_ + pendingSize_, p, take);
        pendingSize_ += take;
        p += take;
        size -= take;
        if (pendingSize_ < 64) return;
        Block(pending_);
        pendingSize_ = 0;
    }
    for (; size >= 64; p += 64, size -= 64) Block(p);
    // The size test also avoids calling memcpy with a null pointer when the input is empty.
    if (size > 0) std::memcpy(pending_, p, size);
    pendingSize_ = size;
}

Md5::Value Md5::Finish()
{
    // Padding: 0x80, zeros up to 56 bytes within the block, then the length in
    // bits as 64-bit little-endian.
    const uint64_t bits = length_ * 8;
    // The longest padding comes with 56 bytes pending: 64 bytes plus the 8 of the length, hence
    // 72.
    uint8_t pad[72] = {0x80};
    // With 3 bytes pending the padding is 53 bytes, and with 60 it is 60, running into a second
    // block. Either way the length ends exactly on a block boundary, so nothing stays pending. The
    // bit count is taken earlier because Update also counts the padding.
    const size_t padSize = (pendingSize_ < 56 ? 56 : 120) - pendingSize_;
    for (int i = 0; i < 8; ++i) pad[padSize + size_t(i)] = uint8_t(bits >> (8 * i));
    Update(pad, padSize + 8);
    Value v;
    for (int i = 0; i < 16; ++i) v[size_t(i)] = uint8_t(state_[i / 4] >> (8 * (i % 4)));
    *this = Md5();
    return v;
}

// Writes two characters per byte, high half first, and no terminating zero, so out needs room for
// 32 characters.
void WriteDigestHex(const Md5::Value& value, char* out)
{
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < value.size(); ++i) {
        out[2 * i] = kHex[value[i] >> 4];
        out[2 * i + 1] = kHex[value[i] & 15];
    }
}

bool DigestScriptRange(int64_t size, char* out, int64_t offset)
{
    if (!out) return false;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kPieceSize]);
    if (!buffer) return false;
    platform::File file;
    if (!file.Open(u"vkxx.dat", platform::File::Mode::Read)) return false;
    // A negative size stands for the file's full size. When an offset is given as well, the loop
    // simply stops at the end of the file.
    if (size < 0) size = file.Size();
    if (size < 0) return false;
    if (offset != 0 && (offset < 0 || !file.Seek(offset))) return false;
    Md5 md5;
    while (size > 0) {
        const size_t want = uint64_t(size) < kPieceSize ? size_t(size) : kPieceSize;
        const size_t got = file.Read(buffer.get(), want);
        // A range reaching past the end is digested as far as data was read, and the result is
        // still true. On false, out has not been written.
        if (got == 0) break;
        md5.Update(buffer.get(), got);
        size -= int64_t(got);
    }
    WriteDigestHex(md5.Finish(), out);
    return true;
}
