#!/bin/bash
# Runs flag and glider side by side under a private Xvfb for a given time,
# nudging both with keys and drags now and then, and reports their resident
# memory after 10 s and at the end, the processor time they used and the
# simulation steps they took. Usage: tools/measure/soak.sh SECONDS
#
# Uses its own build with debug information (build-soak) so that gdb can
# read the step counters of the running programs at the end.
set -euo pipefail

seconds=${1:?usage: $0 SECONDS}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-soak

if [ -z "${SOAK_UNDER_XVFB:-}" ]; then
    "$root/scripts/install-deps.sh" native soak
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$(nproc)" --target flag glider >/dev/null
    SOAK_UNDER_XVFB=1 exec "$root/tests/support/with-xvfb.sh" "$0" "$@"
fi

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
cpu_s() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.1f", ($14 + $15) / hz }' "/proc/$1/stat"; }
read_int() { gdb -p "$1" -batch -ex "print $2" 2>/dev/null | sed -n 's/^\$1 = //p'; }

(exec -a "soak-flag-$$" "$build/apps/flag/flag" >/dev/null) &
flag=$!
(cd "$root/apps/glider/data" && exec -a "soak-glider-$$" "$build/apps/glider/glider" >/dev/null) &
glider=$!

# Play with both now and then: drags and arrow keys.
nudge() {
    local title=$1 keys=$2 win
    win=$(timeout 10 xdotool search --sync --name "^$title\$" | head -n1)
    [ -n "$win" ] || return 1
    xdotool mousemove --window "$win" 300 200 mousedown 1 mousemove --window "$win" 320 180 mouseup 1
    # shellcheck disable=SC2086
    xdotool mousemove --window "$win" 200 200 key --window "$win" $keys
}

sleep 10
flag_start=$(rss_kb $flag)
glider_start=$(rss_kb $glider)
elapsed=10
while [ $elapsed -lt "$seconds" ]; do
    step=$((seconds - elapsed < 30 ? seconds - elapsed : 30))
    sleep $step
    elapsed=$((elapsed + step))
    nudge "soak-flag-$$" "Left a" || true
    nudge "soak-glider-$$" "Down Left Right" || true
done
flag_end=$(rss_kb $flag)
glider_end=$(rss_kb $glider)
flag_steps=$(read_int $flag "'(anonymous namespace)::stepClock'.stepsTaken")
glider_steps=$(read_int $glider "'(anonymous namespace)::stepCount'")
echo "flag:   RSS ${flag_start} kB after 10 s, ${flag_end} kB after ${seconds} s; CPU $(cpu_s $flag) s; clock steps ${flag_steps}"
echo "glider: RSS ${glider_start} kB after 10 s, ${glider_end} kB after ${seconds} s; CPU $(cpu_s $glider) s; steps ${glider_steps}"
kill $flag $glider
wait 2>/dev/null || true
