/*
 * Checks the mapinfo tool, which turns a line-based text into a map information file and back.
 * Most tests call BuildMapInfo and ShowMapInfo directly, and the last one goes through the
 * command. Expected writes out the bytes of kSource by hand, so a change to either has to be
 * matched in the other. A listing must build to the same bytes again, even when a name is no valid
 * text.
 */
#include <gtest/gtest.h>

#include "modes/MapInformation.h"
#include "support/ByteBuilder.h"
#include "support/TestSupport.h"
#include "tools/lib/MapInfo.h"

namespace {

constexpr std::string_view kSource =
    "; a small map\n"
    "timezone \"@time\"\n"
    "zone 10\n"
    "zone -0x20\n"
    "icon \"アイコン\"\n"
    "icon \"null\"   ; invisible\n"
    "place 100 -200 reserved 7\n"
    "  pos 0 0\n"
    "  pos -5 3\n"
    "place 300 400\n"
    "choice \"@a1\" \"\"\n"
    "  stage 0 1:1 2:0\n"
    "  stage 5 0:0 255:2\n"
    "choice \"\\x81\\x5C\\\\\" \"say \\\"hi\\\"\"\n"
    "result \"@answer\"\n";

// The same file, byte by byte.
std::vector<uint8_t> Expected()
{
    ByteBuilder b;
    b.str("VKX MAP INFO r3").u8(0).str("@time").u8(0);
    // The lists start with a count of one byte, and -0x20 in the text is -32.
    b.u8(2).i32(10).i32(-32);
    b.u8(2).str("\x83\x41\x83\x43\x83\x52\x83\x93").u8(0).str("null").u8(0);
    // A place stores its reserved value first, then its coordinates in 16 bits, where -200 is
    // 0xFF38, then the count of its positions. The next place has no reserved word and stores 0.
    b.u8(2).u8(7).u16(100).u16(uint16_t(-200)).u8(2).i32(0).i32(0).i32(-5).i32(3);
    b.u8(0).u16(300).u16(400).u8(0);
    b.u8(2).str("@a1").u8(0).u8(0).u8(2);
    // A PLACE:ICON entry has the place in the low byte and the icon in the high byte: 255:2 is
    // 0x02FF.
    b.i32(0).u8(2).u16(0x0101).u16(0x0002).i32(5).u8(2).u16(0x0000).u16(0x02FF);
    // The escapes in the text give three bytes, 81 5C 5C, the last one a backslash of its own.
    b.str("\x81\x5C\\").u8(0).str("say \"hi\"").u8(0).u8(0);
    b.u8(1).str("@answer").u8(0);
    return b.take();
}

} // namespace

TEST(MapInfoTool, BuildsTheFileAndShowsItBackToTheSameBytes)
{
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BuildMapInfo(kSource, bytes, error)) << error;
    EXPECT_EQ(bytes, Expected());

    std::string listing;
    ASSERT_TRUE(ShowMapInfo(bytes, listing, error)) << error;
    // Remarks number the icons, places and choices from 1, and the rebuild below has to skip them.
    EXPECT_NE(listing.find("icon \"アイコン\"    ; icon 1\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("place 100 -200 reserved 7    ; place 1\n  pos 0 0\n  pos -5 3\n"), std::string::npos);
    EXPECT_NE(listing.find("  stage 5 0:0 255:2\n"), std::string::npos);
    // The stored pair 81 5C is the code page's own dash, shown as text.
    EXPECT_NE(listing.find("choice \"―\\\\\" \"say \\\"hi\\\"\"    ; choice 2\n"), std::string::npos) << listing;
    std::vector<uint8_t> again;
    ASSERT_TRUE(BuildMapInfo(listing, again, error)) << error;
    EXPECT_EQ(again, bytes);
}

TEST(MapInfoTool, NamesThatAreNoCodePageTextRoundTripAsBytes)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // 82 starts a two-byte character but 01 cannot be its second byte, so the name has no text
    // form and these bytes have to come back as escapes.
    ASSERT_TRUE(BuildMapInfo("icon \"a\\x82\\x01\\x7F\"\nresult \"\\xFF\"\n", bytes, error)) << error;
    std::string listing;
    ASSERT_TRUE(ShowMapInfo(bytes, listing, error)) << error;
    EXPECT_NE(listing.find("icon \"a\\x82\\x01\\x7F\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("timezone \"\"\n"), std::string::npos);
    std::vector<uint8_t> again;
    ASSERT_TRUE(BuildMapInfo(listing, again, error)) << error;
    EXPECT_EQ(again, bytes);
}

