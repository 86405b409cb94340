/*
 * Scans text once to find where a number ends while tracking its decimal magnitude, then lets
 * from_chars convert exactly that span. The magnitude matters only when the value does not fit a
 * double. A separate function narrows doubles to 32-bit integers.
 */
#include "base/Number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

size_t ScanDecimalReal(std::string_view s, double& out)
{
    out = 0;
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t numberStart = i;
    // The decimal order of magnitude of the first non-zero digit, to tell an
    // overflow from an underflow when the value is out of range.
    int64_t magnitude = 0;
    // For 123 the magnitude ends at 3, for 0.001 at -2.
    bool seenNonZero = false;
    size_t digits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++digits) {
        if (seenNonZero) ++magnitude;
        else if (s[i] != '0') seenNonZero = true, magnitude = 1;
    }
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && IsDigit(s[i]); ++i, ++digits) {
            if (!seenNonZero) {
                if (s[i] != '0') seenNonZero = true;
                else --magnitude;
            }
        }
    }
    // Accepts "5." and ".5", but rejects a lone sign or point.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
        if (j < s.size() && IsDigit(s[j])) {
            int64_t exponent = 0;
            // The cap keeps a long run of exponent digits from overflowing.
            for (; j < s.size() && IsDigit(s[j]); ++j) exponent = std::min<int64_t>(exponent * 10 + (s[j] - '0'), 1000000);
            magnitude += negativeExponent ? -exponent : exponent;
            // Reached only with exponent digits, so "2em" consumes one byte.
            i = j;
        }
    }
    // from_chars takes no leading "+"; the sign has been consumed above.
    double v = 0;
    const auto r = std::from_chars(s.data() + numberStart, s.data() + i, v, std::chars_format::general);
    // from_chars leaves v unchanged here, so the magnitude decides: 1e400 has 401 and becomes
    // infinity, 1e-400 has -399 and becomes zero.
    if (r.ec == std::errc::result_out_of_range) {
        v = seenNonZero && magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        v = 0;
    }
    out = negative ? -v : v;
    return i;
}

int32_t TruncateToInt32(double v)
{
    if (!std::isfinite(v)) return 0;
    // Casting an out-of-range double is undefined, so both limits are tested first.
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}
