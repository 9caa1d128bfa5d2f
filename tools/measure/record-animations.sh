#!/bin/bash
# Records a short animated image of each program, as the README shows them:
# the real programs under a private Xvfb, their windows grabbed with ffmpeg
# (x11grab) and turned into animated WebP images (lossy: a GIF of the moving
# terrain would be several megabytes). The glider is flown as the README
# says: four presses of Down when its status line shows Time=1.0.
#
#   tools/measure/record-animations.sh [BUILD_DIR [OUT_DIR]]
#
# BUILD_DIR defaults to build, OUT_DIR to docs. Installs ffmpeg if missing
# (scripts/install-deps.sh native record) and builds both programs first.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out=$(mkdir -p "${2:-$root/docs}" && cd "${2:-$root/docs}" && pwd)

if [ -z "${RECORD_UNDER_XVFB:-}" ]; then
    "$root/scripts/install-deps.sh" native record
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$(nproc)" --target flag glider glider-probe >/dev/null
    build=$(cd "$build" && pwd)
    exec env RECORD_UNDER_XVFB=1 "$root/tests/support/with-xvfb.sh" "$0" "$build" "$out"
fi
. "$root/tests/support/gui-lib.sh"

flag=$build/apps/flag/flag
glider=$build/apps/glider/glider
probe=$build/apps/glider/tools/libglider-probe.so
for f in "$flag" "$glider" "$probe"; do
    [ -e "$f" ] || { echo "record-animations: $f is missing" >&2; exit 1; }
done

work=$(mktemp -d)
pid=""
grabber=""
cleanup() {
    stop_program "$grabber"
    stop_program "$pid"
    rm -rf "$work"
}
trap cleanup EXIT

# Starts a program (title $1) in directory $2 and waits for its window;
# sets wid and the window's X, Y, WIDTH and HEIGHT.
start() {
    local title=$1 dir=$2
    shift 2
    (cd "$dir" && exec -a "$title" "$@") >"$work/$title.out" 2>"$work/$title.err" &
    pid=$!
    wid=""
    wait_for 'wid=$(xdotool search --onlyvisible --name "^$title\$" | head -n1); [ -n "$wid" ]' 60 ||
        { echo "record-animations: no $title window" >&2; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$wid")"
}

# grab_start / grab_stop: grab the window (without the pointer) into a
# clip, at 12 frames per second, until stopped.
grab_start() {
    ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -framerate 12 -video_size "${WIDTH}x${HEIGHT}" \
        -i "$DISPLAY+$X,$Y" "$work/clip.mkv" </dev/null &
    grabber=$!
    grab_began=$(date +%s.%N)
}
grab_stop() {
    kill -INT "$grabber"
    wait "$grabber" || true
    grab_ended=$(date +%s.%N)
}

# Turns the clip into an animated WebP image $1 at 10 frames per second:
# filtered by $2 (a crop, a scale), played $3 times as fast as it was grabbed.
make_webp() {
    local image=$1 filter=$2 speed=$3
    ffmpeg -loglevel error -y -i "$work/clip.mkv" -vf "setpts=PTS/$speed,fps=10,$filter" \
        -c:v libwebp_anim -lossless 0 -quality 75 -loop 0 "$image"
    echo "$image: $(du -k "$image" | cut -f1) KiB"
}

# The flag: both cloths in the wind, from the start camera, as fast as they
# ran (twice real time while the machine keeps up).
start flag "$work" "$flag"
sleep 1
grab_start
sleep 5
grab_stop
# The part of the window where the flags fly, at full size.
make_webp "$out/flag.webp" "crop=480:270:80:80" 1
stop_program "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# The glider over the shipped terrain: Down four times at Time=1.0, the
# pull-out and the glide, up to Time=8. A software renderer on a busy
# machine runs the flight slower than real time; the image is sped up so
# that it plays in simulated time, as the status line counts it.
status=$work/status
sim_time() { tail -n 2 "$status" 2>/dev/null | head -n 1 | sed -n 's/^Time=\([0-9.]*\) .*/\1/p'; }
time_reached() { [ -n "$(sim_time)" ] && awk -v t="$(sim_time)" -v goal="$1" 'BEGIN { exit !(t >= goal) }'; }
cd "$root/apps/glider/data"
(exec env LD_PRELOAD="$probe" GLIDER_PROBE_STATUS="$status" bash -c 'exec -a glider "$0"' "$glider") \
    >"$work/glider.out" 2>"$work/glider.err" &
pid=$!
wait_for 'wid=$(xdotool search --onlyvisible --name "^glider\$" | head -n1); [ -n "$wid" ]' 60 ||
    { echo "record-animations: no glider window" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$wid")"
# Keyboard focus follows the pointer under a bare X server.
xdotool mousemove --window "$wid" $((WIDTH / 2)) $((HEIGHT / 2))
wait_for '[ -n "$(sim_time)" ]' 60 || { echo "record-animations: the glider draws no frame" >&2; exit 1; }
grab_start
began=$(sim_time)
wait_for 'time_reached 1.0' 120 || { echo "record-animations: the glider's time does not advance" >&2; exit 1; }
xdotool key Down Down Down Down
wait_for 'time_reached 8.0' 300 || { echo "record-animations: the glider's time does not advance" >&2; exit 1; }
ended=$(sim_time)
grab_stop
speed=$(awk -v s="$began" -v e="$ended" -v a="$grab_began" -v b="$grab_ended" 'BEGIN { printf "%.3f", (b - a) / (e - s) }')
echo "glider: Time $began to $ended in $(awk -v a="$grab_began" -v b="$grab_ended" 'BEGIN { printf "%.1f", b - a }') s of real time"
make_webp "$out/glider.webp" "scale=480:-1:flags=lanczos" "$speed"
stop_program "$pid"
wait "$pid" 2>/dev/null || true
pid=""
