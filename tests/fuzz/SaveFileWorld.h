#pragma once
// The small game of the save-file fuzz target, which its seed corpus is
// saved from: a 16 x 16 screen with its buffers, a chart of two blocks and
// one line, and a white background layer.
#include "base/GraphicsUtil.h"
#include "base/ValueTree.h"
#include "core/SystemParameter.h"
#include "scene/ObjectManager.h"
#include "scene/ScreenCompositor.h"

inline void SetUpSaveFileWorld()
{
    SetGraphicsScreenSize(16, 16);
    CSystemParameter& sp = GetSystemParameter();
    sp.screenWidth = sp.screenHeight = 16;
    ValueDocument doc;
    doc.LoadText("{ page: [ { block: [ { id: 1 } { id: 2 } ] line: [ { source: 1 destination: 2 } ] } ] }");
    sp.chart.LoadChartTree(doc.Root());
    GetScreenCompositor().AllocateBuffers(16, 16);
    GetObjectManager().CreateLayer(kLayerBase, u"white", 0, 0, 0);
}
