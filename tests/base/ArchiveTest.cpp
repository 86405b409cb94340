/*
 * Checks the archive readers of versions 1 to 3 against files whose bytes the fixture builder lays
 * out by itself, so that a mistake shared by the engine's reading and writing cannot hide. The
 * reading tests write such bytes into a temporary directory, have a reader of the wanted version
 * Read them, and compare what Get then gives. A malformed table must leave the reader empty, while
 * a bad version 3 name spoils just its own entry. The writing test goes the other way: entries
 * enter through Add, the table from Write must equal the fixture's bytes, and a second reader must
 * get the same entries back.
 */
#include <gtest/gtest.h>

#include "base/Archive.h"
#include "base/ArchiveBytes.h"
#include "platform/Text.h"
#include "support/TestSupport.h"

namespace {

// One table row as Get reports it; the defaulted comparison lets a whole table be checked in one
// EXPECT_EQ.
struct Entry {
    std::string name;
    uint32_t offset;
    uint32_t size;
    bool operator==(const Entry&) const = default;
};

// Every entry a reader gives, in table order; a failing Get shows as "<bad>".
std::vector<Entry> Entries(const IVKAIndex& index)
{
    std::vector<Entry> out;
    for (int i = 0; i < index.Count(); ++i) {
        Entry e{"", 0, 0};
        // The whole entry is replaced, so the comparison does not depend on what a failing Get
        // left in the three outputs.
        if (!index.Get(i, e.name, e.offset, e.size)) e = Entry{"<bad>", 0, 0};
        out.push_back(e);
    }
    return out;
}

// A new reader from the engine's own factory, empty until Read or Add; null for a version the
// factory does not know, such as 4.
std::unique_ptr<IVKAIndex> Reader(int version)
{
    std::unique_ptr<IVKAIndex> holder;
    CreateArchiveIndex(holder, version);
    return holder;
}

} // namespace

TEST(Archive, DetectsVersionFromNameAndHeader)
{
    TempDir dir;
    // The names are passed relative to this directory. With the full path in front, ".vka" would
    // no longer be a path of 4 characters and its case would test nothing.
    ScopedCurrentDir cwd(dir.path());
    ArchiveLayout lower;
    lower.magic = std::string("vkarc\0\0\0", 8);
    ArchiveLayout noZero;
    // The five letters match, but the sixth byte is X where a 0 is required, and that alone
    // refuses the file.
    noZero.magic = "VKArcX\0\0";
    ArchiveLayout freeBytes;
    // The letters are compared without regard to case, and the two bytes after the 0 may hold
    // anything. The explicit length 8 keeps the bytes after the 0 in the string.
    freeBytes.magic = std::string("VkArC\0\xff\xff", 8);
    ArchiveLayout v0, v4;
    v0.version = 0;
    v4.version = 4;
    struct Case {
        const char16_t* name;
        std::vector<uint8_t> bytes;
        int version;
    } cases[] = {
        {u"a.vka", ArchiveBytes(1, {}), 1},
        {u"b.vka", ArchiveBytes(2, {}), 2},
        {u"c.mod", ArchiveBytes(3, {}), 3},
        {u"x.VKA", ArchiveBytes(1, {}), 1},
        {u"y.Mod", ArchiveBytes(2, {}), 2},
        {u"x.vkz", ArchiveBytes(1, {}), -1},
        {u".vka", ArchiveBytes(1, {}), -1},   // the path is shorter than 5 characters
        {u"lower.vka", ArchiveBytes(lower, {}), 1},
        {u"nozero.vka", ArchiveBytes(noZero, {}), -1},
        {u"free.vka", ArchiveBytes(freeBytes, {}), 1},
        {u"v0.vka", ArchiveBytes(v0, {}), -1},
        {u"v4.vka", ArchiveBytes(v4, {}), -1},
        {u"short.vka", ToBytes("VKArc\0\0\0\1\0"), -1},
        {u"empty.vka", {}, -1},
    };
    for (const auto& c : cases) {
        dir.Write(c.name, c.bytes);
        EXPECT_EQ(DetectArchiveVersion(c.name), c.version) << Utf8FromWide(c.name);
    }
    // A file that is not there gives 0, unlike the -1 of a file that exists but is refused.
    EXPECT_EQ(DetectArchiveVersion(u"missing.vka"), 0);
}

