// Presenting one frame through the software path: scaling to the view and
// the blit into the window surface (SDL's dummy driver when no display).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "base/MainWindow.h"
#include "base/Singleton.h"
#include "platform/WindowSystem.h"

namespace {

void PresentFrame(benchmark::State& state)
{
    if (!std::getenv("SDL_VIDEODRIVER")) ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto& sys = platform::GetWindowSystem();
    if (!sys.Init()) {
        state.SkipWithError("no video driver");
        return;
    }
    ProcessWide<MainWindow>::Reset();
    MainWindow* mw = GetMainWindow();
    mw->CheckSingleInstance(u"vkxx-bench-present");
    mw->RegisterWindowClass(101, nullptr);
    mw->Create(u"bench", 800, 600, platform::SW_SHOW);
    mw->SetDisplayType(int(state.range(0)));
    const int32_t w = int32_t(state.range(1)), h = int32_t(state.range(2));
    sys.SetWindowPos(mw->Handle(), 0, 0, w, h, true, true);
    std::vector<uint32_t> frame(800 * 600, 0xFF336699u);
    const DIBHeader info = MakeHeader32(800, 600);
    for (auto _ : state) mw->Present(frame.data(), info);
    state.SetItemsProcessed(state.iterations());
    sys.DestroyWindow(mw->Handle());
    ProcessWide<MainWindow>::Reset();
}

// Display type, client width and height: 1:1, nearest and bilinear to 2x,
// and bilinear into a 1920 x 1080 window (the frame keeps its 4:3 shape:
// 1440 x 1080, the size the pixman figure in ScalerBench scales to).
BENCHMARK(PresentFrame)
    ->Args({1, 800, 600})
    ->Args({1, 1600, 1200})
    ->Args({2, 1600, 1200})
    ->Args({2, 1920, 1080})
    ->Unit(benchmark::kMicrosecond);

} // namespace
