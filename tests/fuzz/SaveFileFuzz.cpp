// Save slots and the system data from arbitrary bytes: the slot head reader,
// the listings of vkxx-tool, and the core's slot body and system data
// readers over a small running game. Nothing may read past the bytes, and a
// body that does not read whole must leave the game as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/ByteStream.h"
#include "core/CoreBasic.h"
#include "core/SaveSlot.h"
#include "core/SystemParameter.h"
#include "tests/fuzz/SaveFileWorld.h"
#include "tools/lib/SaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CVKXXCoreBasic* core = [] {
        SetUpSaveFileWorld();
        return new CVKXXCoreBasic;
    }();
    const std::vector<uint8_t> bytes(data, data + size);

    ByteReader head(bytes);
    SaveSlotHead h;
    ReadSaveSlotHead(head, h);

    std::string listing, error;
    size_t bad = 0;
    ShowSlotFile(bytes, SaveLayout{}, listing, error, bad);
    ShowSystemDataFile(bytes, SaveLayout{}, listing, error, bad);

    ByteWriter before;
    core->WriteSlotBody(before);
    ByteReader body(bytes);
    if (!core->ReadSlotBody(body)) {
        ByteReader back(before.Data());
        if (!core->ReadSlotBody(back)) std::abort();
    }
    ByteReader system(bytes);
    GetSystemParameter().ReadSystemPart(system);
    return 0;
}
