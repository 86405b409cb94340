#pragma once
// The scene chart: pages of blocks (scenes) joined by lines, followed while
// the script runs, with its reached marks (system data) and its current
// position and active marks (save slot); and the scene-name table.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ByteStream.h"
#include "platform/Geometry.h"

struct ValueNode;

enum : uint8_t {
    kChartActive = 1,    // on the path of the current play
    kChartReached = 2,   // seen in any play
};

// A block's outgoing connection: the reference text of its target (empty
// when the target was given as a plain block number on the same page) and
// the line it runs along.
struct ChartConnection {
    std::u16string reference;
    int32_t targetPage = -1;
    int32_t targetBlock = 0;
    int32_t link = -1;   // index into the page's links
};

struct ChartBlock {
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::u16string label;
    uint8_t flags = 0;
    std::vector<ChartConnection> connections;
    std::vector<std::u16string> thumbs;
};

struct ChartLink {
    std::u16string source;
    std::u16string destination;
    std::vector<Point> points;
    uint8_t flags = 0;
    // The ends resolved to page and block id (page -1: not given), each with
    // the side of its block's thumbnail the line leaves from ("source side",
    // "destination side": 1 top, then clockwise to 8 top left; 0 the centre).
    int32_t sourcePage = -1;
    int32_t sourceBlock = 0;
    int32_t destinationPage = -1;
    int32_t destinationBlock = 0;
    uint8_t sourceSide = 0;
    uint8_t destinationSide = 0;
};

struct ChartPage {
    std::vector<ChartBlock> blocks;
    std::vector<ChartLink> links;
};

// A block number as a block id: (number OR 0x10000) shifted left by 8.
int32_t ChartBlockId(uint32_t number);
// "@" page ":" hexadecimal block number; without ":" the block id is
// 0x1000000. False when the text does not begin with "@" or the page is not
// a decimal number.
bool ParseChartReference(std::u16string_view text, int32_t& page, int32_t& blockId);

struct StagedChartFlags {
    std::vector<uint8_t> bytes;
    int32_t page = 0;
    int32_t block = 0;
};

class CSceneChart {
public:
    // Reads the chart document of the anm resources; false when it cannot be
    // read (the chart is then empty).
    bool LoadChartDb(const char16_t* fileName);
    // The same from a parsed root.
    void LoadChartTree(const ValueNode* root);

    void SetChartPosition(int32_t page, int32_t blockId);
    // Moves along a connection of the current block to a block with the label.
    bool FollowChartLabel(std::u16string_view label);
    bool JumpToChartBlock(int32_t page, int32_t blockId);
    void ClearChartActive();
    void MarkChartAllReached();

    ChartBlock* FindChartBlock(int32_t page, int32_t blockId);
    const ChartBlock* FindChartBlock(int32_t page, int32_t blockId) const;
    static const std::u16string& GetChartBlockLabel(const ChartBlock& block) { return block.label; }

    int32_t TotalBlocks() const;
    int32_t TotalLinks() const;

    // System-data part: the reached marks.
    void WriteChartSystemPart(ByteWriter& out) const;
    bool ParseChartSystemPart(ByteReader& in, StagedChartFlags& staged) const;
    void ApplyChartSystemPart(const StagedChartFlags& staged);
    bool ReadChartSystemPart(ByteReader& in);
    // Slot part: the current position and the active marks.
    void WriteChartSlotPart(ByteWriter& out) const;
    bool ParseChartSlotPart(ByteReader& in, StagedChartFlags& staged) const;
    void ApplyChartSlotPart(const StagedChartFlags& staged);
    bool ReadChartSlotPart(ByteReader& in);

    std::vector<ChartPage> pages;
    int32_t currentPage = 0;
    int32_t currentBlock = 0;

private:
    void MarkBlock(int32_t page, ChartBlock& block);
    void MoveTo(int32_t page, ChartBlock& block);
    int32_t BlockIndex(int32_t page, int32_t blockId) const;
};

// Scene names and their titles.
class CSceneNames {
public:
    bool LoadSceneNameDb(const char16_t* fileName);
    void LoadSceneNameTree(const ValueNode* root);
    // The title, null when the name is unknown (compared without regard to case).
    const std::u16string* FindSceneTitle(std::u16string_view name) const;

    std::vector<std::pair<std::u16string, std::u16string>> entries;
};
