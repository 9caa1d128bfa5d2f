#!/bin/bash
# Plays with a built program the way a user can: mouse drags with and
# without Shift, a right click in the middle of a drag, keys, the window
# shrunk to 1 x 1 and restored. Then checks that the picture is right again,
# that Escape ends the program with status 0, and that the program wrote no
# sanitizer report (in the sanitizer build this is the leak check: the
# report runs at exit).
# Usage: program_abuse.sh flag|glider PROGRAM WORKDIR KEYS -- CHECK-COMMAND...
# The check command gets the window id as its last argument.
set -u
. "$(dirname "$0")/support/gui-lib.sh"

kind=$1
program=$2
workdir=$3
keys=$4
shift 5
check=("$@")

test_begin "$kind abuse"
out=$work
show_failure() {
    echo "--- program errors:"
    head -c 20000 "$out/err"
}

title="$kind-abuse-$$"
(cd "$workdir" && exec -a "$title" "$program") >"$out/out" 2>"$out/err" &
pid=$!

wid=$(timeout 60 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n1)
[ -n "$wid" ] || fail "no window within 60 s"
eval "$(xdotool getwindowgeometry --shell "$wid")"
width=$WIDTH
height=$HEIGHT

xdotool mousemove --window "$wid" $((width / 2)) $((height / 2))
# Rotate, zoom with Shift (released midway: the drag keeps zooming), and a
# right click that ends a drag midway. Every move is undone by the next, so
# the camera ends where it started and the picture can be checked.
xdotool mousedown 1 mousemove_relative --sync -- 40 -30 mousemove_relative --sync -- -40 30 mouseup 1
xdotool keydown shift mousedown 1 mousemove_relative --sync -- 0 -60 keyup shift \
    mousemove_relative --sync -- 0 60 mouseup 1
xdotool mousedown 1 mousemove_relative --sync -- 10 10 click 3 mousemove_relative --sync -- 30 30 mouseup 1
xdotool mousedown 1 mousemove_relative --sync -- -10 -10 mouseup 1
# shellcheck disable=SC2086
xdotool key --delay 5 $keys

# A window shrunk to a single pixel, and back.
xdotool windowsize --sync "$wid" 1 1 || fail "could not shrink the window"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program died at 1 x 1"
xdotool windowsize --sync "$wid" "$width" "$height" || fail "could not restore the window"
xdotool mousemove --window "$wid" $((width / 2)) $((height / 2))

shot_ok=0
for _ in $(seq 1 30); do
    if "${check[@]}" "$wid" >"$out/check" 2>&1; then
        shot_ok=1
        break
    fi
    sleep 0.5
done
[ "$shot_ok" -eq 1 ] || { cat "$out/check" >&2; fail "wrong picture after the window was restored"; }

xdotool key Escape
wait_for '! kill -0 "$pid" 2>/dev/null' || fail "Escape did not end the program"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status after Escape"
if grep -q "Sanitizer" "$out/err"; then
    fail "sanitizer report"
fi
echo "$kind abuse: ok"
