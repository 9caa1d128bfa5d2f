#!/bin/sh
# Frames per second of the real glider program over the shipped terrain,
# under a private Xvfb (software rendering), counted by the probe library
# at every buffer swap. Runs the program twice: as built, and with its
# mallopt call turned into a no-op (the C library's default trim threshold).
#
#   apps/glider/tools/measure-fps.sh [BUILD_DIR [SECONDS]]
#
# BUILD_DIR defaults to build, SECONDS (per run) to 20; the first 3 seconds
# of each run are left out as warm-up.
set -eu

root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-20}
program=$build/apps/glider/glider
probe=$build/apps/glider/tools/libglider-probe.so
for f in "$program" "$probe"; do
    [ -e "$f" ] || { echo "measure-fps: $f is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the mean frame rate between the warm-up and the end of one run.
run() {
    label=$1
    no_mallopt=$2
    fps=$work/fps-$no_mallopt
    (
        cd "$root/apps/glider/data"
        "$root/tests/with-xvfb.sh" env GLIDER_PROBE_FPS="$fps" GLIDER_PROBE_NO_MALLOPT="$no_mallopt" \
            LD_PRELOAD="$probe" timeout -s TERM "$seconds" "$program" >/dev/null 2>&1 || true
    )
    awk -v label="$label" '
        $1 >= 3 && !t0 { t0 = $1; f0 = $2 }
        { t1 = $1; f1 = $2 }
        END {
            if (!t0 || t1 <= t0) { printf "%-34s no frames counted\n", label; exit 1 }
            printf "%-34s %6.1f frames/s (%d frames in %.1f s)\n", label, (f1 - f0) / (t1 - t0), f1 - f0, t1 - t0
        }' "$fps"
}

echo "$program, shipped terrain, ${seconds} s per run, $(nproc) cores"
run "as built (trim threshold raised)" 0
run "C library default trim threshold" 1
