/*
 * Checks the action listing at two levels: by running the built tool as a command, for its text
 * and exit status, and by calling ShowActionFile directly. The commands add 2>&1 because
 * RunCommand collects standard output alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"
#include "tools/lib/ActionListing.h"

TEST(ActionTool, ListsTheLayerAndItsMergedFrames)
{
    TempDir dir;
    dir.Write(u"walk.txt", std::string_view("<layer fps=\"30\" end=\"20\" anchor=\"0.5 1\" continue=\"true\">\n"
                                            "  <frame no=\"0\" pos=\"0,0\" opacity=\"0\"/>\n"
                                            "  <frame no=\"10\" z_angle=\"45\" view=\"0 0 32 32\"/>\n"
                                            "  <frame no=\"10\" scale=\"150\" layer=\"2\"/>\n"
                                            "  <frame no=\"20\" pos=\"120, -8\" opacity=\"100\"/>\n"
                                            "</layer>\n"));
    const std::string path = dir.native() + "/walk.txt";
    std::string out;
    ASSERT_EQ(RunCommand(std::string(VKXX_TOOL_PATH) + " action show " + path + " 2>&1", &out), 0) << out;
    // The two entries numbered 10 become one line holding the attributes of both. Percentages are
    // listed as factors, so scale 150 shows as 1.5 and opacity 100 as 1. Attributes the layer did
    // not give, such as begin and count, appear with their defaults, while a frame lists just what
    // was set.
    EXPECT_EQ(out, "layer " + path +
                       " fps=30 begin=0 end=20 count=1 anchor=0.5,1 takeover=false continue=true"
                       " layerIncremental=false surface=0,0\n"
                       "frame 0: pos=0,0 opacity=0\n"
                       "frame 10: scale=1.5 z_angle=45 view=0,0,32,32 layer=2\n"
                       "frame 20: pos=120,-8 opacity=1\n");
}

TEST(ActionTool, GivesTheReasonAndLineOfARefusal)
{
    TempDir dir;
    dir.Write(u"bad.txt", std::string_view("<layer fps=\"29.97\">\n<frame no=\"1e12\"/>\n</layer>\n"));
    const std::string path = dir.native() + "/bad.txt";
    std::string out;
    EXPECT_EQ(RunCommand(std::string(VKXX_TOOL_PATH) + " action show " + path + " 2>&1", &out), 1);
    EXPECT_EQ(out, "vkxx-tool: " + path + ": line 2: number does not fit 32 bits\n");
    std::string missing, usage;
    // For a missing file only the exit status is checked, not the wording.
    EXPECT_EQ(RunCommand(std::string(VKXX_TOOL_PATH) + " action show " + dir.native() + "/none.txt 2>&1", &missing), 1);
    EXPECT_EQ(RunCommand(std::string(VKXX_TOOL_PATH) + " action list x 2>&1", &usage), 1);
    EXPECT_EQ(usage, "vkxx-tool: usage: action show FILE\n");

    std::string listing, error;
    EXPECT_FALSE(ShowActionFile("f", "<layer fps=\"0\"></layer>", listing, error));
    // The library's error has neither the tool's prefix nor the file name "f"; the command adds
    // those itself.
    EXPECT_EQ(error, "line 1: fps must be above 0");
}
