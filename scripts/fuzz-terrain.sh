#!/bin/sh
# Fuzzes the terrain loader with AFL++ for a given time and prints what it
# found. Usage: scripts/fuzz-terrain.sh SECONDS [OUTPUT_DIR]
#
# The target is built with AddressSanitizer and UndefinedBehaviorSanitizer.
# A file the decoder cannot handle ends the target with status 1: that is
# how the loader gives up on such data, and AFL++ does not count it. Crashes,
# hangs and sanitizer reports land in OUTPUT_DIR/default/{crashes,hangs}.
set -eu

seconds=${1:?usage: $0 SECONDS [OUTPUT_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/fuzz-lib.sh"
out=${2:-$root/out/fuzz}
build=$root/build-fuzz

"$root/scripts/install-deps.sh" native fuzz

# Only the loader and the height field are under test: compile just those,
# so the fuzz build does not depend on the rest of the tree.
mkdir -p "$build"
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 afl-clang-fast++ -std=c++17 -O1 -g -ffp-contract=off \
    -I"$root/math" -I"$root/physics" -I"$root/apps/glider" \
    "$root/fuzz/terrain_loader_fuzz.cpp" "$root/apps/glider/TerrainBuilders.cpp" "$root/physics/Terrain.cpp" \
    -ljpeg -o "$build/terrain_loader_fuzz"

mkdir -p "$out"
# A header may announce up to 65500 x 65500 pixels, and the decoder fills a
# truncated image with grey: such inputs are slow, not faulty. Grids above
# 128 MB are refused by the sanitizer's allocator here (the loader then
# reports the image as too large), so the fuzzer spends its time on parsing.
# Leak checks run in the regression test, not on every execution.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=128
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1
resume=""
if [ -d "$out/default/queue" ]; then
    resume="-i -"
fi
# shellcheck disable=SC2086
afl-fuzz ${resume:--i "$root/fuzz/seeds"} -o "$out" -m none -t 5000 -V "$seconds" \
    -x "$root/fuzz/jpeg.dict" -- "$build/terrain_loader_fuzz" @@ >"$out/afl.log" 2>&1 || true

afl_report fuzz-terrain "$out" || exit 1
if [ "$CRASHES" -gt 0 ] || [ "$HANGS" -gt 0 ]; then
    echo "once fixed, copy each such input into fuzz/seeds: the regression test replays every seed"
fi
