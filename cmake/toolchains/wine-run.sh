#!/bin/sh
# The Windows build's emulator: runs a Windows program under Wine, the way
# qemu and node run the other cross builds' programs.
#
#   wine-run.sh PREFIX PROGRAM ARGS...
#
# PREFIX is the build directory's private Wine prefix, made on first use
# (about half a minute; concurrent first uses wait for the one that makes
# it). The programs run headless: no display is passed on.
set -eu
WINEPREFIX=$1
shift
export WINEPREFIX WINEARCH=win64
# Wine's own diagnostics would mix with the programs' standard error; the
# .NET and HTML engines are neither installed nor needed.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$WINEPREFIX/.ready" ]; then
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.ready" ]; then
            wineboot -i >/dev/null 2>&1 || true
            # A program that crashes ends with its status instead of
            # waiting in the debugger's dialog.
            wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
            wineserver -w
            [ -f "$WINEPREFIX/system.reg" ] || {
                echo "wine-run: wineboot made no prefix in $WINEPREFIX" >&2
                exit 1
            }
            touch "$WINEPREFIX/.ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
# Wine's server quits as soon as its last program ends, and a program that
# starts in that moment can lose its connection ("wine client error:0:
# recvmsg: Connection reset by peer"). Tests start programs side by side
# and one after another, so one server stays up for them all, until a
# minute passes with none running; it also spares each program the start of
# the server and of Wine's background programs. Those live as long as the
# server and keep the standard error of the program that started them, so
# that program's reader would wait for them: they are started here, by a
# program with no output, before any other program may run (the lock).
# wineserver exits at once with status 2 where a server already runs.
(
    flock 9
    # Neither may hold the lock: they outlive this.
    if wineserver -p60 </dev/null >/dev/null 2>&1 9>&-; then
        wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
    fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
