// Every effect operation at 1280 x 720 at levels 0, 64, 128 and 255, in the
// plain and the two-pixel form. Before timing, each run checks its output
// against the operation's formula written out pixel by pixel (the blur and
// the mosaic against their literal window and square formulas, the two-pixel
// crossfade against its own). The stars and the tile flip are drawn as a
// whole: their two-pixel form is checked against the plain one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Effect.h"
#include "tests/support/EffectReference.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr size_t kPixels = size_t(kWidth) * size_t(kHeight);

struct Inputs {
    std::vector<uint32_t> first = reference::Noise(kPixels, 11);
    std::vector<uint32_t> second = reference::Noise(kPixels, 12);
    std::vector<uint32_t> rule = reference::Noise(kPixels, 13);
};

const Inputs& GetInputs()
{
    static const Inputs inputs;
    return inputs;
}

std::vector<uint32_t> RunOnce(CEffect& e, int op, int level)
{
    const Inputs& in = GetInputs();
    std::vector<uint32_t> out(kPixels, 0);
    e.Run(op, out.data(), in.first.data(), in.second.data(), in.rule.data(), level);
    return out;
}

// The output the formula gives (empty: no check for the plain stars and tile flip).
std::vector<uint32_t> Expected(bool mmx, int op, int level)
{
    const Inputs& in = GetInputs();
    if (op == 3) return reference::Blur(in.first, kWidth, kHeight, level);
    std::vector<uint32_t> out(kPixels, 0);
    if (op == 19) {
        reference::Mosaic(out, in.first, kWidth, kHeight, level);
        return out;
    }
    if (mmx && op == 2) {
        for (size_t i = 0; i < kPixels; ++i) {
            uint32_t p = 0;
            for (int c = 0; c < 4; ++c) {
                const int f = reference::Channel(in.first[i], c), s = reference::Channel(in.second[i], c);
                p |= uint32_t((f * (256 - level) + s * level) >> 8) << (8 * c);
            }
            out[i] = p;
        }
        return out;
    }
    const std::vector<uint32_t> before(kPixels, 0);
    const reference::Inputs inputs{in.first.data(), in.second.data(), in.rule.data(), before.data(), kWidth, kHeight};
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
            if (!reference::Pixel(op, level, inputs, row, column, out[size_t(row) * kWidth + size_t(column)])) {
                if (!mmx) return {};
                CEffect plain(kHeight, kWidth);
                return RunOnce(plain, op, level);
            }
    return out;
}

void BM_Effect(benchmark::State& state)
{
    const int op = int(state.range(0)), level = int(state.range(1));
    const bool mmx = state.range(2) != 0;
    std::unique_ptr<CEffect> e =
        mmx ? std::make_unique<CEffectMMX>(kHeight, kWidth) : std::make_unique<CEffect>(kHeight, kWidth);
    const std::vector<uint32_t> want = Expected(mmx, op, level);
    if (!want.empty() && RunOnce(*e, op, level) != want) {
        state.SkipWithError("output differs from the formula");
        return;
    }
    const Inputs& in = GetInputs();
    std::vector<uint32_t> out(kPixels, 0);
    for (auto _ : state) {
        e->Run(op, out.data(), in.first.data(), in.second.data(), in.rule.data(), level);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels) * 4);
    state.SetLabel(mmx ? "mmx" : "plain");
}

} // namespace

BENCHMARK(BM_Effect)
    ->ArgNames({"op", "level", "mmx"})
    ->ArgsProduct({benchmark::CreateDenseRange(1, 25, 1), {0, 64, 128, 255}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
