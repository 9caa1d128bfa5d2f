#!/bin/bash
# The built flag program in its window, driven like a user would with
# xdotool: window title, placement and size, key echo, a screenshot check,
# and Escape with status 0 and nothing more on standard output or error.
# The same checks for the Linux program under X and for flag.exe under Wine.
# Usage: flag_driver.sh native|wine FLAG SCREENSHOT-CHECKER [SCREENSHOT-COPY.ppm]
set -u
platform=$1
here=$(dirname "$0")
case $platform in
native) . "$here/../../../tests/support/program-lib.sh" ;;
wine) . "$here/../../../tests/windows/wine-lib.sh" ;;
*) echo "flag_driver: unknown platform '$platform'" >&2; exit 2 ;;
esac

flag=$(realpath "$2")
checker=$3
keep=${4:-}
test_begin "flag end to end ($platform)"
run=$work/run
show_failure() {
    echo "--- program output:"
    cat "$run.out"
    echo "--- program errors:"
    cat "$run.err"
}
WAIT_SECONDS=60

platform_begin
launch "$work" "$flag"
wait_for_window

eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "${WIDTH}x${HEIGHT}" = "800x600" ] || fail "window is ${WIDTH}x${HEIGHT}, expected 800x600"
placed_at 100 100 || fail "window at ($X, $Y), expected the program's placement at (100, 100)"

# Keyboard focus follows the pointer under a bare X server.
xdotool mousemove --window "$wid" 400 300
xdotool key a
wait_for 'text_of "$run.out" | grep -qx "key: a"' || fail "the key a was not echoed"
xdotool key Left
wait_for 'text_of "$run.out" | grep -qx "special key: 100"' || fail "the left arrow was not echoed"
# Shift arrives as a special key of its own (112).
xdotool key Shift_L
wait_for 'text_of "$run.out" | grep -qx "special key: 112"' || fail "Shift was not echoed as special key 112"

# Both flags, both poles and the ground where the start-up camera shows them.
shot_ok=0
retry_check 20 "$checker" "$wid" "$work/shot.ppm" && shot_ok=1
[ -z "$keep" ] || cp "$work/shot.ppm" "$keep" 2>/dev/null
if [ "$shot_ok" -ne 1 ]; then
    cat "$work/check" >&2
    cp "$work/shot.ppm" "${TMPDIR:-/tmp}/flag-end-to-end-failed.ppm" 2>/dev/null
    fail "screenshot check (image kept in ${TMPDIR:-/tmp}/flag-end-to-end-failed.ppm)"
fi
cat "$work/check"

quit_with_escape

# Escape wrote nothing: the output is exactly the three echoes, every line
# ended as the platform ends them.
[ "$(cat "$run.out"; echo .)" = "$(lines "key: a" "special key: 100" "special key: 112"; echo .)" ] ||
    fail "unexpected output"
[ -z "$(errors_of "$run.err")" ] || fail "unexpected messages on standard error"
echo "flag end to end ($platform): ok"
