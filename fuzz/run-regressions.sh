#!/bin/sh
# Feeds every file of the given directories to the fuzz target. Each run
# must end with status 0 (loaded or rejected with a message) or 1 (the JPEG
# decoder's specified exit on undecodable data): a signal, a sanitizer
# report (status 86 here) or a hang fails the test.
set -u
target=$1
shift
# A distinct status for sanitizer reports, so they cannot pass for the
# decoder's exit(1).
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:exitcode=86:allocator_may_return_null=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:exitcode=86:halt_on_error=1"

errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
failures=0
count=0
for dir in "$@"; do
    for f in "$dir"/*; do
        [ -f "$f" ] || continue
        count=$((count + 1))
        timeout 60 "$target" "$f" >/dev/null 2>"$errfile"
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
