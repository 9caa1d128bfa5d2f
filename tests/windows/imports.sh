#!/bin/sh
# The programs must run on a bare Windows: they may import system DLLs
# only, never a MinGW runtime DLL (libstdc++, libgcc, libwinpthread).
# Usage: imports.sh OBJDUMP PROGRAM.exe...
set -u
objdump=$1
shift
failures=0
for exe in "$@"; do
    dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
    [ -n "$dlls" ] || { echo "FAIL: no imports read from $exe" >&2; failures=$((failures + 1)); }
    for dll in $dlls; do
        case $dll in
        kernel32.dll | user32.dll | gdi32.dll | winmm.dll | opengl32.dll | glu32.dll | msvcrt.dll | advapi32.dll | \
            api-ms-win-*.dll | ucrtbase.dll) ;;
        *)
            echo "FAIL: $(basename "$exe") imports $dll, which a bare Windows does not have" >&2
            failures=$((failures + 1))
            ;;
        esac
    done
    echo "$(basename "$exe"): $(echo $dlls)"
done
[ "$failures" -eq 0 ]
