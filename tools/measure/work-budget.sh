#!/bin/bash
# The cost of the flag's solver work, from which the work budget of one
# clock step is derived (docs/performance.md): a benchmark, not a test.
# Runs `simbench hash SCENE STEPS --set ...` for cases that each load one
# kind of work (a Verlet step and its relaxation passes, a spring step, an
# XPBD substep and its iterations in either order, a VBD step and its
# iterations, on small and large cloths), then the heaviest combinations
# the budget accepts, each ROUNDS times as a whole
# process, and prints CSV: per case the processor time (user + system, the
# least of the rounds) of STEPS clock steps less that of 0 steps (start-up
# and building), per clock step, with the work simbench counts for it.
#
#   tools/measure/work-budget.sh [SIMBENCH [ROUNDS [STEPS]]]
#
# Defaults: build/tools/simbench/simbench, 3 rounds, 200 clock steps (the
# heaviest cases take about 10 s a round).
set -euo pipefail

simbench=${1:-build/tools/simbench/simbench}
rounds=${2:-3}
steps=${3:-200}
TIMEFORMAT='%U %S'

# The least processor time in seconds of ROUNDS runs of the command.
cpu() {
    local best='' t
    for _ in $(seq "$rounds"); do
        t=$({ time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }')
        best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
    done
    echo "$best"
}

echo "case,scene,settings,work_per_clock_step,steps,cpu_seconds,cpu_seconds_0_steps,ms_per_clock_step"
measure() {
    local name=$1 scene=$2 settings=$3
    local args=() s work full empty
    for s in $settings; do
        args+=(--set "$s")
    done
    # The whole program's count, which the budget checks (the first word).
    work=$("$simbench" work "$scene" "${args[@]}" | awk '{ print $1 }')
    full=$(cpu "$simbench" hash "$scene" "$steps" "${args[@]}")
    empty=$(cpu "$simbench" hash "$scene" 0 "${args[@]}")
    awk -v n="$name" -v sc="$scene" -v se="$settings" -v w="$work" -v st="$steps" -v f="$full" -v e="$empty" \
        'BEGIN { printf "%s,%s,%s,%s,%d,%.3f,%.3f,%.4f\n", n, sc, se, w, st, f, e, (f - e) * 1000 / st }'
}

# One kind of work each, on the program's cloth and on a large one. The
# settings apply in their order and each combination must fit: the cloth
# and the passes before a rate.
for cells in 20x12 100x60; do
    measure "verlet steps" flag-links "cells=$cells passes=1 verlet-rate=1000"
    measure "verlet passes" flag-links "cells=$cells passes=200"
    measure "spring steps" flag-springs "cells=$cells spring-rate=5000"
    measure "xpbd substeps" flag-xpbd "cells=$cells iterations=1 substeps=20"
    measure "xpbd iterations" flag-xpbd "cells=$cells substeps=1 iterations=80"
    measure "xpbd iterations, list order" flag-xpbd "cells=$cells order=list substeps=1 iterations=80"
    measure "vbd steps" flag-vbd "cells=$cells vbd-iterations=1 vbd-rate=1000"
    measure "vbd iterations" flag-vbd "cells=$cells vbd-iterations=80"
done

# The heaviest clock steps the budget accepts, each near it, the whole
# program.
measure "budget: verlet steps" flag "cells=60x40 passes=1 verlet-rate=20000"
measure "budget: verlet passes" flag "cells=30x20 passes=200 verlet-rate=1800"
measure "budget: spring steps" flag "cells=60x40 spring-rate=20000"
measure "budget: xpbd substeps" flag "xpbd=1 iterations=20 substeps=100"
measure "budget: xpbd iterations" flag "xpbd=1 substeps=34 iterations=200"
measure "budget: xpbd iterations, list order" flag "xpbd=1 order=list substeps=13 iterations=200"
measure "budget: vbd iterations" flag "vbd=1 vbd-rate=2000 vbd-iterations=130"
measure "budget: cells" flag "cells=170x170"
measure "budget: cells and xpbd" flag "xpbd=1 cells=90x80"
