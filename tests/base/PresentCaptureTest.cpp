// Presentation through the real SDL window under the dummy video driver, with
// the window's contents read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include "base/Log.h"
#include "base/MainWindow.h"
#include "base/Singleton.h"
#include "platform/WindowSystem.h"

using namespace platform;

namespace {

class PresentCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProcessWide<MainWindow>::Reset();
        if (!GetWindowSystem().Init()) GTEST_SKIP() << "no video driver";
        mw_ = GetMainWindow();
        const std::string name = "PresentCapture-" + std::to_string(::getpid());
        ASSERT_GE(mw_->CheckSingleInstance(std::u16string(name.begin(), name.end())), 0);
        ASSERT_TRUE(mw_->RegisterWindowClass(101, nullptr));
        ASSERT_NE(mw_->Create(u"capture", 8, 6, SW_SHOW), nullptr);
    }
    void TearDown() override
    {
        if (mw_ && mw_->Handle()) GetWindowSystem().DestroyWindow(mw_->Handle());
        ProcessWide<MainWindow>::Reset();
        SetWindowSystem(nullptr);
    }
    std::vector<uint32_t> Capture(int32_t& w, int32_t& h)
    {
        std::vector<uint32_t> px;
        EXPECT_TRUE(GetWindowSystem().CaptureClient(mw_->Handle(), px, w, h));
        return px;
    }
    MainWindow* mw_ = nullptr;
};

// An 8 x 6 frame, rows bottom-up: the pixel at game (x, y) encodes x and y.
std::vector<uint32_t> Frame()
{
    std::vector<uint32_t> f(8 * 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) f[size_t((5 - y) * 8 + x)] = 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8;
    return f;
}

TEST_F(PresentCapture, OneToOneFrameAppearsTopDown)
{
    mw_->SetDisplayType(1);
    const auto frame = Frame();
    mw_->Present(frame.data(), MakeHeader32(8, 6));
    int32_t w = 0, h = 0;
    const auto px = Capture(w, h);
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 6);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(px[size_t(5 * 8 + 7)] & 0xFFFFFF, uint32_t(7 * 16) << 16 | uint32_t(5 * 16) << 8);
}

TEST_F(PresentCapture, ScaledFrameWithPillarBoxes)
{
    mw_->SetDisplayType(1);
    // A 20 x 12 client: the 16 x 12 view leaves 2 black columns each side.
    GetWindowSystem().SetWindowPos(mw_->Handle(), 0, 0, 20, 12, true, true);
    const auto black = std::vector<uint32_t>(20 * 12, 0xFF000000u);
    mw_->Present(black.data(), MakeHeader32(20, 12), nullptr);   // clears the whole area first
    const auto frame = Frame();
    mw_->Present(frame.data(), MakeHeader32(8, 6));
    int32_t w = 0, h = 0;
    const auto px = Capture(w, h);
    ASSERT_EQ(w, 20);
    ASSERT_EQ(h, 12);
    auto at = [&](int x, int y) { return px[size_t(y * w + x)] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(19, 11), 0u);
    EXPECT_EQ(at(2, 0), 0u);   // game (0, 0)
    // Inside the view: the engine's own nearest scaler, 1:1, rows turned top-down.
    ImageScaler reference;
    reference.SelectFilter(ImageScaler::kFilterNearest);
    const uint32_t* scaled = reference.Scale(16, 12, frame.data(), MakeHeader32(8, 6));
    ASSERT_NE(scaled, nullptr);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(at(2 + x, y), scaled[size_t((11 - y) * 16 + x)] & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(at(17, 11), uint32_t(7 * 16) << 16 | uint32_t(5 * 16) << 8);
}

TEST_F(PresentCapture, RendererUnavailableUnderTheDummyDriver)
{
    mw_->SetDisplayType(3);
    EXPECT_EQ(mw_->DisplayType(), 2);
    EXPECT_EQ(mw_->GetCanvas(), nullptr);
}

// Invalidating the window erases it, as the window's black background would:
// bars that open up when the game turns wider do not keep the old picture.
TEST_F(PresentCapture, InvalidatingClearsTheBarsOfAnEarlierPicture)
{
    mw_->SetDisplayType(1);
    mw_->EnterFullScreen(SW_SHOW);
    Rect client;
    ASSERT_TRUE(GetWindowSystem().GetClientRect(mw_->Handle(), client));
    ASSERT_EQ(client.right * 3, client.bottom * 4) << "a 4:3 monitor";
    ASSERT_TRUE(mw_->SetGameSize(16, 12));
    const std::vector<uint32_t> white(16 * 12, 0xFFFFFFFFu);
    mw_->Present(white.data(), MakeHeader32(16, 12));
    ASSERT_TRUE(mw_->SetGameSize(16, 9));
    GetWindowSystem().InvalidateWindow(mw_->Handle());
    const std::vector<uint32_t> red(16 * 9, 0xFFFF0000u);
    mw_->Present(red.data(), MakeHeader32(16, 9));
    int32_t w = 0, h = 0;
    const auto px = Capture(w, h);
    ASSERT_EQ(w, client.right);
    Rect view;
    ASSERT_TRUE(mw_->GetViewRect(view));
    ASSERT_GT(view.top, 0);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(px[size_t(h - 1) * size_t(w) + size_t(w - 1)] & 0xFFFFFF, 0u);
    EXPECT_EQ(px[size_t(view.top) * size_t(w)] & 0xFFFFFF, 0xFF0000u);
}

// The pointer put at a game position is read back there, also where the
// video driver knows no desktop-wide pointer position.
TEST_F(PresentCapture, CursorComesBackWhereItWasPut)
{
    mw_->SetDisplayType(1);
    for (Point g : {Point{3, 2}, Point{0, 0}, Point{7, 5}}) {
        ASSERT_TRUE(mw_->SetCursorGamePos(g));
        Point back;
        ASSERT_TRUE(mw_->GetCursorGamePos(back));
        EXPECT_EQ(back, g);
    }
}

} // namespace
