/*
 * The code under test keeps its state in process-wide singletons, so ResetAll runs both before and
 * after a test, and nothing leaks in either direction. The helpers write into those same
 * singletons or into the temporary folder, which is the working directory for the whole test.
 * SetUp and Screen use the same 160 x 120 size, so drawn targets match the configured screen.
 */
#pragma once
// A game folder for the window tests: pictures written as raw "VKS-Graphics"
// files under graphics/, the configuration fed as text, a manual clock, and
// fresh system parameters, window manager and window hooks for every test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Config.h"
#include "base/DIB.h"
#include "base/GraphicsUtil.h"
#include "base/ImageFixtures.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "platform/Clock.h"
#include "scene/CameraController.h"
#include "scene/WindowEnvironment.h"
#include "scene/WindowManager.h"
#include "support/ScriptImage.h"
#include "support/TestSupport.h"

class WindowFixture : public ::testing::Test {
protected:
    TempDir game;
    ScopedCurrentDir cwd{game.path()};
    platform::ManualClock clock;
    // Declared after clock, so it is destroyed first and the manual clock is never left installed
    // once gone.
    platform::ScopedClock useClock{clock};
    std::vector<std::u16string> sounds;

    void SetUp() override
    {
        ResetAll();
        // Starts well above zero, so a window whose last-shown time is still 0 has already
        // outlasted a delay such as 500 ms.
        clock.SetMilliseconds(100000);
        CSystemParameter& sp = GetSystemParameter();
        sp.screenWidth = 160;
        sp.screenHeight = 120;
        SetGraphicsScreenSize(160, 120);
        // The callback captures this fixture; ResetAll in TearDown drops it before the fixture is
        // destroyed.
        GetWindowEnvironment().playSystemSound = [this](std::u16string_view name) { sounds.emplace_back(name); };
    }
    void TearDown() override
    {
        ResetAll();
        SetGraphicsScreenSize(800, 600);
    }
    static void ResetAll()
    {
        // Goes first, so registered windows are destroyed before the other singletons are reset.
        ProcessWide<UWindowManager>::Reset();
        ProcessWide<WindowEnvironment>::Reset();
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<CameraController>::Reset();
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<ConfigStore>::Reset();
    }

    // A w x h picture of one ARGB colour.
    void Picture(const std::u16string& name, int32_t w, int32_t h, uint32_t argb) const
    {
        std::vector<uint8_t> px;
        for (int32_t i = 0; i < w * h; ++i) {
            // Lowest byte first, giving blue, green, red, alpha: 0xFFFF0000 is written as 00 00 FF
            // FF.
            px.push_back(uint8_t(argb));
            px.push_back(uint8_t(argb >> 8));
            px.push_back(uint8_t(argb >> 16));
            px.push_back(uint8_t(argb >> 24));
        }
        game.Write(u"graphics/" + name + u".vks", GraphicsFixture(w, h, 0, 0, 0, px).Build());
    }
    // A failed ASSERT returns only from this helper; the calling test is marked failed but carries
    // on.
    static void Config(std::string_view text) { ASSERT_TRUE(ParseConfigText(GetConfigStore(), text)); }
    // A running script whose "@" variables are the names given.
    static void ScriptWithVariables(const std::vector<std::u16string>& names)
    {
        // The names fill the third list, and their order gives the index in GlobalVars(): the
        // first name is variable 0.
        ASSERT_TRUE(GetSystemParameter().script.InitFromBytes(MinimalScriptImage({{u"boot"}, {}, names, {}, {}, {}, {}})));
    }
    static void Cursor(int32_t x, int32_t y)
    {
        GetSystemParameter().cursorX = x;
        GetSystemParameter().cursorY = y;
    }
    static UDIB Screen(uint32_t argb)
    {
        UDIB s;
        s.CreateFilled(160, 120, argb);
        return s;
    }
    static uint32_t Px(const UDIB& image, int32_t x, int32_t y) { return *image.PixelAt(x, y); }
    static bool SamePixels(const UDIB& a, const UDIB& b)
    {
        if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
        for (int32_t y = 0; y < a.Height(); ++y)
            for (int32_t x = 0; x < a.Width(); ++x)
                if (Px(a, x, y) != Px(b, x, y)) return false;
        return true;
    }
};
