/*
 * Turns the text of an action file into a listing that can be compared line by line. The text is
 * parsed into one record, whose general values make the first line. The frame numbers of its
 * channels are then merged into one sorted set, and each frame in it gets a line with the channels
 * keyed there. Nothing is interpolated: a channel without a key at a frame is left out of that
 * line.
 */
#include "tools/lib/ActionListing.h"

#include <charconv>
#include <set>

#include "scene/ActionFile.h"

namespace {

// The shortest text that reads back as the same double.
std::string Real(double v)
{
    // The shortest form of a double takes at most 24 characters, so 32 are enough. It keeps 0.1 as
    // "0.1", where a fixed precision would add digits or lose some.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

const char* Bool(uint8_t b) { return b ? "true" : "false"; }

// Adds the frame numbers of one channel to the shared set, which drops those that another channel
// has already given.
template <class T>
void Keys(const std::map<int32_t, T>& channel, std::set<int32_t>& out)
{
    for (const auto& entry : channel) out.insert(entry.first);
}

// Appends " name=value" when the channel has a key at exactly this frame, and otherwise leaves
// line alone. show turns the value into text, which lets one template serve numbers, points and
// rectangles.
template <class T, class Show>
void Channel(const std::map<int32_t, T>& channel, int32_t frame, const char* name, Show show, std::string& line)
{
    const auto it = channel.find(frame);
    if (it == channel.end()) return;
    line += std::string(" ") + name + "=" + show(it->second);
}

} // namespace

bool ShowActionFile(std::string_view name, std::string_view text, std::string& listing, std::string& error)
{
    ActionRecord r;
    ActionParseError refused;
    if (!ParseActionText(r, text, 0, &refused)) {
        error = "line " + std::to_string(refused.line) + ": " + refused.reason;
        return false;
    }
    // Assigned, not appended, so earlier content of listing is replaced; after a refused parse it
    // is left as it was.
    listing = "layer " + std::string(name) + " fps=" + Real(r.fps) + " begin=" + std::to_string(r.begin) +
              " end=" + std::to_string(r.end) + " count=" + std::to_string(r.count) + " anchor=" + Real(r.anchorX) +
              "," + Real(r.anchorY) + " takeover=" + Bool(r.takeover) + " continue=" + Bool(r.continueShown) +
              " layerIncremental=" + Bool(r.layerIncremental) + " surface=" + std::to_string(r.surfaceFront) + "," +
              std::to_string(r.surfaceBack) + "\n";
    // With positions keyed at 0 and 10 and opacity at 10, the set holds 0 and 10, and the line of
    // frame 10 shows both channels.
    std::set<int32_t> frames;
    Keys(r.position, frames);
    Keys(r.opacity, frames);
    Keys(r.scale, frames);
    Keys(r.rotationX, frames);
    Keys(r.rotationY, frames);
    Keys(r.rotationZ, frames);
    Keys(r.view, frames);
    Keys(r.layer, frames);
    auto point = [](const Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    auto rect = [](const Rect& v) {
        return std::to_string(v.left) + "," + std::to_string(v.top) + "," + std::to_string(v.right) + "," +
               std::to_string(v.bottom);
    };
    auto integer = [](int32_t v) { return std::to_string(v); };
    for (const int32_t f : frames) {
        std::string line = "frame " + std::to_string(f) + ":";
        Channel(r.position, f, "pos", point, line);
        Channel(r.opacity, f, "opacity", Real, line);
        Channel(r.scale, f, "scale", Real, line);
        Channel(r.rotationX, f, "x_angle", Real, line);
        Channel(r.rotationY, f, "y_angle", Real, line);
        Channel(r.rotationZ, f, "z_angle", Real, line);
        Channel(r.view, f, "view", rect, line);
        Channel(r.layer, f, "layer", integer, line);
        listing += line + "\n";
    }
    return true;
}
