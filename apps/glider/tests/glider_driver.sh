#!/bin/bash
# The built glider program in its window, driven like a user would with
# xdotool: key echo, steering by the arrow keys, F1, the status line, a
# screenshot check, Escape; and starts without a usable "terrain.jpg". The
# same checks for the Linux program under X and for glider.exe under Wine.
#
# The status line is what the checks read. The Linux program gets the probe
# library preloaded, which logs the line of every frame. No library can be
# preloaded into a Windows program, so there the line is read from the
# window: status_line_reader matches the GLUT bitmap font's glyphs against
# the line's pure red pixels. Either way, what the program shows is checked
# against simbench's trace of the same scene from the Linux build (the
# pilot's position and velocity at the step that the line's time shows, the
# terrain height under him from the terrain loader), to the last printed
# digit. Steering is checked against that trace too: at the same simulated
# time, the steered glider must be clearly off the unsteered path, in the
# direction of the keys.
#
# Usage: glider_driver.sh native GLIDER CHECKER SIMBENCH DATA-DIR PROBE
#        glider_driver.sh wine GLIDER.EXE CHECKER SIMBENCH FOLDER READER FONT-SOURCE [SCREENSHOT-COPY.ppm]
# CHECKER and SIMBENCH are the Linux build's glider_check and simbench.
# DATA-DIR and FOLDER hold the shipped terrain.jpg; glider.exe must be in
# FOLDER, as shipped.
set -u
platform=$1
here=$(dirname "$0")
case $platform in
native) . "$here/../../../tests/support/program-lib.sh" ;;
wine) . "$here/../../../tests/windows/wine-lib.sh" ;;
*) echo "glider_driver: unknown platform '$platform'" >&2; exit 2 ;;
esac

glider=$(realpath "$2")
checker=$(realpath "$3")
simbench=$(realpath "$4")
data=$(realpath "$5")
keep=""
case $platform in
native)
    probe=$(realpath "$6")
    ;;
wine)
    reader=$(realpath "$6")
    font=$(realpath "$7")
    keep=${8:-}
    ;;
esac
terrain=$data/terrain.jpg
test_begin "glider end to end ($platform)"
run=""
show_failure() {
    [ -n "$run" ] || return 0
    echo "--- program output:"
    cat "$run.out"
    echo "--- program errors:"
    cat "$run.err"
    echo "--- status line read last: $(cat "$work/status" 2>/dev/null)"
    if [ -f "$run.status" ]; then
        echo "--- last status lines logged:"
        tail -n 5 "$run.status"
    fi
    [ -f "$work/shot.ppm" ] && cp "$work/shot.ppm" "${TMPDIR:-/tmp}/glider-$platform-failed.ppm" &&
        echo "--- screenshot kept as ${TMPDIR:-/tmp}/glider-$platform-failed.ppm"
}

# The simulation may run slower than real time on a loaded machine, hence
# a generous limit for every wait.
WAIT_SECONDS=90

[ -f "$terrain" ] || fail "no terrain.jpg in $data"

# read_status: prints the status line the program shows now, or nothing;
# keeps it in $work/status.
case $platform in
native)
    # The newest complete line of the probe's log (the last one may still
    # be being written).
    read_status() { tail -n 2 "$run.status" 2>/dev/null | head -n 1 | tee "$work/status"; }
    ;;
wine)
    read_status() { grab "$wid" "$work/shot.ppm" && "$reader" "$font" "$work/shot.ppm" 2>/dev/null | tee "$work/status"; }
    ;;
esac

# How closely the checks can look, by platform. The probe logs every
# frame, so a line soon after F1 shows the glider still at its start, and a
# line soon after 3 s of simulated time is seen. Reading the window takes a
# screenshot, so the line read may come later, and the glider may have
# fallen further.
case $platform in
native)
    reset_bounds='$2 > -0.5 && $2 < 0.5 && $3 > 149.2 && $3 < 151.2 && $4 > 133.6 && $4 < 135.6'
    steer_until=3.5
    ;;
wine)
    reset_bounds='$2 > -1 && $2 < 1 && $3 > 147 && $3 < 153 && $4 > 129 && $4 < 135'
    steer_until=5.0
    ;;
esac

# Fields of a status line: time x y z.
fields() {
    sed -n 's/^Time=\([-0-9.]*\) .*Pos=(\([-0-9.]*\), \([-0-9.]*\), \([-0-9.]*\)).*$/\1 \2 \3 \4/p'
}

