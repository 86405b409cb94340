// Stored parts and gallery files from arbitrary bytes: "cg.dat", "scene.dat",
// the chart's parts and the system parameters' system-data and slot parts.
// A part either reads whole or is refused; nothing may read past its bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/ByteStream.h"
#include "base/ValueTree.h"
#include "core/Chart.h"
#include "core/Gallery.h"
#include "core/SystemParameter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<CSystemParameter> sp = [] {
        auto p = std::make_unique<CSystemParameter>();
        ValueDocument doc;
        doc.LoadText("{ page: [ { block: [ { id: 1 } { id: 2 } ] line: [ { source: 1 destination: 2 } ] } ] }");
        p->chart.LoadChartTree(doc.Root());
        p->wearTable.assign(2, std::vector<WearItem>(3));
        return p;
    }();

    std::vector<GalleryGroup> groups;
    std::vector<GalleryName> names;
    if (ParseGalleryData(data, size, groups, names)) {
        sp->gallery.groups = groups;
        sp->gallery.names = names;
        sp->gallery.TotalPercent();
        sp->gallery.NextPage();
        sp->gallery.PreviousPage();
    }
    sp->thumbnails.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    sp->thumbnails.SeenCount(0, 0);

    ByteReader system(data, size);
    sp->ReadSystemPart(system);
    ByteReader slot(data, size);
    sp->ReadSlotPart(slot);
    ByteReader chart(data, size);
    sp->chart.ReadChartSystemPart(chart);
    ByteReader chartSlot(data, size);
    sp->chart.ReadChartSlotPart(chartSlot);
    sp->chart.FollowChartLabel(u"");
    return 0;
}
