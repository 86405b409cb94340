/*
 * Feeds small action texts to ParseActionText, EvaluateActionFrame and LoadActionFile and compares
 * the resulting records, states and error reports with values worked out by hand. Parsing turns a
 * text into an ActionRecord with one keyframe map per channel; evaluation then reads that record
 * and fills an ActionState for one frame, keeping the last answer in the record itself. The
 * loading test goes through the process-wide resource manager and log, so it resets both before
 * use and again at its end. The other tests need nothing but strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "scene/ActionFile.h"
#include "support/TestSupport.h"

namespace {

// Hands back the record even when the text is refused: the failure is only recorded, with the
// text, line and reason, and the calling test runs on.
ActionRecord Parsed(std::string_view text, int32_t offset = 0)
{
    ActionRecord r;
    ActionParseError error;
    EXPECT_TRUE(ParseActionText(r, text, offset, &error)) << text << "\nline " << error.line << ": " << error.reason;
    return r;
}

} // namespace

TEST(ActionFile, ReadsTheLayerAndItsFrames)
{
    // Attribute names and truth values are read without regard to case, as FPS, End and TRUE show.
    // Attributes with unknown names, such as author and note, are skipped up to their closing
    // quote, so the '>' inside the author value does not end the element.
    const ActionRecord r = Parsed("<layer FPS=\"30\" begin=\"0.9\" End=\"20.5\" anchor=\"0.25, 1\" takeover=\"TRUE\"\n"
                                  "       continue=\"no\" surface=\"1 2.7\" count=\"3\" LayerIncremental=\"true\"\n"
                                  "       author=\"someone <x>\">\n"
                                  "  <frame no=\"0\" pos=\"10,-20\" opacity=\"50\" scale=\"200\" view=\"0 0, 16 8\"/>\n"
                                  "  <frame no=\"10\" x_angle=\"1.5\" y_angle=\"-2\" z_angle=\"90\" layer=\"2.9\" note=\"\"/>\n"
                                  "</layer>\n");
    EXPECT_EQ(r.fps, 30.0);
    // Fractions are cut off where the field is an integer: 0.9 becomes 0, 20.5 becomes 20, and
    // further down 2.7 and 2.9 become 2. The anchor keeps its fraction.
    EXPECT_EQ(r.begin, 0);
    EXPECT_EQ(r.end, 20);
    EXPECT_EQ(r.anchorX, 0.25);
    EXPECT_EQ(r.anchorY, 1.0);
    EXPECT_EQ(r.takeover, 1);
    EXPECT_EQ(r.continueShown, 0);
    EXPECT_EQ(r.surfaceFront, 1);
    EXPECT_EQ(r.surfaceBack, 2);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.layerIncremental, 1);
    EXPECT_EQ(r.position.at(0), (Point{10, -20}));
    // Opacity and scale are written as percentages and stored as factors, so 50 becomes 0.5 and
    // 200 becomes 2.0.
    EXPECT_EQ(r.opacity.at(0), 0.5);
    EXPECT_EQ(r.scale.at(0), 2.0);
    EXPECT_EQ(r.view.at(0), (Rect{0, 0, 16, 8}));
    EXPECT_EQ(r.rotationX.at(10), 1.5);
    EXPECT_EQ(r.rotationY.at(10), -2.0);
    EXPECT_EQ(r.rotationZ.at(10), 90.0);
    EXPECT_EQ(r.layer.at(10), 2);
    // A frame makes keyframes only in the channels it names: frame 10 has no pos and frame 0 has
    // no layer, which leaves one entry in both maps.
    EXPECT_EQ(r.position.size(), 1u);
    EXPECT_EQ(r.layer.size(), 1u);
}

TEST(ActionFile, DefaultsOffsetsAndMergedFrames)
{
    const ActionRecord d = Parsed("<layer></layer>");
    EXPECT_EQ(d.fps, 29.97);
    EXPECT_EQ(d.count, 1);
    EXPECT_EQ(d.anchorX, 0.5);
    EXPECT_EQ(d.anchorY, 0.5);
    EXPECT_EQ(d.cachedFrame, -1);

    // Every frame number moves by the offset, begin and end too.
    const ActionRecord o = Parsed("<layer begin=\"0\" end=\"5\"><frame no=\"2\" layer=\"1\"/><frame layer=\"4\"/></layer>",
                                  100);
    EXPECT_EQ(o.frameOffset, 100);
    EXPECT_EQ(o.begin, 100);
    EXPECT_EQ(o.end, 105);
    ASSERT_EQ(o.layer.size(), 2u);
    EXPECT_EQ(o.layer.at(102), 1);
    EXPECT_EQ(o.layer.at(100), 4);   // a frame without "no" is frame 0

    // A later frame with the same number replaces only the channels it sets.
    const ActionRecord m = Parsed("<layer end=\"9\">"
                                  "<frame no=\"3\" pos=\"1 1\" opacity=\"10\"/>"
                                  "<frame no=\"3\" opacity=\"90\"/>"
                                  "</layer>");
    EXPECT_EQ(m.position.at(3), (Point{1, 1}));
    EXPECT_EQ(m.opacity.at(3), 0.9);
    EXPECT_EQ(m.opacity.size(), 1u);

    // The reader stops at the closing element.
    Parsed("<layer></layer> anything");
}

TEST(ActionFile, RefusesBrokenTexts)
{
    struct Case {
        const char* text;
        int32_t line;
        const char* reason;
    } cases[] = {
        {"", 1, "'<' expected"},
        {"<frame no=\"0\"/>", 1, "\"layer\" expected"},
        {"<?xml version=\"1.0\"?><layer></layer>", 1, "\"layer\" expected"},
        {"<layer>\n<frame no=\"0\">\n</layer>", 2, "attribute or '/' expected"},
        {"<layer>\n<frame no=\"0\"/>\n", 3, "'<' expected"},
        {"<layer>\n<image/></layer>", 2, "a frame element or </layer> expected"},
        {"<layer fps=\"0\"></layer>", 1, "fps must be above 0"},
        {"<layer\nfps=\"-29.97\"></layer>", 2, "fps must be above 0"},
        {"<layer fps=\"1e999\"></layer>", 1, "number out of range"},
        {"<layer fps=30></layer>", 1, "'\"' expected"},
        {"<layer fps=\"\"></layer>", 1, "number expected"},
        {"<layer fps=\"fast\"></layer>", 1, "number expected"},
        {"<layer fps=\"30 fps\"></layer>", 1, "'\"' expected"},
        {"<layer anchor=\"0.5\"></layer>", 1, "number expected"},
        {"<layer>\n\n<frame no=\"2147483648\"/></layer>", 3, "number does not fit 32 bits"},
        {"<layer><frame no=\"-2147483649\"/></layer>", 1, "number does not fit 32 bits"},
        {"<layer><frame pos=\"1 9e12\"/></layer>", 1, "number does not fit 32 bits"},
        {"<layer><frame view=\"0 0 1\"/></layer>", 1, "number expected"},
        {"<layer><frame opacity=\"-\"/></layer>", 1, "not a number"},
        {"<layer abcdefghijklmnopqrstuvwxyz012345=\"1\"></layer>", 1, "identifier longer than 31 characters"},
        {"<layer note=\"never closed></layer>", 1, "unterminated attribute value"},
        {"<layer></frame>", 1, "\"layer\" expected"},
        {"<layer></layer", 1, "'>' expected"},
    };
    for (const Case& c : cases) {
        ActionRecord r;
        // Any value other than the default 1 would do here. It makes the check of count below
        // prove that the record was reset, even for the empty text that fails at its first
        // character.
        r.count = 7;
        ActionParseError error;
        EXPECT_FALSE(ParseActionText(r, c.text, 0, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.reason, c.reason) << c.text;
        EXPECT_EQ(r.count, 1) << "a refused text leaves the record reset";
        EXPECT_TRUE(r.position.empty());
    }
    // An offset that pushes a frame number past 32 bits is refused too.
    ActionRecord r;
    ActionParseError error;
    // The number 10 fits by itself; the sum INT32_MAX - 5 + 10 is 5 above the limit. The range
    // check therefore has to cover the number after the offset is added.
    EXPECT_FALSE(ParseActionText(r, "<layer><frame no=\"10\"/></layer>", INT32_MAX - 5, &error));
    EXPECT_EQ(error.reason, "number does not fit 32 bits");
    // An identifier of exactly 31 characters is still one.
    Parsed("<layer abcdefghijklmnopqrstuvwxyz01234=\"1\"></layer>");
}

TEST(ActionFile, InterpolatesEveryChannel)
{
    // The keyframes lie 8 frames apart, so the fractions are eighths, which a double holds
    // exactly. That is what lets the checks below compare doubles with EXPECT_EQ. Frame 11 is 3/8
    // of the way: opacity 0.375, scale 1 + 2 x 0.375 = 1.75, x angle 180 x 0.375 = 67.5.
    ActionRecord r = Parsed("<layer begin=\"0\" end=\"40\">"
                            "<frame no=\"8\" pos=\"0 100\" opacity=\"0\" scale=\"100\" view=\"0 0 10 10\""
                            " x_angle=\"0\" y_angle=\"90\" z_angle=\"-90\" layer=\"5\"/>"
                            "<frame no=\"16\" pos=\"12 -101\" opacity=\"100\" scale=\"300\" view=\"8 16 24 41\""
                            " x_angle=\"180\" y_angle=\"0\" z_angle=\"90\" layer=\"9\"/>"
                            "</layer>");
    // Integer channels round down, not towards zero. At frame 14, 6/8 of the way, y is 100 - 201 x
    // 0.75 = -50.75 and gives -51; cutting the fraction off would give -50.
    struct Case {
        int32_t frame;
        Point pos;
        double opacity, scale, rx, ry, rz;
        Rect view;
        int32_t layer;
    } cases[] = {
        {0, {0, 100}, 0, 1, 0, 90, -90, {0, 0, 10, 10}, 5},                   // before the first keyframe
        {8, {0, 100}, 0, 1, 0, 90, -90, {0, 0, 10, 10}, 5},
        {9, {1, 74}, 0.125, 1.25, 22.5, 78.75, -67.5, {1, 2, 11, 13}, 9},     // layer: the next keyframe's
        {11, {4, 24}, 0.375, 1.75, 67.5, 56.25, -22.5, {3, 6, 15, 21}, 9},    // integers floored: 4.5 -> 4
        {14, {9, -51}, 0.75, 2.5, 135, 22.5, 45, {6, 12, 20, 33}, 9},         // -150.75 -> -151
        {16, {12, -101}, 1, 3, 180, 0, 90, {8, 16, 24, 41}, 9},
        {40, {12, -101}, 1, 3, 180, 0, 90, {8, 16, 24, 41}, 9},               // after the last keyframe
    };
    for (const Case& c : cases) {
        ActionState s;
        ASSERT_TRUE(EvaluateActionFrame(r, c.frame, s)) << c.frame;
        EXPECT_EQ(s.frame, c.frame);
        // One bit stands for one channel, and the text has keyframes for all eight: position,
        // opacity, scale, view, three rotations and layer.
        EXPECT_EQ(s.flags, 0xFFu) << c.frame;
        EXPECT_EQ((Point{s.x, s.y}), c.pos) << c.frame;
        EXPECT_EQ(s.opacity, c.opacity) << c.frame;
        EXPECT_EQ(s.scale, c.scale) << c.frame;
        EXPECT_EQ(s.rotationX, c.rx) << c.frame;
        EXPECT_EQ(s.rotationY, c.ry) << c.frame;
        EXPECT_EQ(s.rotationZ, c.rz) << c.frame;
        EXPECT_EQ((Rect{s.viewLeft, s.viewTop, s.viewRight, s.viewBottom}), c.view) << c.frame;
        EXPECT_EQ(s.layer, c.layer) << c.frame;
    }
    ActionState s;
    // Frames outside begin to end are refused. Holding the nearest keyframe, as frames 0 and 40 do
    // above, applies only inside that range.
    EXPECT_FALSE(EvaluateActionFrame(r, -1, s));
    EXPECT_FALSE(EvaluateActionFrame(r, 41, s));

    // Only the channels that have keyframes are set.
    ActionRecord one = Parsed("<layer end=\"3\"><frame no=\"1\" opacity=\"40\"/></layer>");
    ASSERT_TRUE(EvaluateActionFrame(one, 3, s));
    EXPECT_EQ(s.flags, uint32_t(kActionOpacity));
}

TEST(ActionFile, LayerChannelCountsOnAndTheCacheFollowsTheFrame)
{
    // With layerIncremental the value counts one per frame and is reckoned from the next keyframe,
    // or from the last one once that is passed. Frame 15 is 5 before keyframe 20, so it gives 100
    // - 5 = 95, not 0 + 5; frame 5 gives 0 - 5 = -5, and frame 25 gives 100 + 5 = 105.
    ActionRecord r = Parsed("<layer end=\"30\" layerIncremental=\"true\">"
                            "<frame no=\"10\" layer=\"0\"/><frame no=\"20\" layer=\"100\"/></layer>");
    ActionState s;
    const std::pair<int32_t, int32_t> expected[] = {{5, -5}, {10, 0}, {15, 95}, {20, 100}, {25, 105}};
    for (auto [frame, layer] : expected) {
        ASSERT_TRUE(EvaluateActionFrame(r, frame, s));
        EXPECT_EQ(s.layer, layer) << frame;
        EXPECT_EQ(r.cachedFrame, frame);
    }
    // The cached state answers the same frame again; another frame is evaluated anew.
    r.cachedState.layer = 77;
    ASSERT_TRUE(EvaluateActionFrame(r, 25, s));
    EXPECT_EQ(s.layer, 77);
    ASSERT_TRUE(EvaluateActionFrame(r, 24, s));
    EXPECT_EQ(s.layer, 104);

    // A frame -1 (with a negative offset) is not mistaken for the empty cache.
    ActionRecord neg = Parsed("<layer begin=\"0\" end=\"2\"><frame no=\"0\" layer=\"3\"/></layer>", -1);
    // The offset moves begin and the keyframe to -1, the same number that cachedFrame holds in a
    // fresh record. The flags and the layer show that the frame was really evaluated and not
    // answered with an empty state.
    ASSERT_TRUE(EvaluateActionFrame(neg, -1, s));
    EXPECT_EQ(s.flags, uint32_t(kActionLayer));
    EXPECT_EQ(s.layer, 3);
}

TEST(ActionFile, LoadsFromTheResourcesAndLogsRefusals)
{
    TempDir dir;
    dir.Write(u"anm/fade.txt", std::string_view("<layer end=\"2\"><frame no=\"0\" opacity=\"0\"/></layer>"));
    dir.Write(u"anm/broken.txt", std::string_view("<layer>\n<frame no=\"0\" pos=\"1\"/>\n</layer>"));
    ScopedCurrentDir cd(dir.path());
    // Comes after the files are written and the current directory is changed, so that the lookups
    // below start from a fresh manager in this folder.
    ProcessWide<CResourceManager>::Reset();
    TempDir logDir;
    ResetLogForTest();
    GetLog()->Open((logDir / u"log.txt").c_str());
    GetLog()->SetLevel(1);

    ActionRecord r;
    // The name is given without folder or extension and finds anm/fade.txt. The offset 4 moves end
    // from 2 to 6 and keyframe 0 to 4.
    EXPECT_TRUE(LoadActionFile(r, u"fade", 4));
    EXPECT_EQ(r.end, 6);
    EXPECT_EQ(r.opacity.count(4), 1u);
    EXPECT_FALSE(LoadActionFile(r, u"broken", 0));
    // The record still held the keyframe of "fade" before this call, so an empty map shows that a
    // refused load does not leave old contents behind.
    EXPECT_TRUE(r.opacity.empty());
    EXPECT_FALSE(LoadActionFile(r, u"missing", 0));
    EXPECT_FALSE(LoadActionFile(r, nullptr, 0));

    // The log is closed down before its file is read back, so the check does not depend on a log
    // that is still open.
    GetLog()->Teardown();
    const std::vector<uint8_t> bytes = ReadBytes(logDir / u"log.txt");
    // The log file holds UTF-16 text, two bytes to a code unit, hence the halved size.
    std::u16string log(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_NE(log.find(u"broken : line 2 : number expected"), std::u16string::npos);
    EXPECT_NE(log.find(u"action fileが読み込めません : missing"), std::u16string::npos);
    ResetLogForTest();
    ProcessWide<CResourceManager>::Reset();
}
