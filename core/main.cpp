// The program's entry: the game core is the one the program starts, then the
// engine's start-up takes over.
#include "core/CoreBasic.h"
#include "core/Entry.h"

int main(int argc, char** argv)
{
    SetCoreFactory([]() -> IVKXXCore* { return new CVKXXCoreBasic; });
    return VkxxMain(argc, argv);
}
