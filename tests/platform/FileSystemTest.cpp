/*
 * Checks the platform layer's file functions on real files and its random generator by its number
 * sequence. Each file test makes its own TempDir, fills it with Write() and builds paths with dir
 * / name, so the tests share no files. Rand() keeps state between calls, so the random test seeds
 * it before any sequence it compares.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Text.h"
#include "platform/FileSystem.h"
#include "platform/Random.h"
#include "support/TestSupport.h"

using namespace platform;

TEST(FileSystem, NamesMatchWithoutRegardToCaseAndBackslashes)
{
    TempDir dir;
    dir.Write(u"Save/No001", "slot");
    EXPECT_TRUE(FileExists(dir / u"save\\no001"));
    EXPECT_TRUE(FileExists(dir / u"SAVE/NO001"));
    EXPECT_TRUE(DirectoryExists(dir / u"save"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(dir / u"save\\NO001", bytes));
    EXPECT_EQ(bytes, ToBytes("slot"));
    EXPECT_EQ(FileSize(dir / u"save/no001"), 4);
    // A missing file gives -1, a value that no real size can have.
    EXPECT_EQ(FileSize(dir / u"save/no002"), -1);
}

TEST(FileSystem, ListingIsSortedWithoutRegardToCase)
{
    TempDir dir;
    // Written out of order, so the sorted result must come from ListDirectory(). Comparing in
    // lower case would put "a_b" before "ab", since "_" (0x5F) is below "b" (0x62).
    for (auto n : {u"b.vka", u"A.vka", u"c.mod", u"a2.vka", u"a_b.vka", u"ab.vka"}) dir.Write(n, "x");
    CreateDirectory(dir / u"Folder");
    std::vector<std::u16string> names;
    for (const auto& e : ListDirectory(dir.path())) names.push_back(e.name);
    // Upper-case order: "_" (0x5F) sorts after the letters.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A.vka", u"a2.vka", u"ab.vka", u"a_b.vka", u"b.vka", u"c.mod", u"Folder"}));
    EXPECT_TRUE(MatchWildcard(u"a*.VKA", u"A2.vka"));
    EXPECT_FALSE(MatchWildcard(u"a*.vka", u"b.vka"));
    EXPECT_TRUE(MatchWildcard(u"?.mod", u"c.mod"));
}

TEST(FileSystem, DataNamesStayInsideTheGameFolder)
{
    TempDir dir;
    dir.Write(u"data/ok.txt", "x");
    struct Case {
        std::u16string name;
        bool safe;
    } cases[] = {
        {u"data/ok.txt", true}, {u"data\\ok.txt", true}, {u"../etc/passwd", false}, {u"data/../../x", false},
        {u"/etc/passwd", false}, {u"\\etc", false}, {u"C:\\win", false}, {u"", false}, {u"a/./b", false},
        {std::u16string(u"a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeRelativeName(c.name), c.safe) << Utf8FromWide(c.name);
    EXPECT_TRUE(IsInsideFolder(dir.path(), u"data/ok.txt"));
    // The file need not exist yet, so a new save can be checked before it is created.
    EXPECT_TRUE(IsInsideFolder(dir.path(), u"data/new/file"));
    // "escape/x" has no ".." and is relative, so only following the link shows that it leads out
    // of the folder.
    std::filesystem::create_symlink("/tmp", dir.native() + "/escape");
    EXPECT_FALSE(IsInsideFolder(dir.path(), u"escape/x"));
}

TEST(FileSystem, AtomicWriteReplacesOrKeepsTheOldFile)
{
    TempDir dir;
    const std::u16string p = dir.Write(u"save/common.dat", "old");
    ASSERT_TRUE(WriteFileAtomic(p, ToBytes("new")));
    EXPECT_EQ(ReadBytes(p), ToBytes("new"));
    EXPECT_FALSE(FileExists(p + u".tmp"));
    // A target that cannot be written (its folder is missing) fails and leaves nothing.
    EXPECT_FALSE(WriteFileAtomic(dir / u"missing/x.dat", ToBytes("y")));
    EXPECT_EQ(ReadBytes(p), ToBytes("new"));
}

TEST(Random, RuntimeSequence)
{
    // These are the first numbers of the Windows C runtime's rand() after seed 1; its range ends
    // at 32767.
    Srand(1);
    EXPECT_EQ(Rand(), 41);
    EXPECT_EQ(Rand(), 18467);
    EXPECT_EQ(Rand(), 6334);
    Srand(42);
    const int a = Rand();
    Srand(42);
    EXPECT_EQ(Rand(), a);
    for (int i = 0; i < 1000; ++i) {
        const int v = Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}
