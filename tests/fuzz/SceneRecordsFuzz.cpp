// libFuzzer target: arbitrary bytes as an action file and as a layer stack
// record. The action text is parsed and every frame of its range (up to a
// bound) evaluated; the stack is read into a layer manager, which then runs a
// frame, draws the scene off screen and writes the stack again. Nothing may
// crash, read past the bytes or allocate wildly.
// Seeds: action texts, and stacks written by a manager holding special
// pictures, a parts layer, filters and a gap layer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/ByteStream.h"
#include "base/DIB.h"
#include "base/GraphicsUtil.h"
#include "core/SystemParameter.h"
#include "platform/MessageBox.h"
#include "scene/ActionFile.h"
#include "scene/ActionPart.h"
#include "scene/ObjectManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static UDIB* target = [] {
        platform::SetMessageBoxSink([](const platform::MessageBoxRequest&) { return platform::kIdOk; });
        CSystemParameter& sp = GetSystemParameter();
        sp.screenWidth = 32;
        sp.screenHeight = 24;
        sp.gameState = 1;
        sp.cutIn = 1;
        SetGraphicsScreenSize(32, 24);
        InstallSceneObjectFactories();
        auto* image = new UDIB;
        image->CreateFilled(32, 24, 0);
        return image;
    }();

    ActionRecord record;
    if (ParseActionText(record, std::string_view(reinterpret_cast<const char*>(data), size), 0, nullptr)) {
        const int64_t last = std::min<int64_t>(record.end, int64_t(record.begin) + 64);
        ActionState state;
        for (int64_t f = record.begin; f <= last; ++f) EvaluateActionFrame(record, int32_t(f), state);
        EvaluateActionFrame(record, record.end, state);
    }

    CVKXXObjectManagerBasic manager;
    manager.SetFlags(kDrawOffscreen);   // also draws the masks, and marks nothing as seen
    ByteReader in(data, size);
    if (manager.LoadLayers(in)) {
        uint8_t redraw = 0;
        manager.Update(redraw);
        // A stored scale far above 1 makes the image library rasterise the
        // whole enlarged picture into its scratch (up to 2 GB) before it is
        // cut to the target; such scenes are read and written but not drawn.
        bool drawable = true;
        for (int32_t i = 0; LayerNode* node = manager.GetLayerNode(i); ++i)
            if (node->object && !(std::fabs(node->object->Image().scale) <= 8.0f)) drawable = false;
        if (drawable) manager.DrawNodeTree(nullptr, *target, 0, 0, manager.Flags());
        ByteWriter out;
        manager.SaveLayers(out);
    }
    return 0;
}
