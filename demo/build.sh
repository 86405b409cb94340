#!/usr/bin/env bash
# Builds the demo game's folder from its sources:
#   demo/build.sh TOOL OUTDIR
# TOOL is the vkxx-tool program; OUTDIR receives vkxx.ini, vkxx.cfg,
# vkxx.dat and the archives (the player's save folder there is kept).
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: demo/build.sh TOOL OUTDIR" >&2
  exit 2
fi
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$(cd "$(dirname "$0")" && pwd)
out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vkxx-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Start-up settings: instance and class name, title, the player's given and
# family names (the script's \A and \B).
"$tool" ini write "$work/vkxx.ini" --class vkxx-demo --title "ひだまりの約束" --given "春香" --family "桜井"
# Configuration fragments in file-name order.
"$tool" cfg-join "$work/vkxx.cfg" "$src"/config/*.cfg
"$tool" asm "$src/script/demo.txt" "$work/vkxx.dat"
# The extra modes' files: the map information, the CG gallery, the scene list.
"$tool" mapinfo build "$src/extra/map.txt" "$work/map.dat"
"$tool" cgdat build "$src/extra/cg.txt" "$work/cg.dat"
cp "$src/extra/scene.dat" "$work/scene.dat"

# Resources, one archive per category, in each archive version.
"$tool" demo-art "$work/graphics" > /dev/null
"$tool" demo-sound "$work/sound" > /dev/null
mkdir -p "$work/movie" "$work/anm"
"$tool" demo-movie "$work/movie/op.avi"
cp "$src"/anm/*.txt "$src"/data/*.txt "$work/anm/"
"$tool" pack --version 3 "$work/graphics.vka" "$work/graphics"
"$tool" pack --version 2 "$work/bgm.vka" "$work/sound/bgm"
"$tool" pack --version 2 "$work/se.vka" "$work/sound/se"
"$tool" pack --version 1 "$work/voice.vka" "$work/sound/voice"
"$tool" pack --version 1 "$work/movie.vka" "$work/movie"
"$tool" pack --version 3 "$work/anm.vka" "$work/anm"

for f in vkxx.ini vkxx.cfg vkxx.dat map.dat cg.dat scene.dat graphics.vka bgm.vka se.vka voice.vka movie.vka anm.vka; do
  mv -f "$work/$f" "$out/$f"
done
echo "demo game built in $out"