TEST(Archive, ReadsEveryVersionInTableOrder)
{
    TempDir dir;
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        // The header takes 16 bytes, so the data lies at 16, 16 + 5 = 21 and 21 + 3 = 24. "nodata"
        // stores nothing and has its offset and size overridden with 0, so the unnamed last file
        // also starts at 24.
        const auto path = dir.Write(u"t.vka", ArchiveBytes(uint16_t(version), {{"bg01.png", "12345"},
                                                                              {"\x83\x65.ogg", "abc"},
                                                                              {"nodata", "", 0u, 0u},
                                                                              {"", "z"}}));
        auto index = Reader(version);
        ASSERT_TRUE(index);
        EXPECT_EQ(index->Read(path), 4);
        EXPECT_EQ(Entries(*index), (std::vector<Entry>{{"bg01.png", 16, 5}, {"\x83\x65.ogg", 21, 3}, {"nodata", 0, 0}, {"", 24, 1}}));
        std::string name;
        uint32_t offset, size;
        // Valid positions are 0 to Count() - 1; the count itself and -1 are both refused.
        EXPECT_FALSE(index->Get(4, name, offset, size));
        EXPECT_FALSE(index->Get(-1, name, offset, size));
    }
}

TEST(Archive, MalformedTablesGiveEmptyReaders)
{
    TempDir dir;
    // An entry of versions 1 and 2 takes 32 + 4 + 4 = 40 bytes, so cutting 5 leaves 35 of the last
    // one. In version 3 the two names take 6 bytes each with their 0, so 12 bytes of names go
    // first and then 10 of the last 12-byte entry.
    auto truncated = [](uint16_t version) {
        const auto b = ArchiveBytes(version, {{"a.png", "aa"}, {"b.png", "bb"}});
        const size_t cut = version == 3 ? 10 + 12 : 5;   // the last entry is cut short
        return std::vector<uint8_t>(b.begin(), b.end() - std::ptrdiff_t(cut));
    };
    ArchiveLayout farTable;
    farTable.tableOffset = 1000;
    ArchiveLayout negative;
    negative.count = -1;
    ArchiveLayout v3Far = farTable;
    v3Far.version = 3;
    ArchiveLayout v3Count0;
    v3Count0.version = 3;
    // The entry and its name are still in the file; only the header says there are none.
    v3Count0.count = 0;
    struct Case {
        const char* what;
        int version;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"v1 table ends early", 1, truncated(1)},
        {"v2 table ends early", 2, truncated(2)},
        {"v3 table ends early", 3, truncated(3)},
        {"table past the end", 1, ArchiveBytes(farTable, {{"a.png", "aa"}})},
        {"v3 table past the end", 3, ArchiveBytes(v3Far, {{"a.png", "aa"}})},
        {"negative count", 2, ArchiveBytes(negative, {{"a.png", "aa"}})},
        {"v3 count 0 reads no name table", 3, ArchiveBytes(v3Count0, {{"a.png", "aa"}})},
        {"header only", 1, ToBytes("VKArc")},
    };
    for (const auto& c : cases) {
        const auto path = dir.Write(u"bad.vka", c.bytes);
        auto index = Reader(c.version);
        EXPECT_EQ(index->Read(path), 0) << c.what;
        // In the truncated files the first entry is complete, so a count of 0 shows that a failed
        // Read keeps no part of the table.
        EXPECT_EQ(index->Count(), 0) << c.what;
    }
    EXPECT_EQ(Reader(1)->Read(dir / u"missing.vka"), 0);
}

