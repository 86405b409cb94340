/*
 * Checks that one named lock has one holder at a time and that a refused newcomer leaves a request
 * the holder can poll. The locks compete as objects inside a single process, using real files in
 * the lock folder. Names carry the process id, so test runs going on side by side do not refuse
 * each other.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/InstanceLock.h"

using namespace platform;

namespace {

std::u16string Name(const char* tag)
{
    std::u16string n = u"InstanceLockTest-";
    for (char c : std::string(tag) + "-" + std::to_string(::getpid())) n += char16_t(c);
    return n;
}

TEST(InstanceLock, SecondHolderIsRefusedAndAsksTheFirst)
{
    InstanceLock first, second;
    ASSERT_EQ(first.Acquire(Name("pair")), InstanceLock::kFirst);
    EXPECT_FALSE(first.PollRaiseRequest());
    // The refused Acquire() itself leaves the raise request; the poll before it shows that none
    // was waiting.
    EXPECT_EQ(second.Acquire(Name("pair")), InstanceLock::kAlreadyRunning);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(first.PollRaiseRequest());
    EXPECT_FALSE(first.PollRaiseRequest());   // one request, seen once
    // Another name is another game.
    InstanceLock other;
    EXPECT_EQ(other.Acquire(Name("other")), InstanceLock::kFirst);
    first.Release();
    // A refused object stays usable and can take the lock once the holder lets go.
    EXPECT_EQ(second.Acquire(Name("pair")), InstanceLock::kFirst);
}

TEST(InstanceLock, LetGoLeavesNoFilesBehind)
{
    // Rebuilds the path by hand from folder, user id and cleaned name, so it must change together
    // with the lock's own naming.
    const std::string base = InstanceLock::LockFolder() + "/vkxx-" + std::to_string(::getuid()) + "-" +
                             InstanceLock::SanitizedName(Name("files"));
    {
        // The inner block ends the lock's life, so its destructor has to remove both files without
        // a call to Release().
        InstanceLock lock;
        ASSERT_EQ(lock.Acquire(Name("files")), InstanceLock::kFirst);
        EXPECT_EQ(::access((base + ".lock").c_str(), F_OK), 0);
        EXPECT_EQ(::access((base + ".sock").c_str(), F_OK), 0);
    }
    EXPECT_NE(::access((base + ".lock").c_str(), F_OK), 0);
    EXPECT_NE(::access((base + ".sock").c_str(), F_OK), 0);
}

TEST(InstanceLock, VeryLongNamesStillWork)
{
    // Each of these characters cleans to five ("%540d"), so the name grows past 1000 bytes, far
    // over the usual 255-byte limit for a file name.
    std::u16string longName(200, u'名');
    InstanceLock first, second;
    EXPECT_EQ(first.Acquire(longName + Name("long")), InstanceLock::kFirst);
    EXPECT_EQ(second.Acquire(longName + Name("long")), InstanceLock::kAlreadyRunning);
    EXPECT_TRUE(first.PollRaiseRequest());
}

TEST(InstanceLock, NamesCannotLeaveTheLockFolder)
{
    struct Case {
        std::u16string name;
        std::string file;
    };
    // Other characters become "%" and four hex digits, as "/" gives "%002f", so no separator or
    // ".." survives. An empty name becomes "_".
    const Case cases[] = {
        {u"Game_1-a", "Game_1-a"},
        {u"../x/y", "%002e%002e%002fx%002fy"},
        {u"ゲーム", "%30b2%30fc%30e0"},
        {u"", "_"},
    };
    for (const auto& c : cases) EXPECT_EQ(InstanceLock::SanitizedName(c.name), c.file);
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(u"../" + Name("dots")), InstanceLock::kFirst);
}

} // namespace
