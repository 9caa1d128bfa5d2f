#!/bin/bash
# The GL calls of one program frame, recorded by render-frame, against the
# held summary (calls and hash per section: set-up, reshape, the display,
# each drawable, the status line). Any change of a call, an argument or the
# order changes a hash.
#
# Usage: call_stream.sh RENDER-FRAME EXPECTED KEEP-DIR PROGRAM STEPS WIDTH HEIGHT [--terrain FILE]
# With UPDATE_CALL_STREAMS=1 the summary is rewritten instead of checked.
# On a mismatch the whole stream is left in KEEP-DIR: run the same command
# on the previous commit and diff the two streams to see what changed.
set -u
render_frame=$1
expected=$2
keep=$3
shift 3
name="$1-frame"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$render_frame" "$@" "$work/frame.png" --calls "$work/$name.calls" --call-summary "$work/summary"; then
    echo "FAIL: render-frame $* did not run" >&2
    exit 1
fi
# The picture: a PNG of the window's size.
size=$(od -An -tx1 -j0 -N24 "$work/frame.png" | tr -d ' \n')
expected_size=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$3" "$4")
if [ "$size" != "$expected_size" ]; then
    echo "FAIL: frame.png is not a $3 x $4 PNG (starts $size)" >&2
    exit 1
fi
# The rendering arguments come first: a change of them shows in the diff.
{ echo "render-frame $*" | sed "s|--terrain [^ ]*/|--terrain |"; cat "$work/summary"; } >"$work/actual"

if [ "${UPDATE_CALL_STREAMS:-}" = 1 ]; then
    cp "$work/actual" "$expected"
    echo "rewrote $expected"
    exit 0
fi
if ! diff -u "$expected" "$work/actual"; then
    mkdir -p "$keep"
    cp "$work/$name.calls" "$keep/"
    echo "FAIL: the GL calls of the $1 frame changed; the whole stream is in $keep/$name.calls" >&2
    exit 1
fi
echo "the $1 frame makes the held GL calls"
