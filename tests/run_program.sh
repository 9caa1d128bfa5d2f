#!/bin/bash
# make run and make run-glider (scripts/run-program.sh) stopped as a person
# stops them: Ctrl-C, which reaches the whole foreground job of a terminal,
# xvfb-run's X server included. The program then ends quietly with status
# 0, even one that outlives its X server for a moment; before that, and
# without an interrupt, its messages show and its status is the script's.
# Usage: run_program.sh RUN-PROGRAM FLAG GLIDER GLIDER-DATA
set -u
. "$(dirname "$0")/support/gui-lib.sh"

run=$1
flag=$2
glider=$3
data=$4

test_begin "run-program"
group=""
test_cleanup() {
    [ -z "$group" ] || kill -TERM -- "-$group" 2>/dev/null
}
show_failure() {
    echo "--- standard output:"
    head -c 4000 "$work/out"
    echo "--- standard error:"
    head -c 4000 "$work/err"
}

# interrupt DIR WINDOW COMMAND...: runs COMMAND in DIR on an X server of its
# own, both in a new process group as a terminal's foreground job is, with
# the interrupt's default action (a script's background job ignores it);
# once the window of program WINDOW shows (its title is the program's path), gives the group a Ctrl-C. Sets status
# (COMMAND's) and leaves the output in $work/out and $work/err.
interrupt() {
    local dir=$1 window=$2 display
    shift 2
    rm -f "$work/display"
    (cd "$dir" && exec setsid env --default-signal=INT bash -c '
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$0" 2>/dev/null &
        for _ in $(seq 1 300); do [ -s "$0" ] && break; sleep 0.1; done
        DISPLAY=":$(head -n1 "$0")" exec "$@"' "$work/display" "$@") >"$work/out" 2>"$work/err" &
    group=$!
    wait_for '[ -s "$work/display" ]' || fail "$*: no X server"
    display=$(head -n1 "$work/display")
    wait_for "DISPLAY=:$display xdotool search --onlyvisible --name '(^|/)$window\$' >/dev/null 2>&1 ||
              ! kill -0 $group 2>/dev/null" 60
    kill -0 "$group" 2>/dev/null || fail "$*: ended before its window showed"
    DISPLAY=":$display" xdotool search --onlyvisible --name "(^|/)$window\$" >/dev/null 2>&1 ||
        fail "$*: no window '$window' within 60 s"
    kill -INT -- "-$group"
    wait "$group"
    status=$?
    # What the interrupt reached is gone: the X server, and the program
    # at the latest when it finds its server gone.
    wait_for "[ ! -e /tmp/.X$display-lock ] && ! kill -0 -- -$group 2>/dev/null" ||
        fail "$*: the X server or the program outlived the interrupt"
    group=""
}

# quiet DIR WINDOW COMMAND...: interrupted, COMMAND ends with status 0 and
# nothing on standard error.
quiet() {
    interrupt "$@"
    shift 2
    [ "$status" -eq 0 ] || fail "$*: status $status after Ctrl-C"
    [ ! -s "$work/err" ] || fail "$*: said something after Ctrl-C"
}

# Both programs, and one that ignores the interrupt and stops only when its
# X server has gone, as a program can that is busy at the Ctrl-C.
outlives='trap "" INT; exec "$0"'
quiet "$work" flag "$run" "$flag"
quiet "$data" glider "$run" "$glider"
quiet "$work" flag "$run" sh -c "$outlives" "$flag"

# That last program, unwrapped, says its connection broke and fails: the
# message the script drops.
interrupt "$work" flag sh -c "$outlives" "$flag"
if [ "$status" -eq 0 ] || ! grep -q "X connection to .* broken" "$work/err"; then
    fail "without the script, the program that outlives its X server did not say so (status $status)"
fi

# A message before the interrupt shows: the glider away from its terrain.
mkdir -p "$work/empty"
interrupt "$work/empty" glider "$run" "$glider"
[ "$status" -eq 0 ] || fail "glider without terrain.jpg: status $status after Ctrl-C"
grep -q "terrain.jpg" "$work/err" || fail "glider without terrain.jpg: its message did not show"

# Without a display the program's error shows and is the script's status.
DISPLAY='' "$run" "$flag" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -ne 0 ] || fail "flag without a display: status 0"
grep -q "failed to open display" "$work/err" || fail "flag without a display: no message"

echo "PASS: run-program"
