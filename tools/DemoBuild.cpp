// The demo game's build steps that are not pictures or sounds:
//   vkxx-tool demo-movie OUT      a short opening movie (picture and tone)
//   vkxx-tool cfg-join OUT IN...  configuration fragments (UTF-8) joined in
//                                 order into one "vkxx.cfg" in code page 932,
//                                 checked with the engine's own parser
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Config.h"
#include "platform/FileSystem.h"
#include "platform/Movie.h"
#include "platform/Text.h"
#include "tools/DemoArt.h"
#include "tools/Tool.h"

namespace {

using namespace demo;

constexpr int32_t kMovieW = 400, kMovieH = 300, kMovieFrames = 45, kMovieFps = 15;

// Dawn over the hills while the game's name fades in.
void PaintOpening(int32_t frame, int32_t width, int32_t height, uint8_t* bgra, void*)
{
    const float t = float(frame) / float(kMovieFrames - 1);
    UDIB image;
    Painter::Make(image, width, height, 0xFF000000u);
    Painter p(image);
    p.VerticalGradient(0, 0, width, height, Mix(Rgb(0x05081A), Rgb(0x2A3A7A), t), Mix(Rgb(0x2A1E40), Rgb(0xF5A86A), t));
    p.Ellipse(float(width) / 2, float(height) + 40 - 120 * t, 60, 60, Rgb(0xFFE2A0));
    p.Ellipse(90, float(height) + 10, 200, 70, Rgb(0x1E2A22));
    p.Ellipse(320, float(height) + 20, 220, 80, Rgb(0x18221C));
    const uint32_t alpha = uint32_t(std::lround(std::fmax(0.0f, t * 1.6f - 0.4f) * 255.0f));
    if (alpha) p.Text(width / 2, 90, u"ひだまりの約束", 36, WithAlpha(0xFFF4E0, std::min(alpha, 255u)), 1);
    // The painter's rows run top-down like the movie's.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t px = *image.PixelAt(x, y);
            uint8_t* out = bgra + (size_t(y) * size_t(width) + size_t(x)) * 4;
            out[0] = uint8_t(px), out[1] = uint8_t(px >> 8), out[2] = uint8_t(px >> 16), out[3] = 255;
        }
}

int DemoMovieCommand(const ToolArgs& args)
{
    if (args.size() != 1) return ToolFail("usage: demo-movie OUT");
    platform::MovieEncodeSettings s;
    s.width = kMovieW;
    s.height = kMovieH;
    s.frames = kMovieFrames;
    s.fps = kMovieFps;
    // Silent: a movie ends when its last stream does, and a picture-only
    // movie ends by the engine's clock alone, so replays see it end on the
    // same frame every run (the title music plays on under it).
    s.withAudio = false;
    std::string error;
    if (!platform::EncodeMovie(WideFromUtf8(args[0]), s, PaintOpening, nullptr, error))
        return ToolFail(args[0] + ": " + error);
    return 0;
}

int CfgJoinCommand(const ToolArgs& args)
{
    if (args.size() < 2) return ToolFail("usage: cfg-join OUT IN...");
    std::string joined;
    for (size_t i = 1; i < args.size(); ++i) {
        std::vector<uint8_t> bytes;
        if (!platform::ReadWholeFile(WideFromUtf8(args[i]), bytes)) return ToolFail(args[i] + ": cannot read");
        const std::string text(bytes.begin(), bytes.end());
        std::string cp932;
        if (!CodePageFromWide(932, WideFromUtf8(text), cp932))
            return ToolFail(args[i] + ": has characters without a code-page-932 form");
        joined += cp932;
        if (!joined.empty() && joined.back() != '\n') joined += '\n';
    }
    const std::u16string out = WideFromUtf8(args[0]);
    if (!platform::WriteFileAtomic(out, std::vector<uint8_t>(joined.begin(), joined.end())))
        return ToolFail(args[0] + ": cannot write");
    ConfigStore store;
    ConfigParseError error;
    if (!ParseConfigFile(store, out, &error))
        return ToolFail(args[0] + ":" + std::to_string(error.line) + ": " + error.reason);
    return 0;
}

} // namespace

VKXX_TOOL_COMMAND("demo-movie", "OUT   encode the demo game's opening movie", DemoMovieCommand);
VKXX_TOOL_COMMAND("cfg-join", "OUT IN...   join UTF-8 configuration fragments into one code-page-932 vkxx.cfg",
                  CfgJoinCommand);
