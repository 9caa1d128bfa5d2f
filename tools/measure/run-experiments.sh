#!/bin/sh
# Runs the flag's six experiments at full size and draws their plots:
# NAME.csv (simulated quantities), NAME-timing.csv (cost per clock step, or
# per solver iteration) and NAME.png in the output directory. Minutes of run
# time.
#
# usage: tools/measure/run-experiments.sh [SIMBENCH [DIRECTORY]]
#   SIMBENCH   the built program (default: build/tools/simbench/simbench)
#   DIRECTORY  where the CSVs and plots go (default: docs/experiments)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
simbench=${1:-$root/build/tools/simbench/simbench}
out=${2:-$root/docs/experiments}

if [ ! -x "$simbench" ]; then
    echo "run-experiments: no simbench at $simbench (build it first, e.g. make build)" >&2
    exit 1
fi
command -v gnuplot >/dev/null || {
    echo "run-experiments: gnuplot is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
}
mkdir -p "$out"
for name in iterations step-rate small-steps stiffness-limit resolution convergence; do
    echo "run-experiments: $name" >&2
    "$simbench" experiment "$name" --timing >"$out/$name.csv" 2>"$out/$name-timing.csv"
done
if [ "$out" != "$root/docs/experiments" ]; then
    cp "$root/docs/experiments/plots.gp" "$out/"
fi
cd "$out" && gnuplot plots.gp
