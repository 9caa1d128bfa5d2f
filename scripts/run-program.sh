#!/bin/sh
# Runs a program in the foreground for make run and make run-glider:
#
#   scripts/run-program.sh PROGRAM [ARGUMENT...]
#
# Ctrl-C is how a person stops it (under xvfb-run the window takes no keys):
# it then ends quietly with status 0. The same Ctrl-C also stops xvfb-run's
# X server, and a program that outlives it for a moment says its connection
# broke: what the program writes on standard error after the interrupt is
# dropped. Otherwise the program's status is this script's, and its errors
# (no display, a terrain it cannot read) show as they come.
set -u

[ $# -ge 1 ] || {
    echo "usage: $0 PROGRAM [ARGUMENT...]" >&2
    exit 2
}

status_file=$(mktemp)
trap 'rm -f "$status_file"' EXIT
interrupted=0
trap 'interrupted=1' INT

# Standard error passes through cat, which the Ctrl-C ends at once, as it
# ends the program: later writes find no reader. Both are in the foreground,
# where the terminal's interrupt reaches them (a script's background
# commands ignore it). The pipeline's status is cat's: the program's goes
# through the file.
{ "$@" 2>&1 >&3 3>&-; echo "$?" >"$status_file"; } 3>&1 | cat >&2

[ "$interrupted" -eq 0 ] || exit 0
status=$(cat "$status_file")
# Empty: the program's shell went with a signal other than the interrupt.
exit "${status:-1}"
