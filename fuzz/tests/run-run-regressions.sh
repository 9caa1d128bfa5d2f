#!/bin/sh
# Feeds every file of the given directories to the run file fuzz target in
# one process, which must end with status 0: a refused run is a message,
# never a crash, and a taken one reads back, starts and seeks to the bits of
# a straight replay. A signal, a sanitizer report or an abort fails the
# test, which names the file the target was checking.
#
# In a cross build EMULATOR names the program that runs the target (qemu,
# node).
set -u
target=$1
shift

list=""
count=0
for dir in "$@"; do
    for f in "$dir"/*; do
        [ -f "$f" ] || continue
        count=$((count + 1))
        list="$list $f"
    done
done
# shellcheck disable=SC2086
${EMULATOR:-} "$target" $list
status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: $count inputs, the target ended with status $status" >&2
    exit 1
fi
echo "$count inputs, no failures"