TEST(Archive, NamesNeverRunPastTheirField)
{
    TempDir dir;
    // Versions 1 and 2: a name filling all 32 bytes ends at the field's end.
    const std::string full(32, 'n');
    // The 32-byte field is full and has no 0 byte. A reader looking for one would run on into the
    // offset stored right behind the name.
    const auto v2 = dir.Write(u"v2.vka", ArchiveBytes(2, {{full + "overflow", "x"}}));
    auto index = Reader(2);
    ASSERT_EQ(index->Read(v2), 1);
    EXPECT_EQ(Entries(*index)[0].name, full);

    // Version 3: a name offset past the table, or a last name without its 0
    // byte, makes only that entry unreadable.
    ArchiveLayout skewed;
    skewed.version = 3;
    // The name table holds only the 6 bytes of "a.png" and its 0, so a name offset of 0 + 1000
    // lies far outside it.
    skewed.nameTableSkew = 1000;
    const auto past = dir.Write(u"past.vka", ArchiveBytes(skewed, {{"a.png", "aa"}}));
    index = Reader(3);
    ASSERT_EQ(index->Read(past), 1);
    EXPECT_EQ(Entries(*index), (std::vector<Entry>{{"<bad>", 0, 0}}));

    auto bytes = ArchiveBytes(3, {{"a.png", "aa"}, {"b.png", "bb"}});
    bytes.pop_back();   // the last name loses its 0 byte
    const auto open = dir.Write(u"open.vka", bytes);
    // The reader is used a second time here and a third time below. Entries then gives the new
    // file's rows alone, so Read replaces the earlier table instead of adding to it.
    ASSERT_EQ(index->Read(open), 2);
    EXPECT_EQ(Entries(*index), (std::vector<Entry>{{"a.png", 16, 2}, {"<bad>", 0, 0}}));

    // Version 3: a name longer than any file name is unreadable too, so that
    // entries sharing one huge name cannot make every lookup copy all of it.
    const std::string longest(UVKAIndex3::kMaxNameLength, 'n');
    // The limit is inclusive: a name of exactly kMaxNameLength bytes is read, one byte more is
    // not.
    const auto huge = dir.Write(u"huge.vka", ArchiveBytes(3, {{longest, "a"}, {longest + "n", "b"}}));
    ASSERT_EQ(index->Read(huge), 2);
    EXPECT_EQ(Entries(*index), (std::vector<Entry>{{longest, 16, 1}, {"<bad>", 0, 0}}));
}

TEST(Archive, ValidateAndAddCodes)
{
    // Adding is stricter than reading. Version 2 takes 30 bytes and refuses 31, although a name
    // read from a file may fill all 32, while version 3 takes 62 here. The -1 values beside a bad
    // name show that the name is tested before the numbers, and the offset before the size.
    const std::string long31(31, 'a'), long30(30, 'a');
    struct Case {
        int version;
        std::string name;
        int32_t offset, size;
        int code;
    } cases[] = {
        {1, "<" + long31, -1, -1, kArchiveNameReserved},   // the first byte is tested before the length
        {1, ">a", 0, 0, kArchiveNameReserved},
        {2, "<a", 0, 0, 0},
        {3, "<a", 0, 0, 0},
        {1, long31, 0, 0, kArchiveNameTooLong},
        {2, long31, -1, -1, kArchiveNameTooLong},
        {2, long30, 0, 0, 0},
        {3, long31 + long31, 0, 0, 0},
        {1, "a", -1, -1, kArchiveOffsetNegative},
        {2, "a", -1, 0, kArchiveOffsetNegative},
        {3, "a", -1, -1, kArchiveOffsetNegative},
        {1, "a", 0, -1, kArchiveSizeNegative},
        {2, "a", 5, -1, kArchiveSizeNegative},
        {3, "a", 5, -1, kArchiveSizeNegative},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.name << " " << c.offset << " " << c.size);
        auto index = Reader(c.version);
        // Validate gives the code that Add would give but stores nothing: Add still returns 0
        // right after it. A code that is not negative is the position the entry gets, so the next
        // one gives 1.
        EXPECT_EQ(index->Validate(c.name, c.offset, c.size), c.code);
        EXPECT_EQ(index->Add(c.name, c.offset, c.size), c.code);
        EXPECT_EQ(index->Count(), c.code < 0 ? 0 : 1);
        if (c.code == 0) {
            EXPECT_EQ(index->Validate("next", 1, 1), 1);
            EXPECT_EQ(index->Add("next", 1, 1), 1);
        }
    }
}

