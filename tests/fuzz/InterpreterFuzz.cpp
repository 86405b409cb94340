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
#include "tests/support/ScriptImage.h"

namespace {

// A script with "@a", "#b", a "boot" label and one instruction.
std::vector<uint8_t> TinyScript() { return MinimalScriptImage({{u"boot"}, {}, {u"@a"}, {u"#b"}, {}, {}, {}}); }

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
