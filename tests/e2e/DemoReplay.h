#pragma once
// The demo game played headless through replays: `vkxx --replay` in a copy
// of the demo folder, and the helpers that read its captures.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/DIB.h"
#include "core/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "support/FakeWindowSystem.h"
#include "support/TestSupport.h"
#include "tools/lib/StartupSettingsWriter.h"
#include "DemoGame.h"

// Clicks every 160 frames from `from` to `to` that advance the messages
// (each lands in a message wait; the pointer moved off a button before).
inline std::string Clicks(int from, int to)
{
    std::string r;
    for (int f = from; f <= to; f += 160) r += std::to_string(f) + " click 300 300\n";
    return r;
}

// The start of every run: the title, start, the opening movie, then one click
// every 160 frames (each lands in a message wait) up to `last`; without a
// quick load on the way the choice is open from frame 1540.
inline std::string Prelude(int last = 1540)
{
    std::string r = "# the title, and start under the pointer\n"
                    "30 capture title.bmp\n"
                    "40 move 400 380\n"
                    "45 capture hover.bmp\n"
                    "70 click 400 380\n"
                    "# the movie, the classroom and its first line, whole by frame 400\n"
                    "400 capture bg.bmp\n"
                    "# 春香's first line types out from frame 460 to 510\n"
                    "470 capture type1.bmp\n"
                    "490 capture type2.bmp\n"
                    "540 capture bustup.bmp\n";
    return r + Clicks(420, last);
}

// A pointer move ten frames before the input at (x, y) ("click", "rclick"
// ...), so that the game has seen the pointer there.
inline std::string Input(int frame, const char* what, int x, int y)
{
    const std::string p = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame - 10) + " move" + p + std::to_string(frame) + " " + what + p;
}
inline std::string Click(int frame, int x, int y) { return Input(frame, "click", x, y); }

class ReplayRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        CopyDemoGame(game);
        // A class name of its own (the test's name and process), so that runs
        // in parallel are never one instance.
        CEnvironment s;
        platform::ReadWholeFile(game / u"vkxx.ini", ini_);
        s.instanceName = UniqueInstanceName();
        s.title = u"ひだまりの約束";
        s.givenName = u"春香";
        s.familyName = u"桜井";
        game.Write(u"vkxx.ini", EncodeStartupSettings(s));
    }
    // Runs a replay in the game folder; returns the exit status.
    int Run(const std::string& replay, std::string* out = nullptr)
    {
        game.Write(u"replay.txt", replay);
        return RunCommand("cd '" + game.native() + "' && " + environment + "'" VKXX_PROGRAM_PATH
                          "' --replay replay.txt 2>&1",
                          out);
    }
    // Plays the replay to its end (its output in `output`); a failed run shows it.
    void Play(const std::string& replay) { ASSERT_EQ(Run(replay, &output), 0) << output; }
    // The text of a dump the replay wrote.
    std::string Dump(const std::u16string& name)
    {
        const std::vector<uint8_t> bytes = Bytes(name.c_str());
        return std::string(bytes.begin(), bytes.end());
    }
    UDIB Capture(const char16_t* name)
    {
        UDIB image;
        EXPECT_TRUE(image.LoadFile(game / name)) << Utf8FromWide(name);
        return image;
    }
    std::vector<uint8_t> Bytes(const char16_t* name) { return ReadBytes(game / name); }

    TempDir game;
    // Variable settings put before the program's command ("NAME='value' ").
    std::string environment;
    std::string output;
    std::vector<uint8_t> ini_;
};

// Pixels of the message window's text area bright enough to be text.
inline int TextPixels(const UDIB& image)
{
    int n = 0;
    for (int32_t y = 482; y < 582; ++y)
        for (int32_t x = 46; x < 760; ++x) {
            const Colour c = At(image, x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200) ++n;
        }
    return n;
}
