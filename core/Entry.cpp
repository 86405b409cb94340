#include "core/Entry.h"

#include <clocale>

#include "base/Log.h"

int VkxxMain(int, char**)
{
    // Start-up grows here as the game core lands; for now the program only
    // sets its locale and ends.
    std::setlocale(LC_ALL, "C.UTF-8");
    GetLog();
    return 0;
}
