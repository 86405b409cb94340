// libFuzzer target: a hostile scene editor slot file through the checked
// reader, with two configured characters and a wear table of lists of 2 and
// 3 items. Nothing may crash, overrun or allocate wildly; a file it takes
// must write back and read again to the same records.
// Seeds: files built with "vkxx-tool buexslot build ... --thumb 2x2".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/SystemParameter.h"
#include "modes/SceneSlotFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CSystemParameter* dress = [] {
        auto* sp = new CSystemParameter;
        sp->wearTable = {std::vector<WearItem>(2), std::vector<WearItem>(3)};
        return sp;
    }();
    static const std::vector<SlotCharacterShape> characters = {SlotCharacterShape{{2, 2, 3, 1, 2}, {2, 1}},
                                                               SlotCharacterShape{{2, 2, 3, 0, 2}, {1, 4}}};
    SceneSlotRules rules;
    rules.thumbnailBytes = 16;
    rules.characters = size % 2 ? nullptr : &characters;
    rules.readDressState = [](ByteReader& in) { return dress->ReadDressState(in); };
    SceneSlotFile file;
    std::string error;
    ByteReader in(data, size);
    if (!ReadSceneSlot(in, rules, file, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    ByteWriter out;
    WriteSceneSlot(out, file);
    SceneSlotFile again;
    ByteReader back(out.Data());
    if (!ReadSceneSlot(back, rules, again, error) || !(again == file)) __builtin_trap();
    return 0;
}
