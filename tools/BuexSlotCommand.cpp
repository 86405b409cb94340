// vkxx-tool buexslot build IN.txt OUT --thumb WxH / buexslot show FILE --thumb WxH:
// the scene editor's slot file "buex_ds%02d.dat", byte for byte
// (tools/lib/SceneSlotText.h has the text form).
#include "tools/TextFormCommand.h"
#include "tools/lib/SceneSlotText.h"
#include "tools/lib/TextTokens.h"

namespace {

constexpr const char* kUsage = "buexslot build IN.txt OUT --thumb WxH | buexslot show FILE --thumb WxH";

int BuexSlotCommand(const ToolArgs& all)
{
    // "--thumb WxH" may stand anywhere after the subcommand.
    ToolArgs args;
    int32_t width = -1, height = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "--thumb" && i + 1 < all.size()) {
            const std::string& size = all[++i];
            const size_t x = size.find('x');
            auto w = x == std::string::npos ? std::nullopt : ParseInt(size.substr(0, x));
            auto h = x == std::string::npos ? std::nullopt : ParseInt(size.substr(x + 1));
            if (!w || !h || *w <= 0 || *h <= 0 || *w > 4096 || *h > 4096) return ToolFail("--thumb: expected WxH, as 160x120");
            width = *w, height = *h;
        } else {
            args.push_back(all[i]);
        }
    }
    if (width < 0) return ToolFail(std::string("usage: ") + kUsage);
    return RunTextFormCommand(
        args, kUsage, "not a whole slot file: ",
        [&](std::string_view text, std::vector<uint8_t>& out, std::string& error) {
            return BuildSceneSlot(text, width, height, out, error);
        },
        [&](const std::vector<uint8_t>& bytes, std::string& listing, std::string& error) {
            return ShowSceneSlot(bytes, width, height, listing, error);
        });
}

} // namespace

VKXX_TOOL_COMMAND("buexslot", "build IN.txt OUT --thumb WxH | show FILE --thumb WxH  the scene editor's slot file",
                  BuexSlotCommand);
