/*
 * Checks the exact text the log puts into its file and the message boxes it raises, under a manual
 * clock that makes the stamps predictable. The fixture installs the clock, makes a folder and
 * holds one log; its tests open the log, write, and read the file back while the log is still
 * open. Some make the open, the stamp or the write fail and check what still gets through. One
 * test uses the process-wide log instead and resets it before and after.
 */
#include <gtest/gtest.h>

#include "base/Log.h"
#include "platform/Text.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

namespace {

// Joins the file's bytes, low byte first, into UTF-16 units. The byte-order mark stays as the
// first unit, an empty file gives an empty string, and an odd last byte is dropped.
std::u16string FileText(const std::u16string& path)
{
    const auto bytes = ReadBytes(path);
    std::u16string s;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) s.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    return s;
}

struct LogFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the log goes first, while its folder and the
    // clock are still there; scoped must come after the clock it refers to.
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    TempDir dir;
    ULog log;
    void SetUp() override { clock.SetMilliseconds(5); }
};

} // namespace

TEST_F(LogFixture, FileBytesAfterStartUp)
{
    const std::u16string name = dir / u"vkxx.log";
    log.Open(name.c_str());
    ASSERT_TRUE(log.IsOpen());
    log.SetLevel(2);
    log.Write(2, u"CResourceManager::GetImage : 指定された画像は登録されていません : %s\n", u"bg01");
    // No newline here, so the unstamped text that follows ends up on the same line of the file.
    log.Write(0, u"a ");
    log.WriteNoStamp(0, u"b\n");
    const auto bytes = ReadBytes(name);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);   // byte-order mark, little-endian
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(FileText(name),
              u"\uFEFF09:00:00.005 ===== [2026年12月31日] =====\n"
              u"09:00:00.005 output log level : debug\n"
              u"09:00:00.005 CResourceManager::GetImage : 指定された画像は登録されていません : bg01\n"
              u"09:00:00.005 a b\n");
}

TEST_F(LogFixture, LevelsFilter)
{
    const std::u16string name = dir / u"l.log";
    log.Open(name.c_str());
    log.SetLevel(1);
    log.Write(2, u"debug\n");
    log.Write(1, u"warning\n");
    log.SetLevel(-1);   // suppresses even its own line
    log.Write(0, u"critical\n");
    const std::u16string text = FileText(name);
    EXPECT_EQ(text.find(u"debug\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"warning\n"), std::u16string::npos);
    EXPECT_EQ(text.find(u"critical\n"), std::u16string::npos);
    EXPECT_EQ(text.find(u"unknown"), std::u16string::npos);
    // The new level already applies to the line that SetLevel itself writes, so going from -1 to 7
    // lets this line through.
    log.SetLevel(7);
    EXPECT_NE(FileText(name).find(u"output log level : unknown\n"), std::u16string::npos);
}

TEST_F(LogFixture, WriteAndShowIgnoresLevelAndShowsBox)
{
    MessageBoxRecorder boxes;
    const std::u16string name = dir / u"s.log";
    log.Open(name.c_str());
    log.SetLevel(-5);
    log.WriteAndShow(nullptr, u"タイトル", u"failed %d\n", 3);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"failed 3\n");
    EXPECT_EQ(boxes.boxes[0].caption, u"タイトル");
    EXPECT_EQ(boxes.boxes[0].style, platform::kMbIconInformation);
    EXPECT_NE(FileText(name).find(u"failed 3\n"), std::u16string::npos);
}

TEST_F(LogFixture, ClosedLogIsSilentAndLongMessagesAreCut)
{
    const std::u16string missing = dir / u"no/such/folder/x.log";
    log.Open(missing.c_str());
    EXPECT_FALSE(log.IsOpen());
    log.Write(0, u"nothing\n");   // no crash, no file

    const std::u16string name = dir / u"long.log";
    dir.Write(u"long.log", "old contents that must vanish");
    log.Open(name.c_str());
    std::u16string huge(5000, u'x');
    log.Write(0, u"%s", huge);
    const std::u16string text = FileText(name);
    EXPECT_EQ(text.find(u"old"), std::u16string::npos);
    const size_t last = text.rfind(u"09:00:00.005 ");
    // The stamp 09:00:00.005 and its space take 13 units, which the limit does not count. The 5000
    // units of the message are cut to kMessageUnits - 1.
    EXPECT_EQ(text.size() - last - 13, ULog::kMessageUnits - 1);

    log.Teardown();
    log.Write(0, u"after teardown\n");
    EXPECT_EQ(FileText(name), text);
}

TEST_F(LogFixture, LongMessageNeverKeepsHalfASurrogatePair)
{
    const std::u16string name = dir / u"pair.log";
    log.Open(name.c_str());
    // The pair would straddle the limit: both halves go.
    log.Write(0, u"%s", std::u16string(ULog::kMessageUnits - 2, u'x') + u"\U0001F600");
    const std::u16string text = FileText(name);
    const size_t last = text.rfind(u"09:00:00.005 ");
    // kMessageUnits - 1 units fit, so after kMessageUnits - 2 letters the first half alone would
    // have room. Dropping it too leaves the message one unit below the limit.
    EXPECT_EQ(text.substr(last + 13), std::u16string(ULog::kMessageUnits - 2, u'x'));
}

namespace {

// A clock whose time does not fit a stamp.
struct OverlongClock : platform::ManualClock {
    platform::LocalTime Now() override
    {
        platform::LocalTime t = ManualClock::Now();
        t.millisecond = 123456;
        return t;
    }
};

} // namespace

TEST_F(LogFixture, StampThatDoesNotFormatDropsTheMessage)
{
    OverlongClock bad;
    platform::ScopedClock useBad(bad);
    MessageBoxRecorder boxes;
    const std::u16string name = dir / u"stamp.log";
    log.Open(name.c_str());
    ASSERT_TRUE(log.IsOpen());
    log.Write(0, u"stamped\n");
    log.WriteNoStamp(0, u"plain\n");
    // The box does not depend on the stamp, so it appears although the file gets nothing.
    log.WriteAndShow(nullptr, u"c", u"shown\n");
    EXPECT_EQ(FileText(name), u"\uFEFFplain\n");   // the banner needs a stamp too
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"shown\n");
}