TEST(Archive, WritesTablesByteForByte)
{
    TempDir dir;
    const std::vector<StoredFile> files = {{"bg01.png", "12345"}, {"\x83\x65.ogg", "abc"}, {"x.link", "bg01"}};
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        const auto expected = ArchiveBytes(uint16_t(version), files);
        // Header and stored files as the fixture lays them out, then the engine's table.
        auto index = Reader(version);
        uint32_t offset = 16;
        // The three files hold 5 + 3 + 4 = 12 bytes, which puts the table directly after them at
        // 16 + 12 = 28.
        std::vector<uint8_t> head = MakeArchiveHeader(uint16_t(version), int16_t(files.size()), 16 + 12);
        for (const auto& f : files) {
            ASSERT_GE(index->Add(f.name, int32_t(offset), int32_t(f.data.size())), 0);
            head.insert(head.end(), f.data.begin(), f.data.end());
            offset += uint32_t(f.data.size());
        }
        const std::u16string path = dir / u"w.vka";
        {
            // The file object lives only in this block, so that it is gone before the path is read
            // back below.
            platform::File out;
            ASSERT_TRUE(out.Open(path, platform::File::Mode::Write));
            ASSERT_TRUE(out.Write(head.data(), head.size()));
            EXPECT_EQ(index->Write(out), 0);
        }
        EXPECT_EQ(ReadBytes(path), expected);
        auto back = Reader(version);
        EXPECT_EQ(back->Read(path), 3);
        EXPECT_EQ(Entries(*back), Entries(*index));
    }
    auto index = Reader(3);
    index->Add("a", 0, 0);
    index->Add("b", 16, 0);
    index->Add("c", 0, 4);
    platform::File out;
    ASSERT_TRUE(out.Open(dir / u"z.vka", platform::File::Mode::Write));
    // Each of the three entries has a zero offset, a zero size or both, yet the result is 2, so it
    // is not simply the number of entries with a zero field. Ordinary entries gave 0 above.
    EXPECT_EQ(index->Write(out), 2);
    platform::File closed;
    // A file that was never opened gives -1, which stays apart from the results of a completed
    // write.
    EXPECT_EQ(index->Write(closed), -1);
}

TEST(Archive, CreateReplacesTheHoldersReader)
{
    std::unique_ptr<IVKAIndex> holder;
    CreateArchiveIndex(holder, 1);
    ASSERT_NE(dynamic_cast<UVKAIndex1*>(holder.get()), nullptr);
    CreateArchiveIndex(holder, 3);
    EXPECT_NE(dynamic_cast<UVKAIndex3*>(holder.get()), nullptr);
    CreateArchiveIndex(holder, 2);
    // A null holder would pass this line too; the next one rules that out. Together they show that
    // a version 2 reader is not also a UVKAIndex1.
    EXPECT_EQ(dynamic_cast<UVKAIndex1*>(holder.get()), nullptr);
    EXPECT_NE(dynamic_cast<UVKAIndex2*>(holder.get()), nullptr);
    CreateArchiveIndex(holder, 4);
    // An unknown version empties the holder rather than leaving the previous reader in it.
    EXPECT_EQ(holder, nullptr);
}
