/*
 * Runs the buexslot command through the shell and checks its build and show forms against bytes
 * put together by hand. One slot is kept in three forms, loose text, canonical listing and binary,
 * and a change of format has to reach each of them. The first test goes from text to bytes to
 * listing and back to bytes; the second feeds bad texts and damaged files and wants a non-zero
 * exit with a fitting message.
 */
#include <gtest/gtest.h>

#include "support/ByteBuilder.h"
#include "support/TestSupport.h"

namespace {

// Written loosely (comments, spacing, decimal colours); shown back canonically.
constexpr std::string_view kSource =
    "; one character, free message without lines\n"
    "thumb 00112233   ; the only row\n"
    "background 1 0 3 2\n"
    "order 1 1 0.25 0 0 0 0 0 0\n"
    "window 1\n"
    "name 8 10 0 0 0 0 0\n"
    "text 8 10 0 20 1 0 0\n"
    "line \"a\\\"b\"\n"
    "free 2 -1 5 6 7 8 -1 4278190080\n"
    "lines 8 8 5 6 0 0 0\n"
    "buinfo -0.125 2 1\n"
    "wear 1\n";

// What show must print for kSource: remarks and extra blanks are gone and both colours are in hex,
// -1 as 0xFFFFFFFF and 4278190080 as 0xFF000000. The -1 in the second place of the free line stays
// decimal.
constexpr std::string_view kShown =
    "thumb 00112233\n"
    "background 1 0 3 2\n"
    "order 1 1 0.25 0 0 0 0 0 0\n"
    "window 1\n"
    "name 8 10 0 0 0 0 0\n"
    "text 8 10 0 20 1 0 0\n"
    "line \"a\\\"b\"\n"
    "free 2 -1 5 6 7 8 0xFFFFFFFF 0xFF000000\n"
    "lines 8 8 5 6 0 0 0\n"
    "buinfo -0.125 2 1\n"
    "wear 1\n";

std::vector<uint8_t> Expected()
{
    ByteBuilder b;
    b.u8(0x00).u8(0x11).u8(0x22).u8(0x33).u8(1).u8(0).u8(3).u8(2);
    // The file stores counts that the text leaves out: the 6 is the number of zeros written by the
    // loop below.
    b.str("--order--").i32(1).i32(1).i32(1).f32(0.25f).i32(6);
    for (int i = 0; i < 6; ++i) b.i32(0);
    b.str("--mesgwnd--").i32(1);
    b.i32(8).i32(10).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    // After the seven values of the text line come 1, the number of its line strings, and 3, the
    // number of characters in the string.
    b.i32(8).i32(10).i32(0).i32(20).i32(1).i32(0).i32(0).i32(1).i32(3).wstr(u"a\"b");
    b.str("--freemsg--").i32(1).i32(2).i32(-1).i32(5).i32(6).i32(7).i32(8).u32(0xFFFFFFFF).u32(0xFF000000);
    b.i32(8).i32(8).i32(5).i32(6).i32(0).i32(0).i32(0).i32(0);
    b.str("--buinfo--").f32(-0.125f).i32(2).i32(1).i32(1).i32(1).u8(1);
    return b.take();
}

struct BuexSlotTool : ::testing::Test {
    TempDir dir;
    const std::string tool = VKXX_TOOL_PATH;
    std::string out;

    // Error output is merged into out, so a show that also wrote a warning would fail the exact
    // compare with kShown.
    int Run(const std::string& arguments) { return RunCommand(tool + " buexslot " + arguments + " 2>&1", &out); }
    std::string Path(const std::string& name) { return dir.native() + "/" + name; }
};

} // namespace

TEST_F(BuexSlotTool, BuildsTheFileAndShowsEveryFieldBackToTheSameBytes)
{
    dir.Write(u"slot.txt", kSource);
    ASSERT_EQ(Run("build " + Path("slot.txt") + " " + Path("slot.dat") + " --thumb 1x1"), 0) << out;
    EXPECT_EQ(ReadBytes(dir / u"slot.dat"), Expected());

    ASSERT_EQ(Run("show " + Path("slot.dat") + " --thumb 1x1"), 0) << out;
    EXPECT_EQ(out, kShown);
    dir.Write(u"again.txt", out);
    // Here --thumb stands before the word build, so the option has to be accepted on either side
    // of it.
    ASSERT_EQ(Run("--thumb 1x1 build " + Path("again.txt") + " " + Path("again.dat")), 0) << out;
    EXPECT_EQ(ReadBytes(dir / u"again.dat"), Expected());
}

TEST_F(BuexSlotTool, RefusesBadTextAndFilesThatAreNotWhole)
{
    // A 1x1 thumbnail takes 4 bytes, so 0011 is too short and 0011223 has an odd number of digits,
    // while two good rows add up to 8.
    struct Case {
        std::string_view text;
        std::string_view error;
    } cases[] = {
        {"thumb 0011\n", "line 1: thumb: expected one row of 4 bytes"},
        {"thumb 0011223\n", "line 1: thumb"},
        {"thumb 00112233\nthumb 00112233\n", "the thumbnail has 8 bytes, 4 expected"},
        {"background 1 2 3\n", "line 1: background: expected 4 values"},
        {"order 1 0\n", "line 1: order: expected"},
        {"order 1 0 left\n", "line 1: order: expected"},
        {"line \"x\"\n", "line 1: line: expected one string"},
        {"lines 0 0 0 0 0 0 0\n", "line 1: lines: no free message"},
        {"wear 1\n", "line 1: wear: no buinfo line"},
        {"window x\n", "line 1: expected a number, not x"},
        {"text 0 0 0 0 0 0 0\nline \"open\n", "line 2: unterminated string"},
        {"frame 1\n", "line 1: unknown line frame"},
        {"buinfo 0 0 0\nwear 1 256\n", "line 2: wear: each worn value is a byte"},
        {"window 0\n", "no buinfo line"},
    };
    for (const Case& c : cases) {
        dir.Write(u"bad.txt", c.text);
        EXPECT_NE(Run("build " + Path("bad.txt") + " " + Path("bad.dat") + " --thumb 1x1"), 0) << c.text;
        EXPECT_NE(out.find(c.error), std::string::npos) << c.text << " -> " << out;
    }
    EXPECT_NE(Run("build " + Path("bad.txt") + " " + Path("bad.dat")), 0);
    EXPECT_NE(out.find("usage"), std::string::npos) << out;
    EXPECT_NE(Run("show " + Path("bad.txt") + " --thumb 0x4"), 0);
    EXPECT_NE(out.find("--thumb: expected WxH"), std::string::npos) << out;

    const std::vector<uint8_t> whole = Expected();
    std::vector<uint8_t> longer = whole;
    longer.push_back(7);
    // The files lose the last worn byte, gain one byte, or stop after 6 bytes: 4 of thumbnail and
    // 2 of the 4 background bytes.
    struct Bytes {
        std::vector<uint8_t> bytes;
        std::string_view error;
    } files[] = {
        {std::vector<uint8_t>(whole.begin(), whole.end() - 1), "the dress state does not read"},
        {longer, "1 bytes after the dress state"},
        {std::vector<uint8_t>(whole.begin(), whole.begin() + 6), "file ends in the background code"},
    };
    for (const Bytes& f : files) {
        dir.Write(u"bad.dat", f.bytes);
        EXPECT_NE(Run("show " + Path("bad.dat") + " --thumb 1x1"), 0);
        EXPECT_NE(out.find("not a whole slot file: "), std::string::npos) << out;
        EXPECT_NE(out.find(f.error), std::string::npos) << out;
    }
}
