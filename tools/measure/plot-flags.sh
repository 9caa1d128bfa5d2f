#!/bin/sh
# Plots how the two cloth methods of the flag program compare: traces both
# flags with simbench over the same simulated time and draws, against time,
# the largest relative stretch of any link or spring and the height of the
# flag's lower free corner.
#
# usage: tools/measure/plot-flags.sh [SIMBENCH [OUTPUT.png [SECONDS]]]
#   SIMBENCH  the built program (default: build/tools/simbench/simbench)
#   OUTPUT    the picture (default: docs/flag-comparison.png)
#   SECONDS   simulated time (default: 20)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
simbench=${1:-$root/build/tools/simbench/simbench}
output=${2:-$root/docs/flag-comparison.png}
seconds=${3:-20}

case $seconds in
'' | *[!0-9]*)
    echo "plot-flags: SECONDS must be a whole number, got '$seconds'" >&2
    exit 2
    ;;
esac
if [ ! -x "$simbench" ]; then
    echo "plot-flags: no simbench at $simbench (build it first, e.g. make build)" >&2
    exit 1
fi
command -v gnuplot >/dev/null || {
    echo "plot-flags: gnuplot is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One clock step is 0.01 s for both flags: one Verlet step, or ten spring
# steps.
steps=$((seconds * 100))

# The flags are 21 x 13 grids, particle i * 21 + j in row i (0 at the top)
# and column j (0 at the pole). Both methods join the same pairs: each
# horizontal and vertical neighbour and both diagonals of every cell, with
# rest lengths equal to the distances of the first step. Per step: time,
# largest (length - rest) / rest in percent, z of the lower free corner.
summarise() {
    awk -F, -v columns=21 -v rows=13 '
        function flush(   i, j, k, stretch) {
            if (n == 0) return
            worst = -1e300
            for (i = 0; i < rows; i++) {
                for (j = 0; j < columns; j++) {
                    k = i * columns + j
                    if (j + 1 < columns) check(k, k + 1)
                    if (i + 1 < rows) check(k, k + columns)
                    if (i + 1 < rows && j + 1 < columns) {
                        check(k, k + columns + 1)
                        check(k + 1, k + columns)
                    }
                }
            }
            printf "%.2f %.6f %.6f\n", step / 100, 100 * worst, z[(rows - 1) * columns + columns - 1]
            n = 0
        }
        function check(a, b,   key, d, s) {
            key = a "," b
            d = sqrt((x[a] - x[b]) ^ 2 + (y[a] - y[b]) ^ 2 + (z[a] - z[b]) ^ 2)
            if (!(key in rest)) rest[key] = d
            s = (d - rest[key]) / rest[key]
            if (s > worst) worst = s
        }
        NR == 1 { next }
        $1 != step { flush(); step = $1 }
        { x[$2] = $3; y[$2] = $4; z[$2] = $5; n++ }
        END { flush() }
    '
}

"$simbench" trace flag-links "$steps" | summarise >"$work/links.dat"
"$simbench" trace flag-springs "$steps" | summarise >"$work/springs.dat"

mkdir -p "$(dirname "$output")"
gnuplot <<EOF
set terminal pngcairo size 1000,700 font "DejaVu Sans,11"
set output "$output"
set multiplot layout 2,1 title "Flag in a 9 m/s wind: rigid links (Verlet, 55 passes) against springs (500 N/m, 1 ms steps)"
set grid
set key top right
set xrange [0:$seconds]
set ylabel "largest stretch (%)"
set format y "%g"
plot "$work/links.dat" using 1:2 with lines linewidth 1.5 linecolor rgb "#1f5fbf" title "rigid links", \
     "$work/springs.dat" using 1:2 with lines linewidth 1.5 linecolor rgb "#d9480f" title "springs"
set xlabel "simulated time (s)"
set ylabel "lower free corner, height (m)"
plot "$work/links.dat" using 1:3 with lines linewidth 1.5 linecolor rgb "#1f5fbf" title "rigid links", \
     "$work/springs.dat" using 1:3 with lines linewidth 1.5 linecolor rgb "#d9480f" title "springs"
unset multiplot
EOF
echo "plot-flags: wrote $output"
