/*
 * Turns an item count and a pointer height into a scroll position in rows, and cuts the knob out
 * of the bar image to match. Load or Init fixes the rows per page, SetItemCount then sets the
 * total and returns to the top, and Drag converts the pointer into a row that goes through
 * SetPosition. The image's cell rectangle carries the knob's place and length to Draw.
 */
#include "modes/GridScrollBar.h"

#include <algorithm>
#include <cmath>

#include "base/GraphicsUtil.h"
#include "base/ValueTree.h"
#include "screens/ConfirmKey.h"

bool GridScrollBar::Load(const ValueNode* node, int32_t visibleItems)
{
    const bool loaded = LoadImageSpecNode(node, image);
    Init(visibleItems, GetValueInt(FindValueChild(node, "interval")));
    return loaded;
}

void GridScrollBar::Init(int32_t visibleItems, int32_t perRow)
{
    trackTop = image.offsetY;
    knobLength = image.Height();
    position = 0;
    totalRows = 0;
    itemsPerRow = std::max(perRow, 1);
    visibleRows = std::max(visibleItems, 0) / itemsPerRow;
}

void GridScrollBar::SetItemCount(int32_t items)
{
    items = std::max(items, 0);
    totalRows = itemsPerRow > 1 ? (items + itemsPerRow - 1) / itemsPerRow : items;
    const int32_t height = image.Height();
    knobLength = totalRows > 0 && visibleRows < totalRows
                     ? int32_t(std::floor(double(height) * double(visibleRows) / double(totalRows)))
                     : height;
    position = 0;
    image.cell = DIBRect{0, 0, image.Width(), knobLength};
}

int32_t GridScrollBar::MaxPosition() const { return std::max(totalRows - visibleRows, 0); }

bool GridScrollBar::SetPosition(int32_t row)
{
    const int32_t last = MaxPosition();
    row = std::clamp(row, 0, last);
    if (row == position) return false;
    position = row;
    const int32_t height = image.Height();
    // totalRows > 0 here: a list without rows only ever has position 0.
    const int32_t top = int32_t(std::floor(double(row) / double(totalRows) * double(height)));
    image.cell.y = top;
    // The last knob runs to the image's end, where rounding down could leave a gap: with height
    // 200 and 3 of 7 rows visible, row 4 starts at 114 and gets 86 pixels, not the usual 85.
    image.cell.height = row == last ? height - top : knobLength;
    return true;
}

bool GridScrollBar::Drag(int32_t pointerY)
{
    // A bar under two pixels has no track to follow.
    const int32_t height = image.Height();
    if (height < 2 || totalRows == 0 || !IsConfirmKeyDown()) return false;
    const double along = double(pointerY - trackTop) / double(height) * double(totalRows);
    // Taking off half a page centres the knob: halfway down a bar of 7 rows, 3 visible, 3.5 - 1.5
    // gives row 2.
    return SetPosition(int32_t(std::floor(along - double(visibleRows) / 2.0)));
}

void GridScrollBar::Draw(UDIB& target) const
{
    if (!image.HasPixels()) return;
    target.Draw(kBlendOwn, 0, image.cell.y, image);
}
