/*
 * Checks the save tool, which lists a slot file or the system data part by part and reports the
 * place of the first bad byte. The files come from the game core itself: SaveGame or
 * SaveSystemData writes them and the tests read the bytes back. The walk depends on a SaveLayout
 * that is handed in, so StageLayout has to agree with what the stage's game writes.
 */
#include <gtest/gtest.h>

#include "core/CoreStage.h"
#include "platform/Text.h"
#include "tools/lib/SaveFile.h"

namespace {

// The stage's game has no windows and no camera part.
SaveLayout StageLayout()
{
    SaveLayout layout;
    layout.windows = 0;
    layout.camera = false;
    return layout;
}

class SaveCommandTest : public CoreStage {};

TEST_F(SaveCommandTest, ShowsASlotPartByPartAndFindsTheFirstBadByte)
{
    // The listing must report these 8 bytes as the thumbnail size below.
    core.thumbnailPixels.assign(8, 0);
    ASSERT_TRUE(core.SaveGame(1));
    const std::vector<uint8_t> file = SlotBytes(1);
    std::string listing, error;
    size_t bad = 0;
    ASSERT_TRUE(ShowSlotFile(file, StageLayout(), listing, error, bad)) << error << "\n" << listing;
    for (const char* text : {"size = 600 (thumbnail 8 bytes)", "register 0 = 7", "[layers]", "name = \"*FF0000FF\"",
                             "background voices: 1 x 8 bytes", "[chart]"})
        EXPECT_NE(listing.find(text), std::string::npos) << text << "\n" << listing;

    // Cut short anywhere, the walk stops no later than the cut.
    for (size_t n : {size_t(10), size_t(40), size_t(700), file.size() - 20}) {
        // A fresh string for each cut keeps the whole listing above untouched.
        std::string cutListing;
        EXPECT_FALSE(ShowSlotFile(std::vector<uint8_t>(file.begin(), file.begin() + ptrdiff_t(n)), StageLayout(),
                                  cutListing, error, bad))
            << n;
        EXPECT_LE(bad, n);
    }
}

// Cut-ins carry the animated part's record after the object's, as parts do.
TEST_F(SaveCommandTest, ShowsEveryKindOfLayer)
{
    CVKXXObjectManagerBasic& layers = GetObjectManager();
    ASSERT_TRUE(layers.CreateLayer(kLayerParts, u"white", 1, 2, 0));
    ASSERT_TRUE(layers.CreateLayer(kLayerCutin, u"*8000FF00", 5, 6, 0));
    ASSERT_TRUE(layers.AddFilterNode(1, 0, 0, 0));
    ASSERT_TRUE(layers.CreateLayer(kLayerButton, u"white", 2, 2, 0));
    ASSERT_TRUE(layers.CreateLayer(kLayerBottom, u"black", 40, layers.CountLayers() + 2, 0));
    ASSERT_TRUE(core.SaveGame(1));
    std::string listing, error;
    size_t bad = 0;
    // Success means the walk got through the records of the layers made above without meeting a
    // bad byte.
    EXPECT_TRUE(ShowSlotFile(SlotBytes(1), StageLayout(), listing, error, bad)) << error << "\n" << listing;
    EXPECT_NE(listing.find("name = \"*8000FF00\""), std::string::npos) << listing;
}

TEST_F(SaveCommandTest, ShowsTheSystemData)
{
    ASSERT_TRUE(core.SaveSystemData());
    const std::vector<uint8_t> file = ReadBytes(dir / u"save/common.dat");
    std::string listing, error;
    size_t bad = 0;
    SaveLayout layout = StageLayout();
    bool whole = false;
    // The number of voice entries is tried from 0 to 15 until the file reads whole. The increment
    // also runs after the hit, so when 3 fits, voiceEntries is 4 after the loop.
    for (layout.voiceEntries = 0; layout.voiceEntries < 16 && !whole; ++layout.voiceEntries) {
        // Drops what a failed try has listed.
        listing.clear();
        whole = ShowSystemDataFile(file, layout, listing, error, bad);
    }
    ASSERT_TRUE(whole) << error << "\n" << listing;
    EXPECT_NE(listing.find("text speed = 0.5"), std::string::npos) << listing;
    EXPECT_FALSE(ShowSystemDataFile(std::vector<uint8_t>(file.begin(), file.begin() + 50), layout, listing, error, bad));
    EXPECT_LE(bad, 50u);
}

TEST_F(SaveCommandTest, CommandExitsWithOneOnADamagedFile)
{
    ASSERT_TRUE(core.SaveGame(1));
    const std::string tool = VKXX_TOOL_PATH;
    const std::string path = Utf8FromWide(dir / u"save/no001");
    std::string out;
    // The options --windows 0 and --no-camera tell the command what StageLayout tells the direct
    // calls.
    EXPECT_EQ(RunCommand(tool + " save show --windows 0 --no-camera " + path, &out), 0) << out;
    EXPECT_NE(out.find("[summary]"), std::string::npos);
    std::vector<uint8_t> file = SlotBytes(1);
    file.resize(100);
    dir.Write(u"cut", file);
    EXPECT_EQ(RunCommand(tool + " save show " + Utf8FromWide(dir / u"cut") + " 2>/dev/null", &out), 1);
}

} // namespace
