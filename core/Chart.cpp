/*
 * Turns a parsed chart document into pages of blocks and lines, then tracks the block the play has
 * reached and the active and reached marks on blocks and lines. Loading resolves both ends of a
 * line and hangs it on its source block as a connection; following a label walks those
 * connections, and jumping looks a block up directly, but both finish in the same marking step.
 * Saved marks are bare bytes in page order, blocks before lines, so they fit only a chart of the
 * same layout. Reading them is split into parse and apply, so a refused stream leaves the chart
 * unchanged. A table of scene titles is loaded from the same kind of document.
 */
#include "core/Chart.h"

#include "base/Format.h"

#include "platform/Text.h"
#include "base/ValueTree.h"

namespace {

// Gives 0 to 15, or -1 for any other character; the callers use -1 as the end of the number.
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Numbers and booleans become decimal text; a missing node, an array or an object gives empty
// text, which callers treat as "not given".
std::u16string NodeText(const ValueNode* node)
{
    if (!node) return {};
    if (node->type == kValueString) return WideFromUtf8(node->value.text ? node->value.text : "");
    if (node->type == kValueNumber || node->type == kValueBool) return FormatText(u"%d", GetValueInt(node));
    return {};
}

// A point from [x, y] or {x, y}.
Point NodePoint(const ValueNode* node)
{
    if (!node) return {};
    if (node->type == kValueArray)
        return Point{GetValueInt(GetValueChildAt(node, 0)), GetValueInt(GetValueChildAt(node, 1))};
    return Point{GetValueInt(FindValueChild(node, "x")), GetValueInt(FindValueChild(node, "y"))};
}

// A block number written as a number or as hexadecimal text.
uint32_t BlockNumber(const ValueNode* node)
{
    if (!node) return 0;
    // The two spellings differ in base: the number 18 is block 18, while the text "18" is
    // hexadecimal and means block 24.
    if (node->type != kValueString) return uint32_t(GetValueInt(node));
    uint32_t n = 0;
    for (const char* p = node->value.text; p && *p; ++p) {
        const int d = HexDigit(char16_t(*p));
        // Reading stops at the first character that is not a hexadecimal digit and keeps what was
        // read so far: "1f-a" gives 0x1f.
        if (d < 0) break;
        n = n * 16 + uint32_t(d);
    }
    return n;
}

// The target of a line end: a reference text, or a block number on the same page.
bool ResolveEnd(const ValueNode* node, int32_t page, int32_t& targetPage, int32_t& targetBlock, std::u16string& text)
{
    // The written text is handed back even when the end cannot be resolved, so the line keeps it
    // for both outcomes.
    text = NodeText(node);
    if (!node) return false;
    // Only text beginning with "@" can name another page. Everything else is taken as a block
    // number on the line's own page.
    if (node->type == kValueString && !text.empty() && text[0] == u'@')
        return ParseChartReference(text, targetPage, targetBlock);
    targetPage = page;
    targetBlock = ChartBlockId(BlockNumber(node));
    return true;
}

} // namespace

// Block 0x12 becomes 0x1001200. The OR sets bit 24 of every id, so no id made here is 0, and a
// current block of 0 matches no loaded block.
int32_t ChartBlockId(uint32_t number)
{
    return int32_t((number | 0x10000u) << 8);
}

// "@2:1f" gives page 2 and block id 0x1001f00. The page is used directly as an index into the
// pages, so "@0" is the first one. Characters after the last hexadecimal digit are ignored, and on
// failure neither output is written.
bool ParseChartReference(std::u16string_view text, int32_t& page, int32_t& blockId)
{
    if (text.empty() || text[0] != u'@') return false;
    size_t i = 1;
    int64_t p = 0;
    const size_t digits = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        p = p * 10 + (text[i] - u'0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the digit
        // string is.
        if (p > INT32_MAX) return false;
        ++i;
    }
    if (i == digits) return false;
    uint32_t number = 0;
    if (i < text.size() && text[i] == u':') {
        for (++i; i < text.size() && HexDigit(text[i]) >= 0; ++i) number = number * 16 + uint32_t(HexDigit(text[i]));
        blockId = ChartBlockId(number);
    } else {
        // The same id as block number 0, so "@2" and "@2:0" name the same block.
        blockId = 0x1000000;
    }
    page = int32_t(p);
    return true;
}

bool CSceneChart::LoadChartDb(const char16_t* fileName)
{
    // Cleared before anything can fail, so a missing name or unreadable document leaves an empty
    // chart rather than the previous one.
    pages.clear();
    currentPage = 0;
    currentBlock = 0;
    if (!fileName) return false;
    ValueDocument doc;
    if (!doc.LoadResource(fileName)) return false;
    LoadChartTree(doc.Root());
    return true;
}

