/*
 * Checks the cgdat tool, which turns a text of groups, pages, entries and names into a cg.dat file
 * and back. The built file is loaded through CCGGallery, which ties the tool to the gallery
 * reader, and its listing is built again to prove that nothing got lost. Refused texts go straight
 * to BuildCgDat, while a cut file goes through the command.
 */
#include <gtest/gtest.h>

#include "core/Gallery.h"
#include "support/TestSupport.h"
#include "tools/lib/CgDat.h"

namespace {

// A dash marks an empty list and a bar separates variants, so entry 3 has two of them. In a name
// line the # belongs to the name.
constexpr std::string_view kSource =
    "# two groups\n"
    "group\n"
    "  page\n"
    "    entry 0 : 0\n"
    "    entry 3 : 1 2 : 1 | 2 3\n"
    "  page\n"
    "    entry 1 : - : -\n"
    "group\n"
    "  page\n"
    "name *タイトル\n"
    "name ev01:a # not a comment\n"
    "name ev02\n";

} // namespace

TEST(CgDatTool, BuildsTheFileAndShowsItBack)
{
    TempDir dir;
    dir.Write(u"cg.txt", kSource);
    std::string out;
    const std::string tool = VKXX_TOOL_PATH;
    ASSERT_EQ(RunCommand(tool + " cgdat build " + dir.native() + "/cg.txt " + dir.native() + "/cg.dat 2>&1", &out), 0) << out;
    CCGGallery gallery;
    ASSERT_TRUE(gallery.Load((dir / u"cg.dat").c_str()));
    ASSERT_EQ(gallery.GroupCount(), 2);
    EXPECT_EQ(gallery.PageCount(1), 1);
    EXPECT_EQ(gallery.GetVariantEntry(0, 0, 1)->variants.size(), 2u);
    EXPECT_EQ(std::u16string(gallery.NameText(0)), u"タイトル");
    EXPECT_EQ(std::u16string(gallery.NameText(1)), u"ev01:a # not a comment");

    // Standard error stays out of the capture here, because out is built again below.
    ASSERT_EQ(RunCommand(tool + " cgdat show " + dir.native() + "/cg.dat", &out), 0);
    // The remark after an entry gives its index in the page, then the texts of its names 1 and 2.
    EXPECT_NE(out.find("    entry 3 : 1 2 : 1 | 2 3  # 1 ev01:a # not a comment ev02\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  page  # 0.1, 1 entries\n    entry 1 : - : -  # 0\n"), std::string::npos) << out;
    // The listing builds the same bytes again.
    std::vector<uint8_t> again;
    std::string error;
    ASSERT_TRUE(BuildCgDat(out, again, error)) << error;
    EXPECT_EQ(again, ReadBytes(dir / u"cg.dat"));
}

TEST(CgDatTool, RefusesBadInput)
{
    struct Case {
        std::string_view text;
        std::string_view error;
    } cases[] = {
        {"page\n", "line 1: page before any group"},
        {"group\nentry 0\n", "line 2: entry before any page"},
        {"group\npage\nentry 256\n", "line 3: an entry needs one flag"},
        {"group\npage\nentry 0 : x\n", "line 3: bad name index"},
        {"group\npage\nentry 0 : 1 : 2 : 3\n", "too many ':'"},
        {"pages\n", "line 1: unknown item 'pages'"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(BuildCgDat(c.text, bytes, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    TempDir dir;
    dir.Write(u"cut.dat", std::string_view("\x01\x01", 2));
    std::string out;
    EXPECT_NE(RunCommand(std::string(VKXX_TOOL_PATH) + " cgdat show " + dir.native() + "/cut.dat 2>&1", &out), 0);
    EXPECT_NE(out.find("not a whole cg.dat file"), std::string::npos) << out;
}

TEST(CgDatTool, NamesKeepTheirBlanks)
{
    // A name is the rest of its line, blanks at either end included.
    std::vector<uint8_t> bytes, again;
    std::string error, listing;
    // One blank after the word name is the separator and the rest is kept, so two blanks before b
    // leave one. The \r goes with the line end, and blanks in front of the word name are dropped.
    ASSERT_TRUE(BuildCgDat("name a \r\n  name  b\t\n", bytes, error)) << error;
    std::vector<GalleryGroup> groups;
    std::vector<GalleryName> names;
    ASSERT_TRUE(ParseGalleryData(bytes.data(), bytes.size(), groups, names));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].name, u"a ");
    EXPECT_EQ(names[1].name, u" b\t");
    ASSERT_TRUE(ShowCgDat(bytes, listing));
    ASSERT_TRUE(BuildCgDat(listing, again, error)) << error;
    EXPECT_EQ(again, bytes);
}
