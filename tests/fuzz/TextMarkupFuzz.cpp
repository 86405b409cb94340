// Message text from arbitrary UTF-16: the markup, the measured height, the
// typewriter reveal, whole-text and backlog-line drawing of a text image.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/DIBText.h"
#include "base/FontHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FontHolder* font = [] {
        auto* f = new FontHolder;
        if (!f->Create(12, 400, u"ＭＳ ゴシック", nullptr)) __builtin_trap();
        GetTextEffectHooks().flash = [](uint32_t, int32_t) {};
        GetTextEffectHooks().changeImage = [](int32_t, const std::u16string&) { return true; };
        GetTextEffectHooks().imageAction = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {};
        AddProhibitedCharacters(u"、。$1");
        return f;
    }();
    if (size < 2) return 0;
    // The first unit sets the characters per line (0 to 15) and the scale
    // the layout starts from is the text's own.
    const uint32_t perLine = data[0] & 15;
    std::u16string text;
    for (size_t i = 2; i + 1 < size && text.size() < 512; i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    UDIBText image;
    if (!image.Init(font, 16, 96, 64, perLine, 20)) __builtin_trap();
    (void)image.MeasureHeight(&text);
    image.SetTextAndValue(0, text);
    (void)image.DrawAll();
    (void)image.DrawString(40, 0, text, data[1] % 3, 0);
    (void)image.DrawLine(text, 0x00FF00);
    (void)image.MeasureString(text.substr(0, 16), 1.5);
    return 0;
}
