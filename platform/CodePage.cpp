/*
 * Converts text between byte code pages and UTF-16 with iconv. Both directions pass through one
 * conversion loop working on raw little-endian bytes, and pack or unpack the 16-bit units
 * themselves, so the result does not depend on the machine's byte order.
 */
#include "platform/CodePage.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <vector>

namespace platform {
namespace {

const char* IconvName(uint32_t codePage)
{
    switch (codePage) {
    case 0:
    case 932: return "CP932";
    case 65001: return "UTF-8";
    case 1252: return "CP1252";
    case 20127: return "ASCII";
    default: return nullptr;
    }
}

// Runs one conversion; returns false on a fault (out holds what converted before it).
bool Run(const char* to, const char* from, const char* src, size_t srcLen, std::string& out, size_t unit)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return false;
    out.clear();
    std::vector<char> buf(srcLen * 4 + 16);
    char* in = const_cast<char*>(src);
    size_t inLeft = srcLen;
    bool ok = true;
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf.data(), buf.size() - oLeft);
        if (r == (size_t)-1) {
            // A full buffer is no fault: its content was appended above and iconv has moved the
            // input pointer on, so the loop resumes there.
            if (errno == E2BIG) continue;
            ok = false;
            break;
        }
    }
    if (ok) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        // A call without input writes whatever closing sequence a stateful encoding needs.
        iconv(cd, nullptr, nullptr, &o, &oLeft);
        out.append(buf.data(), buf.size() - oLeft);
    }
    iconv_close(cd);
    // Drops a partial last unit: 5 bytes of UTF-16 are cut to 4.
    out.resize(out.size() / unit * unit);
    return ok;
}

} // namespace

bool DecodeCodePage(uint32_t codePage, std::string_view in, std::u16string& out, bool strict)
{
    const char* name = IconvName(codePage);
    if (!name) return false;
    std::string bytes;
    bool ok = Run("UTF-16LE", name, in.data(), in.size(), bytes, 2);
    // A strict failure leaves out untouched; without strict, the text converted before the fault
    // is kept and the call returns true.
    if (!ok && strict) return false;
    out.resize(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return true;
}

bool EncodeCodePage(uint32_t codePage, std::u16string_view in, std::string& out, bool strict)
{
    const char* name = IconvName(codePage);
    if (!name) return false;
    std::string src(in.size() * 2, '\0');
    for (size_t i = 0; i < in.size(); ++i) {
        // Low byte first, as UTF-16LE asks: 0x3042 is stored as 0x42, 0x30.
        src[2 * i] = char(in[i] & 0xFF);
        src[2 * i + 1] = char(in[i] >> 8);
    }
    std::string tmp;
    bool ok = Run(name, "UTF-16LE", src.data(), src.size(), tmp, 1);
    if (!ok && strict) return false;
    out = std::move(tmp);
    return true;
}

} // namespace platform
