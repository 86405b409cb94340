// vkxx-tool mapinfo build IN.txt OUT / mapinfo show FILE: the map information file.
#include "tools/TextFormCommand.h"
#include "tools/lib/MapInfo.h"

namespace {

int MapInfoCommand(const ToolArgs& args)
{
    return RunTextFormCommand(args, "mapinfo build IN.txt OUT | mapinfo show FILE",
                              "not a whole map information file: ", BuildMapInfo, ShowMapInfo);
}

} // namespace

VKXX_TOOL_COMMAND("mapinfo", "build IN.txt OUT | show FILE  the map information file", MapInfoCommand);
