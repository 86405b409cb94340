// The demo game folder that demo/build.sh makes is one the engine's loaders
// accept: start-up settings, configuration, script, windows, title, every
// picture, sound, voice, movie and action file the script names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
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

using DemoGame = DemoGameFolder;

// Every quoted name (letters, digits, '_') of the script's source that the
// test accepts.
std::vector<std::string> ScriptNames(const std::function<bool(const std::string&)>& accept)
{
    // Quotes are taken in pairs from the start of the source. Names come out in source order and
    // repeats are kept, so a count of the result counts uses, not distinct names.
    std::vector<std::string> out;
    const std::string text = ReadDemoSource("script/demo.txt");
    for (size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open + 1)) {
        const size_t close = text.find('"', open + 1);
        // A last quote without a partner ends the scan; what follows it is not a name.
        if (close == std::string::npos) break;
        const std::string name = text.substr(open + 1, close - open - 1);
        // Going on from the closing quote keeps the text between two literals out: in "a" x "b"
        // the names are a and b, and the part around x is never tried.
        open = close;
        // all_of holds for an empty range, so the empty literal needs its own check. The unsigned
        // char parameter keeps isalnum defined for the bytes of UTF-8 text, which are above 127.
        const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '_';
        });
        if (plain && accept(name)) out.push_back(name);
    }
    return out;
}

// With a start position of 0, rfind can match only at the beginning and does not search the rest
// of the name.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool Digits(const std::string& s, size_t from, size_t count)
{
    // Checked first because the iterators below must stay inside the string. Characters after the
    // range are not looked at: with from 2 and count 2, "bg01x" passes and "bg1" does not.
    if (s.size() < from + count) return false;
    return std::all_of(s.begin() + long(from), s.begin() + long(from + count), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

TEST_F(DemoGame, StartUpFilesLoad)
{
    CSystemParameter& sp = GetSystemParameter();
    // The fixture resets the engine's objects around each test, so a test that needs the settings
    // loads them again, start-up settings first and then the configuration.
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
        // The ASSERTs guard fields[0] below. The first field names the picture, and the same name
        // with "_hit" added names its hit table.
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

    // Set up just before the title, so the check at the end covers its constructor and Enter.
    MessageBoxRecorder boxes;
    CTitleMode title;
    UDIB frame;
    // The same size as the screen that StartUpFilesLoad expects from the configuration.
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

    // "st", character, size letter, variant, dress, expression set, variant letter, "e" and expression.
    const auto bustups = ScriptNames([](const std::string& n) { return n.size() == 12 && StartsWith(n, "st") && n[10] == 'e'; });
    // A lower bound, so that a filter that matches too little fails here and does not leave the
    // loop below with nothing to check.
    EXPECT_GE(bustups.size(), 8u);
    MessageBoxRecorder boxes;
    for (const std::string& name : bustups) {
        CBustupObject b;
        EXPECT_TRUE(b.Load(WideFromUtf8(name))) << name;
    }
    EXPECT_TRUE(boxes.boxes.empty());

    for (const std::string& name : ScriptNames([](const std::string& n) {
             // The two digits keep music out of the pictures: "bg01" passes, while "bgm01" has an
             // 'm' where the first digit must be.
             return StartsWith(n, "cutin") || StartsWith(n, "petal") || (StartsWith(n, "bg") && Digits(n, 2, 2));
         })) {
        UDIB image;
        EXPECT_TRUE(LoadImageByName(WideFromUtf8(name).c_str(), image)) << name;
    }
    struct Kind {
        const char* what;
        // Each lambda has a type of its own; std::function lets them share one array.
        std::function<bool(const std::string&)> accept;
        ResourceCategory category;
    } kinds[] = {
        {"music", [](const std::string& n) { return StartsWith(n, "bgm"); }, ResourceCategory::Bgm},
        {"effects", [](const std::string& n) { return StartsWith(n, "se_"); }, ResourceCategory::Se},
        {"voices", [](const std::string& n) { return (StartsWith(n, "ha") || StartsWith(n, "mi")) && Digits(n, 2, 4); },
         ResourceCategory::Voice},
    };
    for (const Kind& k : kinds) {
        const auto names = ScriptNames(k.accept);
        // An empty list would pass the loop below unnoticed.
        EXPECT_FALSE(names.empty()) << k.what;
        for (const std::string& name : names) EXPECT_NE(rm.Search(k.category, WideFromUtf8(name).c_str()), nullptr) << name;
    }
    // These names lack the "se_" prefix, so the filter for effects above does not pick them up.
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
    // The bare file names resolve against the current folder, which the fixture has set to its
    // copy of the game; no settings need to be loaded.
    for (const auto& [name, version] : archives) {
        EXPECT_EQ(DetectArchiveVersion(name), version) << Utf8FromWide(name);
    }
}
