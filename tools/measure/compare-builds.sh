#!/bin/bash
# Compares the Verlet flag's speed with that of an earlier commit: a
# benchmark, not a test. Builds simbench of COMMIT and of the working tree
# the same way (Release, headless, in build-compare/), then runs
# `simbench trace flag-links STEPS STEPS` of each in ROUNDS alternating
# rounds (old then new, then new then old, ...), each a whole process, and
# prints per round the processor time per clock step of each and their
# ratio, then the median ratio. Processor time (user + system, from bash's
# time) is what the process itself used: on a machine shared with other
# work it varies far less than the wall clock, which is printed too.
#
#   tools/measure/compare-builds.sh [COMMIT [ROUNDS [STEPS]]]
#
# Defaults: 30bd216 (the last solver before the vector lanes), 9 rounds,
# 2000 clock steps. LANES=N passes --lanes N to the new build (the old one
# has no such option). CALLGRIND=1 also counts both builds' instructions
# for 300 steps under valgrind's callgrind (the new one at width 4:
# valgrind runs no AVX-512), a figure that load cannot change.
set -euo pipefail

commit=${1:-30bd216}
rounds=${2:-9}
steps=${3:-2000}
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/build-compare
jobs=${JOBS:-2}

build() {
    # build SOURCE_DIR BUILD_DIR
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$2" -j "$jobs" --target simbench >/dev/null
}

old_source=$out/source-$commit
if [ ! -f "$old_source/CMakeLists.txt" ]; then
    mkdir -p "$old_source"
    git -C "$root" archive "$commit" | tar -x -C "$old_source"
fi
echo "building simbench of $commit and of the working tree..." >&2
build "$old_source" "$out/old-$commit"
build "$root" "$out/new"
old=$out/old-$commit/tools/simbench/simbench
new=$out/new/tools/simbench/simbench
new_args=()
if [ -n "${LANES:-}" ]; then
    new_args=(--lanes "$LANES")
fi

# Prints "processor-seconds wall-seconds" of one whole run.
run() {
    local TIMEFORMAT='%U %S %R'
    local t
    t=$({ time "$@" trace flag-links "$steps" "$steps" >/dev/null; } 2>&1)
    awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' <<<"$t"
}

echo "flag-links, $steps clock steps per run, $rounds alternating rounds; $commit against the working tree"
echo "processor: $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || echo unknown)"
"$new" --repeats 1 --steps 1 | sed -n 's/^solver vector width/new build: solver vector width/p'
printf '%-6s %14s %14s %8s %14s %14s %8s\n' round "old us/step" "new us/step" ratio "old wall us" "new wall us" ratio
ratios=()
wall_ratios=()
for ((r = 1; r <= rounds; r++)); do
    if ((r % 2 == 1)); then
        o=$(run "$old")
        n=$(run "$new" "${new_args[@]}")
    else
        n=$(run "$new" "${new_args[@]}")
        o=$(run "$old")
    fi
    read -r ocpu owall <<<"$o"
    read -r ncpu nwall <<<"$n"
    line=$(awk -v oc="$ocpu" -v nc="$ncpu" -v ow="$owall" -v nw="$nwall" -v s="$steps" \
        'BEGIN { printf "%14.1f %14.1f %8.2f %14.1f %14.1f %8.2f", oc / s * 1e6, nc / s * 1e6, oc / nc, ow / s * 1e6, nw / s * 1e6, ow / nw }')
    printf '%-6s %s\n' "$r" "$line"
    ratios+=("$(awk -v a="$ocpu" -v b="$ncpu" 'BEGIN { print a / b }')")
    wall_ratios+=("$(awk -v a="$owall" -v b="$nwall" 'BEGIN { print a / b }')")
done

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() {
    printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo, hi }'
}
printf 'median ratio of processor times (old / new): %.2f (range %s)\n' "$(median "${ratios[@]}")" "$(range "${ratios[@]}")"
printf 'median ratio of wall times (old / new): %.2f (range %s)\n' "$(median "${wall_ratios[@]}")" "$(range "${wall_ratios[@]}")"

if [ "${CALLGRIND:-0}" = 1 ]; then
    count() {
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" trace flag-links 300 300 2>&1 >/dev/null |
            awk '/refs:/ { gsub(",", "", $NF); print $NF }'
    }
    oi=$(count "$old")
    ni=$(count "$new" --lanes 4)
    awk -v o="$oi" -v n="$ni" 'BEGIN { printf "instructions for 300 steps (callgrind): old %d, new at width 4 %d, ratio %.2f\n", o, n, o / n }'
fi
