/*
 * Runs the tool's cfg and tree commands on small texts and compares the printed values, or the
 * exit status and message for bad input. RunOnFile puts the text in a temporary file and hands
 * back the status; ExpectFailure builds on it for the error cases.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

// Runs "vkxx-tool COMMAND FILE" on a file that holds `text`; stdout and stderr
// go to out.
int RunOnFile(const char* command, std::string_view text, std::string* out)
{
    TempDir dir;
    dir.Write(u"input.txt", text);
    // The status is computed before dir is destroyed, so the command still finds its file.
    return RunCommand(std::string(VKXX_TOOL_PATH) + " " + command + " " + dir.native() + "/input.txt 2>&1", out);
}

void ExpectFailure(const char* command, std::string_view text, const std::string& message)
{
    std::string out;
    EXPECT_NE(RunOnFile(command, text, &out), 0);
    EXPECT_NE(out.find(message), std::string::npos) << out;
}

} // namespace

TEST(ToolCommands, CfgPrintsTypedValues)
{
    std::string out;
    ASSERT_EQ(RunOnFile("cfg", "; settings\n[main window]\nwidth = 800-100\nscale = 1.5\nmask = 0x20\n[s]\nflag = true\n", &out), 0) << out;
    // Keys come out sorted, unlike the source. The int of 800-100 is worked out to 700 while
    // unsigned and real stop at 800; the word true is 0 as a number and false as a bool.
    EXPECT_EQ(out,
              "[main window]\n"
              "mask = \"0x20\" int 32 unsigned 32 real 0 bool true\n"
              "scale = \"1.5\" int 1 unsigned 1 real 1.5 bool true\n"
              "width = \"800-100\" int 700 unsigned 800 real 800 bool true\n"
              "[s]\n"
              "flag = \"true\" int 0 unsigned 0 real 0 bool false\n");
}

TEST(ToolCommands, CfgFailsOnBadFiles)
{
    ExpectFailure("cfg", "[s]\na = 1\nkey = x=\n", "input.txt:3: value ends with '='");
    std::string out;
    EXPECT_NE(RunCommand(std::string(VKXX_TOOL_PATH) + " cfg /nonexistent/missing.cfg 2>&1", &out), 0);
    EXPECT_NE(out.find("cannot open"), std::string::npos) << out;
}

TEST(ToolCommands, TreePrintsCanonicalDump)
{
    std::string out;
    ASSERT_EQ(RunOnFile("tree", "; layout\n{\n  name: \"menu\" + \"_a\"\n  pos: [10, 20 * 2]\n  on: true\n}\n", &out), 0) << out;
    // Members keep their source order here, and object and array lines carry the number of their
    // children.
    EXPECT_EQ(out,
              "$ object 3\n"
              "$.name string \"menu_a\"\n"
              "$.pos array 2\n"
              "$.pos[0] number 10\n"
              "$.pos[1] number 40\n"
              "$.on bool true\n");
}

TEST(ToolCommands, TreeFailsOnBadDocuments)
{
    ExpectFailure("tree", "{\n  a: 1\n  b: \"x\" * 2\n}\n", "input.txt:3: operand of the wrong type");
    ExpectFailure("tree", "{ a: [1, 2\n", "input.txt:2: missing ']'");
}
