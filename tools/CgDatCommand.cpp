// vkxx-tool cgdat build IN.txt OUT / cgdat show FILE: the CG gallery file.
#include "tools/TextFormCommand.h"
#include "tools/lib/CgDat.h"

namespace {

int CgDatCommand(const ToolArgs& args)
{
    return RunTextFormCommand(args, "cgdat build IN.txt OUT | cgdat show FILE", "not a whole cg.dat file", BuildCgDat,
                              [](const std::vector<uint8_t>& bytes, std::string& listing, std::string&) {
                                  return ShowCgDat(bytes, listing);
                              });
}

} // namespace

VKXX_TOOL_COMMAND("cgdat", "build IN.txt OUT | show FILE  the CG gallery file cg.dat", CgDatCommand);
