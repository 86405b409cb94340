#!/usr/bin/env bash
# Builds everything and runs every test: a normal build with warnings as
# errors, then the address and undefined-behaviour sanitizer build, then the
# threaded test cases under the thread sanitizer.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVKXX_WERROR=ON
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --output-on-failure --timeout 300)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DVKXX_WERROR=ON -DVKXX_BENCH=OFF
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -j "$jobs" --output-on-failure --timeout 600)

# Threaded cases only (thumbnail workers of the builder and the status chart, audio tracks and players, movies);
# their suite names are listed here.
threaded='^(Thumbnail[A-Za-z]*|AudioTrack[A-Za-z]*|StaticTrackTest|BgmPlayer[A-Za-z]*|SoundEffect[A-Za-z]*|VoiceManagerTest|SoundMixerTest|Movie|MovieLayer|TextureRenderer|StatusChartThumbnailTest|MuseumTest|EditorBackgroundTest|ReplayRun|DemoEditor)\.'
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Tsan -DVKXX_WERROR=ON -DVKXX_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target tests_scene tests_media tests_platform tests_screens tests_modes tests_e2e
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest -j "$jobs" --output-on-failure --timeout 300 -R "$threaded")
