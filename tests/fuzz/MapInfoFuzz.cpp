// libFuzzer target: a hostile map information file through the loader, then
// the time-zone selection with variables taken from the input and every
// lookup of the map mode. Nothing may crash, overrun or allocate wildly.
// Seeds: files built with "vkxx-tool mapinfo build" naming @t, @a, @b, #r.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/GraphicsUtil.h"
#include "core/Script.h"
#include "modes/MapInformation.h"
#include "platform/MessageBox.h"
#include "tests/support/ScriptImage.h"

namespace {

// A script whose "@" variables are @t, @a, @b, @c and whose "#" variable is #r.
std::vector<uint8_t> VariableScript()
{
    return MinimalScriptImage({{u"boot"}, {}, {u"@t", u"@a", u"@b", u"@c"}, {u"#r"}, {}, {}, {}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CScript* script = [] {
        platform::SetMessageBoxSink([](const platform::MessageBoxRequest&) { return platform::kIdOk; });
        SetGraphicsScreenSize(4, 4);   // special icon names make small images
        auto* s = new CScript;
        if (!s->InitFromBytes(VariableScript()) || !s->ReferVariable(u"#r")) __builtin_trap();
        return s;
    }();
    UEXMapConfiguration map(script);
    if (!map.LoadFromBytes(data, size)) {
        if (map.IsLoaded()) __builtin_trap();
        return 0;
    }
    // Variable values from the first bytes: a listed zone now and then, so
    // that the choices are placed.
    auto byte = [&](size_t i) { return i < size ? data[i] : uint8_t(0); };
    auto& globals = script->GlobalVars();
    globals[0] = map.TimeZoneCount() > 0 && byte(16) % 4 != 0 ? map.TimeZones()[byte(17) % map.TimeZones().size()] : byte(17);
    globals[1] = int8_t(byte(18));
    globals[2] = byte(19) % 3 == 0 ? 1 : 0;
    globals[3] = int8_t(byte(20));
    for (int round = 0; round < 2; ++round) {
        (void)map.SelectTimeZone();
        for (int32_t i = -1; i <= map.PlaceCount(); ++i) {
            int32_t x = 0, y = 0;
            (void)map.PlacePosition(i, x, y);
            const int32_t n = int32_t(map.PlaceIcons(i).size());
            for (int32_t k = -1; k <= n; ++k) (void)map.IconPosition(i, n, k, x, y);
            for (const MapPlaceIcon& icon : map.PlaceIcons(i))
                if (icon.choice < 1 || icon.choice > int32_t(map.Choices().size())) __builtin_trap();
        }
        UDIB image;
        (void)map.IconImage(int32_t(byte(21)) - 2, image);
        map.StoreResult(round);
    }
    (void)map.AddResultVariable(u"@a", 0);
    return 0;
}
