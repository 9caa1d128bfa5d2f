#!/bin/bash
# The built flag program under X, driven like a user would with xdotool:
# window placement and title, key echo, a screenshot check, and Escape.
# Usage: flag_end_to_end.sh FLAG-PROGRAM SCREENSHOT-CHECKER
set -u
. "$(dirname "$0")/../../../tests/support/gui-lib.sh"

flag=$1
checker=$2
test_begin "flag end to end"
show_failure() {
    echo "--- program output:"
    cat "$work/out"
    echo "--- program errors:"
    cat "$work/err"
}

# A distinctive argv[0]: the window title must be exactly this.
title="flag-under-test-$$"
(exec -a "$title" "$flag") >"$work/out" 2>"$work/err" &
pid=$!

wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n1)
[ -n "$wid" ] || fail "no window titled $title within 30 s"

[ "$(xdotool getwindowname "$wid")" = "$title" ] || fail "window title is not argv[0]"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$X,$Y" = "100,100" ] || fail "window at ($X, $Y), expected (100, 100)"
[ "${WIDTH}x${HEIGHT}" = "800x600" ] || fail "window is ${WIDTH}x${HEIGHT}, expected 800x600"

# Keyboard focus follows the pointer under a bare X server.
xdotool mousemove --window "$wid" 400 300

xdotool key a
wait_for 'grep -qx "key: a" "$work/out"' || fail "the key a was not echoed"
xdotool key Left
wait_for 'grep -qx "special key: 100" "$work/out"' || fail "the left arrow was not echoed"

# Look at the window; a loaded machine may not have drawn a frame yet, so
# look again a few times before giving up.
shot_ok=0
for _ in $(seq 1 20); do
    if "$checker" "$wid" "$work/shot.ppm" 2>"$work/check"; then
        shot_ok=1
        break
    fi
    sleep 0.5
done
if [ "$shot_ok" -ne 1 ]; then
    cat "$work/check" >&2
    cp "$work/shot.ppm" "${TMPDIR:-/tmp}/flag-end-to-end-failed.ppm" 2>/dev/null
    fail "screenshot check (image kept in ${TMPDIR:-/tmp}/flag-end-to-end-failed.ppm)"
fi

xdotool key Escape
wait_for '! kill -0 "$pid" 2>/dev/null' || fail "Escape did not end the program"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status after Escape, expected 0"

# Escape wrote nothing: the output is exactly the two echoes.
expected=$(printf 'key: a\nspecial key: 100')
[ "$(cat "$work/out")" = "$expected" ] || fail "unexpected output"
[ "$(wc -l <"$work/out")" -eq 2 ] || fail "unexpected output line count"
echo "flag end to end: ok"