TEST_F(LogFixture, FailedWriteShowsTheSystemErrorAndGoesOn)
{
    MessageBoxRecorder boxes;
    log.Open(u"/dev/full");   // every write fails with "no space"
    ASSERT_TRUE(log.IsOpen());
    // Opening the device works; the banner that Open writes is the first write to fail.
    ASSERT_FALSE(boxes.boxes.empty());
    for (const auto& box : boxes.boxes) {
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.caption, u"debug monitor");
        EXPECT_EQ(box.style, platform::kMbIconInformation);
        EXPECT_EQ(box.text, boxes.boxes[0].text);
    }
    EXPECT_NE(boxes.boxes[0].text.find(u"space"), std::u16string::npos);
    const size_t before = boxes.boxes.size();
    log.Write(0, u"again\n");   // later writes try again
    EXPECT_GT(boxes.boxes.size(), before);
}

TEST(ProcessLog, WritesAfterTeardownDoNothing)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    TempDir dir;
    ResetLogForTest();
    const std::u16string name = dir / u"exit.log";
    GetLog()->Open(name.c_str());
    LogWrite(0, u"before\n");
    DestroyLog();
    LogWrite(0, u"after\n");
    // GetLog still gives an object after DestroyLog, and writing through it must leave the file as
    // it was.
    GetLog()->WriteNoStamp(0, u"after\n");
    EXPECT_FALSE(GetLog()->IsOpen());
    EXPECT_TRUE(GetLog()->FileName().empty());
    const std::u16string text = FileText(name);
    EXPECT_NE(text.find(u"before\n"), std::u16string::npos);
    EXPECT_EQ(text.find(u"after"), std::u16string::npos);
    ResetLogForTest();
}

TEST_F(LogFixture, BoxThatLogsAFailedWriteDoesNotRecurse)
{
    int boxes = 0;
    auto old = platform::SetMessageBoxSink([&](const platform::MessageBoxRequest&) {
        ++boxes;
        log.Write(0, u"from the box\n");   // fails again: not reported a second time
        return platform::kIdOk;
    });
    log.Open(u"/dev/full");
    // Open may report more than one failure, so the count is taken here and the single write below
    // must add exactly one.
    const int afterOpen = boxes;
    log.WriteNoStamp(0, u"x\n");
    // The sink refers to the local counter, so the old one goes back before the test ends.
    platform::SetMessageBoxSink(std::move(old));
    EXPECT_GT(afterOpen, 0);
    EXPECT_EQ(boxes, afterOpen + 1);
}
