// vkxx-tool image encode IN.(bmp|png) OUT [--compression 0|1|2] [--cells N]
//   [--offset X,Y] [--blend N]: a "VKS-Graphics" file of the picture.
// vkxx-tool image decode IN OUT.bmp: what the engine loads from IN (all
// cells; a composition drawn layer by layer) as a BMP with its alpha kept.
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/DIB.h"
#include "base/ImageFormat.h"
#include "platform/Text.h"
#include "platform/FileSystem.h"
#include "tools/Tool.h"

namespace {

// The size test has to come first because the signature check reads 8 bytes. png_sig_cmp returns 0
// for a match.
bool IsPng(const std::vector<uint8_t>& bytes) { return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0; }

// A PNG as a 32-bit image (rows bottom-up like every engine image).
bool ReadPng(const std::vector<uint8_t>& bytes, UDIB& image, std::string& error)
{
    png_image png{};
    // libpng refuses the structure unless the version is set before reading begins.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = png.message;
        return false;
    }
    // Asks libpng to convert whatever the file holds to four bytes a pixel. It has to be set
    // before the stride is computed, as the row size depends on it.
    png.format = PNG_FORMAT_BGRA;
    // The limits are tested before the casts and the allocation.
    if (png.width > 32767 || png.height > 32767 || !image.Create(int32_t(png.width), int32_t(png.height), 4)) {
        // Needed only on this path: the read has begun, and png_image_finish_read, which would
        // release libpng's state, is not reached.
        png_image_free(&png);
        error = "picture too large";
        return false;
    }
    // A negative stride stores the rows bottom-up from the start of the buffer.
    const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels, stride, nullptr)) {
        error = png.message;
        return false;
    }
    return true;
}

// A decimal number that fits the file's 16-bit signed fields.
bool ParseInt(const std::string& text, int32_t& out)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // A leftover character rejects input such as "12x". Empty text needs its own test, since
    // strtol then stops on the terminator as if all had been read. Numbers too big for a long come
    // back as its limits and fail the range check.
    if (text.empty() || *end || v < -32768 || v > 32767) return false;
    out = int32_t(v);
    return true;
}

int Encode(const ToolArgs& args)
{
    if (args.size() < 3) return ToolFail("usage: image encode IN OUT [--compression 0|1|2] [--cells N] [--offset X,Y] [--blend N]");
    // A blend of -1 means the option was not given; the option check accepts only 0 to 255, so the
    // user cannot enter it.
    int32_t compression = 2, cells = 1, x = 0, y = 0, blend = -1;
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& opt = args[i];
        if (i + 1 >= args.size()) return ToolFail(opt + ": value missing");
        // Steps over the value so that the loop goes on with the next option. A repeated option
        // overrides the earlier one.
        const std::string& value = args[++i];
        bool ok = false;
        if (opt == "--compression") {
            ok = ParseInt(value, compression) && compression >= 0 && compression <= 2;
        } else if (opt == "--cells") {
            ok = ParseInt(value, cells) && cells >= 1 && cells <= 255;
        } else if (opt == "--blend") {
            ok = ParseInt(value, blend) && blend >= 0 && blend <= 255;
        } else if (opt == "--offset") {
            const size_t comma = value.find(',');
            // "10,-4" gives x 10 and y -4. Only the first comma splits, so "1,2,3" fails on the
            // second part.
            ok = comma != std::string::npos && ParseInt(value.substr(0, comma), x) && ParseInt(value.substr(comma + 1), y);
        } else {
            return ToolFail(opt + ": unknown option");
        }
        if (!ok) return ToolFail(opt + " " + value + ": bad value");
    }

    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(WideFromUtf8(args[1]), bytes)) return ToolFail(args[1] + ": cannot open the file");
    UDIB image;
    // Stays as the message for a bad BMP or an unknown format; ReadPng replaces it with its own
    // reason.
    std::string error = "not a BMP or PNG picture";
    const bool isBmp = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    // The kind is chosen by the content, not by the file extension.
    if (!(isBmp ? image.LoadFromMemory(bytes.data(), bytes.size()) : IsPng(bytes) && ReadPng(bytes, image, error)))
        return ToolFail(args[1] + ": " + error);
    // ReadPng has already checked this, but a BMP reaches this point without a size limit.
    if (image.Width() > 32767 || image.Height() > 32767) return ToolFail(args[1] + ": picture too large");

    GraphicsImageParams p;
    p.width = image.Width();
    p.height = image.Height();
    p.offsetX = x;
    p.offsetY = y;
    p.bitCount = image.BitCount();
    p.cellCount = cells;
    p.compression = compression;
    // Without --blend, 8-bit pictures get mode 0 and the others get mode 2.
    p.blendMode = uint8_t(blend >= 0 ? blend : image.BitCount() == 8 ? 0 : 2);
    // The parameters only point into the image, so it has to stay alive and unchanged until
    // BuildGraphicsImage returns.
    p.pixels = image.pixels;
    p.palette = image.palette;
    std::vector<uint8_t> out;
    if (BuildGraphicsImage(p, out) != 0) return ToolFail(args[1] + ": cannot encode the picture");
    if (!platform::WriteFileAtomic(WideFromUtf8(args[2]), out)) return ToolFail(args[2] + ": cannot write the file");
    return 0;
}

int Decode(const ToolArgs& args)
{
    if (args.size() != 3) return ToolFail("usage: image decode IN OUT.bmp");
    UDIB image;
    if (!image.LoadFile(WideFromUtf8(args[1]))) return ToolFail(args[1] + ": the engine does not load this picture");
    // A plain picture skips this block and is written with its own bit depth and palette; a
    // composition becomes one 32-bit picture.
    if (image.HasSubImageArray()) {
        // A composition: its layers drawn in their own modes on a clear canvas.
        UDIB canvas;
        if (!canvas.Create(image.Width(), image.Height(), 4)) return ToolFail(args[1] + ": composition too large");
        // The layers blend with what lies under them, so the canvas has to be clear before they
        // are drawn.
        canvas.Clear();
        canvas.Draw(-1, 0, 0, image);
        // Comes after the drawing because Draw still reads the layers from the old image.
        image = std::move(canvas);
    }
    const std::vector<uint8_t> bmp =
        MakeBmpBytes(image.Width(), image.Height(), image.BitCount(), image.pixels, image.palette);
    if (bmp.empty()) return ToolFail(args[1] + ": empty picture");
    if (!platform::WriteFileAtomic(WideFromUtf8(args[2]), bmp)) return ToolFail(args[2] + ": cannot write the file");
    return 0;
}

// The whole list is passed on, verb included, so in Encode and Decode the input is args[1] and the
// output args[2].
int ImageCommand(const ToolArgs& args)
{
    if (!args.empty() && args[0] == "encode") return Encode(args);
    if (!args.empty() && args[0] == "decode") return Decode(args);
    return ToolFail("usage: image encode IN.(bmp|png) OUT [--compression 0|1|2] [--cells N] [--offset X,Y] [--blend N]"
                    " | image decode IN OUT.bmp");
}

} // namespace

VKXX_TOOL_COMMAND("image",
                  "encode IN.(bmp|png) OUT [--compression 0|1|2] [--cells N] [--offset X,Y] [--blend N] | decode IN OUT.bmp"
                  "  write a VKS-Graphics picture, or what the engine loads as BMP",
                  ImageCommand);
