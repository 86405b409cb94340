// The save and load screen on the real core: a slot saved through the save
// screen is listed from the file the core wrote, and loads back through the
// load screen.
#include <gtest/gtest.h>

#include "base/Config.h"
#include "core/CoreStage.h"
#include "screens/DataManager.h"

namespace {

class CoreSaveScreenTest : public CoreStage {
protected:
    void SetUp() override
    {
        CoreStage::SetUp();
        const std::string layout = "[data screen]\n"
                                   "page max = 1\n"
                                   "data slots = 4\n"
                                   "page button0 = *FF010101, 3, 0, 0\n"
                                   "slot0 pos = 0, 0\nslot1 pos = 8, 0\nslot2 pos = 16, 0\nslot3 pos = 24, 0\n";
        ConfigParseError error;
        ASSERT_TRUE(ParseConfigText(GetConfigStore(), layout, &error)) << error.reason;
        auto owned = std::make_unique<UDataManager>();
        dm = owned.get();
        ASSERT_TRUE(core.screens.Register(kScreenSave, std::move(owned)));
        ASSERT_TRUE(core.screens.Register(kScreenLoad, *dm));
    }
    // The decide action on an element of the open screen.
    void DecideOn(int32_t code)
    {
        dm->SetHitCode(code);
        core.ScreenDecide(false);
    }
    UDataManager* dm = nullptr;
};

TEST_F(CoreSaveScreenTest, SaveIntoSlotThreeThroughTheScreenAndLoadItBack)
{
    CSystemParameter& sp = GetSystemParameter();
    ASSERT_EQ(core.OpenScreen(kScreenSave), 0);
    ASSERT_TRUE(dm->Records()[3].IsEmpty());
    DecideOn(3);
    ASSERT_TRUE(platform::FileExists(sp.SlotPath(3)));
    EXPECT_EQ(sp.lastSlot, 3);
    // Reopened on the new file: listed with its date and registers.
    EXPECT_EQ(GetScreenStateFlags().OpenScreenId(), kScreenSave);
    const SlotRecord& saved = dm->Records()[3];
    EXPECT_FALSE(saved.IsEmpty());
    EXPECT_EQ(saved.fileNumber, 3);
    EXPECT_EQ(saved.summary.register0, 7);
    EXPECT_EQ(saved.summary.register1, -3);
    EXPECT_EQ(dm->SortEntries()[3].key, SlotKey(saved.summary.date, saved.summary.time));
    EXPECT_GT(dm->SortEntries()[3].key, 0);

    const std::vector<uint8_t> before = GameState();
    ChangeGame();
    sp.gameState = 1;
    DecideOn(kResultToLoad);
    ASSERT_EQ(GetScreenStateFlags().OpenScreenId(), kScreenLoad);
    DecideOn(3);
    EXPECT_FALSE(GetScreenStateFlags().IsScreenOpen());
    EXPECT_EQ(*sp.script.ReferRegister(0), 7);
    EXPECT_EQ(GameState(), before);
}

} // namespace
