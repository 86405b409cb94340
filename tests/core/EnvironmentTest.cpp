/*
 * Checks the startup settings file from both sides: the reader against bytes built by hand, and
 * the command-line tool's output against the reader. The file has no field tags, so each value is
 * known only by its place: four zero-terminated UTF-16 strings, four single bytes, then two 16-bit
 * words. A read stores fields as it goes, so after a failure the earlier fields are set and the
 * rest keep their defaults. The substitution of the player's names into text is tested here as
 * well.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "core/Environment.h"
#include "core/SystemParameter.h"
#include "support/ByteBuilder.h"
#include "support/TestSupport.h"
#include "tools/lib/StartupSettingsWriter.h"

namespace {

// A complete file: four strings, four bytes, two words, with the offset after each field.
struct Fixture {
    std::vector<uint8_t> bytes;
    std::vector<size_t> ends;   // byte offset after each of the ten fields
};

// The offsets in ends come to 20, 26, 32 and 38 after the strings, 39 to 42 after the bytes, and
// 44 and 46 after the words. The cut test relies on them.
Fixture FullFile()
{
    ByteBuilder b;
    Fixture f;
    auto str = [&](std::u16string_view s) {
        b.wstr(s).u16(0);
        f.ends.push_back(b.size());
    };
    str(u"GameClass");
    str(u"遊戯");
    str(u"太郎");
    str(u"山田");
    for (uint32_t v : {0xFEu, 1u, 0u, 7u}) {
        b.u8(v);
        f.ends.push_back(b.size());
    }
    b.u16(65535);
    f.ends.push_back(b.size());
    b.u16(0x000B);
    f.ends.push_back(b.size());
    f.bytes = b.take();
    return f;
}

TEST(StartupSettings, DefaultsAreTheDocumentedOnes)
{
    CEnvironment e;
    EXPECT_EQ(e.instanceName, u"VKXX");
    EXPECT_EQ(e.title, u"VKXX");
    EXPECT_EQ(e.givenName, u"名前");
    EXPECT_EQ(e.familyName, u"苗字");
    EXPECT_EQ(e.backlogWheelStep, 1);
    EXPECT_EQ(e.displayType, 3);
    EXPECT_EQ(e.mouseGesture, 1);
    EXPECT_EQ(e.reserved, 0);
    EXPECT_EQ(e.cursorHideDelay, 2000);
    EXPECT_EQ(e.optionFlags, 0);
    // The default file is 40 bytes long.
    EXPECT_EQ(EncodeStartupSettings(e).size(), 40u);
}

TEST(StartupSettings, ReadsEveryFieldAndIgnoresTrailingBytes)
{
    Fixture f = FullFile();
    f.bytes.push_back(0x99);
    f.bytes.push_back(0x99);
    CEnvironment e;
    ASSERT_TRUE(e.ReadStartupSettings(f.bytes));
    EXPECT_EQ(e.instanceName, u"GameClass");
    EXPECT_EQ(e.title, u"遊戯");
    EXPECT_EQ(e.givenName, u"太郎");
    EXPECT_EQ(e.familyName, u"山田");
    // The wheel step is a signed byte, so 0xFE reads as -2; the hide delay below is unsigned and
    // keeps 65535.
    EXPECT_EQ(e.backlogWheelStep, -2);
    EXPECT_EQ(e.displayType, 1);
    EXPECT_EQ(e.mouseGesture, 0);
    EXPECT_EQ(e.reserved, 7);
    EXPECT_EQ(e.cursorHideDelay, 65535);
    EXPECT_EQ(e.optionFlags, 0x000B);
}

TEST(StartupSettings, FileCutAfterAnyFieldFailsAndKeepsWhatWasRead)
{
    const Fixture f = FullFile();
    // The loop stops before the last field, because a cut after it would be the complete file.
    for (size_t field = 0; field + 1 < f.ends.size(); ++field) {
        SCOPED_TRACE(field);
        // Cut right after the field and one byte into the next.
        for (size_t extra : {size_t(0), size_t(1)}) {
            // One extra byte completes the next field when that is a single byte, as in 38 + 1 =
            // 39, but later fields are still missing and the read fails. In a string or a word it
            // leaves half a unit.
            std::vector<uint8_t> cut(f.bytes.begin(), f.bytes.begin() + long(f.ends[field] + extra));
            CEnvironment e;
            EXPECT_FALSE(e.ReadStartupSettings(cut));
            EXPECT_EQ(e.instanceName, u"GameClass");
            // The family name is the field with index 3 and the hide delay the one with index 8;
            // cut any earlier, each still shows its default.
            EXPECT_EQ(e.familyName, field >= 3 ? u"山田" : u"苗字");
            EXPECT_EQ(e.cursorHideDelay, field >= 8 ? 65535 : 2000);
        }
    }
}

TEST(StartupSettings, EmptyOrUnterminatedStringsFail)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The terminator is a full 16-bit zero, so the single zero byte in the last case does not
    // close the string.
    const Case cases[] = {
        {"nothing", {}},
        {"one byte", {0x41}},
        {"empty first string", ByteBuilder().u16(0).wstr(u"T").u16(0).take()},
        {"empty third string", ByteBuilder().wstr(u"C").u16(0).wstr(u"T").u16(0).u16(0).take()},
        {"no terminator", ByteBuilder().wstr(u"Class").take()},
        {"odd byte after text", ByteBuilder().wstr(u"Class").u8(0).take()},
    };
    for (const auto& c : cases) {
        CEnvironment e;
        EXPECT_FALSE(e.ReadStartupSettings(c.bytes)) << c.name;
    }
}

// The settings are read into the system parameters, which keep the base
// directory for every later file name.
TEST(StartupSettings, MissingFileFails)
{
    TempDir dir;
    CSystemParameter sp;
    EXPECT_FALSE(LoadStartupSettings(dir.path() + u"/", sp));
    // The base directory is stored even when the file is missing. It must end in a slash, since
    // later names are joined straight onto it.
    EXPECT_EQ(sp.baseDirectory, dir.path() + u"/");
    dir.Write(u"vkxx.ini", FullFile().bytes);
    EXPECT_TRUE(LoadStartupSettings(dir.path() + u"/", sp));
    EXPECT_EQ(sp.title, u"遊戯");
    EXPECT_EQ(sp.SystemDataPath(), dir.path() + u"/save/common.dat");
}

TEST(StartupSettings, SubstitutesTheTwoNames)
{
    CEnvironment e;
    e.givenName = u"太郎";
    e.familyName = u"山田";
    struct Case {
        std::u16string in, out;
    };
    // \A stands for the family name and \B for the given name. Text is taken in pairs: in the
    // fifth case the first two backslashes belong together, so the A after them is plain text.
    // Unknown pairs and a lone backslash at the end stay.
    const Case cases[] = {
        {u"\\A\\B", u"山田太郎"},
        {u"こんにちは\\Bさん", u"こんにちは太郎さん"},
        {u"\\C stays", u"\\C stays"},
        {u"end\\", u"end\\"},
        {u"\\\\A", u"\\\\A"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string t = c.in;
        e.SubstituteNames(t);
        EXPECT_EQ(t, c.out) << Utf8FromWide(c.in);
    }
    // A name holding a pair is put in once, as it stands.
    e.familyName = u"\\A";
    std::u16string t = u"<\\A>";
    // Scanning the inserted name again would find the same pair each time and never finish.
    e.SubstituteNames(t);
    EXPECT_EQ(t, u"<\\A>");
}

TEST(StartupSettings, ToolWritesWhatTheReaderReads)
{
    TempDir dir;
    const std::string out = dir.native() + "/vkxx.ini";
    // The test goes through the shell, so the title is quoted, and the option flags are given in
    // hexadecimal to show that the tool accepts that form.
    ASSERT_EQ(RunCommand(std::string(VKXX_TOOL_PATH) + " ini write " + out +
                         " --class Cls --title 'タイトル' --given G --family F --display-type 0 --cursor-hide 0 --options 0x4"),
              0);
    CEnvironment e;
    ASSERT_TRUE(e.ReadStartupSettingsFile(dir.path() + u"/vkxx.ini"));
    EXPECT_EQ(e.instanceName, u"Cls");
    EXPECT_EQ(e.title, u"タイトル");
    EXPECT_EQ(e.displayType, 0);
    EXPECT_EQ(e.cursorHideDelay, 0);
    EXPECT_EQ(e.optionFlags, 4);
    std::string shown;
    ASSERT_EQ(RunCommand(std::string(VKXX_TOOL_PATH) + " ini show " + out, &shown), 0);
    EXPECT_NE(shown.find("class: Cls\n"), std::string::npos);
    EXPECT_NE(shown.find("display type: 0\n"), std::string::npos);
    EXPECT_NE(shown.find("option flags: 0x0004\n"), std::string::npos);
    // A file the reader refuses is shown as far as it goes, and fails.
    dir.Write(u"short.ini", ByteBuilder().wstr(u"X").u16(0).take());
    // The file ends after its first string, so the tool must return a non-zero status; its error
    // text is dropped to keep the test output readable.
    EXPECT_NE(RunCommand(std::string(VKXX_TOOL_PATH) + " ini show " + dir.native() + "/short.ini 2>/dev/null"), 0);
}

} // namespace
