#pragma once
// Code-page conversion (iconv underneath). Code page 932 is "CP932", the
// Windows variant of Shift_JIS (0x5C is the backslash, NEC extensions map).
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// strict: fail on any invalid sequence. Not strict: stop at the first fault and
// keep what converted before it. Returns false on an unknown code page or, when
// strict, on a fault.
bool DecodeCodePage(uint32_t codePage, std::string_view in, std::u16string& out, bool strict);
bool EncodeCodePage(uint32_t codePage, std::u16string_view in, std::string& out, bool strict);

} // namespace platform
