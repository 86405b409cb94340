#include "platform/Jpeg.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "platform/FileSystem.h"

namespace platform {

namespace {

std::atomic<OutputJpgFunction> g_writer{&OutputJPG};

// libjpeg reports fatal errors through error_exit, which must not return:
// jump back to the compressor's caller instead of ending the process.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr) {}

// Compresses into a malloc'd block (freed by the caller, also on failure).
// Only plain data lives in this frame, so the jump skips no destructor.
bool Compress(int32_t width, int32_t height, const uint8_t* rows, unsigned char** out, unsigned long* outSize)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.output_message = OnMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    while (info.next_scanline < info.image_height) {
        // The block is bottom-up: the picture's top row is the last one.
        JSAMPROW row = const_cast<JSAMPROW>(rows + size_t(height - 1 - int32_t(info.next_scanline)) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool OutputJPG(std::u16string_view path, int32_t width, int32_t height, const uint8_t* rows)
{
    if (!rows || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) return false;
    unsigned char* block = nullptr;
    unsigned long size = 0;
    const bool compressed = Compress(width, height, rows, &block, &size);
    const bool written = compressed && WriteFileAtomic(path, block, size_t(size));
    std::free(block);
    return written;
}

OutputJpgFunction GetJpegWriter() { return g_writer.load(); }
void ReplaceJpegWriterForTest(OutputJpgFunction writer) { g_writer.store(writer); }
void ResetJpegWriterForTest() { g_writer.store(&OutputJPG); }

} // namespace platform
