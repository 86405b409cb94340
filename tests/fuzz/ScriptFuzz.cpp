// libFuzzer target: a hostile "vkxx.dat" through the loader, the fetch loop
// with the core's answers to options and messages, the lookups, the binding of
// cell references and the save parts. Nothing may crash, hang or read outside
// the file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

#include "base/ValueTree.h"
#include "core/Script.h"
#include "core/ScriptDatabase.h"
#include "platform/MessageBox.h"

namespace {

// Header counts size the machine's arrays (up to the loader's limit); inputs
// with large ones only make the run slow, so they are left to the unit tests.
bool SmallCounts(const uint8_t* data, size_t size)
{
    if (size < CScript::kHeaderSize) return true;
    const bool complemented = data[0] != 'V';
    for (size_t at = 16; at < 56; at += 4) {
        if (at == 44 || at == 48) continue;   // code offset and size are bounded by the file
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | uint8_t(complemented ? ~data[at + size_t(k)] : data[at + size_t(k)]);
        if (v > (1u << 16) && v < 0x80000000u) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!SmallCounts(data, size)) return 0;
    static bool quiet = [] {
        platform::SetMessageBoxSink([](const platform::MessageBoxRequest&) { return platform::kIdOk; });
        return true;
    }();
    (void)quiet;
    CScript script;
    if (!script.InitFromBytes(std::vector<uint8_t>(data, data + size))) return 0;
    script.SetStepLimit(2000);
    // Cell references bind against one small table in each set.
    static ValueDocument* doc = [] {
        auto* d = new ValueDocument;
        d->LoadText("{ common: { t: { name: \"tbl\" x: [\"a\" \"b\"] y: [\"p\"] data: [[1] [2.5]] } }\n"
                    "  private: { t: { name: \"tbl\" x: [\"a\"] y: [\"p\" \"q\"] data: [[3 4]] } } }");
        return d;
    }();
    static ValueTreeScriptDatabase db(doc->Root());
    script.BindDbCells(&db);
    for (int i = 0; i < 64; ++i) {
        const uint8_t* operands = nullptr;
        const int32_t op = script.Fetch(&operands);
        if (op < 0) break;
        if (op == 29) {
            const ScriptMessage m = script.CurrentMessage();
            script.MarkTextRead(m.text);
            (void)script.GetText(m.text), (void)script.GetName(m.name), (void)script.GetString(m.face);
        }
        if (op == 52) {
            (void)script.OptionText(0);
            (void)script.IsOptionRead(0);
            script.DoOption(i % 3);
        }
        for (int a = 1; a <= 6; ++a) (void)script.GetString(script.Argument(a));
    }
    for (int n = 0; n < script.HistoryCount(); ++n) (void)script.HistoryMessage(n);
    (void)script.CurrentLabelName();
    std::stringstream global, slot;
    script.WriteGlobalPart(global);
    script.WriteSlotPart(slot);
    script.ReadGlobalPart(global);
    script.ReadSlotPart(slot);
    return 0;
}
