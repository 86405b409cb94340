/*
 * Feeds a gallery with a table built byte by byte and a scene list with short texts, then queries,
 * changes and stores both. The gallery tests share a fixture that loads the same four names, two
 * groups and three pages for each test, so the expected counts, percentages and selection steps
 * follow from that one table. Unlocking names changes which entries count as open, and the
 * selection walks over those entries. The scene list tests build their lists from text and mark
 * entries as seen. For both, the flags are written out, read into a second object loaded from the
 * same source, and compared there.
 */
#include <gtest/gtest.h>

#include "core/CoreTestSupport.h"
#include "core/Gallery.h"
#include "support/ByteBuilder.h"

namespace {

// Names: 0 "*title", 1 "ev01:a", 2 "ev01", 3 "ev02".
// Group 0: page 0 {entry [0], entry [1], entry [3]}, page 1 {entry []}.
// Group 1: page 0 {entry [2, 3] with two variants, entry [7] (no such name)}.
ByteBuilder GalleryBytes()
{
    // Counts of groups, pages, entries, names and variants are single bytes, while name indices
    // take four. An entry is a flag, a name count with its indices, then a variant count with a
    // list for each variant. The first one, 0, 1, 0, 0, is flag 0, one name with index 0, and no
    // variants.
    ByteBuilder b;
    b.u8(2);
    b.u8(2);
    b.u8(3).u8(0).u8(1).i32(0).u8(0).u8(1).u8(1).i32(1).u8(0).u8(0).u8(1).i32(3).u8(0);
    b.u8(1).u8(9).u8(0).u8(0);
    b.u8(1);
    b.u8(2).u8(0).u8(2).i32(2).i32(3).u8(2).u8(1).i32(2).u8(2).i32(2).i32(3).u8(0).u8(1).i32(7).u8(0);
    // The name table comes last and its count takes two bytes, unlike the one-byte counts before
    // it.
    b.u16(4);
    for (auto name : {u"*title", u"ev01:a", u"ev01", u"ev02"}) b.wstr(name).u16(0);
    return b;
}

class GalleryTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can take the four names
    // and six entries for granted.
    void SetUp() override
    {
        const auto bytes = GalleryBytes().take();
        ASSERT_TRUE(gallery.LoadBytes(bytes.data(), bytes.size()));
    }
    std::vector<uint8_t> Flags() const
    {
        ByteWriter out;
        gallery.WriteFlags(out);
        return out.Take();
    }
    CCGGallery gallery;
};

} // namespace

