#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

#include "platform/Text.h"

namespace platform {

void ClearLastError() { errno = 0; }

std::u16string LastErrorText()
{
    const int code = errno != 0 ? errno : EIO;
    char buffer[256];
    // The GNU form returns the text, which need not be in buffer.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    return WideFromUtf8(text ? text : "");
}

} // namespace platform
