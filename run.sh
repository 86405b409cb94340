#!/usr/bin/env bash
# Installs what is needed, builds the program and the demo game, and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVKXX_TESTS=OFF -DVKXX_BENCH=OFF
cmake --build build --target vkxx vkxx-tool
game=build/demo-game
if [ -x demo/build.sh ]; then
  demo/build.sh build/vkxx-tool "$game"
else
  mkdir -p "$game"
fi
cd "$game"
exec "$OLDPWD/build/vkxx" "$@"