# True when the line shown now is at least at the given time.
time_reached() {
    read_status | fields | awk -v t="$1" '$1 >= t { ok = 1 } END { exit !ok }'
}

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
# program's own code in the checker.
expected_status() {
    local row
    row=$(awk -v s="$1" '$1 == s' "$2")
    [ -n "$row" ] || return 1
    # shellcheck disable=SC2086
    "$checker" status "$3" $row
}

# start DIRECTORY: starts the program there (the folder is the working
# directory, as when a user starts it from that folder) and waits for its
# window and its status line.
runs=0
start() {
    run=$work/run$((++runs))
    case $platform in
    native)
        # A sanitizer build wants its runtime first among the libraries;
        # the probe only adds GLUT wrappers, so it may come before it.
        LAUNCH_ENV=("LD_PRELOAD=$probe${LD_PRELOAD:+:$LD_PRELOAD}" "GLIDER_PROBE_STATUS=$run.status"
            "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
        ;;
    esac
    launch "$1" "$glider"
    wait_for_window
    wait_for '[ -n "$(read_status)" ]' || fail "no status line"
    # Keyboard focus follows the pointer under a bare X server.
    xdotool mousemove --window "$wid" 320 240
}

# Escape echoes 27 and ends the program with status 0.
quit() {
    quit_with_escape
    [ "$(text_of "$run.out" | tail -n 1)" = "key: 27" ] || fail "Escape was not echoed as key: 27"
}

# first_line_is TERRAIN: the first frame comes before any step; on the
# platform whose every frame is logged, its line must be exactly that of
# the start over TERRAIN ("-": the generated one).
first_line_is() {
    [ "$platform" = native ] || return 0
    local expected first
    expected="Time=0.00 Terrain=$("$checker" height "$1" 0 150.2) Pos=(0.0, 150.2, 134.6) Vel=(0.0, 0.0, 0.0)  Speed=0.0"
    first=$(head -n 1 "$run.status")
    [ "$first" = "$expected" ] || fail "first status line is '$first', expected '$expected'"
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

# steered NAME CONDITION WHAT: waits for a status line from 3 s of
# simulated time on and checks CONDITION (awk, on t x y z and the
# reference's rx ry rz at the same step) on it.
steered() {
    local line=""
    wait_for 'line=$(read_status); echo "$line" | fields | awk "\$1 >= 3.0 { ok = 1 } END { exit !ok }"' ||
        fail "the simulated time does not reach 3 s"
    local values
    values=$(echo "$line" | fields)
    # shellcheck disable=SC2086
    set -- "$1" "$2" "$3" $values
    [ "$(awk -v t="$4" -v u="$steer_until" 'BEGIN { print (t <= u) }')" = 1 ] ||
        fail "read no status line between 3 and $steer_until s: '$line'"
    local reference
    reference=$(awk -v s="$(awk -v t="$4" 'BEGIN { printf "%d", t * 100 + 0.5 }')" \
        '$1 == s { printf "%.1f %.1f %.1f", $2, $3, $4 }' "$work/$1.ref")
    # shellcheck disable=SC2086
    echo "$4 $5 $6 $7 $reference" | awk "{ t = \$1; x = \$2; y = \$3; z = \$4; rx = \$5; ry = \$6; rz = \$7 }
        !($2) { exit 1 }" || fail "$3: '$line', unsteered at that step: ($reference)"
    echo "  $3: $line (unsteered at that step: $reference)"
}

platform_begin
reference shipped --terrain "$terrain"
reference generated

# The directory a start with the shipped terrain runs in: on Windows the
# program's own folder, as a user starts it; on Linux a copy of the file.
case $platform in
native)
    shipped=$work/shipped
    mkdir "$shipped"
    cp "$terrain" "$shipped/"
    ;;
wine)
    shipped=$data
    ;;
esac

# --- With the shipped terrain ------------------------------------------------
start "$shipped"
[ -z "$(errors_of "$run.err")" ] || fail "messages on standard error with the shipped terrain.jpg"
first_line_is "$terrain"
matches_reference shipped "$terrain" 3
echo "  status lines over the shipped terrain agree with the Linux trace, e.g.: $(cat "$work/status")"

# Keys are echoed as decimal codes; arrows steer and print nothing, so F3's
# echo follows F2's directly.
xdotool key F2 Up Up Up Up F3
wait_for 'text_of "$run.out" | grep -qx "special key: 3"' || fail "F3 was not echoed"
xdotool key a
wait_for 'text_of "$run.out" | grep -qx "key: 97"' || fail "the key a was not echoed as 97"
lines "special key: 2" "special key: 3" "key: 97" | cmp -s - "$run.out" || fail "unexpected output for the keys"

