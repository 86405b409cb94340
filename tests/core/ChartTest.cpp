/*
 * Loads a two-page chart from text and checks how it is parsed, how labels are followed from block
 * to block, and how its marks are stored as bytes. Blocks and lines have a flags byte with an
 * active bit (1) and a reached bit (2): moving on sets both, going back takes active away and
 * leaves reached. The system part holds reached bits and is merged on reading; the slot part holds
 * the position and active bits and replaces them. Loading comes first, because it creates the
 * blocks and lines that the marks belong to.
 */
#include <gtest/gtest.h>

#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "base/ValueTree.h"
#include "core/Chart.h"
#include "core/CoreTestSupport.h"
#include "support/ByteBuilder.h"

namespace {

// Page 0: block 1 (start) leads to 2 ("left") and 3 ("right"); 2 leads on to
// page 1's block 0 ("end") by a reference; page 1 has one more block 5.
constexpr std::string_view kChart = R"({
    page: [
        { block: [ { id: 1 pos: [10, 20] label: "start" property: { thumb: ["t1", "t2"] } }
                   { id: 2 x: 5 y: 6 label: "left" }
                   { id: "3" label: "right" } ]
          line: [ { source: 1 destination: "@0:2" points: [[0, 0], [1, 1]] }
                  { source: 1 destination: 3 }
                  { source: "@0:2" destination: "@1" } ] }
        { block: [ { id: 0 label: "end" } { id: 5 label: "extra" } ]
          line: [ { source: 0 destination: 5 } ] }
    ]
})";

class ChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.LoadText(kChart));
        chart.LoadChartTree(doc.Root());
    }
    std::vector<uint8_t> SystemPart() const
    {
        ByteWriter out;
        chart.WriteChartSystemPart(out);
        return out.Take();
    }
    std::vector<uint8_t> SlotPart() const
    {
        ByteWriter out;
        chart.WriteChartSlotPart(out);
        return out.Take();
    }
    // Dereferences the block without a check, so the page and number must be ones that kChart
    // defines. FindChartBlock returns null for a missing page.
    uint8_t Flags(int32_t page, uint32_t number) const { return chart.FindChartBlock(page, ChartBlockId(number))->flags; }
    uint8_t LinkFlags(int32_t page, size_t link) const { return chart.pages[size_t(page)].links[link].flags; }

    ValueDocument doc;
    CSceneChart chart;
};

} // namespace

TEST(ChartReference, PageAndHexadecimalBlockNumber)
{
    // The page is decimal and the block hexadecimal: "@10:FFFF" is page 10, block 0xFFFF. The id
    // is 0x1000000 plus the number shifted left by 8 bits, so 1a gives 0x1A00 and then 0x1001A00.
    // A reference without a block number means block 0. Missing page digits and a page too large
    // for the integer are refused.
    struct Case {
        std::u16string_view text;
        bool ok;
        int32_t page, id;
    } cases[] = {
        {u"@2:1a", true, 2, 0x1001A00},
        {u"@2", true, 2, 0x1000000},
        {u"@0:0", true, 0, 0x1000000},
        {u"@10:FFFF", true, 10, 0x1FFFF00},
        {u"2:1a", false, 0, 0},
        {u"@:1", false, 0, 0},
        {u"", false, 0, 0},
        {u"@99999999999:1", false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t page = -5, id = -5;
        EXPECT_EQ(ParseChartReference(c.text, page, id), c.ok) << std::string(c.text.begin(), c.text.end());
        if (c.ok) {
            EXPECT_EQ(page, c.page);
            EXPECT_EQ(id, c.id);
        }
    }
}

TEST_F(ChartTest, DocumentGivesBlocksLinksAndConnections)
{
    ASSERT_EQ(chart.pages.size(), 2u);
    const ChartBlock* start = chart.FindChartBlock(0, ChartBlockId(1));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->x, 10);
    EXPECT_EQ(start->y, 20);
    EXPECT_EQ(start->thumbs, (std::vector<std::u16string>{u"t1", u"t2"}));
    EXPECT_EQ(start->connections.size(), 2u);
    EXPECT_EQ(chart.FindChartBlock(0, ChartBlockId(2))->x, 5);
    EXPECT_EQ(CSceneChart::GetChartBlockLabel(*chart.FindChartBlock(0, ChartBlockId(3))), u"right");
    EXPECT_EQ(chart.pages[0].links[0].points.size(), 2u);
    EXPECT_EQ(chart.TotalBlocks(), 5);
    EXPECT_EQ(chart.TotalLinks(), 4);
    EXPECT_EQ(chart.FindChartBlock(3, ChartBlockId(1)), nullptr);
}

