#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS seconds each, from its
# seed corpus build-fuzz/corpus/NAME (which keeps what the run adds), and
# prints one line per target: runs, coverage, result. Crash, leak and timeout
# inputs go to build-fuzz/fuzz-artifacts/, each target's output to
# build-fuzz/fuzz-logs/NAME.log. Exits non-zero when a target failed.
#
#   tests/fuzz/run-all.sh SECONDS [BUILD_FOLDER]
set -uo pipefail
seconds=${1:?usage: run-all.sh SECONDS [BUILD_FOLDER]}
build=${2:-$(cd "$(dirname "$0")/../.." && pwd)/build-fuzz}
corpus=$build/corpus
artefacts=$build/fuzz-artifacts
logs=$build/fuzz-logs
mkdir -p "$artefacts" "$logs"

shopt -s nullglob
targets=("$build"/tests/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "run-all.sh: no fuzz targets in $build/tests (build the 'fuzz' target first)" >&2
    exit 2
fi

failed=0
for exe in "${targets[@]}"; do
    name=${exe##*/fuzz_}
    mkdir -p "$corpus/$name"
    log=$logs/$name.log
    "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artefacts/$name-" "$corpus/$name" >"$log" 2>&1
    rc=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
    if [ "$rc" -eq 0 ]; then
        result=ok
    else
        failed=1
        reason=$(grep -m 1 -oE 'ERROR: [A-Za-z]+: [^ ]+( [^ ]+)?|SUMMARY: [^(]*|ALARM: .*' "$log" | head -n 1)
        result="FAILED (exit $rc${reason:+: $reason}; see $log)"
    fi
    printf '%-22s runs %-9s cov %-6s %s\n' "$name" "${runs:-?}" "${cov:-?}" "$result"
done
exit "$failed"
