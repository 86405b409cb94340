/*
 * Reads hit codes; palette index 200, read as -56, returns -1.
 */
#include "screens/HitTable.h"

int32_t ReadHitTable(const UDIB& table, int32_t x, int32_t y)
{
    if (table.BitCount() != 8) return -1;
    const int32_t code = table.GetPixel(x, y);
    return code < 0 ? -1 : code;
}
