/*
 * Checks what the screen tests rely on in ScreenHarness: files written through it are found by
 * name, the confirm button starts released, and frames reach a screen only while the flags show
 * one as open. The last test uses a small screen that counts its updates and can refuse to open.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/GraphicsUtil.h"
#include "base/ValueTree.h"
#include "core/ScreenStateFlags.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"
#include "screens/ScreenRegistry.h"
#include "support/ScreenHarness.h"

namespace {

// Opens only while allowed; counts its updates.
class CountingScreen : public ISystemScreen {
public:
    bool Open(int32_t id, UDIB* snapshot, UDIB* canvas, UDIB* backdrop) override
    {
        // Refusing before BeginOpen leaves the base class without an opening, which is the state
        // the last test needs.
        if (!opens) return false;
        BeginOpen(id, snapshot, canvas, backdrop);
        return true;
    }
    bool Update(UDIB&) override
    {
        ++updates;
        return true;
    }
    bool Decide() override { return true; }

    bool opens = true;
    int updates = 0;
};

} // namespace

TEST(ScreenHarnessTest, LayoutFilesAndDocumentsAreFoundByName)
{
    ScreenHarness h;
    h.WriteDocument(u"status_layout", "{ base: \"status_base\" mode: [1, 2] }");
    ValueDocument doc;
    ASSERT_TRUE(doc.LoadResource(u"status_layout"));
    const ValueNode* base = FindValueChildOfType(doc.Root(), "base", kValueString);
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->value.text, "status_base");

    // A picture written after the first lookup is found as well.
    UDIB image;
    // This lookup has to fail first: if the miss were remembered, the same name would still fail
    // after the picture is written.
    EXPECT_FALSE(LoadImageByName(u"late", image));
    h.WriteSolid(u"late", 4, 4, 0xFF102030);
    EXPECT_TRUE(LoadImageByName(u"late", image));

    h.WriteFile(u"save/no001", std::string_view("slot"));
    platform::File file;
    ASSERT_TRUE(file.Open(u"save/no001", platform::File::Mode::Read));
    EXPECT_EQ(file.Size(), 4);
}

TEST(ScreenHarnessTest, ConfirmInputStartsReleased)
{
    {
        // The inner scope destroys this harness with the button still held. The key state is read
        // through a global function, so the next harness must start it afresh.
        ScreenHarness h;
        EXPECT_FALSE(platform::IsKeyDown(platform::VK_LBUTTON));
        h.HoldConfirm(true);
        EXPECT_TRUE(platform::IsKeyDown(platform::VK_LBUTTON));
    }
    ScreenHarness next;
    EXPECT_FALSE(platform::IsKeyDown(platform::VK_LBUTTON));
}

TEST(ScreenHarnessTest, FramesRunOnlyWhileTheFlagsShowAScreen)
{
    ScreenHarness h;
    auto first = std::make_unique<CountingScreen>();
    auto failing = std::make_unique<CountingScreen>();
    // Plain pointers are taken before the registry becomes the owner; they stay valid while it
    // keeps the screens.
    CountingScreen* open = first.get();
    CountingScreen* refused = failing.get();
    refused->opens = false;
    ASSERT_TRUE(h.registry.Register(kScreenConfig, std::move(first)));
    ASSERT_TRUE(h.registry.Register(kScreenStatus, std::move(failing)));
    ASSERT_TRUE(h.Open(kScreenConfig));
    EXPECT_TRUE(h.Frame());
    EXPECT_EQ(open->updates, 1);

    // A screen whose reopening fails is current but not open: the core
    // leaves it alone.
    h.registry.SwitchTo(kScreenStatus);
    EXPECT_EQ(h.registry.Current(), refused);
    EXPECT_EQ(h.OpenScreenId(), 0);
    EXPECT_FALSE(h.Frame());
    EXPECT_EQ(refused->updates, 0);
}
