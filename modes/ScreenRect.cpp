/*
 * Fits rectangles to the configured screen size, either by cutting them or by moving them.
 */
#include "modes/ScreenRect.h"

#include <algorithm>

#include "core/SystemParameter.h"

void ClipRectToScreen(DIBRect& rect)
{
    const CSystemParameter& sp = GetSystemParameter();
    // The width shrinks before x is reset: x -10 and width 50 become 0 and 40.
    if (rect.x < 0) {
        rect.width += rect.x;
        rect.x = 0;
    }
    if (rect.y < 0) {
        rect.height += rect.y;
        rect.y = 0;
    }
    if (rect.x + rect.width >= sp.screenWidth) rect.width = sp.screenWidth - rect.x - 1;
    if (rect.y + rect.height >= sp.screenHeight) rect.height = sp.screenHeight - rect.y - 1;
    rect.width = std::max(rect.width, 0);
    rect.height = std::max(rect.height, 0);
}

void KeepRectOnScreen(DIBRect& box)
{
    const CSystemParameter& sp = GetSystemParameter();
    box.x = std::max(box.x, 0);
    box.y = std::max(box.y, 0);
    // Moves the box, keeping its size: on an 800-wide screen, x 750 with width 100 becomes 699.
    if (box.x + box.width > sp.screenWidth) box.x = sp.screenWidth - box.width - 1;
    if (box.y + box.height > sp.screenHeight) box.y = sp.screenHeight - box.height - 1;
}
