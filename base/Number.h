#pragma once
// Locale-independent number reading and defined double-to-integer conversion
// for the configuration and document readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

// Reads a decimal real at the front of s: optional sign, digits, optional "."
// and digits, optional exponent ("e" or "E", optional sign, digits; an "e"
// without digits is not part of the number). Correctly rounded; too large
// gives an infinity, too small a zero. Returns the bytes read, 0 (out = 0)
// when s does not start with a number.
size_t ScanDecimalReal(std::string_view s, double& out);

// Truncates toward zero; NaN and infinities give 0, finite values beyond the
// 32-bit range saturate.
int32_t TruncateToInt32(double v);