TEST(MapInfoTool, RefusesBadInput)
{
    std::string many;
    for (int i = 0; i < 128; ++i) many += "zone 1\n";
    // The strings are owned, not viewed, because some are put together at run time. Several
    // numbers sit one past their range: 2147483648 for 32 bits, 32768 for 16 bits, 256 for a byte.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"zones 1\n", "line 1: unknown line \"zones 1\""},
        {"pos 1 2\n", "line 1: pos before any place"},
        {"stage 1\n", "line 1: stage before any choice"},
        {"timezone \"a\"\ntimezone \"b\"\n", "line 2: a second timezone line"},
        {many, "line 128: more than 127 time zones"},
        {"zone 2147483648\n", "line 1: zone: \"2147483648\" is not a number"},
        {"place 32768 0\n", "line 1: place: \"32768\" is not a number"},
        {"place 1 2 reserved 256\n", "line 1: place: \"256\" is not a number"},
        {"choice \"a\" \"b\"\nstage 0 1:256\n", "line 2: stage: \"1:256\" is not a PLACE:ICON entry"},
        {"choice \"a\" \"b\"\nstage 0 12\n", "line 2: stage: \"12\" is not a PLACE:ICON entry"},
        {"icon name\n", "line 1: icon: a quoted name expected"},
        {"icon \"open\n", "line 1: a name without its closing quote"},
        {"icon \"a\\x00\"\n", "line 1: a name holds a NUL byte"},
        {"icon \"\\q\"\n", "line 1: unknown escape in a name"},
        {"icon \"😀\"\n", "line 1: \"😀\" has no code page 932 form"},
        {"icon \"" + std::string(256, 'n') + "\"\n", "line 1: a name longer than 255 bytes"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(BuildMapInfo(c.text, bytes, error)) << c.text;
        // The message has to begin with the expected text, and more may follow. substr clamps its
        // length, so a shorter error just compares unequal.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

TEST(MapInfoTool, ShowRefusesWhatTheLoaderRefuses)
{
    const std::vector<uint8_t> whole = Expected();
    std::string listing, error;
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    EXPECT_FALSE(ShowMapInfo(longer, listing, error));
    EXPECT_EQ(error, "1 bytes after the end of the file");
    // The last byte is the zero that ends @answer; without it the message says in Japanese that
    // the file ends partway.
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 1);
    EXPECT_FALSE(ShowMapInfo(cut, listing, error));
    EXPECT_EQ(error, "ファイルが途中で終わっています");
}

TEST(MapInfoTool, CommandBuildsAndShows)
{
    TempDir dir;
    dir.Write(u"map.txt", kSource);
    const std::string tool = VKXX_TOOL_PATH;
    std::string out;
    ASSERT_EQ(RunCommand(tool + " mapinfo build " + dir.native() + "/map.txt " + dir.native() + "/map.dat 2>&1", &out), 0)
        << out;
    EXPECT_EQ(ReadBytes(dir / u"map.dat"), Expected());
    // Just standard output is taken, since out becomes the next source text.
    ASSERT_EQ(RunCommand(tool + " mapinfo show " + dir.native() + "/map.dat", &out), 0);
    dir.Write(u"again.txt", out);
    ASSERT_EQ(RunCommand(tool + " mapinfo build " + dir.native() + "/again.txt " + dir.native() + "/again.dat 2>&1", &out), 0)
        << out;
    EXPECT_EQ(ReadBytes(dir / u"again.dat"), Expected());

    dir.Write(u"bad.txt", std::string_view("place 1\n"));
    EXPECT_NE(RunCommand(tool + " mapinfo build " + dir.native() + "/bad.txt " + dir.native() + "/bad.dat 2>&1", &out), 0);
    EXPECT_NE(out.find("line 1: unknown line"), std::string::npos) << out;
    dir.Write(u"short.dat", std::string_view("VKX MAP"));
    EXPECT_NE(RunCommand(tool + " mapinfo show " + dir.native() + "/short.dat 2>&1", &out), 0);
    EXPECT_NE(out.find("not a whole map information file"), std::string::npos) << out;
}
