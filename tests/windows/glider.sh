#!/bin/bash
# glider.exe under Wine, driven like a user would with xdotool.
#
# No library can be preloaded into a Windows program to see the status line
# it formats, so the test reads it from the window: status_line_reader
# matches the GLUT bitmap font's glyphs against the line's pure red pixels.
# What it reads is checked against simbench's trace of the same scene from
# the Linux build (the pilot's position and velocity at the step that the
# line's time shows, the terrain height under him from the terrain loader),
# so a frame of the Windows program is compared with the Linux physics to
# the last printed digit. Steering is checked against that trace too: at
# the same simulated time, the steered glider must be clearly off the
# unsteered path, in the direction of the keys.
#
# Usage: glider.sh GLIDER.EXE-IN-ITS-FOLDER STATUS-READER FONT-SOURCE
#                  GLIDER-CHECK NATIVE-SIMBENCH [SCREENSHOT-COPY.ppm]
# The program's folder must hold terrain.jpg, as shipped.
set -u
. "$(dirname "$0")/wine-lib.sh"

glider=$(realpath "$1")
reader=$2
font=$3
checker=$4
simbench=$5
keep=${6:-}
folder=$(dirname "$glider")
terrain=$folder/terrain.jpg
test_begin "glider.exe under Wine"
run=""
test_cleanup() { wine_stop; }
show_failure() {
    if [ -n "$run" ]; then
        echo "--- program output:"
        cat "$run.out"
        echo "--- program errors:"
        cat "$run.err"
        echo "--- status line read last: $(cat "$work/status" 2>/dev/null)"
        [ -f "$work/shot.ppm" ] && cp "$work/shot.ppm" "${TMPDIR:-/tmp}/glider-wine-failed.ppm" &&
            echo "--- screenshot kept as ${TMPDIR:-/tmp}/glider-wine-failed.ppm"
    fi
}

# The simulation may run slower than real time on a loaded machine.
WAIT_SECONDS=60

[ -f "$terrain" ] || fail "no terrain.jpg beside $glider"

# reference NAME [--terrain FILE]: the pilot's path, step by step, from the
# Linux build: lines "step x y z vx vy vz". The pilot is the particle that
# starts at (0, 150.2, 134.6).
reference() {
    local name=$1
    shift
    "$simbench" trace glider 1500 1 "$@" >"$work/$name.csv" || fail "simbench trace failed"
    local pilot
    pilot=$(awk -F, '$1 == "0" && sprintf("%.1f %.1f %.1f", $3, $4, $5) == "0.0 150.2 134.6" { print $2 }' \
        "$work/$name.csv")
    [ -n "$pilot" ] || fail "no pilot in the trace"
    awk -F, -v p="$pilot" '$2 == p { print $1, $3, $4, $5, $6, $7, $8 }' "$work/$name.csv" >"$work/$name.ref"
}

# The status line that the program shows after STEP steps of the reference
# path REF over terrain TERRAIN ("-": the generated one), formatted by the
# program's own code in the native checker.
expected_status() {
    local row
    row=$(awk -v s="$1" '$1 == s' "$2")
    [ -n "$row" ] || return 1
    # shellcheck disable=SC2086
    "$checker" status "$3" $row
}

# The status line in the window now, or nothing.
read_status() {
    grab "$wid" "$work/shot.ppm" && "$reader" "$font" "$work/shot.ppm" 2>/dev/null | tee "$work/status"
}

# Fields of a status line: time x y z.
fields() {
    sed -n 's/^Time=\([-0-9.]*\) .*Pos=(\([-0-9.]*\), \([-0-9.]*\), \([-0-9.]*\)).*$/\1 \2 \3 \4/p'
}

# start DIRECTORY: starts the program there, as a double click in that
# folder would (the folder is the working directory), and waits for its
# window and its status line.
start() {
    run=$work/run$((++runs))
    (cd "$1" && exec wine "$glider") >"$run.out" 2>"$run.err" &
    pid=$!
    wid=""
    wait_for 'wid=$(window_titled "$title"); [ -n "$wid" ] || ! kill -0 "$pid" 2>/dev/null' && [ -n "$wid" ] ||
        fail "no glider window"
    wait_for '[ -n "$(read_status)" ]' || fail "no status line in the window"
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
    [ "$(strip_cr "$run.out" | tail -n 1)" = "key: 27" ] || fail "Escape was not echoed as key: 27"
}

# matches_reference NAME TERRAIN COUNT: COUNT status lines read at
# different times agree with the reference path, digit for digit, as far
# as the window shows the line.
matches_reference() {
    local seen=0 last="" line step expected
    while [ "$seen" -lt "$3" ]; do
        wait_for 'line=$(read_status); [ -n "$line" ] && [ "$line" != "$last" ]' || fail "the status line does not change"
        last=$line
        step=$(echo "$line" | fields | awk '{ printf "%d", $1 * 100 + 0.5 }')
        [ -n "$step" ] || fail "unreadable status line '$line'"
        expected=$(expected_status "$step" "$work/$1.ref" "$2") || fail "no reference for step $step"
        case $line in
        *"Vel=("*")"*) ;;
        *) fail "the status line is cut short: '$line'" ;;
        esac
        [ "${expected#"$line"}" != "$expected" ] || fail "status line '$line', expected '$expected'"
        seen=$((seen + 1))
    done
}

