#!/bin/bash
# Steady-state processor use of a GUI program under its own Xvfb: utime +
# stime of all its threads (from /proc) over SECONDS, after a 5 s warm-up.
# Usage: tools/measure/measure-cpu.sh [PROGRAM [SECONDS]]
# The default program is build/apps/flag/flag, measured over 20 s. On a
# shared machine, run it as root through `setsid` with a raised autogroup
# priority (echo -19 > /proc/self/autogroup) so that other work does not
# starve it.
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
program=$(realpath "${1:-$here/build/apps/flag/flag}")
seconds=${2:-20}

if [ -z "${MEASURE_CPU_INSIDE:-}" ]; then
    MEASURE_CPU_INSIDE=1 exec "$here/tests/support/with-xvfb.sh" "$0" "$program" "$seconds"
fi

"$program" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
sleep 5
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
s0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks)
s1=$(date +%s.%N)
awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v hz="$hz" -v p="$program" \
    'BEGIN { printf "%s: %.1f %% of one core over %.1f s\n", p, 100 * (t1 - t0) / hz / (s1 - s0), s1 - s0 }'
