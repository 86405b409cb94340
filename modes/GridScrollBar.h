#pragma once
// A vertical scroll bar over a grid of items, a number of them to a row: the
// editor's background thumbnails and the museum's playlists. The image is
// the whole bar; the knob is the slice of it shown by its cell rectangle
// (y = the position's share of the height, height = the visible share), and
// it is drawn at the bar's place on its track. Positions count rows.
#include <cstdint>

#include "base/DIB.h"

struct ValueNode;

class GridScrollBar {
public:
    // The image from the node, its "interval" child as items per row, then Init.
    bool Load(const ValueNode* node, int32_t visibleItems);
    // Track top from the image's draw offset; position 0; no rows yet.
    void Init(int32_t visibleItems, int32_t itemsPerRow);
    // Rows of the items; position 0; the knob as long as the visible share.
    void SetItemCount(int32_t items);
    // While the decide key is held the knob follows the pointer (centred on
    // it); true when the position moved.
    bool Drag(int32_t pointerY);
    // Clamped to the last page (0 when everything fits on one); true when it
    // moved.
    bool SetPosition(int32_t row);
    int32_t Position() const { return position; }
    // The last position that shows a full page.
    int32_t MaxPosition() const;
    // The knob at its place on the track.
    void Draw(UDIB& target) const;

    UDIB image;
    int32_t position = 0;      // first visible row
    int32_t visibleRows = 0;
    int32_t totalRows = 0;
    int32_t trackTop = 0;
    int32_t knobLength = 0;
    int32_t itemsPerRow = 1;
};