TEST_F(ChartTest, FollowingLabelsMarksThePath)
{
    // A negative page is accepted and taken as page 0.
    chart.SetChartPosition(-4, ChartBlockId(1));
    EXPECT_EQ(chart.currentPage, 0);
    EXPECT_EQ(Flags(0, 1), kChartActive | kChartReached);
    EXPECT_EQ(LinkFlags(0, 0), kChartReached);   // the lines leaving the block are reached
    EXPECT_EQ(LinkFlags(0, 1), kChartReached);

    // A label no connection leads to changes nothing.
    const auto before = SlotPart();
    const auto beforeSystem = SystemPart();
    // The label does exist, on page 1. A match somewhere in the chart is not enough; it has to be
    // at the far end of a line leaving the current block.
    EXPECT_FALSE(chart.FollowChartLabel(u"extra"));
    EXPECT_EQ(SlotPart(), before);
    EXPECT_EQ(SystemPart(), beforeSystem);

    // A plain block number on the same page works like a reference.
    EXPECT_TRUE(chart.FollowChartLabel(u"left"));
    EXPECT_EQ(chart.currentBlock, ChartBlockId(2));
    EXPECT_EQ(LinkFlags(0, 0), kChartActive | kChartReached);
    // Block 3 stays unmarked although the line to it is reached; a line's mark does not spread to
    // its end.
    EXPECT_EQ(Flags(0, 3), 0);
    // Across pages through a reference without a block number.
    EXPECT_TRUE(chart.FollowChartLabel(u"end"));
    EXPECT_EQ(chart.currentPage, 1);
    EXPECT_EQ(chart.currentBlock, 0x1000000);
    EXPECT_EQ(LinkFlags(1, 0), kChartReached);

    // Jumping back clears the active marks from there onward.
    EXPECT_FALSE(chart.JumpToChartBlock(0, ChartBlockId(9)));
    // The path so far is 1, 2, then page 1's block 0. Going back to 2 keeps 1 and 2 active and
    // leaves reached alone on the block after them.
    EXPECT_TRUE(chart.JumpToChartBlock(0, ChartBlockId(2)));
    EXPECT_EQ(Flags(0, 1), kChartActive | kChartReached);
    EXPECT_EQ(Flags(0, 2), kChartActive | kChartReached);
    EXPECT_EQ(Flags(1, 0), kChartReached);
    EXPECT_EQ(chart.currentPage, 0);

    chart.ClearChartActive();
    EXPECT_EQ(Flags(0, 1), kChartReached);
    chart.MarkChartAllReached();
    EXPECT_EQ(Flags(1, 5), kChartReached);
    EXPECT_EQ(LinkFlags(1, 0), kChartReached);
}

TEST_F(ChartTest, SystemPartAddsReachedMarks)
{
    chart.SetChartPosition(0, ChartBlockId(1));
    const auto bytes = SystemPart();
    // The block count comes first, then one byte for each block and line, page by page with blocks
    // before lines: 2 0 0 and 2 2 0 for page 0, 0 0 and 0 for page 1. Block 1 has both bits set,
    // but active is left out here, so its byte is 2 and not 3.
    EXPECT_EQ(bytes, ByteBuilder().i32(5).u8(2).u8(0).u8(0).u8(2).u8(2).u8(0).u8(0).u8(0).u8(0).data());

    CSceneChart other;
    other.LoadChartTree(doc.Root());
    // Marks a block for which the bytes hold 0, so the read shows whether it merges or overwrites.
    other.SetChartPosition(1, ChartBlockId(5));
    ByteReader in(bytes);
    ASSERT_TRUE(other.ReadChartSystemPart(in));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(other.FindChartBlock(0, ChartBlockId(1))->flags, kChartReached);
    EXPECT_EQ(other.FindChartBlock(1, ChartBlockId(5))->flags, kChartActive | kChartReached);   // never cleared

    ExpectTruncationsRefused(bytes, [&](ByteReader& r) { return other.ReadChartSystemPart(r); },
                             [&] { ByteWriter w; other.WriteChartSystemPart(w); return w.Take(); });
    // The stored count has to equal the chart's own block count; 4 against 5 is refused.
    const auto wrongTotal = ByteBuilder().i32(4).fill(16).take();
    ByteReader w(wrongTotal);
    EXPECT_FALSE(other.ReadChartSystemPart(w));

    // With nothing loaded the count is still written, so the part is four zero bytes and not
    // empty.
    CSceneChart empty;
    EXPECT_EQ([&] { ByteWriter o; empty.WriteChartSystemPart(o); return o.Take(); }(), ByteBuilder().i32(0).data());
}