TEST_F(GalleryTest, FileLayoutIsReadAndWrittenByteForByte)
{
    ASSERT_EQ(gallery.GroupCount(), 2);
    EXPECT_EQ(gallery.PageCount(0), 2);
    // A group index outside the table gives 0 pages.
    EXPECT_EQ(gallery.PageCount(5), 0);
    const GalleryEntry* e = gallery.GetVariantEntry(1, 0, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->names, (std::vector<int32_t>{2, 3}));
    ASSERT_EQ(e->variants.size(), 2u);
    EXPECT_EQ(e->variants[1], (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(gallery.GetVariantEntry(0, 1, 0)->flag, 9);
    // The leading asterisk marks a name as open from the start and is left out of the text given
    // to callers.
    EXPECT_EQ(std::u16string(gallery.NameText(0)), u"title");
    EXPECT_EQ(gallery.NameText(4), nullptr);
    ByteWriter out;
    WriteGalleryData(out, gallery.groups, gallery.names);
    // Comparing the written bytes with the source pins the order and width of every field,
    // including ones not checked above, such as the empty variant lists.
    EXPECT_EQ(out.Data(), GalleryBytes().data());
}

TEST_F(GalleryTest, TruncatedFileFailsToLoad)
{
    const auto bytes = GalleryBytes().take();
    // The loop stops one byte short of the full size, so each proper prefix is tried, the empty
    // one included.
    for (size_t n = 0; n < bytes.size(); ++n) {
        CCGGallery g;
        EXPECT_FALSE(g.LoadBytes(bytes.data(), n)) << n;
        EXPECT_EQ(g.GroupCount(), 0);
    }
    TempDir dir;
    LogCapture log;
    // Ten bytes hold the group, page and entry counts and the first entry (1 + 1 + 1 + 7), so the
    // file ends where the second of three entries should start.
    dir.Write(u"cg.dat", std::string_view(reinterpret_cast<const char*>(bytes.data()), 10));
    EXPECT_FALSE(gallery.Load((dir / u"cg.dat").c_str()));
    EXPECT_EQ(gallery.GroupCount(), 2);   // the loaded table stays
    EXPECT_EQ(log.Count(u"CCGGallery::Load : "), 1u);
    EXPECT_FALSE(gallery.Load((dir / u"none.dat").c_str()));
}

TEST_F(GalleryTest, UnlockingAndPercentages)
{
    LogCapture log;
    // Starts at -1 so that the checks on it show the call has written it.
    int32_t total = -1;
    // The asterisk name and the empty entry are unlocked from the start.
    EXPECT_EQ(gallery.PageUnlockedCount(0, 0, total), 1);
    EXPECT_EQ(total, 3);
    EXPECT_TRUE(gallery.PageHasUnlocked(0, 1));
    // For a group that does not exist the total is overwritten with 0, not left at the 3 from
    // before.
    EXPECT_EQ(gallery.PageUnlockedCount(7, 0, total), 0);
    EXPECT_EQ(total, 0);
    // "ev01" matches "ev01:a" first, since it comes before "ev01".
    EXPECT_TRUE(gallery.UnlockName(u"ev01"));
    EXPECT_EQ(gallery.names[1].unlocked, 1);
    EXPECT_EQ(gallery.names[2].unlocked, 0);
    EXPECT_FALSE(gallery.UnlockName(u"nothing"));
    EXPECT_EQ(gallery.PageUnlockedCount(0, 0, total), 2);
    EXPECT_EQ(gallery.GroupPercent(0), 75);   // 3 of 4
    EXPECT_EQ(gallery.GroupPercent(1), 0);
    EXPECT_EQ(gallery.TotalPercent(), 50);   // 3 of 6
    // A name index out of range counts as locked and is logged.
    gallery.UnlockAll();
    // Entry [2, 3] is now open, but entry [7] has no name to unlock and stays locked: 1 of 2.
    EXPECT_EQ(gallery.GroupPercent(1), 50);
    EXPECT_GE(log.Count(u"CCGGallery::IsEntryUnlocked : 名前の番号が範囲外です : 7"), 1u);
    CCGGallery empty;
    // With no entries at all the result is 0 instead of a division by zero.
    EXPECT_EQ(empty.TotalPercent(), 0);
}

TEST_F(GalleryTest, SelectionWalksUnlockedEntriesAndPages)
{
    // Name 3 opens entry 2 of the first page. Entry [2, 3] in group 1 stays locked, since it needs
    // name 2 as well.
    ASSERT_TRUE(gallery.UnlockName(u"ev02"));
    ASSERT_TRUE(gallery.SelectPage(0, 0));
    EXPECT_EQ(gallery.CurrentEntryIndex(), 0);
    EXPECT_EQ(gallery.EntryCount(), 3);
    EXPECT_TRUE(gallery.NextEntry());
    EXPECT_EQ(gallery.CurrentEntryIndex(), 2);   // entry 1 is locked
    EXPECT_FALSE(gallery.NextEntry());
    EXPECT_EQ(gallery.CurrentEntryIndex(), 2);
    EXPECT_TRUE(gallery.PreviousEntry());
    EXPECT_EQ(gallery.CurrentEntryIndex(), 0);
    // A step that finds no further open entry returns false and leaves the selection where it is.
    EXPECT_FALSE(gallery.PreviousEntry());
    EXPECT_EQ(gallery.CurrentEntry(), gallery.GetVariantEntry(0, 0, 0));

    EXPECT_TRUE(gallery.NextPage());
    EXPECT_EQ(gallery.CurrentGroup(), 0);
    EXPECT_EQ(gallery.CurrentPage(), 1);
    EXPECT_TRUE(gallery.NextPage());
    EXPECT_EQ(gallery.CurrentGroup(), 1);
    EXPECT_EQ(gallery.CurrentEntryIndex(), -1);   // nothing unlocked there
    // After the last page of the last group comes group 0, page 0.
    EXPECT_TRUE(gallery.NextPage());
    EXPECT_EQ(gallery.CurrentGroup(), 0);
    EXPECT_EQ(gallery.CurrentPage(), 0);
    // Backwards from the first page: the last group's last page.
    EXPECT_TRUE(gallery.PreviousPage());
    EXPECT_EQ(gallery.CurrentGroup(), 1);
    // Group 1 has a single page, so one more step back leads to the last page of group 0.
    EXPECT_TRUE(gallery.PreviousPage());
    EXPECT_EQ(gallery.CurrentPage(), 1);
    EXPECT_TRUE(gallery.PreviousPage());
    EXPECT_EQ(gallery.CurrentPage(), 0);
    EXPECT_EQ(gallery.CurrentEntryIndex(), 2);   // starts at the end of the page

    gallery.ClearSelection();
    EXPECT_EQ(gallery.CurrentEntry(), nullptr);
    EXPECT_FALSE(gallery.SelectPage(0, 5));
    // A gallery without pages must return false here, as there is no page to wrap round to.
    EXPECT_FALSE(CCGGallery().NextPage());
}

TEST_F(GalleryTest, FlagsRoundTripAndMismatchKeepsDefaults)
{
    gallery.UnlockName(u"ev02");
    const auto bytes = Flags();
    // The count of names comes first, then one byte per name: name 0 is open through its asterisk
    // and name 3 through the call above.
    EXPECT_EQ(bytes, ByteBuilder().i32(4).u8(1).u8(0).u8(0).u8(1).data());
    CCGGallery other;
    const auto file = GalleryBytes().take();
    ASSERT_TRUE(other.LoadBytes(file.data(), file.size()));
    ExpectTruncationsRefused(bytes, [&](ByteReader& r) { return other.ReadFlags(r); },
                             [&] { ByteWriter w; other.WriteFlags(w); return w.Take(); });
    ByteReader in(bytes);
    ASSERT_TRUE(other.ReadFlags(in));
    EXPECT_EQ(other.names[3].unlocked, 1);

    // Another number of names: the stored bytes are skipped, the flags stay as loaded.
    const auto foreign = ByteBuilder().i32(2).u8(1).u8(1).u8(0xEE).take();
    // Two flags follow the count of 2, and the 0xEE after them is a marker: one byte remaining
    // proves that exactly the stored flags were skipped, so data behind them can still be read.
    ByteReader f(foreign);
    ASSERT_TRUE(gallery.ReadFlags(f));
    EXPECT_EQ(f.Remaining(), 1u);
    EXPECT_EQ(Flags(), bytes);
    // Unlike a count that merely differs, a negative one makes the read fail.
    const auto hostile = ByteBuilder().i32(-3).take();
    ByteReader h(hostile);
    EXPECT_FALSE(gallery.ReadFlags(h));
}

TEST(SceneList, LinesBecomeGroupsItemsAndEntries)
{
    CThumbnail list;
    // Six entries result. Commas, spaces and tabs separate fields, the line "1,2" has no name and
    // adds nothing, and "end" stops the reading before group 3.
    list.LoadText("\xEF\xBB\xBF" "1,1,s01,t01a\r\n1, 1\ts02\n\n1,2,s03,t3a,t3b,extra\n1,2\n2,1,s04\n2,2,s05\n2,2,s01\nend\n3,1,never\n");
    ASSERT_EQ(list.entries.size(), 6u);
    ASSERT_EQ(list.GroupCount(), 2);
    EXPECT_EQ(list.ItemCount(0), 2);
    EXPECT_EQ(list.ItemCount(1), 2);
    EXPECT_EQ(list.ItemCount(2), 0);
    int32_t count = -1;
    EXPECT_EQ(list.ItemRange(0, 0, count), 0);
    EXPECT_EQ(count, 2);
    // Returns the index of the item's first entry: group 1, item 1 holds entries 4 and 5, the two
    // "2,2" lines.
    EXPECT_EQ(list.ItemRange(1, 1, count), 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list.ItemRange(1, 2, count), -1);
    std::u16string a, b, c;
    EXPECT_EQ(list.GetEntry(2, &a, &b, &c), 0);
    EXPECT_EQ(a + u"|" + b + u"|" + c, u"s03|t3a|t3b");
    EXPECT_EQ(list.GetEntry(6, &a, nullptr, nullptr), -1);

    EXPECT_EQ(list.AnySeen(1, 1), 0);
    // An item that does not exist gives -1, which callers can tell from the 0 for "nothing seen".
    EXPECT_EQ(list.AnySeen(4, 0), -1);
    // Upper and lower case are treated alike, so this marks entries 0 and 5.
    list.MarkSeen(u"S01");   // both entries with that first name
    EXPECT_TRUE(list.IsSeen(u"s01"));
    EXPECT_FALSE(list.IsSeen(u"t01a"));
    EXPECT_EQ(list.IsEntrySeen(5), 1);
    EXPECT_EQ(list.IsEntrySeen(-1), -1);
    EXPECT_EQ(list.SeenCount(1, 1), 1);   // the last item counts like every other
    EXPECT_EQ(list.AnySeen(1, 1), 1);
    EXPECT_EQ(list.SeenCount(0, 0), 1);
    // 2 of 6 entries, rounded down.
    EXPECT_EQ(list.SeenPercent(), 33);
    list.MarkAllSeen();
    EXPECT_EQ(list.SeenPercent(), 100);
    EXPECT_EQ(CThumbnail().SeenPercent(), 0);
}

TEST(SceneList, FlagsRoundTrip)
{
    CThumbnail list;
    list.LoadText("1,1,a\n1,2,b\n2,1,c\n");
    list.MarkSeen(u"b");
    ByteWriter out;
    list.WriteFlags(out);
    const auto bytes = out.Take();
    EXPECT_EQ(bytes, ByteBuilder().i32(3).u8(0).u8(1).u8(0).data());
    CThumbnail other;
    other.LoadText("1,1,a\n1,2,b\n2,1,c\n");
    ExpectTruncationsRefused(bytes, [&](ByteReader& r) { return other.ReadFlags(r); },
                             [&] { ByteWriter w; other.WriteFlags(w); return w.Take(); });
    ByteReader in(bytes);
    ASSERT_TRUE(other.ReadFlags(in));
    EXPECT_TRUE(other.IsSeen(u"b"));
    TempDir dir;
    dir.Write(u"scene.dat", std::string_view("1,1,x\n"));
    EXPECT_TRUE(other.Load((dir / u"scene.dat").c_str()));
    // Loading replaces the three entries from before and does not add to them.
    EXPECT_EQ(other.entries.size(), 1u);
    EXPECT_FALSE(other.Load((dir / u"none.dat").c_str()));
}
