#pragma once
// A thumbnail slot as the museum's pages and the scene editor's background
// tab draw it: the loading picture while the thumbnail is built, the finished
// picture after, and the count of the slot's pictures beside it.
#include <cstdint>

#include "base/DIB.h"
#include "platform/Geometry.h"

struct ThumbnailEntry;

// Cells of the count's number font: the digits 0 to 9, then the slash.
constexpr uint32_t kThumbnailCountCells = 11;

// While the entry is queued or being built the loading picture, stepped on
// by one cell at every call; once done the thumbnail, dimmed to half unless
// highlighted. A failed entry draws nothing.
void DrawThumbnailPicture(UDIB& target, Point at, const ThumbnailEntry& entry, UDIB& loading, bool highlighted);

// "total/seen" in the number font from a position, one cell a step further
// each, every number's lowest figure first; negative numbers count as 0.
void DrawThumbnailCount(UDIB& target, UDIB& font, Point at, Point step, int32_t total, int32_t seen);
