#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Digest.h"
#include "support/TestSupport.h"

namespace {

std::string Hex(const Md5::Value& v)
{
    char out[32];
    WriteDigestHex(v, out);
    return std::string(out, 32);
}

std::string Md5Of(std::string_view bytes)
{
    Md5 md5;
    md5.Update(bytes.data(), bytes.size());
    return Hex(md5.Finish());
}

// The test suite of RFC 1321.
const struct {
    const char* text;
    const char* digest;
} kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// The running script's digest of a range, as a string; "failed" on failure.
std::string ScriptDigest(int64_t size, int64_t offset)
{
    char out[33];
    std::fill(std::begin(out), std::end(out), '#');
    if (!DigestScriptRange(size, out, offset)) return std::string(out, 33) == std::string(33, '#') ? "failed" : "touched";
    EXPECT_EQ(out[32], '#');   // no terminator written
    return std::string(out, 32);
}

std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char((i * 131 + i / 7) & 0xFF);
    return s;
}

} // namespace

TEST(Md5, Rfc1321Vectors)
{
    for (const auto& v : kVectors) {
        EXPECT_EQ(Md5Of(v.text), v.digest) << v.text;
        // Fed a byte at a time, across every block boundary.
        Md5 md5;
        for (const char* p = v.text; *p; ++p) md5.Update(p, 1);
        EXPECT_EQ(Hex(md5.Finish()), v.digest) << v.text;
    }
}

TEST(Md5, MillionBytesInUnevenPieces)
{
    const std::string a(1000000, 'a');
    Md5 md5;
    for (size_t at = 0; at < a.size(); at += 997) md5.Update(a.data() + at, std::min<size_t>(997, a.size() - at));
    EXPECT_EQ(Hex(md5.Finish()), "7707d6ae4e027c70eea2a935c2296f21");
    // Finishing starts over.
    EXPECT_EQ(Hex(md5.Finish()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(ScriptDigest, RangesOfTheScriptFile)
{
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    dir.Write(u"vkxx.dat", "xxabcyy");
    EXPECT_EQ(ScriptDigest(3, 2), "900150983cd24fb0d6963f7d28e17f72");    // "abc"
    EXPECT_EQ(ScriptDigest(0, 2), "d41d8cd98f00b204e9800998ecf8427e");    // no bytes
    EXPECT_EQ(ScriptDigest(-1, 0), Md5Of("xxabcyy"));
    EXPECT_EQ(ScriptDigest(100, 5), Md5Of("yy"));                          // the file ends first
    EXPECT_EQ(ScriptDigest(3, 2), ScriptDigest(3, 2));

    dir.Write(u"vkxx.dat", "message digest");
    EXPECT_EQ(ScriptDigest(-1, 0), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(ScriptDigest, RangesLongerThanOnePiece)
{
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    const std::string bytes = Pattern((5u << 19) + 123);   // two and a half pieces
    dir.Write(u"VKXX.DAT", bytes);                          // the name is matched without regard to case
    EXPECT_EQ(ScriptDigest(-1, 0), Md5Of(bytes));
    EXPECT_EQ(ScriptDigest(int64_t(bytes.size()) - 17, 17), Md5Of(std::string_view(bytes).substr(17)));
    EXPECT_EQ(ScriptDigest(1 << 20, 1), Md5Of(std::string_view(bytes).substr(1, 1 << 20)));
}

TEST(ScriptDigest, FailuresLeaveOutputAlone)
{
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    EXPECT_EQ(ScriptDigest(-1, 0), "failed");   // no script file
    dir.Write(u"vkxx.dat", "abc");
    EXPECT_EQ(ScriptDigest(-1, -4), "failed");  // an offset before the start
}