# F1 puts the glider back at its start, at rest, and the time goes on: a
# line soon after shows the pilot near (0, 150.2, 134.6).
before=$(read_status | fields | awk '{ print $1 }')
xdotool key F1
wait_for "read_status | fields | awk -v t=$before '\$1 > t && \$1 < t + 1.5 && $reset_bounds { ok = 1 } END { exit !ok }'" ||
    fail "F1 did not put the glider back at its start"
echo "  after F1: $(cat "$work/status")"

# Terrain, sail and the red status line in the window. Right after F1 the
# sail may be seen edge-on and unlit, so look again as the glider picks up
# speed.
shot_ok=0
retry_check 30 "$checker" screenshot "$wid" "$work/glider.ppm" && shot_ok=1
[ "$shot_ok" -eq 1 ] || { cat "$work/check" >&2; cp "$work/glider.ppm" "$work/shot.ppm"; fail "screenshot check"; }
sed 's/^/  /' "$work/check"
[ -z "$keep" ] || cp "$work/glider.ppm" "$keep"
quit

# --- Steering, each from a fresh start ----------------------------------------
# Left alone, the glider would be at x = 0, y = 144.2, z = 112.6 at 3 s.
# Up: the pilot 20 cm towards the nose, a steeper dive, still straight.
start "$shipped"
xdotool key Up Up Up Up
steered shipped 'z < 110.5 && z < rz - 1 && x > -0.2 && x < 0.2' "Up steepens the dive"
quit

# Right moves the pilot towards -x (his right): the glider turns that way;
# Down moves him back, here so far that the glider slides tail first (+y).
start "$shipped"
xdotool key Right Right Right Down Down Down Down Down Down Down Down
steered shipped 'x < -0.3 && y > 151 && y > ry + 3' "Right turns towards -x, Down slides back"
[ ! -s "$run.out" ] || fail "the arrows printed something"
quit

# Left: towards +x, the pilot's left.
start "$shipped"
xdotool key Left Left Left
steered shipped 'x > 0.25 && y < 146 && y < ry + 2' "Left turns towards +x"
[ ! -s "$run.out" ] || fail "the arrows printed something"
quit

# --- Without terrain.jpg: the message, then the generated terrain -------------
# On Windows the program is copied there too: nothing beside it either.
mkdir "$work/none"
if [ "$platform" = wine ]; then
    cp "$glider" "$work/none/"
    glider=$work/none/$(basename "$glider")
fi
start "$work/none"
[ "$(errors_of "$run.err")" = "Erreur : impossible d'ouvrir terrain.jpg" ] || fail "missing-file message"
first_line_is -
matches_reference generated - 3
echo "  status lines over the generated terrain agree with the Linux trace, e.g.: $(cat "$work/status")"
wait_for 'time_reached 0.5' || fail "the simulated time does not advance on the generated terrain"
quit

if [ "$platform" = native ]; then
    # --- A FIFO named terrain.jpg, which nobody writes to: no wait for a
    # writer, the same message and terrain as without the file -------------------
    mkdir "$work/fifo"
    mkfifo "$work/fifo/terrain.jpg"
    start "$work/fifo"
    [ "$(errors_of "$run.err")" = "Erreur : impossible d'ouvrir terrain.jpg" ] || fail "message for a FIFO"
    first_line_is -
    quit

    # --- A directory named terrain.jpg: the decoder finds no data and ends
    # the program, status 1 ---------------------------------------------------------
    mkdir -p "$work/directory/terrain.jpg"
    run=$work/directory/run
    status=0
    run_to_end "$work/directory" "$glider" || status=$?
    [ "$status" -eq 1 ] || fail "exit status $status with a directory named terrain.jpg"
    grep -q "Empty input file" "$run.err" || fail "no decoder message for a directory"
fi

# --- A terrain.jpg that is no JPEG: the decoder's message, status 1 ------------
echo "not a picture" >"$work/none/terrain.jpg"
run=$work/none/bad
status=0
run_to_end "$work/none" "$glider" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status with a terrain.jpg that is no JPEG, expected 1"
errors_of "$run.err" | grep -q '^Not a JPEG file: starts with 0x6e 0x6f$' ||
    fail "no decoder message for a terrain.jpg that is no JPEG: $(cat "$run.err")"

echo "glider end to end ($platform): all checks passed"
