#include "scene/WindowEnvironment.h"

#include "base/Singleton.h"

WindowEnvironment& GetWindowEnvironment() { return ProcessWide<WindowEnvironment>::Get(); }

void RestoreScreenArea(UDIB& main, const UDIB& backup, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return;
    // Negative positions are cut by the draw itself (the target position
    // moves right with the source rectangle).
    const DIBRect part{x - backup.offsetX, y - backup.offsetY, width, height};
    main.Draw(kBlendCopy, x - backup.offsetX, y - backup.offsetY, backup, &part);
}

void DrawPictureArea(UDIB& target, const UDIB& picture, const DIBRect& part, int32_t mode, uint32_t tint)
{
    if (part.width <= 0 || part.height <= 0) return;
    target.Draw(mode, part.x, part.y, picture, &part, tint);
}