TEST_F(ChartTest, SlotPartReplacesPositionAndActiveMarks)
{
    chart.SetChartPosition(0, ChartBlockId(1));
    ASSERT_TRUE(chart.FollowChartLabel(u"right"));
    const auto bytes = SlotPart();
    // Page, block id and block count, then marks in the same order as in the system part: 1 0 1
    // for blocks 1 to 3, and 0 1 0 for the lines, the second being the one taken. Reached bits are
    // left out.
    EXPECT_EQ(bytes, ByteBuilder()
                         .i32(0).i32(ChartBlockId(3)).i32(5)
                         .u8(1).u8(0).u8(1).u8(0).u8(1).u8(0).u8(0).u8(0).u8(0)
                         .data());

    CSceneChart other;
    other.LoadChartTree(doc.Root());
    other.SetChartPosition(1, ChartBlockId(5));
    ExpectTruncationsRefused(bytes, [&](ByteReader& r) { return other.ReadChartSlotPart(r); },
                             [&] { ByteWriter w; other.WriteChartSlotPart(w); return w.Take(); });
    ByteReader in(bytes);
    ASSERT_TRUE(other.ReadChartSlotPart(in));
    EXPECT_EQ(other.currentBlock, ChartBlockId(3));
    EXPECT_EQ(other.FindChartBlock(1, ChartBlockId(5))->flags, kChartReached);   // active replaced, reached kept
    // Active without reached is a valid state here, because the slot part carries no reached bits.
    EXPECT_EQ(other.FindChartBlock(0, ChartBlockId(3))->flags, kChartActive);
}

TEST(SceneNames, TitlesByName)
{
    TempDir dir;
    ScopedCurrentDir cd(dir.path());
    dir.Write(u"anm/names.txt", std::string_view(R"({ s01: "始まり" s02: "Two" })"));
    // The manager is shared by the whole process. It is reset once the temporary folder is
    // current, and again at the end so that nothing from that folder stays for later tests.
    ProcessWide<CResourceManager>::Reset();
    CSceneNames names;
    ASSERT_TRUE(names.LoadSceneNameDb(u"names"));
    // The lookup ignores letter case: S01 finds the entry written as s01.
    ASSERT_NE(names.FindSceneTitle(u"S01"), nullptr);
    EXPECT_EQ(*names.FindSceneTitle(u"S01"), u"始まり");
    EXPECT_EQ(names.FindSceneTitle(u"s03"), nullptr);
    // A failed load drops the earlier entries instead of keeping the old titles.
    EXPECT_FALSE(names.LoadSceneNameDb(u"missing"));
    EXPECT_TRUE(names.entries.empty());
    ProcessWide<CResourceManager>::Reset();
}

TEST(ChartFollow, DestinationWrittenAsHexadecimalText)
{
    // A destination given as text without "@" is a block number on the same page.
    ValueDocument doc;
    ASSERT_TRUE(doc.LoadText(R"({
        page: [ { block: [ { id: 1 label: "a" } { id: "1a" label: "b" } ]
                  line: [ { source: "1" destination: "1a" } ] } ]
    })"));
    CSceneChart chart;
    chart.LoadChartTree(doc.Root());
    chart.SetChartPosition(0, ChartBlockId(1));
    EXPECT_TRUE(chart.FollowChartLabel(u"b"));
    // The id and the destination are both read as hexadecimal, so both give 26 and the line finds
    // its block.
    EXPECT_EQ(chart.currentBlock, ChartBlockId(0x1a));
    EXPECT_EQ(chart.pages[0].links[0].flags, kChartActive | kChartReached);
}

TEST(ChartLines, EndsKeepTheirBlocksAndAnchorSides)
{
    ValueDocument doc;
    ASSERT_TRUE(doc.LoadText(R"({
        page: [ { block: [ { id: 1 } { id: 2 } ]
                  line: [ { source: 1 destination: "@1:1a" "source side": 3 "destination side": 7 }
                          { destination: 2 } ] } ]
    })"));
    CSceneChart chart;
    chart.LoadChartTree(doc.Root());
    const auto& links = chart.pages[0].links;
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].sourcePage, 0);
    EXPECT_EQ(links[0].sourceBlock, ChartBlockId(1));
    // The document has a single page, so page 1 does not exist. Loading keeps the reference as
    // written and does not drop a line whose target is missing.
    EXPECT_EQ(links[0].destinationPage, 1);
    EXPECT_EQ(links[0].destinationBlock, ChartBlockId(0x1a));
    EXPECT_EQ(links[0].sourceSide, 3);
    EXPECT_EQ(links[0].destinationSide, 7);
    EXPECT_EQ(links[1].sourcePage, -1);   // no source given
    EXPECT_EQ(links[1].destinationBlock, ChartBlockId(2));
    EXPECT_EQ(links[1].sourceSide, 0);
}
