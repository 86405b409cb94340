#pragma once
// MD5 message digest, and the digest of the compiled script that save data
// carries so that a save made with another script is refused.
#include <array>
#include <cstddef>
#include <cstdint>

class Md5 {
public:
    using Value = std::array<uint8_t, 16>;

    Md5();
    void Update(const void* data, size_t size);
    // The digest of everything fed so far; the object starts over afterwards.
    Value Finish();

private:
    void Block(const uint8_t* block);

    uint32_t state_[4];
    uint64_t length_ = 0;   // bytes fed
    uint8_t pending_[64];
    size_t pendingSize_ = 0;
};

// Writes the 16 bytes as 32 lower-case hexadecimal characters, high nibble
// first, without a terminator.
void WriteDigestHex(const Md5::Value& value, char* out);

// The MD5 of size bytes of "vkxx.dat" in the working directory from offset
// (size -1: the whole file; a file that ends early gives the digest of what is
// there) into out as 32 characters without a terminator. False, with out
// untouched, when the file cannot be opened or the offset cannot be reached.
bool DigestScriptRange(int64_t size, char* out, int64_t offset);
