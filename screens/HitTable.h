#pragma once
// Hit tables and button cells, shared by the system screens and the modes.
//
// A hit table is an 8-bit layout image: the pixel under the pointer, read as
// a signed byte, is the code of the element there. Palette indices 128 to
// 255 read negative and mean "nothing"; they are all reported as -1, so that
// none of them passes for the redraw code -2 or plays a hover sound. The
// pointer is given in game coordinates (y from the top, the image's draw
// offset subtracted) although the image stores its rows bottom-up.
#include <cstdint>

#include "base/DIB.h"

// The code at (x, y), 0 to 127, or -1: nothing there, outside the table, a
// table without pixels, or a table that is not 8-bit (a 32-bit picture would
// otherwise give its whole pixel value as a code).
int32_t ReadHitTable(const UDIB& table, int32_t x, int32_t y);

// Button looks are animation cells, selected with UDIB::SetCell (which
// ignores a cell past the image's count). Screens use these for most
// buttons; the free-sight control, dress-up and chart page count from 1.
enum ButtonCell : uint32_t {
    kCellNormal = 0,
    kCellHover = 1,
    kCellSelected = 2,   // selected or current
    kCellUnavailable = 3,
};

