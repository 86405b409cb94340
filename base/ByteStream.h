#pragma once
// Little-endian byte streams for the parts of the system data and the save
// slots. Every part is written field by field into a ByteWriter and read
// back from a ByteReader over the bytes of the file; the reader checks each
// count against the bytes that remain, so a truncated or hostile part fails
// cleanly instead of reading past the end or allocating wildly.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class ByteWriter {
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(uint32_t(v)); }
    void U64(uint64_t v);
    void F32(float v);
    void F64(double v);
    void Bytes(const void* data, size_t size);
    void Bytes(const std::vector<uint8_t>& data) { Bytes(data.data(), data.size()); }
    // UTF-16LE units without a terminator.
    void Units(std::u16string_view text);
    // Runs a writer of the std::ostream kind and appends what it wrote; its
    // result (false when the stream went bad).
    bool WriteWithStream(const std::function<bool(std::ostream&)>& writer);

    const std::vector<uint8_t>& Data() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }
    size_t Size() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& data) : ByteReader(data.data(), data.size()) {}

    size_t Remaining() const { return size_ - pos_; }
    size_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ == size_; }

    // Each read fails (value untouched) when too few bytes remain.
    bool U8(uint8_t& v);
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool I32(int32_t& v);
    bool U64(uint64_t& v);
    bool F32(float& v);
    bool F64(double& v);
    bool Skip(size_t size);
    bool Bytes(size_t size, std::vector<uint8_t>& out);
    bool Units(size_t count, std::u16string& out);
    // A stored count of items of itemSize bytes each: fails when it is
    // negative or when that many items cannot remain.
    bool Count(int32_t& count, size_t itemSize);
    // True when count items of itemSize bytes still remain.
    bool Fits(size_t count, size_t itemSize) const;
    // Runs a reader of the std::istream kind over the remaining bytes and
    // moves past what it consumed; its result.
    bool ReadWithStream(const std::function<bool(std::istream&)>& reader);

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};
