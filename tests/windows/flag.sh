#!/bin/bash
# flag.exe under Wine, driven like a user would with xdotool: window title
# and size, key echo, a screenshot check, and Escape with status 0.
# Usage: flag.sh FLAG.EXE SCREENSHOT-CHECKER [SCREENSHOT-COPY.ppm]
set -u
. "$(dirname "$0")/wine-lib.sh"

flag=$(realpath "$1")
checker=$2
keep=${3:-}
test_begin "flag.exe under Wine"
test_cleanup() { wine_stop; }
show_failure() {
    echo "--- program output:"
    cat "$work/out"
    echo "--- program errors:"
    cat "$work/err"
}

wine_start || exit 1
# The window title is argv[0], which Windows gives as the program's path.
title=$(winepath -w "$flag")

(cd "$work" && exec wine "$flag") >"$work/out" 2>"$work/err" &
pid=$!
WAIT_SECONDS=60
wait_for 'wid=$(window_titled "$title"); [ -n "$wid" ] || ! kill -0 "$pid" 2>/dev/null' && [ -n "$wid" ] ||
    fail "no window titled $title"

# The size is the client area's. The window is placed at (100, 100) with
# its frame; the client area lies inside by the frame's width and caption,
# whose sizes depend on the Windows theme.
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "${WIDTH}x${HEIGHT}" = "800x600" ] || fail "window is ${WIDTH}x${HEIGHT}, expected 800x600"
[ "$X" -ge 100 ] && [ "$X" -le 120 ] && [ "$Y" -ge 100 ] && [ "$Y" -le 140 ] ||
    fail "client area at ($X, $Y), expected a frame's width right and below (100, 100)"

xdotool mousemove --window "$wid" 400 300
xdotool key a
wait_for 'strip_cr "$work/out" | grep -qx "key: a"' || fail "the key a was not echoed"
xdotool key Left
wait_for 'strip_cr "$work/out" | grep -qx "special key: 100"' || fail "the left arrow was not echoed"
# Shift arrives as a special key of its own (112), as under X11.
xdotool key Shift_L
wait_for 'strip_cr "$work/out" | grep -qx "special key: 112"' || fail "Shift was not echoed as special key 112"

# Both flags, both poles and the ground where the start-up camera shows
# them; a few tries, since a loaded machine may not have drawn yet.
shot_ok=0
for _ in $(seq 1 20); do
    if "$checker" "$wid" "$work/shot.ppm" >"$work/check" 2>&1; then
        shot_ok=1
        break
    fi
    sleep 0.5
done
[ -z "$keep" ] || cp "$work/shot.ppm" "$keep"
[ "$shot_ok" -eq 1 ] || { cat "$work/check" >&2; fail "screenshot check"; }
cat "$work/check"

xdotool key Escape
wait_for '! kill -0 "$pid" 2>/dev/null' || fail "Escape did not end the program"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status after Escape, expected 0"

# Escape wrote nothing; every line ends in CRLF, as a Windows console
# program writes them.
expected=$(printf 'key: a\r\nspecial key: 100\r\nspecial key: 112\r\n.')
[ "$(cat "$work/out"; echo .)" = "$expected" ] || fail "unexpected output"
[ -z "$(errors_of "$work/err")" ] || fail "unexpected messages on standard error"
echo "flag.exe under Wine: ok"
