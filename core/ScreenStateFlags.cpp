/*
 * Hands out the one ScreenStateFlags object that the process shares.
 */
#include "core/ScreenStateFlags.h"

#include "base/Singleton.h"

ScreenStateFlags& GetScreenStateFlags() { return ProcessWide<ScreenStateFlags>::Get(); }
