// vkxx-tool buexslot build IN.txt OUT --thumb WxH / buexslot show FILE --thumb WxH:
// the scene editor's slot file "buex_ds%02d.dat", byte for byte
// (tools/lib/SceneSlotText.h has the text form).
#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tools/Tool.h"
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

    if (args.size() == 3 && args[0] == "build") {
        std::vector<uint8_t> text;
        if (!platform::ReadWholeFile(WideFromUtf8(args[1]), text)) return ToolFail(args[1] + ": cannot open the file");
        std::vector<uint8_t> bytes;
        std::string error;
        if (!BuildSceneSlot(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), width, height, bytes,
                            error))
            return ToolFail(args[1] + ": " + error);
        if (!platform::WriteFileAtomic(WideFromUtf8(args[2]), bytes)) return ToolFail(args[2] + ": cannot write the file");
        return 0;
    }
    if (args.size() == 2 && args[0] == "show") {
        std::vector<uint8_t> bytes;
        if (!platform::ReadWholeFile(WideFromUtf8(args[1]), bytes)) return ToolFail(args[1] + ": cannot open the file");
        std::string listing, error;
        if (!ShowSceneSlot(bytes, width, height, listing, error))
            return ToolFail(args[1] + ": not a whole slot file: " + error);
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        return 0;
    }
    return ToolFail(std::string("usage: ") + kUsage);
}

} // namespace

VKXX_TOOL_COMMAND("buexslot", "build IN.txt OUT --thumb WxH | show FILE --thumb WxH  the scene editor's slot file",
                  BuexSlotCommand);
