// Start-up of the game program to its first presented frame, in a copy of
// the demo game: as it is, and with an archive of 20,000 entries beside it
// (the resource index reads every entry at start-up). The difference is
// printed at the end with the ratios; the target is under 100 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/Text.h"
#include "tools/lib/ArchiveFile.h"

namespace {

constexpr int kEntries = 20000;

// A fresh copy of the demo game, with or without the big archive; its replay
// quits after the first frame.
std::string PrepareGame(bool withArchive)
{
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("vkxx-startup-" + std::to_string(withArchive) + "-" + std::to_string(std::random_device{}())))
                                .string();
    std::filesystem::remove_all(dir);
    std::filesystem::copy(VKXX_DEMO_DIR, dir, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(dir + "/save");
    if (withArchive) {
        std::vector<ArchiveInput> files(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "pad%05d.png", i);
            files[size_t(i)].name = name;
            files[size_t(i)].data.assign(16, uint8_t(i));
        }
        std::string error;
        if (!WriteArchive(WideFromUtf8(dir + "/graphics9.vka"), 3, files, error)) return "";
    }
    std::FILE* f = std::fopen((dir + "/first-frame.txt").c_str(), "w");
    if (!f) return "";
    std::fputs("0 quit\n", f);
    std::fclose(f);
    return dir;
}

void BM_StartupToFirstFrame(benchmark::State& state)
{
    const bool withArchive = state.range(0) != 0;
    const std::string dir = PrepareGame(withArchive);
    if (dir.empty()) {
        state.SkipWithError("cannot prepare the game folder");
        return;
    }
    const std::string command = "cd '" + dir + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" VKXX_PROGRAM_PATH
                                "' --replay first-frame.txt > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(BM_StartupToFirstFrame)->ArgName("archive")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