// Blocks of a page are read before its lines, because a line is attached to a source block that
// must already be in the page. Targets are stored as numbers and not looked up, so a line may
// point to a page that comes later.
void CSceneChart::LoadChartTree(const ValueNode* root)
{
    pages.clear();
    currentPage = 0;
    currentBlock = 0;
    const ValueNode* list = FindValueChildOfType(root, "page", kValueArray);
    for (const ValueNode* pageNode = list ? list->value.child : nullptr; pageNode; pageNode = pageNode->next) {
        const int32_t pageIndex = int32_t(pages.size());
        // The reference stays valid through the loop body because the page list grows only here.
        ChartPage& page = pages.emplace_back();
        const ValueNode* blocks = FindValueChildOfType(pageNode, "block", kValueArray);
        for (const ValueNode* b = blocks ? blocks->value.child : nullptr; b; b = b->next) {
            ChartBlock block;
            block.id = ChartBlockId(BlockNumber(FindValueChild(b, "id")));
            if (const ValueNode* pos = FindValueChild(b, "pos")) {
                const Point pt = NodePoint(pos);
                block.x = pt.x;
                block.y = pt.y;
            } else {
                block.x = GetValueInt(FindValueChild(b, "x"));
                block.y = GetValueInt(FindValueChild(b, "y"));
            }
            // Only string labels are accepted; a label written as a number leaves the block
            // without one.
            block.label = NodeText(FindValueChildOfType(b, "label", kValueString));
            const ValueNode* thumb = FindValueChild(FindValueChildOfType(b, "property", kValueObject), "thumb");
            if (thumb && thumb->type == kValueArray) {
                for (const ValueNode* t = thumb->value.child; t; t = t->next) block.thumbs.push_back(NodeText(t));
            } else if (thumb) {
                // A single thumbnail may be written without an array and becomes a list of one.
                block.thumbs.push_back(NodeText(thumb));
            }
            page.blocks.push_back(std::move(block));
        }
        const ValueNode* lines = FindValueChildOfType(pageNode, "line", kValueArray);
        for (const ValueNode* l = lines ? lines->value.child : nullptr; l; l = l->next) {
            ChartLink link;
            int32_t fromPage = 0, fromBlock = 0;
            ChartConnection connection;
            const bool hasSource = ResolveEnd(FindValueChild(l, "source"), pageIndex, fromPage, fromBlock, link.source);
            const ValueNode* destination = FindValueChild(l, "destination");
            const bool hasTarget =
                ResolveEnd(destination, pageIndex, connection.targetPage, connection.targetBlock, link.destination);
            const ValueNode* points = FindValueChildOfType(l, "points", kValueArray);
            for (const ValueNode* p = points ? points->value.child : nullptr; p; p = p->next) link.points.push_back(NodePoint(p));
            // An end that could not be resolved keeps its default page of -1.
            if (hasSource) {
                link.sourcePage = fromPage;
                link.sourceBlock = fromBlock;
            }
            if (hasTarget) {
                link.destinationPage = connection.targetPage;
                link.destinationBlock = connection.targetBlock;
            }
            link.sourceSide = uint8_t(GetValueInt(FindValueChild(l, "source side")));
            link.destinationSide = uint8_t(GetValueInt(FindValueChild(l, "destination side")));
            // The index this line will have once it is appended below, so it must be taken before
            // the append.
            connection.link = int32_t(page.links.size());
            // Only an "@" text is a reference; other text is a block number on this page.
            if (destination && destination->type == kValueString && !link.destination.empty() && link.destination[0] == u'@')
                connection.reference = link.destination;
            // Moves the line's texts away, so the connection has to copy its reference first.
            page.links.push_back(std::move(link));
            // The line is an outgoing connection of its source block.
            if (hasSource && hasTarget && fromPage == pageIndex) {
                // With duplicate ids the first block gets the connection, the same one BlockIndex
                // finds. A line whose source is on another page is kept for drawing data but
                // becomes no connection.
                for (ChartBlock& block : page.blocks)
                    if (block.id == fromBlock) {
                        block.connections.push_back(connection);
                        break;
                    }
            }
        }
    }
}

// Checks the page range, so callers may pass any page number, and returns -1 for an unknown page
// or block.
int32_t CSceneChart::BlockIndex(int32_t page, int32_t blockId) const
{
    if (page < 0 || size_t(page) >= pages.size()) return -1;
    const auto& blocks = pages[size_t(page)].blocks;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].id == blockId) return int32_t(i);
    return -1;
}

// The pointer is good only until the pages or that page's block list change, for instance by
// loading a chart.
ChartBlock* CSceneChart::FindChartBlock(int32_t page, int32_t blockId)
{
    const int32_t i = BlockIndex(page, blockId);
    return i < 0 ? nullptr : &pages[size_t(page)].blocks[size_t(i)];
}

