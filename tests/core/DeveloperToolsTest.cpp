/*
 * Checks the developer aids: measuring message text against the line length, recognising resource
 * names, the debug monitor when its library is absent, and the scene dump. The first three need no
 * running game; the dump uses the two layers that CoreStage creates.
 */
#include <gtest/gtest.h>

#include "core/CoreStage.h"
#include "core/DeveloperTools.h"

namespace {

TEST(LineLengthCheck, CountsWideCharactersNamesAndWraps)
{
    struct Case {
        std::u16string_view text;
        int32_t lineLength;
        std::u16string_view prohibited;
        int32_t lines, width;
    };
    // The width is that of the last line: with two per line, "あいう" leaves one character on line
    // two. The \A pair counts as five, so with one wide character it makes 6, while \x counts as
    // nothing.
    const Case cases[] = {
        {u"あいう", 2, u"", 2, 1},
        {u"abcdefghijklmnopqrstuvwxyz", 2, u"", 1, 0},   // ASCII never wraps
        {u"\\Aあ", 10, u"", 1, 6},
        {u"あ\\nい", 10, u"", 2, 1},
        {u"あい。う", 2, u"。", 2, 1},                   // the stop stays on the full line
        {u"\\xあ", 10, u"", 1, 1},
    };
    for (const Case& c : cases) {
        const LineMeasure m = MeasureTextLines(c.text, c.lineLength, c.prohibited);
        EXPECT_EQ(m.lines, c.lines) << int(&c - cases);
        EXPECT_EQ(m.width, c.width) << int(&c - cases);
    }
}

TEST(ResourceCheck, RecognisesBustupNames)
{
    EXPECT_TRUE(IsBustupResourceName(u"bu01d123a05"));
    // Each name breaks the accepted form in one place: a wrong letter, an upper-case letter, a
    // missing digit, a wrong prefix, an extra digit.
    for (const char16_t* name : {u"bu01x123a05", u"bu01d123A05", u"bu01d12a05", u"bx01d123a05", u"bu01d123a050"})
        EXPECT_FALSE(IsBustupResourceName(name));
}

TEST(DebugMonitor, WithoutTheLibraryEveryFeedDoesNothing)
{
    CreateDebugMonitor();
    EXPECT_EQ(GetDebugMonitor(), nullptr);
    EXPECT_FALSE(SendMonitorValue(u"w", u"v", nullptr));
    EXPECT_FALSE(SendMonitorTexts(u"a", u"b"));
    UDIB screen;
    EXPECT_FALSE(DebugReport(screen));
}

class SceneDumpTest : public CoreStage {};

TEST_F(SceneDumpTest, DumpsABackgroundWithStatesAndItsLayers)
{
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    EXPECT_EQ(SceneDumpLine(layers), u"");   // a single-state background is not dumped
    layers.GetLayerNode(0)->object->Image().SetCellCount(2);
    EXPECT_EQ(SceneDumpLine(layers), u"bg \"white\", \"*FF0000FF\"");
    ASSERT_TRUE(DumpScene(layers));
    const std::vector<uint8_t> file = ReadBytes(dir / u"cg_room.txt");
    ASSERT_GE(file.size(), 4u);
    // The file is little-endian UTF-16: the byte order mark FF FE, then the low byte of the "b" in
    // "bg".
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xFE);
    EXPECT_EQ(file[2], 'b');
}

} // namespace
