# Shell helpers of the Windows tests under Wine; sourced, not run. Needs
# DISPLAY (the tests run under tests/support/with-xvfb.sh) and WINEPREFIX, a
# private Wine prefix in the Windows build directory. It also defines, for
# Windows programs under Wine, the platform functions of the end-to-end
# drivers (tests/support/program-lib.sh).

. "$(dirname "${BASH_SOURCE[0]}")/../support/program-lib.sh"

: "${WINEPREFIX:?set WINEPREFIX to the Wine prefix of the Windows build}"
: "${DISPLAY:?run under an X server}"
export WINEPREFIX DISPLAY
export WINEARCH=win64
# Wine's own diagnostics would mix with the programs' standard error; the
# .NET and HTML engines are neither installed nor needed.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Makes the prefix once, as the build's emulator makes its own (about half
# a minute). The test's first Wine command then starts the prefix's server
# with the test's DISPLAY (a server started without it leaves the prefix
# unable to open windows); the test stops it at its end (wine_stop), since
# its X server ends with it.
wine_start() {
    # A server left over from an earlier run talks to an X server that is
    # gone.
    wine_stop
    "$(dirname "${BASH_SOURCE[0]}")/../../cmake/toolchains/wine-run.sh" "$WINEPREFIX" --version >/dev/null
    # That leaves a server that was started without the display.
    wine_stop
}

wine_stop() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}

# Standard output of a Windows program has CRLF line ends.
strip_cr() { tr -d '\r' <"$1"; }

# The program's standard error without freeglut's warning that Wine's
# display device context has no screen size (harmless: the window size is
# set explicitly).
errors_of() {
    strip_cr "$1" | grep -v -e '^freeglut (.*): fgPlatformInitialize: CreateDC failed, Screen size info may be incorrect$' \
        -e "^This is quite likely caused by a bad '-display' parameter\$" || true
}

# The X window of the Windows program whose window title (argv[0], a
# Windows path) is $1; empty if there is none.
window_titled() {
    local w
    for w in $(xdotool search --onlyvisible --name '\.exe$' 2>/dev/null); do
        if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ]; then
            echo "$w"
            return 0
        fi
    done
}

# A screenshot of window $1 as a binary PPM in $2. Wine's X window is the
# client area only, so grabbing the window (not the root) gives exactly the
# program's pixels.
grab() {
    import -silent -window "$1" -depth 8 "ppm:$2" 2>/dev/null
}

# --- The end-to-end drivers' platform (tests/support/program-lib.sh) --------

# A Windows console program ends its lines with CRLF.
EOL=$'\r\n'

platform_begin() {
    wine_start || exit 1
}

# The Wine server talks to the test's X server, which ends with the test.
test_cleanup() { wine_stop; }

# The window title is argv[0], which Windows gives as the program's path.
launch() {
    title=$(winepath -w "$2")
    (cd "$1" && exec wine "$2") >"$run.out" 2>"$run.err" &
    pid=$!
}

find_window() { window_titled "$title"; }

run_to_end() {
    (cd "$1" && exec wine "$2") >"$run.out" 2>"$run.err"
}

text_of() { strip_cr "$1"; }

# The program places its window with the frame at (X, Y); the client area,
# which is the X window, lies inside by the frame's width and caption, whose
# sizes depend on the Windows theme.
placed_at() { [ "$X" -ge "$1" ] && [ "$X" -le $(($1 + 20)) ] && [ "$Y" -ge "$2" ] && [ "$Y" -le $(($2 + 40)) ]; }
