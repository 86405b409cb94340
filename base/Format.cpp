/*
 * Expands a printf-style wide format into a UTF-16 string from an array of typed arguments.
 * FormatTextArgs walks the format once, left to right, and parses each conversion into a Spec.
 * Arguments are taken in the order star width, star precision, value. Numbers are printed by
 * snprintf from a specification that NarrowSpec rebuilds and are then widened, while text,
 * characters and pointers are built here and padded by Pad. Arguments that run out count as zero
 * or null.
 */
#include "base/Format.h"

#include <cstdio>
#include <cstring>

#include "platform/Text.h"

// The text is not copied: the argument keeps pointer and length, so the caller's text must outlive
// it. A null pointer gets length 0 without being measured and later prints as "(null)".
FormatArg::FormatArg(const char16_t* s) : kind_(Kind::Wide), w_(s), len_(s ? WideLength(s) : 0) {}
FormatArg::FormatArg(const char* s) : kind_(Kind::Narrow), n_(s), len_(s ? std::strlen(s) : 0) {}

// Converts whatever kind is held. A real is cut towards zero (3.9 gives 3), an unsigned value
// keeps its 64-bit pattern, and text gives its address.
int64_t FormatArg::AsInt() const
{
    switch (kind_) {
    case Kind::Signed:
    case Kind::Unsigned: return i_;
    case Kind::Real: return int64_t(d_);
    case Kind::Pointer: return int64_t(reinterpret_cast<uintptr_t>(p_));
    default: return int64_t(reinterpret_cast<uintptr_t>(w_));
    }
}

double FormatArg::AsReal() const
{
    switch (kind_) {
    case Kind::Real: return d_;
    case Kind::Signed: return double(i_);
    // i_ holds the bit pattern, so it goes back to unsigned first: the largest 64-bit value gives
    // about 1.8e19, not -1.
    case Kind::Unsigned: return double(uint64_t(i_));
    default: return 0.0;
    }
}

bool FormatArg::IsNull() const
{
    if (kind_ == Kind::Wide) return w_ == nullptr;
    if (kind_ == Kind::Narrow) return n_ == nullptr;
    return true;
}

std::u16string FormatArg::AsWide() const
{
    if (kind_ == Kind::Wide) return w_ ? std::u16string(w_, len_) : std::u16string();
    if (kind_ == Kind::Narrow) return n_ ? WideFromAnsi(std::string_view(n_, len_)) : std::u16string();
    return std::u16string();
}

namespace {

// A width or precision of -1 means not given; precision 0 is a real setting that cuts text to
// nothing.
struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = -1;
    int precision = -1;
    enum { None, hh, h, l, ll, I32, I64, size } length = None;
};

// Pads with spaces, counting UTF-16 units: "abc" at width 5 gets two in front, or two behind with
// the left flag. The zero flag has no effect here, and a longer body is kept whole.
void Pad(std::u16string& out, const std::u16string& body, const Spec& spec)
{
    const int w = spec.width;
    if (w > 0 && size_t(w) > body.size()) {
        const size_t fill = size_t(w) - body.size();
        if (spec.left) {
            out += body;
            out.append(fill, u' ');
        } else {
            out.append(fill, u' ');
            out += body;
        }
    } else {
        out += body;
    }
}

// Writes the parsed values as numbers, so a star never reaches snprintf. The length prefix comes
// with conv: "%-08.3d" becomes "%-08.3lld".
std::string NarrowSpec(const Spec& spec, const char* conv)
{
    std::string f = "%";
    if (spec.left) f += '-';
    if (spec.plus) f += '+';
    if (spec.space) f += ' ';
    if (spec.zero) f += '0';
    if (spec.alt) f += '#';
    if (spec.width >= 0) f += std::to_string(spec.width);
    if (spec.precision >= 0) {
        f += '.';
        f += std::to_string(spec.precision);
    }
    f += conv;
    return f;
}

std::u16string FromBuffer(const char* s)
{
    std::u16string r;
    for (; *s; ++s) r.push_back(char16_t(uint8_t(*s)));
    return r;
}

} // namespace

