/*
 * Checks that ByteWriter and ByteReader agree on the byte layout, with ByteBuilder as the
 * independent reference. The reader moves one position through a buffer, and field reads, counts
 * and stream callbacks all continue from it. Asking for more than remains must fail.
 */
#include <gtest/gtest.h>

#include <istream>
#include <ostream>

#include "base/ByteStream.h"
#include "support/ByteBuilder.h"

TEST(ByteStream, FieldsAreLittleEndianAndReadBack)
{
    ByteWriter out;
    out.U8(0x12);
    out.U16(0x3456);
    out.I32(-2);
    out.F32(1.5f);
    out.F64(-0.25);
    out.Units(u"あa");
    ByteBuilder expected;
    expected.u8(0x12).u16(0x3456).i32(-2).f32(1.5f).f64(-0.25).wstr(u"あa");
    EXPECT_EQ(out.Data(), expected.data());

    ByteReader in(out.Data());
    uint8_t a;
    uint16_t b;
    int32_t c;
    float d;
    double e;
    std::u16string f;
    // The order must repeat the writes, since the bytes carry no types. Units counts UTF-16 units,
    // so 2 means 4 bytes.
    ASSERT_TRUE(in.U8(a) && in.U16(b) && in.I32(c) && in.F32(d) && in.F64(e) && in.Units(2, f));
    EXPECT_EQ(a, 0x12);
    EXPECT_EQ(b, 0x3456);
    EXPECT_EQ(c, -2);
    EXPECT_EQ(d, 1.5f);
    EXPECT_EQ(e, -0.25);
    EXPECT_EQ(f, u"あa");
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.U8(a));
}

TEST(ByteStream, CountsAreCheckedAgainstWhatRemains)
{
    const auto bytes = ByteBuilder().i32(3).fill(11).take();
    ByteReader in(bytes);
    int32_t n = -7;
    EXPECT_FALSE(in.Count(n, 4));   // 12 bytes needed, 11 remain
    EXPECT_EQ(n, -7);
    // The refused count was itself 4 bytes long; the reader steps back over it, so the next call
    // reads the same 3 and accepts it, as 3 * 3 = 9 bytes fit in 11.
    EXPECT_EQ(in.Position(), 0u);
    EXPECT_TRUE(in.Count(n, 3));
    EXPECT_EQ(n, 3);

    const auto negative = ByteBuilder().i32(-1).take();
    ByteReader neg(negative);
    EXPECT_FALSE(neg.Count(n, 1));
    const auto huge = ByteBuilder().i32(0x7FFFFFFF).take();
    ByteReader big(huge);
    std::u16string text;
    int32_t length;
    ASSERT_TRUE(big.I32(length));
    // The length is refused against the zero bytes that remain.
    EXPECT_FALSE(big.Units(size_t(length), text));
    EXPECT_FALSE(big.Skip(1));
}

TEST(ByteStream, StreamWritersAndReadersShareTheBytes)
{
    ByteWriter out;
    out.U8(1);
    EXPECT_TRUE(out.WriteWithStream([](std::ostream& os) { return bool(os.write("abc", 3)); }));
    out.U8(2);
    EXPECT_EQ(out.Data(), (std::vector<uint8_t>{1, 'a', 'b', 'c', 2}));

    ByteReader in(out.Data());
    uint8_t v;
    ASSERT_TRUE(in.U8(v));
    std::string got(2, ' ');
    EXPECT_TRUE(in.ReadWithStream([&](std::istream& is) { return bool(is.read(got.data(), 2)); }));
    EXPECT_EQ(got, "ab");
    EXPECT_EQ(in.Position(), 3u);   // only what the reader consumed
    // A reader that asks for more than remains fails and consumes what it got.
    EXPECT_FALSE(in.ReadWithStream([&](std::istream& is) { char b[8]; return bool(is.read(b, 8)); }));
    // Two bytes, 'c' and 2, were left for the request of 8.
    EXPECT_TRUE(in.AtEnd());
}
