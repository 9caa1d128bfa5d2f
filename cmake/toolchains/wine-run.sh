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
exec wine "$@"