std::u16string FormatTextArgs(std::u16string_view format, const FormatArg* args, size_t count)
{
    std::u16string out;
    size_t next = 0;
    // Hands out arguments in order. When they run out it gives null, and the conversions fall back
    // to 0, 0.0 or "(null)" instead of reading past the array.
    auto take = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };

    for (size_t i = 0; i < format.size();) {
        char16_t c = format[i];
        if (c != u'%') {
            out.push_back(c);
            ++i;
            continue;
        }
        const size_t start = i++;
        if (i >= format.size()) {
            out.push_back(u'%');
            break;
        }
        if (format[i] == u'%') {
            out.push_back(u'%');
            ++i;
            continue;
        }
        Spec spec;
        // Flags may repeat and come in any order. A leading 0 is eaten here, so "%08d" gives the
        // zero flag and width 8.
        for (; i < format.size(); ++i) {
            const char16_t f = format[i];
            if (f == u'-') spec.left = true;
            else if (f == u'+') spec.plus = true;
            else if (f == u' ') spec.space = true;
            else if (f == u'0') spec.zero = true;
            else if (f == u'#') spec.alt = true;
            else break;
        }
        if (i < format.size() && format[i] == u'*') {
            const FormatArg* a = take();
            int w = a ? int(a->AsInt()) : 0;
            if (w < 0) {
                spec.left = true;
                w = -w;
            }
            spec.width = w;
            ++i;
        } else {
            int w = -1;
            while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                w = (w < 0 ? 0 : w) * 10 + (format[i] - u'0');
                // Capping after each digit prevents overflow: "99999" runs 9, 99, 999, 4096, 4096.
                if (w > 4096) w = 4096;
                ++i;
            }
            spec.width = w;
        }
        if (i < format.size() && format[i] == u'.') {
            ++i;
            if (i < format.size() && format[i] == u'*') {
                const FormatArg* a = take();
                const int p = a ? int(a->AsInt()) : 0;
                spec.precision = p < 0 ? -1 : p;
                ++i;
            } else {
                // A point without digits means precision 0, so "%.s" prints an empty text.
                int p = 0;
                while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                    p = p * 10 + (format[i] - u'0');
                    if (p > 4096) p = 4096;
                    ++i;
                }
                spec.precision = p;
            }
        }
        // Length modifiers; wideness of %s/%c: 0 default (wide), 1 wide, 2 narrow.
        int wide = 0;
        for (bool more = true; more && i < format.size();) {
            switch (format[i]) {
            case u'h':
                spec.length = spec.length == Spec::h ? Spec::hh : Spec::h;
                wide = 2;
                ++i;
                break;
            case u'l':
                spec.length = spec.length == Spec::l ? Spec::ll : Spec::l;
                wide = 1;
                ++i;
                break;
            case u'w':
                wide = 1;
                ++i;
                break;
            case u'L':
                ++i;
                break;
            case u'I':
                if (format.substr(i, 3) == u"I64") {
                    spec.length = Spec::I64;
                    i += 3;
                } else if (format.substr(i, 3) == u"I32") {
                    spec.length = Spec::I32;
                    i += 3;
                } else {
                    spec.length = Spec::size;
                    ++i;
                }
                break;
            case u'z':
            case u'j':
            case u't':
                spec.length = Spec::size;
                ++i;
                break;
            default: more = false; break;
            }
        }
        if (i >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        const char16_t conv = format[i++];
        switch (conv) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o': {
            const FormatArg* a = take();
            int64_t v = a ? a->AsInt() : 0;
            const bool isSigned = conv == u'd' || conv == u'i';
            char buf[128];
            // Windows: plain, l and I32 are 32 bits; h 16; hh 8; ll, I64, I, z 64.
            switch (spec.length) {
            // The value is cut to the declared size first, because snprintf is given 64 bits
            // whatever the length. Thus %x of -1 prints ffffffff rather than sixteen f's, and %hhd
            // of 200 prints -56.
            case Spec::hh: v = isSigned ? int64_t(int8_t(v)) : int64_t(uint8_t(v)); break;
            case Spec::h: v = isSigned ? int64_t(int16_t(v)) : int64_t(uint16_t(v)); break;
            case Spec::ll:
            case Spec::I64:
            case Spec::size: break;
            default: v = isSigned ? int64_t(int32_t(v)) : int64_t(uint32_t(v)); break;
            }
            const char* cs = conv == u'd' ? "lld" : conv == u'i' ? "lli" : conv == u'u' ? "llu" : conv == u'x' ? "llx" : conv == u'X' ? "llX" : "llo";
            std::snprintf(buf, sizeof buf, NarrowSpec(spec, cs).c_str(), (long long)v);
            out += FromBuffer(buf);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A': {
            const FormatArg* a = take();
            const double v = a ? a->AsReal() : 0.0;
            const char cs[2] = {char(conv), 0};
            std::string f = NarrowSpec(spec, cs);
            // The first call measures, as %f of a huge value can need hundreds of digits; the
            // second writes into a buffer with room for the terminator, which resize then drops.
            int n = std::snprintf(nullptr, 0, f.c_str(), v);
            if (n > 0) {
                std::string buf(size_t(n) + 1, '\0');
                std::snprintf(buf.data(), buf.size(), f.c_str(), v);
                buf.resize(size_t(n));
                out += FromBuffer(buf.c_str());
            }
            break;
        }
        case u'c':
        case u'C': {
            const FormatArg* a = take();
            // %hc and %C decode one byte, while %c, %lc and %lC take the value as one UTF-16 unit:
            // a modifier outweighs the letter.
            const bool narrow = wide == 2 || (wide == 0 && conv == u'C');
            std::u16string body;
            const int64_t v = a ? a->AsInt() : 0;
            if (narrow) {
                const char b = char(uint8_t(v));
                body = WideFromAnsi(std::string_view(&b, 1));
            } else {
                body.push_back(char16_t(v));
            }
            Pad(out, body, spec);
            break;
        }
        case u's':
        case u'S':
        case u'Z': {
            const FormatArg* a = take();
            std::u16string body;
            if (!a || a->IsNull()) {
                body = u"(null)";
            } else {
                // The argument's own kind decides how its text is decoded, so s, S and Z give the
                // same result with or without modifiers.
                body = a->AsWide();
            }
            // Precision counts UTF-16 units after decoding and also cuts the replacement text:
            // "%.3s" of null prints "(nu". Cutting comes before padding, so the width applies to
            // what remains.
            if (spec.precision >= 0 && body.size() > size_t(spec.precision)) body.resize(size_t(spec.precision));
            Pad(out, body, spec);
            break;
        }
        case u'p': {
            const FormatArg* a = take();
            char buf[32];
            // Sixteen upper-case hex digits without a prefix; of the options, only width and left
            // alignment apply.
            std::snprintf(buf, sizeof buf, "%016llX", (unsigned long long)(a ? uint64_t(a->AsInt()) : 0));
            Pad(out, FromBuffer(buf), spec);
            break;
        }
        case u'n':
            // The argument is still used up, so later conversions keep their places.
            take(); // never written through
            break;
        default:
            // Unknown conversion: print it as it stands.
            out.append(format.substr(start, i - start));
            break;
        }
    }
    return out;
}
