# shellcheck shell=bash
# The opening that the shell tests share; sourced, not run (bash).
#
#   test_begin NAME   $work: a private temporary directory; $pid: the
#                     program under test, empty until the test starts one.
#                     At exit the program is stopped if it still runs, the
#                     test's own test_cleanup runs if it defines one, and
#                     $work is removed.
#   fail MESSAGE      writes "FAIL (NAME): MESSAGE" to standard error, then
#                     what the test's own show_failure prints if it defines
#                     one, and exits with status 1.

# stop_program PID: ends a program if it still runs.
stop_program() {
    if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
        kill "$1" 2>/dev/null
    fi
}

test_begin() {
    test_name=$1
    work=$(mktemp -d)
    pid=""
    trap test_end EXIT
}

test_end() {
    stop_program "${pid:-}"
    if declare -F test_cleanup >/dev/null; then
        test_cleanup
    fi
    rm -rf "$work"
}

fail() {
    echo "FAIL ($test_name): $*" >&2
    if declare -F show_failure >/dev/null; then
        show_failure >&2
    fi
    exit 1
}
