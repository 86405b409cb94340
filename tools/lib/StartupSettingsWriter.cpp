/*
 * Writes the settings as one flat byte run: four zero-terminated UTF-16 strings, four single
 * bytes, then two words. No field has a tag or length, so the order of the calls is the layout.
 */
#include "tools/lib/StartupSettingsWriter.h"

namespace {
void PutWord(std::vector<uint8_t>& out, uint16_t v)
{
    // Low byte first on any host: 0x1234 becomes 34 12.
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutString(std::vector<uint8_t>& out, const std::u16string& s)
{
    for (char16_t c : s) PutWord(out, c);
    PutWord(out, 0);
}
} // namespace

std::vector<uint8_t> EncodeStartupSettings(const CEnvironment& s)
{
    std::vector<uint8_t> out;
    PutString(out, s.instanceName);
    PutString(out, s.title);
    PutString(out, s.givenName);
    PutString(out, s.familyName);
    out.push_back(uint8_t(s.backlogWheelStep));
    out.push_back(uint8_t(s.displayType));
    out.push_back(s.mouseGesture);
    out.push_back(s.reserved);
    PutWord(out, s.cursorHideDelay);
    PutWord(out, s.optionFlags);
    return out;
}
