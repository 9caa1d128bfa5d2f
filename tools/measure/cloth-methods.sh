#!/bin/sh
# The flag's four cloth methods against each other: a benchmark, not a test.
# Runs `simbench --csv` PROCESSES times (each a whole process, so that each
# measures the vector width afresh), writes every row to standard output as
# CSV with the process's number in front, and prints to standard error, per
# process, each method's median microseconds per clock step and the XPBD
# flag's over the Verlet flag's, then the median of those ratios.
#
#   tools/measure/cloth-methods.sh [PROCESSES [SIMBENCH]] > FILE.csv
#
# Defaults: 7 processes, build/tools/simbench/simbench. EMULATOR runs a cross
# build's simbench: EMULATOR=node with build-wasm/tools/simbench/simbench.js
# times the WebAssembly the pages run.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
processes=${1:-7}
simbench=${2:-$root/build/tools/simbench/simbench}
emulator=${EMULATOR:-}
if [ ! -f "$simbench" ]; then
    echo "cloth-methods: no simbench at $simbench (build it first, e.g. make build)" >&2
    exit 1
fi

ratios=$(mktemp)
trap 'rm -f "$ratios"' EXIT
process=1
while [ "$process" -le "$processes" ]; do
    $emulator "$simbench" --csv | awk -F, -v p="$process" -v ratios="$ratios" '
        NR == 1 { if (p == 1) print "process," $0; next }
        { print p "," $0; us[$1] = $3; width = $12 }
        END {
            printf "process %d (width %s): links %s, springs %s, xpbd %s, vbd %s us per clock step; xpbd / links %.3f\n",
                   p, width, us["flag-links"], us["flag-springs"], us["flag-xpbd"], us["flag-vbd"],
                   us["flag-xpbd"] / us["flag-links"] > "/dev/stderr"
            printf "%.6f\n", us["flag-xpbd"] / us["flag-links"] >> ratios
        }'
    process=$((process + 1))
done
sort -n "$ratios" | awk '{ r[NR] = $1 } END {
    m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "median xpbd / links over %d processes: %.3f\n", NR, m > "/dev/stderr" }'
