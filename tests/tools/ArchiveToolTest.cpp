/*
 * Tests the archive commands from both sides: packed files must equal bytes laid out by
 * ArchiveBytes and must load through the resource manager, and bad input must end in a message and
 * a failing status. The tool runs as a separate process, so the tests share nothing with it but
 * files and its output.
 */
#include <gtest/gtest.h>

#include "base/ArchiveBytes.h"
#include "base/ResourceManager.h"
#include "platform/Text.h"
#include "support/TestSupport.h"

namespace {

std::string Tool(const std::string& args) { return std::string(VKXX_TOOL_PATH) + " " + args + " 2>&1"; }

} // namespace

TEST(ArchiveTool, EveryVersionRoundTripsAndLoads)
{
    TempDir dir;
    // The four files cover a plain picture, a non-ASCII name in a subfolder, a link and a hidden
    // file. The archive keeps names without their folder and leaves the hidden file out, so three
    // entries are expected.
    dir.Write(u"src/bg01.png", "picture");
    dir.Write(u"src/sub/\u30c6.ogg", "sjis-name");
    dir.Write(u"src/alias.link", "bg01\n");
    dir.Write(u"src/.hidden", "skipped");
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        const std::string archive = dir.native() + "/graphics" + std::to_string(version) + ".vka";
        ASSERT_EQ(RunCommand(Tool("pack --version " + std::to_string(version) + " " + archive + " " + dir.native() + "/src")), 0);
        // The same bytes as the independently laid out fixture.
        EXPECT_EQ(ReadBytes(WideFromUtf8(archive)),
                  ArchiveBytes(uint16_t(version), {{"alias.link", "bg01\n"}, {"bg01.png", "picture"}, {"\x83\x65.ogg", "sjis-name"}}));
        std::string out;
        ASSERT_EQ(RunCommand(Tool("list " + archive), &out), 0);
        // Name, offset and size, with the data packed without gaps: 16 + 5 = 21 and 21 + 7 = 28.
        // The offsets are the same for the three versions. The last name is stored as two bytes
        // but listed in UTF-8.
        EXPECT_EQ(out, "alias.link\t16\t5\nbg01.png\t21\t7\n\u30c6.ogg\t28\t9\n");
        const std::string extracted = dir.native() + "/out.bin";
        ASSERT_EQ(RunCommand(Tool("extract " + archive + " \u30c6.ogg " + extracted)), 0);
        EXPECT_EQ(ReadBytes(WideFromUtf8(extracted)), ToBytes("sjis-name"));
    }
    // The manager looks in the working folder, which now holds the three archives made by the
    // loop.
    ScopedCurrentDir cwd(dir.path());
    CResourceManager m;
    for (const char16_t* name : {u"bg01", u"alias", u"\u30c6"}) {
        int64_t size = 0;
        EXPECT_NE(m.GetImage(name, size), nullptr) << Utf8FromWide(name);
    }
    // bg01 is in all three archives, and the one with the highest number is expected to win.
    EXPECT_EQ(m.Search(ResourceCategory::Graphics, u"bg01")->path, u"graphics3.vka");
}

TEST(ArchiveTool, BadInputGivesAMessageAndFailure)
{
    TempDir dir;
    // The name is 40 bytes long, over the limit of 30 that the version 2 case expects to be
    // reported.
    dir.Write(u"src/this-name-is-much-longer-than-thirty.png", "x");
    auto cut = ArchiveBytes(2, {{"a.png", "aa"}, {"b.png", "bb"}});
    cut.resize(cut.size() - 3);
    dir.Write(u"cut.vka", cut);
    dir.Write(u"junk.vka", "junk");
    // big.png has no data but claims 999 bytes from offset 16, far beyond the end of this small
    // file. The cases below expect list to report it and extract to refuse it with the same
    // message as an unknown name.
    dir.Write(u"range.vka", ArchiveBytes(1, {{"ok.png", "ok"}, {"big.png", "", 16u, 999u}}));
    const std::string d = dir.native();
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"pack --version 2 " + d + "/o.vka " + d + "/src", "longer than 30 bytes"},
        {"pack --version 3 " + d + "/o.vka " + d + "/nofolder", "is not a folder"},
        {"pack --version 7 " + d + "/o.vka " + d + "/src", "version must be 1, 2 or 3"},
        {"pack " + d + "/o.vka", "usage"},
        {"list " + d + "/cut.vka", "truncated"},
        {"list " + d + "/junk.vka", "is not an archive"},
        {"list " + d + "/none.vka", "cannot open"},
        {"list " + d + "/range.vka", "runs past the end"},
        {"extract " + d + "/range.vka big.png " + d + "/x", "no readable entry"},
        {"extract " + d + "/range.vka nothing " + d + "/x", "no readable entry"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_NE(RunCommand(Tool(c.args), &out), 0) << c.args;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
    }
    // Four of the cases name o.vka as their target; a refused pack must not leave data there.
    EXPECT_TRUE(ReadBytes(dir / u"o.vka").empty());
}
