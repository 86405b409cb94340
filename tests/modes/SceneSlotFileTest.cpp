/*
 * Checks a binary scene format from both ends: a command-line tool builds it from text, and a
 * reader and writer in the tested code take it apart and put it back. A second copy of one scene
 * is assembled by hand with its field offsets recorded, so tests can compare bytes exactly or
 * damage a chosen field and look for the matching error. The fixture holds the shared state: the
 * reading rules, the character limits they point to, the wear table behind the dress state
 * callback, and the last error text. Tests adjust the rules first, then build, then read. The
 * remaining cases cover truncation, caret clamping, size limits and the section tags.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/SystemParameter.h"
#include "modes/SceneSlotFile.h"
#include "support/ByteBuilder.h"
#include "support/TestSupport.h"

namespace {

// Two characters, the second in front; a name, a two-unit text, one free
// message; wear lists of 2 and 3 items. Thumbnail 2 x 2.
constexpr std::string_view kScene =
    "thumb 0102030405060708\n"
    "thumb 1112131415161718\n"
    "background 0 1 2 255\n"
    "order 2 0 -0.5 1 0 2 0 1 3   ; no wear ids: the wear switch holds 0\n"
    "order 1 2 0 0 1 0 0 0 1\n"
    "window -1\n"
    "name 16 20 10 200 1 0 0\n"
    "line \"花子\"\n"
    "text 16 20 10 230 2 0 0\n"
    "line \"こんにちは\"\n"
    "free 1 0 30 40 32 16 0xFFFFFFFF 0xFF000000\n"
    "lines 16 16 30 40 0 0 1\n"
    "line \"やあ\"\n"
    "buinfo 0.5 1 0\n"
    "wear 0 1\n"
    "wear 1 0 0\n";

// The same file assembled field by field, with the offsets the cases patch.
struct Layout {
    std::vector<uint8_t> bytes;
    // Byte offsets into the vector above. An order entry is a 16-byte head (character number, a
    // second integer, position, switch count) followed by 4 bytes per switch, so the pose of the
    // second entry lies at second + 16.
    size_t background, orderTag, orderCount, first, firstPosition, firstSwitchCount, firstSwitches, second;
    size_t windowTag, nameLines, nameLength, freeTag, freeCount, freeWidth, freeLines, dressTag, dress, wearLists;
};

Layout Expected()
{
    // An offset is b.size() taken just before its field is appended. A new field must go in at the
    // same place as in the format, and the offset must be recorded before the append, or the
    // patches hit a neighbouring value.
    Layout l;
    ByteBuilder b;
    b.bytes({1, 2, 3, 4, 5, 6, 7, 8, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18});
    l.background = b.size();
    b.u8(0).u8(1).u8(2).u8(255);
    l.orderTag = b.size();
    b.str("--order--");
    l.orderCount = b.size();
    b.i32(2);
    l.first = b.size();
    b.i32(2).i32(0);
    l.firstPosition = b.size();
    b.f32(-0.5f);
    l.firstSwitchCount = b.size();
    b.i32(6);
    l.firstSwitches = b.size();
    // Switch order is pose, view, ngng, wear, under-wear, face. This entry belongs to character 2,
    // so pose 1 allows 4 faces and face 3 is the last valid one.
    for (int32_t v : {1, 0, 2, 0, 1, 3}) b.i32(v);
    l.second = b.size();
    b.i32(1).i32(2).f32(0.0f).i32(6);
    for (int32_t v : {0, 1, 0, 0, 0, 1}) b.i32(v);
    l.windowTag = b.size();
    b.str("--mesgwnd--").i32(-1);
    b.i32(16).i32(20).i32(10).i32(200).i32(1).i32(0).i32(0);
    l.nameLines = b.size();
    b.i32(1);
    l.nameLength = b.size();
    // Line lengths count 16-bit units, not bytes: two characters here give 2, although they occupy
    // 4 bytes.
    b.i32(2).wstr(u"花子");
    b.i32(16).i32(20).i32(10).i32(230).i32(2).i32(0).i32(0).i32(1).i32(5).wstr(u"こんにちは");
    l.freeTag = b.size();
    b.str("--freemsg--");
    l.freeCount = b.size();
    b.i32(1).i32(1).i32(0).i32(30).i32(40);
    l.freeWidth = b.size();
    b.i32(32).i32(16).u32(0xFFFFFFFF).u32(0xFF000000);
    b.i32(16).i32(16).i32(30).i32(40).i32(0).i32(0).i32(1);
    l.freeLines = b.size();
    b.i32(1).i32(2).wstr(u"やあ");
    l.dressTag = b.size();
    b.str("--buinfo--");
    l.dress = b.size();
    b.f32(0.5f).i32(1).i32(0);
    l.wearLists = b.size();
    b.i32(2).i32(2).u8(0).u8(1).i32(3).u8(1).u8(0).u8(0);
    l.bytes = b.take();
    return l;
}

// The configured characters the file was written for: 2 poses, 2 views,
// 3 ngng values, 1 and 0 wear ids, 2 under-wear variants; faces per pose.
std::vector<SlotCharacterShape> Characters()
{
    // Character numbers in the file start at 1, so number 2 is checked against the second shape.
    // The face limit depends on the pose: the first character has 2 faces in pose 0 but 1 in pose
    // 1.
    return {SlotCharacterShape{{2, 2, 3, 1, 2}, {2, 1}}, SlotCharacterShape{{2, 2, 3, 0, 2}, {1, 4}}};
}

struct SceneSlotFileTest : ::testing::Test {
    TempDir dir;
    std::vector<SlotCharacterShape> characters = Characters();
    CSystemParameter dressReader;   // the configured wear table: lists of 2 and 3
    SceneSlotRules rules;
    std::string error;

    void SetUp() override
    {
        // The number of lists must agree with the wear lines in the scene texts, two in each of
        // them. A file claiming three lists is refused by this callback.
        dressReader.wearTable = {std::vector<WearItem>(2), std::vector<WearItem>(3)};
        // A thumbnail has no length field, so the reader must be told its size: 2 x 2 pixels at 4
        // bytes each, matching the --thumb option in Build.
        rules.thumbnailBytes = 16;
        // The rules keep a pointer to the fixture's vector, and the callback captures this, so
        // both stay valid as long as the fixture does. A test can set the pointer to null to drop
        // the configured limits.
        rules.characters = &characters;
        rules.readDressState = [this](ByteReader& in) { return dressReader.ReadDressState(in); };
    }
    std::vector<uint8_t> Build(std::string_view text)
    {
        dir.Write(u"scene.txt", text);
        std::string out;
        const std::string tool = VKXX_TOOL_PATH;
        // EXPECT is used because gtest's ASSERT macros need a function returning void. The 2>&1
        // brings the tool's error output into out, so a failed build prints its reason.
        EXPECT_EQ(RunCommand(tool + " buexslot build " + dir.native() + "/scene.txt " + dir.native() + "/scene.dat --thumb 2x2 2>&1", &out), 0)
            << out;
        return ReadBytes(dir / u"scene.dat");
    }
    bool Read(const std::vector<uint8_t>& bytes, SceneSlotFile& file)
    {
        ByteReader in(bytes);
        return ReadSceneSlot(in, rules, file, error);
    }
};

} // namespace

TEST_F(SceneSlotFileTest, TheToolBuildsTheFileFieldByFieldAndTheReaderTakesItAndWritesItBack)
{
    const Layout expected = Expected();
    const std::vector<uint8_t> bytes = Build(kScene);
    // This must hold before going on: the dress state check below uses an offset from the
    // hand-built copy to slice the expected bytes.
    ASSERT_EQ(bytes, expected.bytes);

    SceneSlotFile file;
    ASSERT_TRUE(Read(bytes, file)) << error;
    // The four bytes 0 1 2 255 read as one little-endian number, so the first byte ends up lowest.
    EXPECT_EQ(file.background, 0xFF020100u);
    // Stops the test on a wrong count, since the next lines index both entries.
    ASSERT_EQ(file.order.size(), 2u);
    EXPECT_EQ(file.order[0].character, 2);
    EXPECT_EQ(file.order[0].position, -0.5f);
    EXPECT_EQ(file.order[1].switches, (std::vector<int32_t>{0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(file.windowSize, -1);
    EXPECT_EQ(file.text.lines, (std::vector<std::u16string>{u"こんにちは"}));
    ASSERT_EQ(file.freeMessages.size(), 1u);
    EXPECT_EQ(file.freeMessages[0].lines.vertical, 1);
    EXPECT_EQ(file.freeMessages[0].edgeColour, 0xFF000000u);
    // The dress state is kept as raw bytes, from just after the buinfo tag to the end of the file,
    // rather than as decoded fields.
    EXPECT_EQ(file.dressState, std::vector<uint8_t>(expected.bytes.begin() + ptrdiff_t(expected.dress), expected.bytes.end()));

    ByteWriter out;
    WriteSceneSlot(out, file);
    EXPECT_EQ(out.Data(), bytes);
}

TEST_F(SceneSlotFileTest, AFileCutAnywhereIsRefused)
{
    const std::vector<uint8_t> bytes = Build(kScene);
    // Runs from the empty file to one byte short of the whole. The format has no optional tail, so
    // even the last wear byte is required.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SceneSlotFile file;
        EXPECT_FALSE(Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(n)), file)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(SceneSlotFileTest, EachBadValueIsRefusedWithWhatIsWrong)
{
    const Layout l = Expected();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Gives the bit pattern of a float so that it fits the integer patch value: 3.5 becomes
    // 0x40600000. A plain conversion would store the number 3 instead.
    auto f32 = [](float v) { uint32_t b; std::memcpy(&b, &v, 4); return b; };
    // A patch of one byte (tags) or of four.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        // A fragment to find in the reader's message, not the whole text. It shows that the
        // intended check refused the file and not some later one.
        const char* error;
        size_t size = 4;
    } cases[] = {
        {"order tag", l.orderTag + 2, 'O', "\"--order--\"", 1},
        {"one character more than configured", l.orderCount, 3, "order count 3, 2 characters configured"},
        {"order count beyond the bytes", l.orderCount, 0x10000000, "more than the bytes left"},
        {"negative order count", l.orderCount, uint32_t(-1), "more than the bytes left"},
        {"character number 0", l.first, 0, "outside 1..2"},
        {"character number past the order", l.first, 3, "outside 1..2"},
        {"a character stored twice", l.second, 2, "character 2 stored twice"},
        {"position a screen past the right edge", l.firstPosition, f32(3.5f), "position"},
        {"position at minus infinity", l.firstPosition, f32(-std::numeric_limits<float>::infinity()), "position"},
        {"position not a number", l.firstPosition, f32(nan), "position"},
        {"five switches", l.firstSwitchCount, 5, "switch count 5, 6 configured"},
        {"switch count beyond the bytes", l.firstSwitchCount, 0x40000000, "more than the bytes left"},
        {"pose past its letters", l.firstSwitches, 2, "switch 0 of character 2"},
        {"negative view", l.firstSwitches + 4, uint32_t(-1), "switch 1 of character 2"},
        {"ngng past its table", l.firstSwitches + 8, 3, "switch 2 of character 2"},
        {"a wear where there is none", l.firstSwitches + 12, 1, "switch 3 of character 2"},
        {"face past the pose's faces", l.firstSwitches + 20, 4, "switch 5 of character 2"},
        {"a pose whose face list is shorter", l.second + 16, 1, "switch 5 of character 1"},
        {"mesgwnd tag", l.windowTag, 'X', "\"--mesgwnd--\"", 1},
        {"line count beyond the bytes", l.nameLines, 0x7FFFFFFF, "line count"},
        {"line length beyond the bytes", l.nameLength, 1000, "line length"},
        {"freemsg tag", l.freeTag + 10, 'X', "\"--freemsg--\"", 1},
        {"free message count beyond the bytes", l.freeCount, 2, "free message count"},
        {"negative box width", l.freeWidth, uint32_t(-5), "free message box"},
        {"huge box width", l.freeWidth, 0x7FFFFFF0, "free message box"},
        {"buinfo tag", l.dressTag, 'x', "\"--buinfo--\"", 1},
        {"a wear list more than configured", l.wearLists, 3, "dress state"},
    };
    // Patches overwrite bytes in a fresh copy and never change its length, so the recorded offsets
    // hold and cases do not affect one another. Some counts are chosen at the edge of 32-bit
    // arithmetic: 0x40000000 switches of 4 bytes make 2^32, which would wrap to 0 if multiplied in
    // 32 bits. The free message count of 2 is refused because two messages need at least 64 bytes
    // each, and fewer than 128 follow the count.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = l.bytes;
        // Writes the value lowest byte first, as the file stores it: 3 becomes 03 00 00 00. With
        // size 1 just the tag character changes.
        for (size_t i = 0; i < c.size; ++i) bytes[c.at + i] = uint8_t(c.value >> (8 * i));
        SceneSlotFile file;
        EXPECT_FALSE(Read(bytes, file)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }

    // The dress state must end exactly at the end of the file, so a single extra zero byte is an
    // error too.
    std::vector<uint8_t> longer = l.bytes;
    longer.push_back(0);
    SceneSlotFile file;
    EXPECT_FALSE(Read(longer, file));
    EXPECT_NE(error.find("1 bytes after the dress state"), std::string::npos) << error;
}

TEST_F(SceneSlotFileTest, WithoutConfiguredCharactersOnlyTheFileItselfIsChecked)
{
    // The listing tool's rules: any count of characters and switch values.
    rules.characters = nullptr;
    // The entry has three switches of value 9, which the configured shapes would refuse both for
    // the count and for the values. The dress state callback is still set, hence the two wear
    // lines.
    const std::vector<uint8_t> bytes = Build(
        "background 0 0 0 0\n"
        "order 1 0 1 9 9 9\n"
        "window 0\nname 0 0 0 0 0 0 0\ntext 0 0 0 0 0 0 0\n"
        "buinfo 0 0 0\nwear\nwear\n");
    // Thumbnail missing from the text: black.
    SceneSlotFile file;
    ASSERT_TRUE(Read(bytes, file)) << error;
    EXPECT_EQ(file.thumbnail, std::vector<uint8_t>(16, 0));
    EXPECT_EQ(file.order[0].switches, (std::vector<int32_t>{9, 9, 9}));
}

TEST_F(SceneSlotFileTest, CaretsAreKeptOnTheLinesRead)
{
    struct Case {
        std::string_view block;
        int32_t column, line;
    } cases[] = {
        {"text 16 20 0 0 99 0 0\nline \"abc\"\n", 3, 0},
        {"text 16 20 0 0 1 7 0\nline \"abc\"\nline \"de\"\n", 1, 1},
        {"text 16 20 0 0 -4 -2 0\nline \"abc\"\n", 0, 0},
        {"text 16 20 0 0 5 5 0\n", 0, 0},
    };
    rules.characters = nullptr;
    for (const Case& c : cases) {
        const std::string text = "window 0\nname 0 0 0 0 0 0 0\n" + std::string(c.block) + "buinfo 0 0 0\nwear\nwear\n";
        SceneSlotFile file;
        ASSERT_TRUE(Read(Build(text), file)) << c.block << error;
        EXPECT_EQ(file.text.caretColumn, c.column) << c.block;
        EXPECT_EQ(file.text.caretLine, c.line) << c.block;
    }
}

TEST(SectionTag, IsItsBytesWithoutTerminator)
{
    ByteWriter out;
    EXPECT_TRUE(WriteSectionTag(out, "--order--"));
    EXPECT_EQ(out.Data(), ToBytes("--order--"));
    ByteReader same(out.Data());
    EXPECT_TRUE(CheckSectionTag(same, "--order--"));
    // Being at the end after the check proves that exactly the tag's bytes were consumed, with no
    // terminator expected.
    EXPECT_TRUE(same.AtEnd());
    ByteReader other(out.Data());
    // The tags differ in the last byte alone, so a comparison that stops early would pass wrongly.
    EXPECT_FALSE(CheckSectionTag(other, "--order-+"));
    // Eight of the nine bytes: a tag cut short must fail and not match as a prefix.
    ByteReader shorter(out.Data().data(), 8);
    EXPECT_FALSE(CheckSectionTag(shorter, "--order--"));
}

TEST_F(SceneSlotFileTest, LinesAndLineCountsStayWithinTheCoordinateLimit)
{
    // Caret and glyph positions are a count times a character size: both
    // within the limit keep the product inside 32 bits.
    const std::string longest(size_t(kSlotCoordinateLimit), 'a');
    std::string manyLines;
    for (int32_t i = 0; i < kSlotCoordinateLimit; ++i) manyLines += "line \"\"\n";
    struct Case {
        std::string block;
        bool read;
    } const cases[] = {
        {"line \"" + longest + "\"\n", true},
        {"line \"" + longest + "a\"\n", false},
        {manyLines, true},
        {manyLines + "line \"\"\n", false},
    };
    rules.characters = nullptr;
    for (const Case& c : cases) {
        const std::string text =
            "window 0\nname 0 0 0 0 0 0 0\ntext 16 20 0 0 0 0 0\n" + c.block + "buinfo 0 0 0\nwear\nwear\n";
        SceneSlotFile file;
        // Build expects the tool to succeed even for the oversized texts, so the refusal has to
        // come from the reader. The block's size is printed instead of its very long content.
        EXPECT_EQ(Read(Build(text), file), c.read) << c.block.size() << " " << error;
        if (!c.read) {
            EXPECT_NE(error.find("out of range"), std::string::npos) << error;
        }
    }
}
