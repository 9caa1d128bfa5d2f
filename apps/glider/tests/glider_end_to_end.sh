#!/bin/bash
# The built glider program under X, driven like a user would with xdotool:
# key echo, steering by the arrow keys, F1, the status line, a screenshot
# check, Escape; and a start without "terrain.jpg". The probe library,
# preloaded, logs the status line of every frame so the test can read what
# the program shows.
# Usage: glider_end_to_end.sh GLIDER PROBE CHECKER DATA-DIR
set -u
. "$(dirname "$0")/../../../tests/support/gui-lib.sh"

glider=$(realpath "$1")
probe=$(realpath "$2")
checker=$(realpath "$3")
data=$(realpath "$4")
test_begin "glider end to end"
show_failure() {
    for f in out err; do
        echo "--- program std$f:"
        cat "$run/$f"
    done
    echo "--- last status lines:"
    tail -n 5 "$run/status"
}

# The simulation may run slower than real time on a loaded machine, hence
# a generous limit for every wait.
WAIT_SECONDS=90

# The newest complete status line (the last one may still be being written).
status() {
    tail -n 2 "$run/status" 2>/dev/null | head -n 1
}

# Fields of a status line: time x y z.
fields() {
    sed -n 's/^Time=\([-0-9.]*\) .*Pos=(\([-0-9.]*\), \([-0-9.]*\), \([-0-9.]*\)).*$/\1 \2 \3 \4/p'
}

# True when the newest status line shows at least the given time.
time_reached() {
    status | fields | awk -v t="$1" '$1 >= t { ok = 1 } END { exit !ok }'
}

# Starts the program in directory $run and waits for its window and first
# frame.
start() {
    run=$1
    # A sanitizer build wants its runtime first among the libraries; the
    # probe only adds GLUT wrappers, so it may come before it.
    (cd "$run" && exec env LD_PRELOAD="$probe${LD_PRELOAD:+:$LD_PRELOAD}" GLIDER_PROBE_STATUS="$run/status" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        bash -c 'exec -a "$0" "$1"' "glider-under-test-$$" "$glider") >"$run/out" 2>"$run/err" &
    pid=$!
    wait_for 'wid=$(xdotool search --onlyvisible --name "^glider-under-test-$$\$" | head -n1); [ -n "$wid" ] || ! kill -0 "$pid"' &&
        [ -n "$wid" ] || fail "no glider window"
    wait_for '[ -n "$(status)" ]' || fail "no frame drawn"
    # Keyboard focus follows the pointer under a bare X server.
    xdotool mousemove --window "$wid" 320 240
}

# Escape echoes 27 and ends the program with status 0.
quit() {
    xdotool key Escape
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit status $status after Escape"
    [ "$(tail -n1 "$run/out")" = "key: 27" ] || fail "Escape was not echoed as key: 27"
}

# Presses F1, waits for the frame that shows the glider back at its start,
# and prints that frame's time.
reset_with() {
    local before
    before=$(status | fields | awk '{ print $1 }')
    xdotool key F1
    wait_for "status | fields | awk -v t=$before '\$1 > t && \$2 > -0.5 && \$2 < 0.5 && \$3 > 149.2 && \$3 < 151.2 && \$4 > 133.6 && \$4 < 135.6 { ok = 1 } END { exit !ok }'" ||
        fail "F1 did not put the glider back at its start"
    status | fields | awk '{ print $1 }'
}

# Starts the program afresh with the shipped terrain in directory $1.
fresh() {
    mkdir "$1"
    cp "$data/terrain.jpg" "$1/"
    start "$1"
}

# --- With the shipped terrain ------------------------------------------------
fresh "$work/shipped"
[ ! -s "$run/err" ] || fail "messages on standard error with a good terrain.jpg"

