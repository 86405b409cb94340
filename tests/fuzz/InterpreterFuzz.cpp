// libFuzzer target: any text through the interpreter's compile, run and
// direct evaluation, over a small script and a one-table database.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ValueTree.h"
#include "core/Interpreter.h"
#include "core/Script.h"
#include "core/ScriptDatabase.h"
#include "platform/MessageBox.h"
#include "tests/support/ByteBuilder.h"

namespace {

// A script with "@a", "#b", a "boot" label and one instruction.
std::vector<uint8_t> TinyScript()
{
    ByteBuilder b;
    b.fixed("VKXScript 3.0", 16);
    b.u32(4).u32(4).u32(0).u32(1).u32(1).u32(0).u32(0).u32(0).u32(1).u32(0);   // counts, code at (patched), size 1
    const std::u16string texts[7] = {u"boot", u"", u"@a", u"#b", u"", u"", u""};
    size_t at = 168;
    std::vector<size_t> starts;
    for (const auto& t : texts) {
        const size_t entry = t.empty() ? 0 : 1;
        const size_t entrySize = &t == &texts[0] ? 8 : 4;
        b.u32(uint32_t(at)).u32(uint32_t(entry * entrySize)).u32(uint32_t(at + entry * entrySize)).u32(0);
        at += entry * (entrySize + 2 * (t.size() + 1));
    }
    b.patch32(44, uint32_t(at));
    for (const auto& t : texts) {
        if (t.empty()) continue;
        if (&t == &texts[0]) b.u32(0);
        b.u32(0).wstr(t).u16(0);
    }
    b.u8(65);
    return b.take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CScript* script = [] {
        platform::SetMessageBoxSink([](const platform::MessageBoxRequest&) { return platform::kIdOk; });
        auto* s = new CScript;
        if (!s->InitFromBytes(TinyScript())) __builtin_trap();
        return s;
    }();
    static ValueDocument* doc = [] {
        auto* d = new ValueDocument;
        d->LoadText("{ common: { t: { name: \"tbl\" x: [\"a\" \"b\"] y: [\"p\"] data: [[1] [2.5]] } } }");
        return d;
    }();
    static ValueTreeScriptDatabase db(doc->Root());
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) text += char16_t(data[i] | data[i + 1] << 8);
    UInterpreter interpreter;
    interpreter.Attach(script, &db);
    auto program = interpreter.Compile(text);
    interpreter.Run(program.get());
    int32_t value;
    interpreter.Evaluate(text, value);
    return 0;
}
