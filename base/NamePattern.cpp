// GCC 12 reports a false "may be used uninitialized" inside libstdc++'s regex
// compiler at -O1; the warning concerns only the library's own code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "base/NamePattern.h"

#include <cstdint>
#include <regex>
#include <string>

namespace {

// std::regex has no UTF-16 form, so pattern and names are matched as UTF-32
// (wchar_t is 32 bits here; it is used for nothing else).
std::wstring Utf32ForRegex(std::u16string_view s)
{
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            out.push_back(wchar_t(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00)));
            ++i;
        } else {
            out.push_back(wchar_t(c));
        }
    }
    return out;
}

std::u16string Utf16FromRegex(const std::wstring& s)
{
    std::u16string out;
    out.reserve(s.size());
    for (const wchar_t w : s) {
        const uint32_t c = uint32_t(w);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

} // namespace

struct NamePattern::Impl {
    std::wregex re;
};

NamePattern::NamePattern() = default;
NamePattern::~NamePattern() = default;

bool NamePattern::Compile(std::u16string_view pattern)
{
    impl_.reset();
    try {
        auto impl = std::make_unique<Impl>();
        impl->re.assign(Utf32ForRegex(pattern), std::regex_constants::ECMAScript);
        impl_ = std::move(impl);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool NamePattern::Matches(std::u16string_view name) const
{
    if (!impl_) return false;
    try {
        return std::regex_match(Utf32ForRegex(name), impl_->re);
    } catch (const std::exception&) {
        return false;
    }
}

bool NamePattern::ReplaceAll(std::u16string& text, std::u16string_view format) const
{
    if (!impl_) return false;
    try {
        text = Utf16FromRegex(std::regex_replace(Utf32ForRegex(text), impl_->re, Utf32ForRegex(format)));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
