// The demo game folder that demo/build.sh makes is one the engine's loaders
// accept: start-up settings, configuration, script, windows, title, every
// picture, sound, voice, movie and action file the script names.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/Archive.h"
#include "base/Config.h"
#include "base/GraphicsUtil.h"
#include "base/MainWindow.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "core/Environment.h"
#include "core/SystemParameter.h"
#include "modes/TitleMode.h"
#include "platform/Text.h"
#include "scene/ActionFile.h"
#include "scene/Bustup.h"
#include "scene/ScreenCompositor.h"
#include "scene/WindowManager.h"
#include "support/TestSupport.h"
#include "DemoGame.h"

namespace {

class DemoGame : public ::testing::Test {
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

// Every quoted name of the script's source, with what kind of resource it is.
std::vector<std::string> ScriptNames(const std::regex& pattern)
{
    std::vector<std::string> out;
    const std::string text = ReadDemoSource("script/demo.txt");
    const std::regex quoted("\"([A-Za-z0-9_]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        if (std::regex_match(name, pattern)) out.push_back(name);
    }
    return out;
}

} // namespace

TEST_F(DemoGame, StartUpFilesLoad)
{
    CSystemParameter& sp = GetSystemParameter();
    ASSERT_TRUE(LoadStartupSettings(u"", sp));
    EXPECT_EQ(sp.title, u"ひだまりの約束");
    ASSERT_TRUE(sp.LoadConfiguration());
    EXPECT_EQ(sp.screenWidth, 800);
    EXPECT_EQ(sp.screenHeight, 600);
    EXPECT_EQ(sp.wearTable.size(), 2u);
    ASSERT_TRUE(sp.script.Init());
    EXPECT_GE(sp.script.FindLabel(u"boot"), 0);
    EXPECT_GE(sp.script.FindLabel(u"demo"), 0);
    EXPECT_FALSE(sp.cameraPositions.empty());
}

TEST_F(DemoGame, WindowsButtonsAndTitleLoad)
{
    CSystemParameter& sp = GetSystemParameter();
    ASSERT_TRUE(LoadStartupSettings(u"", sp));
    ASSERT_TRUE(sp.LoadConfiguration());
    ASSERT_TRUE(GetScreenCompositor().Init());
    UWindowManager& wm = GetWindowManager();
    EXPECT_NE(wm.CreateMessageWindow(), nullptr);
    EXPECT_NE(wm.CreateGameMenu(), nullptr);
    EXPECT_NE(wm.CreateInformationWindow(), nullptr);

    const ConfigSection* buttons = FindConfigSection(u"system button");
    ASSERT_NE(buttons, nullptr);
    for (const char16_t* key : {u"skip", u"auto", u"quick save", u"quick load"}) {
        std::vector<std::u16string> fields;
        ASSERT_TRUE(ConfigValue(buttons, key).AsTextList(fields, 0, 5)) << Utf8FromWide(key);
        ASSERT_EQ(fields.size(), 5u);
        UDIB picture, hit;
        EXPECT_TRUE(LoadImageByName(fields[0].c_str(), picture)) << Utf8FromWide(fields[0]);
        EXPECT_TRUE(LoadImageByName((fields[0] + u"_hit").c_str(), hit)) << Utf8FromWide(fields[0]);
    }
    for (const char16_t* key : {u"design0 item"}) {
        UDIB item, hit;
        const std::u16string name = ConfigValue(u"select window", key).AsText();
        EXPECT_TRUE(LoadImageByName(name.c_str(), item));
        EXPECT_TRUE(LoadImageByName((name + u"_hit").c_str(), hit));
    }

    MessageBoxRecorder boxes;
    CTitleMode title;
    UDIB frame;
    ASSERT_TRUE(frame.Create(800, 600, 4));
    ASSERT_TRUE(title.Enter(frame));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DemoGame, EveryResourceTheScriptNamesIsThere)
{
    CSystemParameter& sp = GetSystemParameter();
    ASSERT_TRUE(LoadStartupSettings(u"", sp));
    ASSERT_TRUE(sp.LoadConfiguration());
    CResourceManager& rm = GetResourceManager();

    const auto bustups = ScriptNames(std::regex("st\\d\\d[umdf]\\d{4}[a-z]e\\d"));
    EXPECT_GE(bustups.size(), 8u);
    MessageBoxRecorder boxes;
    for (const std::string& name : bustups) {
        CBustupObject b;
        EXPECT_TRUE(b.Load(WideFromUtf8(name))) << name;
    }
    EXPECT_TRUE(boxes.boxes.empty());

    for (const std::string& name : ScriptNames(std::regex("bg\\d+|cutin\\d+|petal\\d*"))) {
        UDIB image;
        EXPECT_TRUE(LoadImageByName(WideFromUtf8(name).c_str(), image)) << name;
    }
    struct Kind {
        const char* pattern;
        ResourceCategory category;
    } kinds[] = {{"bgm\\d+", ResourceCategory::Bgm}, {"se_\\w+", ResourceCategory::Se},
                 {"(ha|mi)\\d{4}", ResourceCategory::Voice}};
    for (const Kind& k : kinds) {
        const auto names = ScriptNames(std::regex(k.pattern));
        EXPECT_FALSE(names.empty()) << k.pattern;
        for (const std::string& name : names) EXPECT_NE(rm.Search(k.category, WideFromUtf8(name).c_str()), nullptr) << name;
    }
    for (const char16_t* name : {u"done", u"cancel", u"check", u"achievement"})
        EXPECT_NE(rm.Search(ResourceCategory::Se, name), nullptr) << Utf8FromWide(name);
    EXPECT_NE(rm.Search(ResourceCategory::Movie, u"op"), nullptr);
    for (const char16_t* name : {u"petal", u"petal2", u"petal3"}) {
        ActionRecord record;
        EXPECT_TRUE(LoadActionFile(record, name, 0)) << Utf8FromWide(name);
    }
}

TEST_F(DemoGame, ArchivesOfEveryVersion)
{
    // graphics and anm are version 3, bgm and se 2, voice and movie 1.
    const std::pair<const char16_t*, uint8_t> archives[] = {
        {u"graphics.vka", 3}, {u"anm.vka", 3}, {u"bgm.vka", 2}, {u"se.vka", 2}, {u"voice.vka", 1}, {u"movie.vka", 1}};
    for (const auto& [name, version] : archives) {
        EXPECT_EQ(DetectArchiveVersion(name), version) << Utf8FromWide(name);
    }
}
