#pragma once
// The demo game that the build makes (the demo-game target) for the tests:
// a private copy of its folder, and its sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Config.h"
#include "base/DIB.h"
#include "base/MainWindow.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/SystemParameter.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowManager.h"
#include "support/TestSupport.h"

// Copies the built demo game into the folder (the tests write saves there).
inline void CopyDemoGame(const TempDir& into)
{
    std::filesystem::copy(VKXX_DEMO_DIR, into.native(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// The engine's objects in the test's own process over a private copy of the
// game folder, which is the current folder while the test runs.
class DemoGameFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        CopyDemoGame(game);
        Reset();
    }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        ProcessWide<UWindowManager>::Reset();
        ProcessWide<ScreenCompositor>::Reset();
        ProcessWide<CSystemParameter>::Reset();
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<ConfigStore>::Reset();
        ProcessWide<MainWindow>::Reset();
    }
    TempDir game;
    ScopedCurrentDir cd{game.path()};
};

// A source file of demo/ (UTF-8).
inline std::string ReadDemoSource(const std::string& relative)
{
    std::ifstream in(std::string(VKXX_SOURCE_DIR) + "/demo/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A pixel of a capture as red, green and blue (black outside a missing image).
struct Colour {
    int r, g, b;
};
inline Colour At(const UDIB& image, int32_t x, int32_t y)
{
    if (!image.HasPixels()) return {0, 0, 0};
    const uint32_t p = *image.PixelAt(x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}
