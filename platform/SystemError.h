#pragma once
// The system's own text for the error of the last failed call on this thread.
#include <string>

namespace platform {

// Clears the last error, so that a failure that sets none can be told apart.
void ClearLastError();
// The text for the last error (an input/output error when none was set).
std::u16string LastErrorText();

} // namespace platform
