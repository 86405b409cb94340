/*
 * Runs the playlists command through the shell to turn lists of number rows into a binary part and
 * back. PlaylistsTool gives each test its own TempDir and a Run that leaves the output in out.
 * Expected holds the bytes of kSource put together by hand, and both the first build and the
 * rebuilt listing are held against it.
 */
#include <gtest/gtest.h>

#include "support/ByteBuilder.h"
#include "support/TestSupport.h"

namespace {

constexpr std::string_view kSource =
    "# two lists, the second empty\n"
    "list\n"
    "  0 1 1   # a scene's second route\n"
    "  -2 3 0\n"
    "list\n"
    "list\n"
    "  7 0 2\n";

std::vector<uint8_t> Expected()
{
    ByteBuilder b;
    b.i32(3);
    // A list is its row count followed by three 32-bit numbers a row, so the 2 stands before six
    // values; the empty list below is a single 0.
    b.i32(2).i32(0).i32(1).i32(1).i32(-2).i32(3).i32(0);
    b.i32(0);
    b.i32(1).i32(7).i32(0).i32(2);
    return b.take();
}

struct PlaylistsTool : ::testing::Test {
    TempDir dir;
    const std::string tool = VKXX_TOOL_PATH;
    std::string out;

    int Run(const std::string& arguments) { return RunCommand(tool + " playlists " + arguments + " 2>&1", &out); }
    std::string Path(const std::string& name) { return dir.native() + "/" + name; }
};

} // namespace

TEST_F(PlaylistsTool, BuildsThePartAndShowsItBackToTheSameBytes)
{
    dir.Write(u"lists.txt", kSource);
    ASSERT_EQ(Run("build " + Path("lists.txt") + " " + Path("lists.bin")), 0) << out;
    EXPECT_EQ(ReadBytes(dir / u"lists.bin"), Expected());

    ASSERT_EQ(Run("show " + Path("lists.bin")), 0) << out;
    // The indent and the remarks of the source are not stored, so they are missing here.
    EXPECT_EQ(out, "list\n0 1 1\n-2 3 0\nlist\nlist\n7 0 2\n");
    dir.Write(u"again.txt", out);
    ASSERT_EQ(Run("build " + Path("again.txt") + " " + Path("again.bin")), 0) << out;
    EXPECT_EQ(ReadBytes(dir / u"again.bin"), Expected());

    // No list at all is a count of 0.
    dir.Write(u"none.txt", "# nothing\n");
    ASSERT_EQ(Run("build " + Path("none.txt") + " " + Path("none.bin")), 0) << out;
    // The extra parentheses keep the macro from taking the commas in the braces as argument
    // separators.
    EXPECT_EQ(ReadBytes(dir / u"none.bin"), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(PlaylistsTool, RefusesBadTextAndPartsThatAreNotWhole)
{
    // A row has exactly three numbers and needs a list line before it; the list line itself takes
    // no values.
    struct Case {
        std::string_view text;
        std::string_view error;
    } cases[] = {
        {"0 1 1\n", "line 1: expected"},
        {"list\n0 1\n", "line 2: expected"},
        {"list\n0 1 1 4\n", "line 2: expected"},
        {"list\n0 x 1\n", "line 2: expected"},
        {"list 0 1 1\n", "line 1: expected"},
    };
    for (const Case& c : cases) {
        dir.Write(u"bad.txt", c.text);
        EXPECT_NE(Run("build " + Path("bad.txt") + " " + Path("bad.bin")), 0) << c.text;
        EXPECT_NE(out.find(c.error), std::string::npos) << c.text << " -> " << out;
    }

    std::vector<uint8_t> whole = Expected();
    // Four bytes are one number, so the last row is left with two of its three.
    std::vector<uint8_t> shorter(whole.begin(), whole.end() - 4);
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    ByteBuilder negative;
    negative.i32(-1);
    struct Bytes {
        std::vector<uint8_t> bytes;
        std::string_view error;
    } parts[] = {
        {shorter, "not a whole playlists part"},
        {longer, "1 bytes after the part"},
        {negative.take(), "not a whole playlists part"},
        {{}, "not a whole playlists part"},
    };
    for (const Bytes& p : parts) {
        dir.Write(u"bad.bin", p.bytes);
        EXPECT_NE(Run("show " + Path("bad.bin")), 0) << p.bytes.size();
        EXPECT_NE(out.find(p.error), std::string::npos) << out;
    }
    EXPECT_NE(Run("show"), 0);
    EXPECT_NE(out.find("usage: playlists"), std::string::npos) << out;
}