# steered NAME CONDITION WHAT: waits for a status line at 3 to 5 s of
# simulated time and checks CONDITION (awk, on t x y z and the reference's
# rx ry rz at the same step).
steered() {
    local line=""
    wait_for 'line=$(read_status); echo "$line" | fields | awk "\$1 >= 3.0 { ok = 1 } END { exit !ok }"' ||
        fail "the simulated time does not reach 3 s"
    local values
    values=$(echo "$line" | fields)
    # shellcheck disable=SC2086
    set -- "$1" "$2" "$3" $values
    [ "$(awk -v t="$4" 'BEGIN { print (t <= 5.0) }')" = 1 ] || fail "read no status line between 3 and 5 s: '$line'"
    local reference
    reference=$(awk -v s="$(awk -v t="$4" 'BEGIN { printf "%d", t * 100 + 0.5 }')" \
        '$1 == s { printf "%.1f %.1f %.1f", $2, $3, $4 }' "$work/$1.ref")
    # shellcheck disable=SC2086
    echo "$4 $5 $6 $7 $reference" | awk "{ t = \$1; x = \$2; y = \$3; z = \$4; rx = \$5; ry = \$6; rz = \$7 }
        !($2) { exit 1 }" || fail "$3: '$line', unsteered at that step: ($reference)"
    echo "  $3: $line (unsteered at that step: $reference)"
}

runs=0
wine_start || exit 1
title=$(winepath -w "$glider")
reference shipped --terrain "$terrain"
reference generated

# --- In the program's folder, with the shipped terrain ------------------------
start "$folder"
[ -z "$(errors_of "$run.err")" ] || fail "messages on standard error with the shipped terrain.jpg"
matches_reference shipped "$terrain" 3
echo "  status lines over the shipped terrain agree with the Linux trace, e.g.: $(cat "$work/status")"

# Keys are echoed as decimal codes; arrows steer and print nothing.
xdotool key F2 Up Up Up Up F3
wait_for 'strip_cr "$run.out" | grep -qx "special key: 3"' || fail "F3 was not echoed"
xdotool key a
wait_for 'strip_cr "$run.out" | grep -qx "key: 97"' || fail "the key a was not echoed as 97"
printf 'special key: 2\r\nspecial key: 3\r\nkey: 97\r\n' | cmp -s - "$run.out" || fail "unexpected output for the keys"

# F1 puts the glider back at its start, at rest, and the time goes on: a
# line soon after shows the pilot near (0, 150.2, 134.6).
before=$(read_status | fields | awk '{ print $1 }')
xdotool key F1
wait_for "read_status | fields | awk -v t=$before '\$1 > t && \$1 < t + 1.5 && \$2 > -1 && \$2 < 1 && \$3 > 147 && \$3 < 153 && \$4 > 129 && \$4 < 135 { ok = 1 } END { exit !ok }'" ||
    fail "F1 did not put the glider back at its start"
echo "  after F1: $(cat "$work/status")"

# Terrain, sail and the red status line in the window. Right after F1 the
# sail may be seen edge-on and unlit, so look again as the glider picks up
# speed.
shot_ok=0
for _ in $(seq 1 30); do
    if "$checker" screenshot "$wid" "$work/glider.ppm" >"$work/check" 2>&1; then
        shot_ok=1
        break
    fi
    sleep 0.5
done
[ "$shot_ok" -eq 1 ] || { cat "$work/check" >&2; cp "$work/glider.ppm" "$work/shot.ppm"; fail "screenshot check"; }
sed 's/^/  /' "$work/check"
[ -z "$keep" ] || cp "$work/glider.ppm" "$keep"
quit

# --- Steering, each from a fresh start ----------------------------------------
# Up: the pilot 20 cm towards the nose, a steeper dive, still straight.
start "$folder"
xdotool key Up Up Up Up
steered shipped 'z < rz - 1 && x > -0.2 && x < 0.2' "Up steepens the dive"
quit

# Right moves the pilot towards -x (his right): the glider turns that way;
# Down moves him back, here so far that the glider slides tail first (+y).
start "$folder"
xdotool key Right Right Right Down Down Down Down Down Down Down Down
steered shipped 'x < -0.3 && y > ry + 3' "Right turns towards -x, Down slides back"
[ ! -s "$run.out" ] || fail "the arrows printed something"
quit

# Left: towards +x, the pilot's left.
start "$folder"
xdotool key Left Left Left
steered shipped 'x > 0.25 && y < ry + 2' "Left turns towards +x"
[ ! -s "$run.out" ] || fail "the arrows printed something"
quit

# --- Without terrain.jpg: the message, then the generated terrain -------------
mkdir "$work/none"
cp "$glider" "$work/none/"
glider=$work/none/$(basename "$glider")
title=$(winepath -w "$glider")
start "$work/none"
[ "$(errors_of "$run.err")" = "Erreur : impossible d'ouvrir terrain.jpg" ] || fail "missing-file message"
matches_reference generated - 3
echo "  status lines over the generated terrain agree with the Linux trace, e.g.: $(cat "$work/status")"
quit

# --- A terrain.jpg that is no JPEG: the decoder's message, status 1 ------------
echo "not a picture" >"$work/none/terrain.jpg"
status=0
(cd "$work/none" && exec wine "$glider") >"$work/bad.out" 2>"$work/bad.err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status with a terrain.jpg that is no JPEG, expected 1"
errors_of "$work/bad.err" | grep -q '^Not a JPEG file: starts with 0x6e 0x6f$' ||
    fail "no decoder message for a terrain.jpg that is no JPEG: $(cat "$work/bad.err")"

echo "glider.exe under Wine: ok"
