/*
 * Checks how a replay text becomes a list of events ordered by frame, how the command line selects
 * a replay and its seed, and how the replay clock moves. Parsing either fills the event list or
 * fails with a line number and a message. The failure tests compare the line exactly but look for
 * only a part of the message, so its wording can grow without breaking them.
 */
#include <gtest/gtest.h>

#include "core/Replay.h"
#include "platform/Clock.h"
#include "platform/Messages.h"

using Kind = ReplayEvent::Kind;

TEST(ReplayFile, EveryCommandParses)
{
    // The click at frame 5 stands before the keys at frames 3 and 4, so the expected order below
    // needs sorting. One line ends in CR LF and the last has no line end at all.
    const char* text = "# a comment line\n"
                       "\n"
                       "  0 move 10 20   # trailing comment\n"
                       "5 click -3 +4\r\n"
                       "5 rclick 1 2\n"
                       "3 down Control\n"
                       "3 up F12\n"
                       "4 key Q\n"
                       "6 wheel -2\n"
                       "7 text こんにちは # not a comment\n"
                       "8 capture shot.bmp\n"
                       "8 dump scene.txt\n"
                       "9 quit";
    std::vector<ReplayEvent> events;
    ReplayError error;
    ASSERT_TRUE(ParseReplay(text, events, error)) << error.line << ": " << error.message;
    ASSERT_EQ(events.size(), 11u);
    // Ordered by frame; one frame's events keep the file's order.
    const Kind kinds[] = {Kind::Move, Kind::KeyDown, Kind::KeyUp, Kind::Key, Kind::Click, Kind::RightClick,
                          Kind::Wheel, Kind::Text, Kind::Capture, Kind::Dump, Kind::Quit};
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].kind, kinds[i]) << i;
    EXPECT_EQ(events[0].x, 10);
    EXPECT_EQ(events[0].y, 20);
    EXPECT_EQ(events[0].line, 3);
    EXPECT_EQ(events[4].x, -3);
    EXPECT_EQ(events[4].y, 4);
    EXPECT_EQ(events[1].key, platform::VK_CONTROL);
    EXPECT_EQ(events[2].key, platform::VK_F12);
    EXPECT_EQ(events[3].key, uint32_t('Q'));
    EXPECT_EQ(events[6].notches, -2);
    // A text event takes the whole rest of its line, so "#" does not start a comment there.
    EXPECT_EQ(events[7].text, "こんにちは # not a comment");
    EXPECT_EQ(events[8].text, "shot.bmp");
    EXPECT_EQ(events[10].frame, 9);
}

TEST(ReplayFile, KeyNames)
{
    // 0 stands for an unknown name. Names are case-sensitive ("a" fails, "A" works), function keys
    // run from F1 to F12, and "F+1" must not pass as the number 1.
    const std::pair<const char*, uint32_t> cases[] = {
        {"Return", platform::VK_RETURN}, {"Escape", platform::VK_ESCAPE}, {"Space", platform::VK_SPACE},
        {"PageUp", platform::VK_PRIOR},  {"PageDown", platform::VK_NEXT}, {"F1", platform::VK_F1},
        {"F10", platform::VK_F10},       {"A", 'A'},                      {"9", '9'},
        {"F13", 0},                      {"F0", 0},                       {"a", 0},
        {"Enter", 0},                    {"", 0},                         {"F+1", 0},
    };
    for (const auto& [name, vk] : cases) EXPECT_EQ(ReplayKeyCode(name), vk) << name;
}

TEST(ReplayFile, MalformedLinesNameTheirLine)
{
    // Each message is a part of the expected one. Extra arguments fail as well as missing ones,
    // and a wheel event of 0 notches is refused.
    const struct Case {
        const char* text;
        int32_t line;
        const char* message;
    } cases[] = {
        {"x move 1 2", 1, "frame"},
        {"-1 quit", 1, "frame"},
        {"0 move 1", 1, "move needs X Y"},
        {"0 move 1 2 3", 1, "move needs X Y"},
        {"0 click a b", 1, "click needs X Y"},
        {"0 quit\n\n# c\n2 key Enter", 4, "unknown key 'Enter'"},
        {"0 down", 1, "unknown key ''"},
        {"0 wheel", 1, "wheel"},
        {"0 wheel 0", 1, "wheel"},
        {"0 wheel 1 2", 1, "wheel"},
        {"0 text", 1, "text needs"},
        {"0 capture", 1, "capture needs one file"},
        {"0 dump a b", 1, "dump needs one file"},
        {"0 quit now", 1, "quit takes nothing"},
        {"1 quit\n2 jump", 2, "unknown command 'jump'"},
        {"5", 1, "unknown command ''"},
    };
    for (const Case& c : cases) {
        std::vector<ReplayEvent> events;
        ReplayError error;
        EXPECT_FALSE(ParseReplay(c.text, events, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << " -> " << error.message;
    }
}

TEST(ReplayArguments, ReplayAndSeed)
{
    // Arrays and not literals, because argv needs pointers to writable characters.
    char prog[] = "vkxx", replay[] = "--replay", file[] = "run.txt", seed[] = "--seed", n[] = "42", bad[] = "x1";
    char other[] = "--other";
    {
        // The unknown "--other" is passed over without an error.
        char* argv[] = {prog, other, replay, file, seed, n};
        ReplayOptions o;
        std::string error;
        ASSERT_TRUE(ParseReplayArguments(6, argv, o, error));
        EXPECT_TRUE(o.enabled);
        EXPECT_EQ(o.file, "run.txt");
        EXPECT_EQ(o.seed, 42u);
    }
    {
        char* argv[] = {prog};
        ReplayOptions o;
        std::string error;
        ASSERT_TRUE(ParseReplayArguments(1, argv, o, error));
        EXPECT_FALSE(o.enabled);
        // Without "--seed" the seed is 1.
        EXPECT_EQ(o.seed, 1u);
    }
    // With 2 arguments "--replay" lacks its file. With 3, "--seed" gets "x1", which is not a
    // number.
    for (int argc : {2, 3}) {
        char* argv[] = {prog, argc == 2 ? replay : seed, bad};
        ReplayOptions o;
        std::string error;
        EXPECT_FALSE(ParseReplayArguments(argc, argv, o, error)) << argc;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ReplayClock, MovesOnlyWhenStepped)
{
    ReplayClock clock;
    EXPECT_EQ(clock.Milliseconds(), 0u);
    // Sleep leaves the time alone, so only SetMicros moves it.
    clock.Sleep(2);
    EXPECT_EQ(clock.Milliseconds(), 0u);
    // 60 frames at 60 per second are 1,000,000 microseconds, which is 1000 milliseconds.
    clock.SetMicros(uint64_t(60) * 1000000 / 60);
    EXPECT_EQ(clock.Milliseconds(), 1000u);
    // The calendar time is the base time of the manual clock plus the time stepped, here one
    // second.
    EXPECT_EQ(clock.Now().second, platform::ManualClock().base.second + 1);
}
