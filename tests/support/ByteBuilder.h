#pragma once
// Builds little-endian byte strings for fixtures, independently of the
// engine's own writers.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class ByteBuilder {
public:
    ByteBuilder& u8(uint32_t v) { bytes_.push_back(uint8_t(v)); return *this; }
    ByteBuilder& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    ByteBuilder& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    ByteBuilder& u64(uint64_t v) { return u32(uint32_t(v)).u32(uint32_t(v >> 32)); }
    ByteBuilder& i32(int32_t v) { return u32(uint32_t(v)); }
    ByteBuilder& f32(float v) { uint32_t b; std::memcpy(&b, &v, 4); return u32(b); }
    ByteBuilder& f64(double v) { uint64_t b; std::memcpy(&b, &v, 8); return u64(b); }
    // Raw bytes of a narrow string, without terminator.
    ByteBuilder& str(std::string_view s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); return *this; }
    // UTF-16LE units, without terminator.
    ByteBuilder& wstr(std::u16string_view s) { for (char16_t c : s) u16(c); return *this; }
    ByteBuilder& fill(size_t n, uint8_t v = 0) { bytes_.insert(bytes_.end(), n, v); return *this; }
    // A narrow string in a fixed field of n bytes, zero padded (cut when longer).
    ByteBuilder& fixed(std::string_view s, size_t n)
    {
        for (size_t i = 0; i < n; ++i) u8(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
    ByteBuilder& bytes(const std::vector<uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); return *this; }
    // Overwrites a 32-bit value at an offset already written.
    ByteBuilder& patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes_.at(at + size_t(i)) = uint8_t(v >> (8 * i));
        return *this;
    }

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& data() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }
    std::string asString() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    std::vector<uint8_t> bytes_;
};
