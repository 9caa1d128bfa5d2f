#!/bin/sh
# Runs a command under a private Xvfb server. -displayfd lets the server pick
# a free display itself, so several tests can run at once without racing for
# a display number. -noreset keeps the server up between clients, so a test
# may close one X connection and open the next.
set -eu

fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; wait $xvfb_pid 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT

display=""
for _ in $(seq 1 100); do
    display=$(head -n1 "$fifo_dir/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    sleep 0.1
done
if [ -z "$display" ]; then
    echo "with-xvfb: Xvfb did not start" >&2
    cat "$fifo_dir/xvfb.log" >&2
    exit 1
fi

DISPLAY=":$display" "$@"
