#include "base/ByteStream.h"

#include <cstring>
#include <streambuf>

namespace {

// A read-only stream buffer over bytes in memory.
class MemoryReadBuffer : public std::streambuf {
public:
    MemoryReadBuffer(const uint8_t* data, size_t size)
    {
        char* p = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(p, p, p + size);
    }
    size_t Consumed() const { return size_t(gptr() - eback()); }
};

// A stream buffer that appends to a byte vector.
class VectorWriteBuffer : public std::streambuf {
public:
    explicit VectorWriteBuffer(std::vector<uint8_t>& out) : out_(out) {}

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) out_.push_back(uint8_t(traits_type::to_char_type(c)));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        out_.insert(out_.end(), reinterpret_cast<const uint8_t*>(s), reinterpret_cast<const uint8_t*>(s) + n);
        return n;
    }

private:
    std::vector<uint8_t>& out_;
};

} // namespace

void ByteWriter::U16(uint16_t v)
{
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
}

void ByteWriter::U32(uint32_t v)
{
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
}

void ByteWriter::U64(uint64_t v)
{
    U32(uint32_t(v));
    U32(uint32_t(v >> 32));
}

void ByteWriter::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void ByteWriter::F64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U64(bits);
}

void ByteWriter::Bytes(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

void ByteWriter::Units(std::u16string_view text)
{
    for (char16_t c : text) U16(uint16_t(c));
}

bool ByteWriter::WriteWithStream(const std::function<bool(std::ostream&)>& writer)
{
    VectorWriteBuffer buffer(bytes_);
    std::ostream out(&buffer);
    const bool ok = writer(out);
    return ok && bool(out);
}

bool ByteReader::U8(uint8_t& v)
{
    if (Remaining() < 1) return false;
    v = data_[pos_++];
    return true;
}

bool ByteReader::U16(uint16_t& v)
{
    if (Remaining() < 2) return false;
    v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
}

bool ByteReader::U32(uint32_t& v)
{
    if (Remaining() < 4) return false;
    v = uint32_t(data_[pos_]) | (uint32_t(data_[pos_ + 1]) << 8) | (uint32_t(data_[pos_ + 2]) << 16) |
        (uint32_t(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return true;
}

bool ByteReader::I32(int32_t& v)
{
    uint32_t u;
    if (!U32(u)) return false;
    v = int32_t(u);
    return true;
}

bool ByteReader::U64(uint64_t& v)
{
    if (Remaining() < 8) return false;
    uint32_t lo = 0, hi = 0;
    U32(lo);
    U32(hi);
    v = uint64_t(lo) | (uint64_t(hi) << 32);
    return true;
}

bool ByteReader::F32(float& v)
{
    uint32_t bits;
    if (!U32(bits)) return false;
    std::memcpy(&v, &bits, 4);
    return true;
}

bool ByteReader::F64(double& v)
{
    uint64_t bits;
    if (!U64(bits)) return false;
    std::memcpy(&v, &bits, 8);
    return true;
}

bool ByteReader::Skip(size_t size)
{
    if (Remaining() < size) return false;
    pos_ += size;
    return true;
}

bool ByteReader::Bytes(size_t size, std::vector<uint8_t>& out)
{
    if (Remaining() < size) return false;
    out.assign(data_ + pos_, data_ + pos_ + size);
    pos_ += size;
    return true;
}

bool ByteReader::Units(size_t count, std::u16string& out)
{
    if (!Fits(count, 2)) return false;
    std::u16string text(count, u'\0');
    for (size_t i = 0; i < count; ++i) {
        text[i] = char16_t(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
    }
    out = std::move(text);
    return true;
}

bool ByteReader::Fits(size_t count, size_t itemSize) const
{
    if (itemSize == 0) return true;
    return count <= Remaining() / itemSize;
}

bool ByteReader::Count(int32_t& count, size_t itemSize)
{
    const size_t start = pos_;
    int32_t n;
    if (!I32(n)) return false;
    if (n < 0 || !Fits(size_t(n), itemSize)) {
        pos_ = start;
        return false;
    }
    count = n;
    return true;
}

bool ByteReader::ReadWithStream(const std::function<bool(std::istream&)>& reader)
{
    MemoryReadBuffer buffer(data_ + pos_, Remaining());
    std::istream in(&buffer);
    const bool ok = reader(in);
    pos_ += buffer.Consumed();
    return ok;
}
