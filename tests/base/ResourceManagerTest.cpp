/*
 * Builds small game folders on disk and checks how the resource manager indexes them and reads
 * from them. The fixture makes a temporary folder the working folder, a test writes archives,
 * loose files and link files into it, and constructing CResourceManager then scans them. Files
 * therefore have to be written before the manager is constructed. Results are checked through the
 * index, through handles and through the log, where skipped, replaced and missing entries leave
 * exact lines.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include "base/ArchiveBytes.h"
#include "base/Log.h"
#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "platform/Text.h"
#include "support/TestSupport.h"

namespace {

// A game folder as the working folder, and the log at debug level in a folder of its own.
struct GameFolder : ::testing::Test {
    // Members are built in this order and destroyed in reverse: cwd needs the path of game, and
    // logName that of logs. cwd also goes before the folder it points to.
    TempDir game;
    TempDir logs;
    ScopedCurrentDir cwd{game.path()};
    std::u16string logName = logs / u"vkxx.log";

    void SetUp() override
    {
        ResetLogForTest();
        // Opened before the test constructs a manager, since the scan in its constructor already
        // writes the lines that are checked.
        GetLog()->Open(logName.c_str());
        GetLog()->SetLevel(2);
    }
    void TearDown() override { ResetLogForTest(); }

    void Write(std::u16string_view name, std::string_view bytes) const { game.Write(name, bytes); }
    void Write(std::u16string_view name, const std::vector<uint8_t>& bytes) const { game.Write(name, bytes); }
    void WriteAll(std::initializer_list<std::pair<std::u16string_view, std::string_view>> files) const
    {
        for (const auto& [name, bytes] : files) game.Write(name, bytes);
    }

    // Joins each pair of bytes into one UTF-16 unit, low byte first. An odd last byte is ignored
    // by the i + 1 bound.
    std::u16string LogText() const
    {
        const auto bytes = ReadBytes(logName);
        std::u16string s;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) s.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
        return s;
    }
    bool Logged(std::u16string_view line) const { return LogText().find(line) != std::u16string::npos; }

    // Reads an asset the way the game does, by name through a handle. Failures come back as marker
    // strings, so a failed comparison shows whether the lookup or the read went wrong.
    static std::string Bytes(const CResourceManager& m, ResourceCategory c, const char16_t* name)
    {
        ResourceHandle h = m.GetHandle(c, name);
        if (!h.IsValid()) return "<invalid>";
        std::vector<uint8_t> out;
        if (!ReadHandleToBuffer(h, h.Size(), out)) return "<short>";
        // ReadHandleToBuffer puts a zero after the data, which is cut off here.
        return std::string(out.begin(), out.end() - 1);
    }
    // Gives the keys in the order of the index's own container, which the callers expect to be
    // sorted.
    static std::vector<std::u16string> Names(const CArchiveIndex& index)
    {
        std::vector<std::u16string> names;
        for (const auto& [name, entry] : index.Entries()) names.push_back(name);
        return names;
    }
};

using Strings = std::vector<std::u16string>;

} // namespace

TEST_F(GameFolder, LooseFilesAreIndexedFlatByNameWithoutLastExtension)
{
    // Subfolders add nothing to a name, so a file three levels down is just "a.b". The folder
    // graphics_extra counts as graphics too. Files and folders that start with a dot are left out.
    WriteAll({{u"graphics/bg01.png", "png-bytes"}, {u"graphics/sub/deeper/a.b.png", "ab"}, {u"graphics/noext", "n"},
              {u"graphics/.hidden.png", "h"}, {u"graphics/.dot/inside.png", "i"}, {u"graphics_extra/ev01.bmp", "ev"},
              {u"se/click.ogg", "ogg"}});
    CResourceManager m;
    EXPECT_EQ(Names(m.Index(ResourceCategory::Graphics)), (Strings{u"a.b", u"bg01", u"ev01", u"noext"}));
    const ResourceEntry* e = m.Search(ResourceCategory::Graphics, u"a.b");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->path, u"graphics/sub/deeper/a.b.png");
    // Offset -1 marks a loose file. Its size is not taken during the scan, so 0 here does not mean
    // an empty file.
    EXPECT_EQ(e->offset, -1);
    EXPECT_EQ(e->size, 0);
    EXPECT_EQ(Bytes(m, ResourceCategory::Se, u"click"), "ogg");
    EXPECT_EQ(Names(m.Index(ResourceCategory::Bgm)), Strings{});
}

TEST_F(GameFolder, ArchivedEntriesLoseEverythingFromTheFirstDot)
{
    // In an archive "a.b.png" becomes "a", while a loose file of that name becomes "a.b". The
    // entry with offset 0 and size 0 has no data and is not indexed.
    Write(u"graphics.vka", ArchiveBytes(2, {{"bg01.png", "archived"}, {"a.b.png", "ab"}, {"nodata.png", "", 0u, 0u}}));
    CResourceManager m;
    EXPECT_EQ(Names(m.Index(ResourceCategory::Graphics)), (Strings{u"a", u"bg01"}));
    const ResourceEntry* e = m.Search(ResourceCategory::Graphics, u"bg01");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->path, u"graphics.vka");
    // Offset and size locate the data within the archive: the 8 bytes of "archived" start at byte
    // 16.
    EXPECT_EQ(e->offset, 16);
    EXPECT_EQ(e->size, 8);
    EXPECT_EQ(Bytes(m, ResourceCategory::Graphics, u"bg01"), "archived");
    EXPECT_EQ(Bytes(m, ResourceCategory::Graphics, u"a"), "ab");
}

TEST_F(GameFolder, LooseFilesOverrideModOverridesVkaAndLaterListedWins)
{
    // bg01 to bg04 each show one step of the order. Archives are scanned first, then .mod files,
    // then the folder, and a later registration replaces the earlier one.
    Write(u"graphics.vka", ArchiveBytes(1, {{"bg01.png", "vka"}, {"bg02.png", "vka"}, {"bg03.png", "vka"}, {"bg04.png", "a"}}));
    // In plain character order graphics_B.vka would come before graphics_a.vka ('B' is 66, 'a' is
    // 97), and bg04 would end up as "a2".
    Write(u"graphics_B.vka", ArchiveBytes(3, {{"bg04.png", "B"}}));
    Write(u"graphics_a.vka", ArchiveBytes(2, {{"bg04.png", "a2"}}));
    Write(u"graphics.mod", ArchiveBytes(3, {{"bg02.png", "mod"}, {"bg03.png", "mod"}}));
    // The extension differs on purpose: entries compete by name alone.
    Write(u"graphics/bg03.bmp", "loose");
    CResourceManager m;
    EXPECT_EQ(Bytes(m, ResourceCategory::Graphics, u"bg01"), "vka");
    EXPECT_EQ(Bytes(m, ResourceCategory::Graphics, u"bg02"), "mod");
    EXPECT_EQ(Bytes(m, ResourceCategory::Graphics, u"bg03"), "loose");
    // Listed without regard to case: graphics.vka, graphics_a.vka, graphics_B.vka.
    EXPECT_EQ(Bytes(m, ResourceCategory::Graphics, u"bg04"), "B");
    // The line names the replaced source first and the new one second.
    EXPECT_TRUE(Logged(u"CArchiveIndex::MakeIndex_vka : 既に登録されたファイルです ： bg02\t[graphics.vka -> graphics.mod]\n"));
    EXPECT_TRUE(Logged(u"CArchiveIndex::MakeIndex_dir : 既に登録されたファイルです ： bg03\t[graphics.mod -> graphics/bg03.bmp]\n"));
}

TEST_F(GameFolder, NamesMatchWithoutRegardToCaseOnDiskAndInTheIndex)
{
    Write(u"GRAPHICS.VKA", ArchiveBytes(1, {{"BG01.png", "upper"}}));
    Write(u"Graphics/bg01.png", "lower");   // the loose file comes later and wins
    CResourceManager m;
    // Three spellings reach one entry, so looking a name up must ignore case just as the scan
    // does.
    for (const char16_t* name : {u"BG01", u"bg01", u"Bg01"}) EXPECT_EQ(Bytes(m, ResourceCategory::Graphics, name), "lower");
    EXPECT_EQ(m.Search(ResourceCategory::Graphics, u"bg02"), nullptr);
    EXPECT_TRUE(Logged(u"CResourceManager::Search : 指定された素材は登録されていません : bg02\n"));
}

TEST_F(GameFolder, LinkedFoldersAreNotFollowed)
{
    TempDir outside;
    outside.Write(u"secret.png", "outside");
    Write(u"graphics/real.png", "r");
    // One link sits inside a scanned folder, the other is itself named like a graphics folder.
    // Neither may bring in what lies outside the game folder.
    std::filesystem::create_directory_symlink(outside.native(), game.native() + "/graphics/linked");
    std::filesystem::create_directory_symlink(outside.native(), game.native() + "/graphics_linked");
    CResourceManager m;
    EXPECT_EQ(Names(m.Index(ResourceCategory::Graphics)), Strings{u"real"});
}

TEST_F(GameFolder, LinksResolveInChainsAndCyclesStayUnresolved)
{
    // Chains in both name orders: "a" -> "z" -> bg01 and "y" -> "b" -> bg01; "p" and "q" form a cycle.
    WriteAll({{u"graphics/bg01.png", "bg01"}, {u"graphics/x.link", "bg01\r\n"}, {u"graphics/a.link", "z"},
              {u"graphics/z.link", "bg01"}, {u"graphics/y.link", "b \t\n"}, {u"graphics/b.link", std::string_view("bg01\0junk", 9)},
              {u"graphics/p.link", "q"}, {u"graphics/q.link", "p"}, {u"graphics/missing.link", "nowhere"}});
    // The file name of a link is the alias and its content the target. The view over "bg01\0junk"
    // has an explicit length of 9 because a plain literal would end at the zero; the target itself
    // does end there.
    CResourceManager m;
    for (const char16_t* name : {u"x", u"a", u"z", u"y", u"b"}) EXPECT_EQ(Bytes(m, ResourceCategory::Graphics, name), "bg01") << Utf8FromWide(name);
    const auto& pool = m.Index(ResourceCategory::Graphics).LinkPool();
    // What cannot be resolved stays in the pool: p, q and missing. Chains that end in a file leave
    // it, whatever their name order.
    EXPECT_EQ(pool.size(), 3u);
    EXPECT_TRUE(Logged(u"CArchiveIndex::MakeIndex : リンク対象が見つかりません ： p -> q\n"));
    EXPECT_TRUE(Logged(u"CArchiveIndex::MakeIndex : リンク対象が見つかりません ： q -> p\n"));
    EXPECT_TRUE(Logged(u"CArchiveIndex::MakeIndex : リンク対象が見つかりません ： missing -> nowhere\n"));
}

TEST_F(GameFolder, LinkTargetsAreReadAsCodePage932AndTrimmed)
{
    struct Case {
        const char16_t* link;
        std::string content;
        std::u16string target;
    } cases[] = {
        {u"empty", "", u""},
        {u"blanks", " \t\r\n \n", u""},
        {u"zeros", std::string("\0\0", 2), u""},
        {u"inner", "a b\n", u"a b"},
        {u"leading", "  c", u"  c"},
        {u"sjis", "\x83\x65\x83\x58\x83\x67", u"テスト"},
        // A link holds one name: only its first bytes are read.
        {u"huge", std::string(100000, 'a'), std::u16string(kMaxLinkBytes, u'a')},
        {u"padded", "bg01" + std::string(100000, ' '), u"bg01"},
    };
    // The movie folder holds no file a link could point to, so each link stays in the pool, where
    // its decoded target can be read.
    for (const auto& c : cases) Write(u"movie/" + std::u16string(c.link) + u".link", c.content);
    CResourceManager m;
    // Trimming removes blanks, tabs and line ends at the end only: "a b" keeps its inner blank and
    // "  c" its leading ones. An empty target is kept as an empty string.
    const auto& pool = m.Index(ResourceCategory::Movie).LinkPool();
    for (const auto& c : cases) {
        auto it = pool.find(c.link);
        // A missing entry has to stop the test here, as the iterator is dereferenced next.
        ASSERT_NE(it, pool.end()) << Utf8FromWide(c.link);
        EXPECT_EQ(it->second, c.target) << Utf8FromWide(c.link);
    }
}

TEST_F(GameFolder, ArchivedLinksReadOnlyTheirEntry)
{
    // The data of after.ogg follows that of empty.link, so a read not bound by the entry's size of
    // 0 would take "after" as the target.
    Write(u"voice.vka", ArchiveBytes(3, {{"v001.ogg", "voice"}, {"alias.link", "v001\r\n"}, {"empty.link", ""},
                                         {"after.ogg", "after"}}));
    CResourceManager m;
    EXPECT_EQ(Bytes(m, ResourceCategory::Voice, u"alias"), "voice");
    const auto& pool = m.Index(ResourceCategory::Voice).LinkPool();
    ASSERT_EQ(pool.count(u"empty"), 1u);
    EXPECT_EQ(pool.at(u"empty"), u"");
}

TEST_F(GameFolder, AnmLinksMayPointIntoDefine)
{
    Write(u"anm/layout.link", "base_layout");
    Write(u"define/base_layout.txt", "{ a: 1 }");
    CResourceManager m;
    // Starts at a value no asset has, so that 8 can only have been written by the call.
    int64_t size = -5;
    // Looks the name up without a category. The entry found under the anm name carries the
    // location of the file in define.
    ResourceHandle h = m.GetHandle(u"layout", size);
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(size, 8);
    std::vector<uint8_t> text;
    ASSERT_TRUE(ReadHandleToBuffer(h, size, text));
    // The 8 characters are followed by the zero that ReadHandleToBuffer adds, 9 bytes in all.
    EXPECT_EQ(text, ToBytes(std::string("{ a: 1 }\0", 9)));
    // After the anm scan the target is not there yet; the define scan resolves it.
    EXPECT_TRUE(Logged(u"CArchiveIndex::MakeIndex : リンク対象が見つかりません ： layout -> base_layout\n"));
    // The unresolved link was kept after its own scan and removed once define had supplied the
    // target.
    EXPECT_TRUE(m.Index(ResourceCategory::Anm).LinkPool().empty());
}

TEST_F(GameFolder, HandlesReadOnlyTheirOwnEntry)
{
    Write(u"bgm.vka", ArchiveBytes(1, {{"first.ogg", "0123456789"}, {"second.ogg", "ABCDEFGHIJ"}}));
    CResourceManager m;
    ResourceHandle h = m.GetHandle(ResourceCategory::Bgm, u"first");
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(h.Size(), 10);
    char buf[32] = {};
    // Asks for 32 bytes and gets 10. The second entry lies in the same file, so the handle has to
    // stop at the end of its own entry.
    EXPECT_EQ(h.Read(buf, sizeof buf), 10u);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(h.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(h.Tell(), 10);
    // Positions count from the start of the entry. Targets outside 0 to 10 are refused, whichever
    // origin they are measured from.
    EXPECT_FALSE(h.Seek(11));
    EXPECT_FALSE(h.Seek(-1));
    EXPECT_FALSE(h.Seek(1, platform::File::Origin::End));
    // 10 - 3 = 7, so "789" is read and the position is 10 again; the next seek goes back 5 to
    // position 5.
    EXPECT_TRUE(h.Seek(-3, platform::File::Origin::End));
    EXPECT_EQ(h.Read(buf, sizeof buf), 3u);
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_TRUE(h.Seek(-5, platform::File::Origin::Current));
    EXPECT_EQ(h.Tell(), 5);
    EXPECT_EQ(h.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "56");
    // Reading a buffer larger than what is left fails instead of reading the next entry.
    std::vector<uint8_t> out = {1, 2};
    // The position is 7 after "56", which leaves 3 bytes for a request of 4. The buffer keeps its
    // old content when the read fails.
    EXPECT_FALSE(ReadHandleToBuffer(h, 4, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2}));
    EXPECT_FALSE(ReadHandleToBuffer(h, -1, out));
    ResourceHandle invalid;
    // Even a request for 0 bytes fails on an invalid handle, so success implies that there was an
    // asset.
    EXPECT_FALSE(ReadHandleToBuffer(invalid, 0, out));
    EXPECT_EQ(invalid.Size(), -1);
    EXPECT_EQ(invalid.Read(buf, 1), 0u);
}

TEST_F(GameFolder, LookupFailuresAreLoggedAndGiveNothing)
{
    Write(u"anm/doc.txt", "doc");
    Write(u"graphics/pic.png", "pic");
    Write(u"se/gone.ogg", "x");
    CResourceManager m;
    // The files go after the scan. Their names are still in the index, so a lookup finds them and
    // the opening fails, a different case from an unknown name.
    std::filesystem::remove(game.native() + "/anm/doc.txt");
    std::filesystem::remove(game.native() + "/graphics/pic.png");
    std::filesystem::remove(game.native() + "/se/gone.ogg");

    int64_t size = 7;
    // The size is set to 0 on this failure and the next, so a caller cannot work with an old
    // value.
    EXPECT_FALSE(m.GetHandle(nullptr, size).IsValid());
    EXPECT_EQ(size, 0);
    size = 7;
    EXPECT_FALSE(m.GetHandle(u"unknown", size).IsValid());
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(m.GetHandle(u"doc", size).IsValid());
    EXPECT_FALSE(m.GetHandle(ResourceCategory::Se, u"nothing").IsValid());
    EXPECT_FALSE(m.GetHandle(ResourceCategory::Se, u"gone").IsValid());
    EXPECT_FALSE(m.GetHandle(ResourceCategory::Se, nullptr).IsValid());
    size = 7;
    EXPECT_EQ(m.GetImage(nullptr, size), nullptr);
    EXPECT_EQ(m.GetImage(u"unknown", size), nullptr);
    EXPECT_EQ(m.GetImage(u"pic", size), nullptr);
    // Unlike GetHandle, GetImage leaves the size alone when it fails; the null pointer is what a
    // caller has to check.
    EXPECT_EQ(size, 7);
    for (const char16_t* line : {
             u"CResourceManager::GetHandle : 指定されたリソースは登録されていません : unknown\n",
             u"CResourceManager::GetHandle : リソースが開けません : doc\n",
             u"CResourceManager::GetHandle : 指定されたfileは登録されていません : nothing\n",
             u"CResourceManager::GetHandle : fileが開けません : gone\n",
             u"CResourceManager::GetImage : 指定された画像は登録されていません : unknown\n",
             u"CResourceManager::GetImage : 画像が開けません : pic\n",
         }) {
        // The lines tell "not registered" from "cannot be opened", and each one names the asset.
        EXPECT_TRUE(Logged(line)) << Utf8FromWide(line);
    }
}

TEST_F(GameFolder, GetImageReadsTheWholeAsset)
{
    // pad.png comes first, so ev01 does not start where the data area starts; a read that ignored
    // the offset would return "xx...".
    Write(u"graphics.vka", ArchiveBytes(2, {{"pad.png", "xx"}, {"ev01.png", "EVENT"}}));
    Write(u"graphics/loose.bmp", "BM-loose");
    CResourceManager m;
    int64_t size = 0;
    auto bytes = m.GetImage(u"ev01", size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.get()), size_t(size)), "EVENT");
    bytes = m.GetImage(u"loose", size);
    ASSERT_NE(bytes, nullptr);
    // The index holds size 0 for a loose file, so the length has to come from the opened file.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.get()), size_t(size)), "BM-loose");
}

TEST_F(GameFolder, ListNamesMatchesWholeNamesInOrder)
{
    WriteAll({{u"movie/op.mpg", "m"}, {u"movie/ed.mpg", "m"}, {u"movie/op2.mpg", "m"}, {u"graphics/bg_001.png", "g"},
              {u"graphics/bg_002.png", "g"}, {u"graphics/xbg_003.png", "g"}});
    CResourceManager m;
    struct Case {
        int32_t category;
        const char16_t* pattern;
        Strings names;
    } cases[] = {
        {1, u".*", {u"ed", u"op", u"op2"}},
        {9, u".*", {u"ed", u"op", u"op2"}},
        {-1, u"op", {u"op"}},
        {0, u"bg_\\d+", {u"bg_001", u"bg_002"}},
        {0, u"bg", {}},
        {0, u"([", {}},
        {2, u".*", {}},
    };
    // Categories 9 and -1 give the movie names, as 1 does. The pattern must cover the whole name,
    // so "bg" finds nothing and bg_\d+ leaves out xbg_003. A pattern that is no regular expression
    // counts as no match.
    for (const auto& c : cases) {
        Strings out;
        EXPECT_EQ(m.ListNames(c.category, c.pattern, out), !c.names.empty()) << Utf8FromWide(c.pattern);
        EXPECT_EQ(out, c.names) << c.category << " " << Utf8FromWide(c.pattern);
    }
    // The list is not cleared first. The result tells whether it holds names afterwards, so it is
    // true here although nothing matched.
    Strings kept = {u"earlier"};
    EXPECT_TRUE(m.ListNames(0, u"none", kept));
    EXPECT_EQ(kept, Strings{u"earlier"});
}

TEST_F(GameFolder, TheProcessWideManagerScansOnFirstUse)
{
    Write(u"embed/extra.bin", "e");
    // Drops an instance that an earlier use may have left, so the next access scans this game
    // folder.
    ProcessWide<CResourceManager>::Reset();
    EXPECT_NE(GetResourceManager().Search(ResourceCategory::Embed, u"extra"), nullptr);
    // Later users must not get an index of a folder that is about to be deleted.
    ProcessWide<CResourceManager>::Reset();
}

TEST_F(GameFolder, HostileEntriesAreSkippedWithAWarning)
{
    // past.png runs beyond the end: 16 + 1000. In wrap.png 0xFFFFFFF0 + 0x20 is 0x100000010, which
    // cut to 32 bits would be 16 and look valid, so the sum needs more than 32 bits. A link is
    // checked like any other entry before its content is read.
    Write(u"graphics.vka", ArchiveBytes(1, {{"ok.png", "fine"},
                                            {"past.png", "x", 16u, 1000u},
                                            {"wrap.png", "", 0xFFFFFFF0u, 0x20u},
                                            {"far.link", "", 0x7FFFFFFFu, 4u}}));
    auto unterminated = ArchiveBytes(3, {{"good.ogg", "g"}, {"open.ogg", "o"}});
    // Takes away the last byte, which ends the name of the second entry. The first entry is still
    // usable, and the log gives the index of the unreadable one, 1.
    unterminated.pop_back();
    Write(u"se.vka", unterminated);
    CResourceManager m;
    EXPECT_EQ(Names(m.Index(ResourceCategory::Graphics)), Strings{u"ok"});
    EXPECT_TRUE(m.Index(ResourceCategory::Graphics).LinkPool().empty());
    EXPECT_EQ(Names(m.Index(ResourceCategory::Se)), Strings{u"good"});
    for (const char16_t* line : {
             u"CArchiveIndex::MakeIndex_vka : エントリの範囲がファイルを越えています ： past.png\t[graphics.vka]\n",
             u"CArchiveIndex::MakeIndex_vka : エントリの範囲がファイルを越えています ： wrap.png\t[graphics.vka]\n",
             u"CArchiveIndex::MakeIndex_vka : エントリの範囲がファイルを越えています ： far.link\t[graphics.vka]\n",
             u"CArchiveIndex::MakeIndex_vka : エントリ名が読めません ： se.vka\t[1]\n",
         }) {
        EXPECT_TRUE(Logged(line)) << Utf8FromWide(line);
    }
}

TEST_F(GameFolder, UnreadableArchivesAreSkippedSilently)
{
    Write(u"graphics.vka", "not an archive at all");
    // Five bytes, too short to hold a table of entries. The third archive shows that the scan goes
    // on after the two it cannot use.
    Write(u"graphics2.vka", "VKArc");
    Write(u"graphics3.mod", ArchiveBytes(2, {{"c.png", "c"}}));
    CResourceManager m;
    EXPECT_EQ(Names(m.Index(ResourceCategory::Graphics)), Strings{u"c"});
    EXPECT_FALSE(Logged(u"graphics.vka"));
}

TEST_F(GameFolder, EdgeCasesOfOneGameFolder)
{
    // a.b.png is in both places but under two names, "a" from the archive and "a.b" from the
    // folder, so neither replaces the other. zero.png has a size but offset 0 and is skipped.
    Write(u"graphics.vka", ArchiveBytes(2, {{"bg01.png", "packed"}, {"a.b.png", "ab-packed"}, {"zero.png", "z", 0u, 1u},
                                            {"Case.png", "upper"}}));
    // Chains whose target sorts after ("l1" -> "l2") and before ("m2" -> "m1") the link.
    WriteAll({{u"graphics/bg01.bmp", "loose"}, {u"graphics/sub/a.b.png", "ab-loose"}, {u"graphics/case.png", "lower"},
              {u"graphics/x.link", "bg01\r\n"}, {u"graphics/empty.link", ""}, {u"graphics/blank.link", " \r\n\t"},
              {u"graphics/l1.link", "l2"}, {u"graphics/l2.link", "bg01"}, {u"graphics/m2.link", "m1"},
              {u"graphics/m1.link", "bg01"}});
    CResourceManager m;
    struct Case {
        const char16_t* name;
        const char* bytes;   // null: not indexed
    } cases[] = {
        {u"bg01", "loose"},   {u"a.b", "ab-loose"}, {u"a", "ab-packed"}, {u"x", "loose"},
        {u"Case", "lower"},   {u"case", "lower"},   {u"CASE", "lower"},  {u"zero", nullptr},
        {u"l1", "loose"},     {u"m2", "loose"},     {u"empty", nullptr}, {u"blank", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.name));
        if (c.bytes) {
            EXPECT_EQ(Bytes(m, ResourceCategory::Graphics, c.name), c.bytes);
        } else {
            // Asks the index directly, since a link without a target must have no entry at all.
            EXPECT_EQ(FindResourceEntry(m.Index(ResourceCategory::Graphics), c.name), nullptr);
        }
    }
    // The two links without a target name stay in the pool with an empty string.
    EXPECT_EQ(m.Index(ResourceCategory::Graphics).LinkPool(),
              (CArchiveIndex::LinkMap{{u"blank", u""}, {u"empty", u""}}));
    EXPECT_TRUE(Logged(u"CArchiveIndex::MakeIndex_dir : 既に登録されたファイルです ： bg01\t[graphics.vka -> graphics/bg01.bmp]\n"));
}

TEST_F(GameFolder, LinksReplacingNamesAreLogged)
{
    // "b" is a file and a link to "c": in one pass in name order "a" takes the
    // file "b" before "b" is replaced, and "z" takes what "b" has become.
    WriteAll({{u"bgs/rain.ogg", "rain"}, {u"bgs/a/x.link", "first"}, {u"bgs/b/x.link", "rain"}, {u"bgs/wind.ogg", "wind"},
              {u"bgs/wind.link", "rain"}, {u"bgs/b.ogg", "B"}, {u"bgs/c.ogg", "C"}, {u"bgs/a.link", "b"},
              {u"bgs/b.link", "c"}, {u"bgs/z.link", "b"}});
    CResourceManager m;
    // Two links share the name x in different folders. The one registered later, from bgs/b,
    // replaces "first" with "rain".
    EXPECT_EQ(Bytes(m, ResourceCategory::Bgs, u"x"), "rain");
    // A link also wins over a loose file of the same name, as links are applied after the files
    // are registered.
    EXPECT_EQ(Bytes(m, ResourceCategory::Bgs, u"wind"), "rain");
    EXPECT_EQ(Bytes(m, ResourceCategory::Bgs, u"a"), "B");
    EXPECT_EQ(Bytes(m, ResourceCategory::Bgs, u"b"), "C");
    EXPECT_EQ(Bytes(m, ResourceCategory::Bgs, u"z"), "C");
    EXPECT_TRUE(Logged(u"CArchiveIndex::RegisterLinkPool : 既に登録されたLinkファイルです ： x\t[first -> rain]\n"));
    EXPECT_TRUE(Logged(u"CArchiveIndex::LinkageData : 既に登録されたファイルです ： wind\t[bgs/wind.ogg -> bgs/rain.ogg]\n"));
}

TEST_F(GameFolder, PipesAreNotOpened)
{
    Write(u"se/ok.ogg", "ok");
    // Opening a pipe for reading waits until something writes to it, so a scan that tried would
    // hang here. The three pipes take the places of an archive, a link and a loose file.
    ASSERT_EQ(::mkfifo((game.native() + "/se.vka").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((game.native() + "/se/pipe.link").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((game.native() + "/se/pipe.ogg").c_str(), 0600), 0);
    CResourceManager m;
    EXPECT_EQ(Names(m.Index(ResourceCategory::Se)), Strings{u"ok"});
}

TEST_F(GameFolder, AChainAsLongAsATableResolvesWithoutAPassPerLink)
{
    // Each link names the next one; walked in name order, each pass of the
    // pool could resolve only the last link still waiting.
    constexpr int kLinks = 32766;
    // The chain ends in this one real file.
    std::vector<StoredFile> files = {{"real.png", "real"}};
    for (int i = 0; i < kLinks; ++i) {
        char name[32], target[32];
        // Five digits with leading zeros make name order equal to number order, so each link comes
        // before its target. With one link resolved per pass this would take 32766 passes and
        // about 537 million steps.
        std::snprintf(name, sizeof name, "l%05d.link", i);
        std::snprintf(target, sizeof target, "l%05d", i + 1);
        files.push_back({name, i + 1 < kLinks ? target : "real"});
    }
    Write(u"graphics.vka", ArchiveBytes(3, files));
    // Below the debug level that SetUp chose, as this scan handles tens of thousands of entries.
    GetLog()->SetLevel(1);
    CResourceManager m;
    EXPECT_TRUE(m.Index(ResourceCategory::Graphics).LinkPool().empty());
    EXPECT_EQ(Bytes(m, ResourceCategory::Graphics, u"l00000"), "real");
    // The links plus real.png: each alias has become an entry of its own.
    EXPECT_EQ(m.Index(ResourceCategory::Graphics).Entries().size(), size_t(kLinks) + 1);
}
