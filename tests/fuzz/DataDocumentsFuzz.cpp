// Value-tree documents from arbitrary bytes read as the chart, the scene
// names, the variable tables and the achievements, then their stored parts
// written and read back and read from the raw bytes as well.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ByteStream.h"
#include "base/ValueTree.h"
#include "core/Chart.h"
#include "core/DataBase.h"
#include "platform/Text.h"

// Loads the input as one value tree and hands its root to the chart and the scene names, while the
// database parses the same text again into its own documents. Parts written from that state must
// read back, or the run traps; parts read from the raw input may be refused. Input that does not
// parse ends the run before any of this.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ValueDocument doc;
    if (!doc.LoadText(text)) return 0;

    CSceneChart chart;
    chart.LoadChartTree(doc.Root());
    (void)chart.TotalBlocks();
    (void)chart.TotalLinks();
    for (const ChartPage& page : chart.pages)
        for (const ChartBlock& block : page.blocks) chart.FollowChartLabel(CSceneChart::GetChartBlockLabel(block));
    // The document's first 32 bytes double as a chart reference, so one input drives both the tree
    // and the jump.
    int32_t page = 0, block = 0;
    if (ParseChartReference(WideFromUtf8(std::string(text.substr(0, 32))), page, block))
        chart.JumpToChartBlock(page, block);
    chart.MarkChartAllReached();
    ByteWriter chartParts;
    chart.WriteChartSystemPart(chartParts);
    chart.WriteChartSlotPart(chartParts);
    // One reader serves both parts, so they must be read in the order they were written: system,
    // then slot.
    ByteReader chartBack(chartParts.Data().data(), chartParts.Size());
    if (!chart.ReadChartSystemPart(chartBack) || !chart.ReadChartSlotPart(chartBack)) __builtin_trap();

    CSceneNames names;
    names.LoadSceneNameTree(doc.Root());
    for (const auto& [name, title] : names.entries) (void)names.FindSceneTitle(name);

    UDataBase db;
    db.variableDb.LoadText(text);
    db.achievementDb.LoadText(text);
    // The texts went straight into the documents, so the loaded flags are set by hand, even if a
    // parse failed.
    db.variableDbLoaded = db.achievementDbLoaded = true;
    (void)db.ResetPrivateTables();
    (void)db.FindTable("common", "t");
    for (const char* set : {"common", "private"}) {
        ByteWriter cells;
        db.WriteTableCells(cells, set);
        ByteReader back(cells.Data().data(), cells.Size());
        if (!db.ReadTableCells(back, set)) __builtin_trap();
        ByteReader raw(data, size);
        (void)db.ReadTableCells(raw, set);
    }
    // Unlocking each named child of the root before the write gives the stored part names taken
    // from the input.
    if (const ValueNode* root = db.achievementDb.Root())
        for (const ValueNode* item = root->value.child; item; item = item->next)
            if (item->name) db.UnlockAchievement(WideFromUtf8(item->name));
    ByteWriter achievements;
    db.WriteAchievements(achievements);
    ByteReader back(achievements.Data().data(), achievements.Size());
    (void)db.ReadAchievements(back);
    ByteReader raw(data, size);
    (void)db.ReadAchievements(raw);
    return 0;
}
