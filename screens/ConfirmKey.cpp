/*
 * Asks the platform for three keys in turn, stopping at the first one down.
 */
#include "screens/ConfirmKey.h"

#include "platform/Messages.h"

bool IsConfirmKeyDown()
{
    return platform::IsKeyDown(platform::VK_LBUTTON) || platform::IsKeyDown(platform::VK_SPACE) ||
           platform::IsKeyDown(platform::VK_RETURN);
}
