#pragma once
// JPEG picture output over libjpeg-turbo, reached the way the engine reaches
// an optional picture library: look the writer up once, then call it. Tests
// can put another writer (or none) in its place.
#include <cstdint>
#include <string_view>

namespace platform {

// (path, width, height, 24-bit B, G, R rows bottom-up, each padded to a
// multiple of 4 bytes) -> true when the whole file was written. The file is
// written beside the path and renamed over it, so a failure leaves no part.
using OutputJpgFunction = bool (*)(std::u16string_view path, int32_t width, int32_t height, const uint8_t* rows);

// The JPEG writer; null when JPEG output is not available.
OutputJpgFunction GetJpegWriter();
// Tests: use this writer (null: no JPEG output) until ResetJpegWriterForTest.
void ReplaceJpegWriterForTest(OutputJpgFunction writer);
void ResetJpegWriterForTest();

// The libjpeg-turbo writer itself (quality 90).
bool OutputJPG(std::u16string_view path, int32_t width, int32_t height, const uint8_t* rows);

} // namespace platform
