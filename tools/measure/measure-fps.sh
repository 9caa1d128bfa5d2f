#!/bin/sh
# Frames per second of the real glider program over the shipped terrain,
# under a private Xvfb (software rendering), counted by the probe library
# at every buffer swap. Runs the program alternately as built and with its
# mallopt calls turned into no-ops (the C library's defaults), RUNS times
# each, and prints the frame rate of every run and the median.
#
#   tools/measure/measure-fps.sh [BUILD_DIR [RUNS]]
#
# BUILD_DIR defaults to build, RUNS to 3. Frames are counted from the 1st
# to the 6th second after the first frame: the glider is then still in the
# air (left alone it lands after about 7 s) with the terrain in full view.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3}
seconds=7
program=$build/apps/glider/glider
probe=$build/apps/glider/tools/libglider-probe.so
for f in "$program" "$probe"; do
    [ -e "$f" ] || { echo "measure-fps: $f is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the frame rate of one run.
run() {
    no_mallopt=$1
    fps=$work/fps
    (
        cd "$root/apps/glider/data"
        "$root/tests/support/with-xvfb.sh" env GLIDER_PROBE_FPS="$fps" GLIDER_PROBE_NO_MALLOPT="$no_mallopt" \
            LD_PRELOAD="$probe" timeout -s TERM "$seconds" "$program" >/dev/null 2>&1 || true
    )
    awk '
        $1 >= 1 && !t0 { t0 = $1; f0 = $2 }
        $1 <= 6.5 { t1 = $1; f1 = $2 }
        END {
            if (!t0 || t1 <= t0) { print "0"; exit }
            printf "%.1f\n", (f1 - f0) / (t1 - t0)
        }' "$fps"
}

median() {
    tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "$program, shipped terrain, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
built=""
defaults=""
for _ in $(seq 1 "$runs"); do
    built="$built $(run 0)"
    defaults="$defaults $(run 1)"
done
printf '%-36s %s   median %s frames/s\n' "as built (malloc thresholds raised):" "$built" "$(echo "$built" | median)"
printf '%-36s %s   median %s frames/s\n' "C library defaults:" "$defaults" "$(echo "$defaults" | median)"
