#!/bin/sh
# Feeds every file of the given directories to the fuzz target. Each run
# must end with status 0 (loaded or rejected with a message) or 1 (the JPEG
# decoder's own exit on data it cannot decode): a signal, a sanitizer
# report (status 86 here) or a hang fails the test.
#
# Sanitizer reports end the target with its own status (86 in the sanitizer
# build), so they cannot pass for the decoder's exit(1). In a cross build
# EMULATOR names the program that runs the target (qemu, node).
set -u
target=$1
shift

errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
failures=0
count=0
for dir in "$@"; do
    for f in "$dir"/*; do
        [ -f "$f" ] || continue
        count=$((count + 1))
        # shellcheck disable=SC2086
        timeout 60 ${EMULATOR:-} "$target" "$f" >/dev/null 2>"$errfile"
        status=$?
        case $status in
            0 | 1) ;;
            *)
                echo "FAIL: $f ended with status $status" >&2
                cat "$errfile" >&2
                failures=$((failures + 1))
                ;;
        esac
    done
done
echo "$count inputs, $failures failures"
[ "$failures" -eq 0 ]
