#!/bin/sh
# Fuzzes the run file reader, its round trip and a short replay with AFL++
# for a given time, then prints what it found and how much of the run code
# its corpus reaches. Usage: scripts/fuzz-runs.sh SECONDS [OUTPUT_DIR]
#
# The target (fuzz/run_file_fuzz.cpp) is built with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs AFL++'s inputs in a persistent loop; a
# second build logs its comparisons (CMPLOG), so that AFL++ gets past the
# reader's keywords and numbers.
# Crashes, hangs and sanitizer reports land in
# OUTPUT_DIR/default/{crashes,hangs}. The corpus it grew is minimised into
# OUTPUT_DIR/minimised (what fuzz/runs/corpus keeps), and a build with
# gcov's counters replays it: the lines of RunFile.cpp and Run.cpp it ran.
set -eu

seconds=${1:?usage: $0 SECONDS [OUTPUT_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/fuzz-lib.sh"
out=${2:-$root/out/fuzz-runs}
build=$root/build-fuzz-runs
cmplog=$root/build-fuzz-runs-cmplog
coverage=$root/build-fuzz-runs-coverage
jobs=${JOBS:-2}

"$root/scripts/install-deps.sh" native fuzz

# The target and the libraries it links, headless, no tests.
configure() {
    dir=$1
    shift
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_GUI=OFF -DBUILD_TESTING=OFF "$@" >/dev/null
}
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 configure "$build" \
    -DCMAKE_C_COMPILER=afl-clang-fast -DCMAKE_CXX_COMPILER=afl-clang-fast++
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 cmake --build "$build" -j "$jobs" --target run_file_fuzz >/dev/null
AFL_LLVM_CMPLOG=1 configure "$cmplog" -DCMAKE_C_COMPILER=afl-clang-fast -DCMAKE_CXX_COMPILER=afl-clang-fast++
AFL_LLVM_CMPLOG=1 cmake --build "$cmplog" -j "$jobs" --target run_file_fuzz >/dev/null

mkdir -p "$out"
# Leak checks run in the regression test, not on every execution.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1
seeds=$out/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
cp "$root"/fuzz/runs/corpus/* "$root"/fuzz/runs/faults/* "$seeds"/
resume=""
if [ -d "$out/default/queue" ]; then
    resume="-i -"
fi
# shellcheck disable=SC2086
afl-fuzz ${resume:--i "$seeds"} -o "$out" -m none -t 2000 -V "$seconds" \
    -x "$root/fuzz/run.dict" -c "$cmplog/fuzz/run_file_fuzz" -- "$build/fuzz/run_file_fuzz" >"$out/afl.log" 2>&1 || true

afl_report fuzz-runs "$out" || exit 1

rm -rf "$out/minimised"
afl-cmin -i "$out/default/queue" -o "$out/minimised" -m none -t 2000 -- "$build/fuzz/run_file_fuzz" >"$out/cmin.log" 2>&1 ||
    echo "fuzz-runs: afl-cmin failed; see $out/cmin.log" >&2
echo "minimised corpus: $(find "$out/minimised" -type f | wc -l) files in $out/minimised"

# The lines the grown corpus runs, counted by gcov in a plain build.
configure "$coverage" -DCMAKE_CXX_FLAGS=--coverage -DCMAKE_C_FLAGS=--coverage -DCMAKE_EXE_LINKER_FLAGS=--coverage
cmake --build "$coverage" -j "$jobs" --target run_file_fuzz >/dev/null
find "$coverage" -name '*.gcda' -delete
find "$out/default/queue" -type f -name 'id:*' -print0 | xargs -0 -n 200 "$coverage/fuzz/run_file_fuzz" >/dev/null 2>&1 || true
objects=$coverage/viewer/CMakeFiles/run.dir
for source in RunFile.cpp Run.cpp; do
    printf '%s: ' "$source"
    (cd "$objects" && gcov -n "$source.gcda" 2>/dev/null) | awk -v f="$source" '
        $0 ~ "^File .*/" f "\x27$" { want = 1; next }
        want && /^Lines executed/ { print; exit }'
done
if [ "$CRASHES" -gt 0 ] || [ "$HANGS" -gt 0 ]; then
    echo "once fixed, copy each such input into fuzz/runs/faults: the regression test replays them"
fi
