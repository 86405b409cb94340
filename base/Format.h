#pragma once
// The engine's printf-style wide formatter with the Windows meaning of the
// conversions: %s and %c take wide text, %S and %C narrow (code page 932) text;
// %hs/%hc are narrow, %ls/%lc/%ws wide. Integers honour h, hh, l (32-bit),
// ll, I64, I32, I, z, j, t. Arguments carry their own types, so a mismatch
// prints something sensible instead of reading garbage.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, Wide, Narrow, Pointer };

    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    FormatArg(T v) : kind_(Kind::Signed), i_(int64_t(v)) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T> && !std::is_same_v<T, bool>, int> = 0>
    FormatArg(T v) : kind_(Kind::Unsigned), i_(int64_t(uint64_t(v))) {}
    FormatArg(bool v) : kind_(Kind::Signed), i_(v ? 1 : 0) {}
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T v) : FormatArg(std::underlying_type_t<T>(v)) {}
    FormatArg(double v) : kind_(Kind::Real), d_(v) {}
    FormatArg(float v) : kind_(Kind::Real), d_(v) {}
    FormatArg(const char16_t* s);
    FormatArg(char16_t* s) : FormatArg(static_cast<const char16_t*>(s)) {}
    FormatArg(const std::u16string& s) : kind_(Kind::Wide), w_(s.data()), len_(s.size()) {}
    FormatArg(std::u16string_view s) : kind_(Kind::Wide), w_(s.data()), len_(s.size()) {}
    FormatArg(const char* s);
    FormatArg(char* s) : FormatArg(static_cast<const char*>(s)) {}
    FormatArg(const std::string& s) : kind_(Kind::Narrow), n_(s.data()), len_(s.size()) {}
    FormatArg(std::string_view s) : kind_(Kind::Narrow), n_(s.data()), len_(s.size()) {}
    FormatArg(const void* p) : kind_(Kind::Pointer), p_(p) {}

    Kind kind() const { return kind_; }
    int64_t AsInt() const;
    double AsReal() const;
    const void* AsPointer() const { return kind_ == Kind::Pointer ? p_ : nullptr; }
    // Text of a string argument as UTF-16 (narrow text decoded from code page 932).
    // Non-string arguments give null (printed "(null)").
    bool IsNull() const;
    std::u16string AsWide() const;

private:
    Kind kind_;
    union {
        int64_t i_;
        double d_;
        const char16_t* w_;
        const char* n_;
        const void* p_;
    };
    size_t len_ = 0;
};

std::u16string FormatTextArgs(std::u16string_view format, const FormatArg* args, size_t count);

template <class... Args>
std::u16string FormatText(std::u16string_view format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return FormatTextArgs(format, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatTextArgs(format, list, sizeof...(Args));
    }
}
