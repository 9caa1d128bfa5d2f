#!/bin/bash
# simbench.exe under Wine must print the same traces as the Linux build:
# same bits for every particle of every scene (the traces print %.17g),
# once the CRLF line ends are taken off. The glider flies through its
# landing, over the generated terrain and over a JPEG height map.
# Usage: traces.sh NATIVE-SIMBENCH WINDOWS-SIMBENCH TERRAIN.jpg
set -u
. "$(dirname "$0")/wine-lib.sh"

native=$1
windows=$2
jpeg=$(realpath "$3")
test_begin "simbench.exe traces under Wine"
test_cleanup() { wine_stop; }
wine_start || exit 1
jpeg_windows=$(winepath -w "$jpeg")

failures=0
# compare NAME ARGS...: one scene's trace from both builds. The argument
# TERRAIN stands for the JPEG: its Unix path for Linux, its Windows path
# (on Wine's Z: drive) for Windows.
compare() {
    local name=$1
    shift
    local linux_args=("${@/#TERRAIN/$jpeg}") windows_args=("${@/#TERRAIN/$jpeg_windows}")
    "$native" trace "${linux_args[@]}" >"$work/$name.linux" || {
        echo "FAIL $name: the Linux simbench failed" >&2
        failures=$((failures + 1))
        return
    }
    if ! wine "$windows" trace "${windows_args[@]}" >"$work/$name.crlf" 2>"$work/$name.err"; then
        echo "FAIL $name: simbench.exe failed:" >&2
        cat "$work/$name.err" >&2
        failures=$((failures + 1))
        return
    fi
    strip_cr "$work/$name.crlf" >"$work/$name.windows"
    local lines
    lines=$(wc -l <"$work/$name.linux")
    if cmp -s "$work/$name.linux" "$work/$name.windows"; then
        echo "$name: same bytes ($lines lines, $(sha256sum <"$work/$name.linux" | cut -c1-16))"
    else
        echo "FAIL $name: the traces differ; first differing lines (step,particle,...):" >&2
        diff "$work/$name.linux" "$work/$name.windows" | head -n 8 >&2
        echo "$(diff "$work/$name.linux" "$work/$name.windows" | grep -c '^<') of $lines lines differ" >&2
        failures=$((failures + 1))
    fi
}

compare flag-links flag-links 500 5
# The rigid links' relaxation at every narrower vector width too: the AVX
# and SSE2 code paths, and the plain scalar code.
for width in 4 2 1; do
    compare "flag-links-lanes$width" flag-links 500 5 --lanes "$width"
done
compare flag-springs flag-springs 500 5
# The two flags of the flag program together.
compare flag flag 500 5
# The generated terrain's heights come from sin(), which the Windows build
# takes from MinGW-w64's runtime, not from glibc.
compare glider-generated glider 1000 10
# The JPEG is read with the Windows build's own libjpeg-turbo.
compare glider-jpeg glider 1000 10 --terrain TERRAIN

[ "$failures" -eq 0 ] || exit 1
echo "simbench traces under Wine: all equal to Linux"
