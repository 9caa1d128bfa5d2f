# shellcheck shell=bash
# What the end-to-end drivers of the programs need of the platform the
# program runs on; sourced, not run (bash). A driver runs the same checks on
# every platform; only how a program is started, how its window is found and
# how its output reads differ, and they are here. The native platform is
# defined below; tests/windows/wine-lib.sh, sourced after this file,
# redefines the same functions for Windows programs under Wine.
#
#   platform_begin             before the first start
#   launch DIR PROGRAM         starts PROGRAM in DIR in the background, output
#                              in $run.out and $run.err; sets $pid and the
#                              title its window must have. $LAUNCH_ENV (an
#                              array of NAME=VALUE) is added to its
#                              environment.
#   find_window                prints the window titled $title, or nothing
#   run_to_end DIR PROGRAM     runs PROGRAM in DIR to its end, output in
#                              $run.out and $run.err; returns its status
#   text_of FILE               a program's output with plain line ends
#   errors_of FILE             its standard error less the platform's own
#                              harmless messages
#   placed_at X Y              whether the window (xdotool's $X and $Y) is
#                              where the program put it, at X Y
#   EOL                        the line end the program writes
#   WAIT_SECONDS               how long a wait may take (gui-lib.sh)

. "$(dirname "${BASH_SOURCE[0]}")/gui-lib.sh"

EOL=$'\n'
LAUNCH_ENV=()

platform_begin() { :; }

# A distinctive argv[0], which X11 freeglut makes the window title.
launch() {
    title="$(basename "$2")-under-test-$$"
    (cd "$1" && exec env "${LAUNCH_ENV[@]}" bash -c 'exec -a "$0" "$1"' "$title" "$2") >"$run.out" 2>"$run.err" &
    pid=$!
}

find_window() {
    xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1
}

run_to_end() {
    (cd "$1" && exec "$2") >"$run.out" 2>"$run.err"
}

text_of() { cat "$1"; }

errors_of() { cat "$1"; }

placed_at() { [ "$X,$Y" = "$1,$2" ]; }

# wait_for_window: waits for the window of the program just launched; sets
# $wid. Fails at once if the program ends first.
wait_for_window() {
    wid=""
    wait_for 'wid=$(find_window); [ -n "$wid" ] || ! kill -0 "$pid" 2>/dev/null' && [ -n "$wid" ] ||
        fail "no window titled $title"
}

# quit_with_escape: Escape ends the program with status 0.
quit_with_escape() {
    xdotool key Escape
    wait_for '! kill -0 "$pid" 2>/dev/null' || fail "Escape did not end the program"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit status $status after Escape, expected 0"
}

# lines TEXT...: the lines as the program writes them, each with its EOL.
lines() {
    local line
    for line; do
        printf '%s%s' "$line" "$EOL"
    done
}

# retry_check TRIES COMMAND...: runs a check until it passes, every 0.5 s;
# its output goes to $work/check. A loaded machine may not have drawn the
# frame yet.
retry_check() {
    local tries=$1 i
    shift
    for i in $(seq 1 "$tries"); do
        if "$@" >"$work/check" 2>&1; then
            return 0
        fi
        sleep 0.5
    done
    return 1
}