# The first frame comes before any step.
terrain=$("$checker" height "$data/terrain.jpg" 0 150.2)
first=$(head -n1 "$run/status")
expected="Time=0.00 Terrain=$terrain Pos=(0.0, 150.2, 134.6) Vel=(0.0, 0.0, 0.0)  Speed=0.0"
[ "$first" = "$expected" ] || fail "first status line is '$first', expected '$expected'"

# Keys are echoed as decimal codes; arrows steer and print nothing, so F3's
# echo follows F2's directly.
xdotool key F2 Up Up Up Up F3
wait_for 'grep -qx "special key: 3" "$run/out"' || fail "F3 was not echoed"
xdotool key a
wait_for 'grep -qx "key: 97" "$run/out"' || fail "the key a was not echoed as 97"
printf 'special key: 2\nspecial key: 3\nkey: 97\n' | cmp -s - "$run/out" || fail "unexpected output for the arrow keys"

# Steering is checked at 3 s of simulated time, keys having been pressed in
# the first second: left alone, the glider would then be at x = 0, y = 144.2,
# z = 112.6. Four presses of Up move the pilot 20 cm towards the nose: a
# steeper dive, still straight.
check_at_3s() {
    wait_for 'time_reached 3.0' || fail "the simulated time does not advance"
    status | fields | awk "\$1 < 3.5 && ($1) { ok = 1 } END { exit !ok }" || fail "$2: $(status)"
}
check_at_3s '$4 < 110.5 && $2 > -0.2 && $2 < 0.2' "Up did not steepen the dive"

# F1 puts the glider back, at rest, and time goes on. Then the screenshot.
reset_with >/dev/null
"$checker" screenshot "$wid" "$work/glider.ppm" || fail "screenshot check (saved as glider.ppm)"
quit

# Right moves the pilot towards -x (his right): the glider turns that way;
# Down moves him back, here so far that the glider slides tail first (+y).
fresh "$work/right-down"
xdotool key Right Right Right Down Down Down Down Down Down Down Down
check_at_3s '$2 < -0.3 && $3 > 151' "Right and Down did not steer as expected"
[ ! -s "$run/out" ] || fail "the arrows printed something"
quit

# Left: towards +x, the pilot's left.
fresh "$work/left"
xdotool key Left Left Left
check_at_3s '$2 > 0.25 && $3 < 146' "Left did not turn towards +x"
[ ! -s "$run/out" ] || fail "the arrows printed something"
quit

# --- Without terrain.jpg: the message, then the generated terrain -------------
mkdir "$work/none"
start "$work/none"
[ "$(cat "$run/err")" = "Erreur : impossible d'ouvrir terrain.jpg" ] || fail "missing-file message"
terrain=$("$checker" height - 0 150.2)
first=$(head -n1 "$run/status")
expected="Time=0.00 Terrain=$terrain Pos=(0.0, 150.2, 134.6) Vel=(0.0, 0.0, 0.0)  Speed=0.0"
[ "$first" = "$expected" ] || fail "first status line is '$first', expected '$expected'"
wait_for 'time_reached 0.5' || fail "the simulated time does not advance on the generated terrain"
quit

# --- A FIFO named terrain.jpg, which nobody writes to: no wait for a writer,
# the same message and terrain as without the file ------------------------------
mkdir "$work/fifo"
mkfifo "$work/fifo/terrain.jpg"
start "$work/fifo"
[ "$(cat "$run/err")" = "Erreur : impossible d'ouvrir terrain.jpg" ] || fail "message for a FIFO"
first=$(head -n1 "$run/status")
[ "$first" = "$expected" ] || fail "first status line over a FIFO is '$first', expected '$expected'"
quit

# --- A directory named terrain.jpg: the decoder finds no data and ends the
# program, status 1 ----------------------------------------------------------------
mkdir -p "$work/directory/terrain.jpg"
run=$work/directory
status=0
(cd "$run" && exec "$glider") >"$run/out" 2>"$run/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status with a directory named terrain.jpg"
grep -q "Empty input file" "$run/err" || fail "no decoder message for a directory"

echo "glider end to end: all checks passed"