const ChartBlock* CSceneChart::FindChartBlock(int32_t page, int32_t blockId) const
{
    const int32_t i = BlockIndex(page, blockId);
    return i < 0 ? nullptr : &pages[size_t(page)].blocks[size_t(i)];
}

// The block becomes active and reached, but its outgoing lines only reached; FollowChartLabel
// alone sets a line active, for the one it takes. The page must be a valid index.
void CSceneChart::MarkBlock(int32_t page, ChartBlock& block)
{
    block.flags |= kChartActive | kChartReached;
    auto& links = pages[size_t(page)].links;
    for (const ChartConnection& c : block.connections)
        if (c.link >= 0 && size_t(c.link) < links.size()) links[size_t(c.link)].flags |= kChartReached;
}

void CSceneChart::MoveTo(int32_t page, ChartBlock& block)
{
    MarkBlock(page, block);
    currentPage = page;
    currentBlock = block.id;
}

// Unlike a jump, this stores the position even if no such block exists, and leaves older active
// marks alone. With three pages, page 7 is clamped to 2; with no pages a non-negative number is
// kept as given.
void CSceneChart::SetChartPosition(int32_t page, int32_t blockId)
{
    if (page < 0) page = 0;
    if (!pages.empty() && size_t(page) >= pages.size()) page = int32_t(pages.size()) - 1;
    if (ChartBlock* block = FindChartBlock(page, blockId)) MarkBlock(page, *block);
    currentPage = page;
    currentBlock = blockId;
}

// Connections are tried in the order their lines were loaded, and the first target with exactly
// this label wins, case included. The position stays unchanged when none matches.
bool CSceneChart::FollowChartLabel(std::u16string_view label)
{
    ChartBlock* from = FindChartBlock(currentPage, currentBlock);
    if (!from) return false;
    const int32_t fromPage = currentPage;
    for (const ChartConnection& c : from->connections) {
        int32_t page = c.targetPage, id = c.targetBlock;
        if (!c.reference.empty() && !ParseChartReference(c.reference, page, id)) continue;
        ChartBlock* target = FindChartBlock(page, id);
        if (!target || target->label != label) continue;
        auto& links = pages[size_t(fromPage)].links;
        // The line belongs to the page being left, so it is marked through the page number saved
        // before the move.
        if (c.link >= 0 && size_t(c.link) < links.size()) links[size_t(c.link)].flags |= kChartActive;
        MoveTo(page, *target);
        return true;
    }
    return false;
}

// Rewinds the active path: with five blocks on page 1, jumping to the third clears blocks three to
// five with their outgoing lines, and all later pages. Earlier blocks keep their marks, and
// reached marks are untouched everywhere. An unknown block changes nothing.
bool CSceneChart::JumpToChartBlock(int32_t page, int32_t blockId)
{
    const int32_t index = BlockIndex(page, blockId);
    if (index < 0) return false;
    ChartPage& here = pages[size_t(page)];
    for (size_t i = size_t(index); i < here.blocks.size(); ++i) {
        here.blocks[i].flags &= uint8_t(~kChartActive);
        for (const ChartConnection& c : here.blocks[i].connections)
            if (c.link >= 0 && size_t(c.link) < here.links.size()) here.links[size_t(c.link)].flags &= uint8_t(~kChartActive);
    }
    for (size_t p = size_t(page) + 1; p < pages.size(); ++p) {
        for (ChartBlock& b : pages[p].blocks) b.flags &= uint8_t(~kChartActive);
        for (ChartLink& l : pages[p].links) l.flags &= uint8_t(~kChartActive);
    }
    // Must follow the clearing, which also took the active mark from the target itself.
    MoveTo(page, here.blocks[size_t(index)]);
    return true;
}

// Reached marks and the current position stay.
void CSceneChart::ClearChartActive()
{
    for (ChartPage& p : pages) {
        for (ChartBlock& b : p.blocks) b.flags &= uint8_t(~kChartActive);
        for (ChartLink& l : p.links) l.flags &= uint8_t(~kChartActive);
    }
}

void CSceneChart::MarkChartAllReached()
{
    for (ChartPage& p : pages) {
        for (ChartBlock& b : p.blocks) b.flags |= kChartReached;
        for (ChartLink& l : p.links) l.flags |= kChartReached;
    }
}

int32_t CSceneChart::TotalBlocks() const
{
    size_t n = 0;
    for (const ChartPage& p : pages) n += p.blocks.size();
    return int32_t(n);
}

int32_t CSceneChart::TotalLinks() const
{
    size_t n = 0;
    for (const ChartPage& p : pages) n += p.links.size();
    return int32_t(n);
}

