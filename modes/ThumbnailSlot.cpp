/*
 * Draws a thumbnail slot by following the entry's state, and writes its count through a font
 * picture, changing the current cell of both the loading picture and the font as it goes.
 */
#include "modes/ThumbnailSlot.h"

#include <algorithm>

#include "scene/ThumbnailBuilder.h"

namespace {

constexpr uint32_t kDim = 0x80000000u;
constexpr uint32_t kSlashCell = 10;

} // namespace

void DrawThumbnailPicture(UDIB& target, Point at, const ThumbnailEntry& entry, UDIB& loading, bool highlighted)
{
    // One read of the atomic serves every test below, so a change of state during the call cannot
    // mix two branches.
    const int32_t state = entry.state.load();
    if (state == kThumbnailQueued || state == kThumbnailRunning) {
        if (loading.cellCount > 0) loading.SetCell((loading.currentCell + 1) % loading.cellCount);
        target.Draw(kBlendOwn, at.x, at.y, loading);
    } else if (state == kThumbnailDone) {
        target.Draw(kBlendCopy, at.x, at.y, entry.image);
        if (!highlighted) {
            const DIBRect area{at.x, at.y, entry.image.Width(), entry.image.Height()};
            target.FillBlend(&area, kDim);
        }
    }
}

void DrawThumbnailCount(UDIB& target, UDIB& font, Point at, Point step, int32_t total, int32_t seen)
{
    const auto cell = [&](uint32_t index) {
        font.SetCell(index);
        target.Draw(kBlendOwn, at.x, at.y, font);
        at.x += step.x;
        at.y += step.y;
    };
    const auto digits = [&](int32_t value) {
        value = std::max(value, 0);
        // The loop runs at least once, so 0 still draws a figure; 12 draws cell 2, then cell 1.
        do {
            cell(uint32_t(value % 10));
            value /= 10;
        } while (value > 0);
    };
    digits(total);
    cell(kSlashCell);
    digits(seen);
}
