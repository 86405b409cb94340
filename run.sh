#!/usr/bin/env bash
# Installs what is needed, builds the program and the demo game, and starts
# the demo in its folder (without demo/, the program in the current folder).
set -euo pipefail
here=$(pwd)
src=$(cd "$(dirname "$0")" && pwd)
cd "$src"
./install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVKXX_TESTS=OFF -DVKXX_BENCH=OFF
cmake --build build --target vkxx vkxx-tool
if [ -x demo/build.sh ]; then
  demo/build.sh build/vkxx-tool build/demo-game
  cd build/demo-game
else
  cd "$here"
fi
exec "$src/build/vkxx" "$@"