// Writes the block count, then one byte per block and line: a page of three blocks and two lines
// gives the count 3 and five bytes. With no blocks the count stands alone, even if there are
// lines.
void CSceneChart::WriteChartSystemPart(ByteWriter& out) const
{
    const int32_t total = TotalBlocks();
    out.I32(total);
    if (total == 0) return;
    for (const ChartPage& p : pages) {
        for (const ChartBlock& b : p.blocks) out.U8(b.flags & kChartReached);
        for (const ChartLink& l : p.links) out.U8(l.flags & kChartReached);
    }
}

// Changes nothing in the chart. The stored block count must equal the loaded chart's, since bytes
// are matched to blocks and lines purely by order.
bool CSceneChart::ParseChartSystemPart(ByteReader& in, StagedChartFlags& staged) const
{
    int32_t total;
    if (!in.I32(total) || total != TotalBlocks()) return false;
    if (total == 0) {
        staged.bytes.clear();
        return true;
    }
    // The number of line bytes comes from the loaded chart; the stream holds no line count.
    return in.Bytes(size_t(total) + size_t(TotalLinks()), staged.bytes);
}

// Merges with OR, so marks already reached survive reading older data. The order must match the
// writer's; if bytes run out, the remaining marks stay as they are.
void CSceneChart::ApplyChartSystemPart(const StagedChartFlags& staged)
{
    size_t i = 0;
    for (ChartPage& p : pages) {
        for (ChartBlock& b : p.blocks)
            if (i < staged.bytes.size()) b.flags |= staged.bytes[i++] & kChartReached;
        for (ChartLink& l : p.links)
            if (i < staged.bytes.size()) l.flags |= staged.bytes[i++] & kChartReached;
    }
}

bool CSceneChart::ReadChartSystemPart(ByteReader& in)
{
    StagedChartFlags staged;
    if (!ParseChartSystemPart(in, staged)) return false;
    ApplyChartSystemPart(staged);
    return true;
}

// Unlike the system part, line bytes are written even when the block count is 0, and the parser
// expects them.
void CSceneChart::WriteChartSlotPart(ByteWriter& out) const
{
    out.I32(currentPage);
    out.I32(currentBlock);
    out.I32(TotalBlocks());
    for (const ChartPage& p : pages) {
        for (const ChartBlock& b : p.blocks) out.U8(b.flags & kChartActive);
        for (const ChartLink& l : p.links) out.U8(l.flags & kChartActive);
    }
}

bool CSceneChart::ParseChartSlotPart(ByteReader& in, StagedChartFlags& staged) const
{
    int32_t total;
    if (!in.I32(staged.page) || !in.I32(staged.block) || !in.I32(total)) return false;
    if (total != TotalBlocks()) return false;
    return in.Bytes(size_t(total) + size_t(TotalLinks()), staged.bytes);
}

// Replaces the active marks instead of merging them, and leaves the reached bit alone: flags 3
// with a stored 0 become 2.
void CSceneChart::ApplyChartSlotPart(const StagedChartFlags& staged)
{
    currentPage = staged.page;
    currentBlock = staged.block;
    size_t i = 0;
    for (ChartPage& p : pages) {
        for (ChartBlock& b : p.blocks)
            if (i < staged.bytes.size()) b.flags = uint8_t((b.flags & ~kChartActive) | (staged.bytes[i++] & kChartActive));
        for (ChartLink& l : p.links)
            if (i < staged.bytes.size()) l.flags = uint8_t((l.flags & ~kChartActive) | (staged.bytes[i++] & kChartActive));
    }
}

bool CSceneChart::ReadChartSlotPart(ByteReader& in)
{
    StagedChartFlags staged;
    if (!ParseChartSlotPart(in, staged)) return false;
    ApplyChartSlotPart(staged);
    return true;
}

bool CSceneNames::LoadSceneNameDb(const char16_t* fileName)
{
    entries.clear();
    if (!fileName) return false;
    ValueDocument doc;
    if (!doc.LoadResource(fileName)) return false;
    LoadSceneNameTree(doc.Root());
    return true;
}

// Entries without a name are skipped. Duplicates are kept, but a lookup returns the first.
void CSceneNames::LoadSceneNameTree(const ValueNode* root)
{
    entries.clear();
    for (const ValueNode* n = root ? root->value.child : nullptr; n; n = n->next)
        if (n->name) entries.emplace_back(WideFromUtf8(n->name), NodeText(n));
}

// The pointer refers into the table and is lost when names are loaded again.
const std::u16string* CSceneNames::FindSceneTitle(std::u16string_view name) const
{
    for (const auto& [key, title] : entries)
        if (EqualsNoCase(key, name)) return &title;
    return nullptr;
}
