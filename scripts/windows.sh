#!/bin/bash
# The Windows build: flag.exe, glider.exe and simbench.exe cross-built with
# MinGW-w64 for x86-64, linked statically against freeglut and libjpeg-turbo
# built from Debian's source packages, and tested under Wine.
#
#   windows.sh build                 cross-builds into build-windows/
#   windows.sh zip                   build, then dist/ gets the zip for users
#   windows.sh test [NATIVE_BUILD]   build, then the tests under Wine + Xvfb;
#                                    simbench's traces are compared with those
#                                    of the native build (default build/)
#
# Everything lives in build-windows/ (WINDOWS_BUILD_DIR overrides): the two
# libraries' sources and installs under deps/, kept between runs, and the
# private Wine prefix under wine/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${WINDOWS_BUILD_DIR:-$root/build-windows}")
deps=$out/deps
prefix=$deps/prefix
toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
jobs=${JOBS:-2}

# The third-party libraries, at the versions that the Linux build gets from
# Debian 12's binary packages.
freeglut_version=3.4.0-1
libjpeg_turbo_version=1:2.1.5-2

log() { echo "windows: $*" >&2; }
die() {
    echo "windows: $*" >&2
    exit 1
}

need_tools() {
    local tool package missing=""
    while [ $# -gt 0 ]; do
        tool=$1 package=$2
        shift 2
        command -v "$tool" >/dev/null 2>&1 || missing="$missing $package"
    done
    [ -z "$missing" ] || die "missing Debian packages:$missing (scripts/install-deps.sh installs them)"
}

# Seconds since $1 (a date +%s value), for the timing lines.
since() { echo $(($(date +%s) - $1)); }

# build_dep NAME VERSION CMAKE-ARGS...: cross-builds one library from its
# Debian source package and installs it into $prefix, unless the same
# version, options and toolchain were installed before.
build_dep() {
    local name=$1 version=$2
    shift 2
    local stamp=$prefix/.stamp-$name
    local key
    key="$version $* $(sha256sum "$toolchain" | cut -c1-16)"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
        return 0
    fi
    local started src
    started=$(date +%s)
    log "building $name $version"
    src=$("$root/scripts/debian-source.sh" "$name" "$version" "$deps/src")
    rm -rf "$deps/build/$name"
    cmake -S "$src" -B "$deps/build/$name" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$deps/build/$name.log" 2>&1 ||
        { tail -n 30 "$deps/build/$name.log" >&2; die "configuring $name failed"; }
    {
        cmake --build "$deps/build/$name" -j "$jobs" && cmake --install "$deps/build/$name"
    } >>"$deps/build/$name.log" 2>&1 ||
        { tail -n 30 "$deps/build/$name.log" >&2; die "building $name failed"; }
    echo "$key" >"$stamp"
    log "$name built in $(since "$started") s"
}

build_deps() {
    need_tools x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix \
        x86_64-w64-mingw32-gcc-posix gcc-mingw-w64-x86-64-posix \
        nasm nasm cmake cmake apt-get apt dpkg-source dpkg-dev
    mkdir -p "$deps/src" "$deps/build" "$prefix"
    build_dep freeglut "$freeglut_version" \
        -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
        -DFREEGLUT_BUILD_DEMOS=OFF -DFREEGLUT_REPLACE_GLUT=ON
    build_dep libjpeg-turbo "$libjpeg_turbo_version" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
        -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm
}

# The three programs. Only they are built: the tests of the Linux build need
# GoogleTest and X11, which this target lacks; the Wine tests below cover the
# programs instead.
build() {
    local started
    build_deps
    started=$(date +%s)
    cmake -S "$root" -B "$out" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DWINDOWS_DEPS_PREFIX="$prefix" -DBUILD_TESTING=OFF -DBUILD_GUI=ON \
        -DCMAKE_COMPILE_WARNING_AS_ERROR="$([ -n "${CI:-}" ] && echo ON || echo OFF)" >"$out/configure.log" 2>&1 ||
        { cat "$out/configure.log" >&2; die "configuring the project failed"; }
    cmake --build "$out" -j "$jobs" --target flag glider simbench
    for exe in apps/flag/flag.exe apps/glider/glider.exe tools/simbench/simbench.exe; do
        check_imports "$out/$exe"
    done
    log "programs built in $(since "$started") s"
}

# The programs must run on a bare Windows: they may import system DLLs only,
# never a MinGW runtime DLL (libstdc++, libgcc, libwinpthread).
check_imports() {
    local dlls
    dlls=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
    local dll
    for dll in $dlls; do
        case $dll in
        kernel32.dll | user32.dll | gdi32.dll | winmm.dll | opengl32.dll | glu32.dll | msvcrt.dll | advapi32.dll | \
            api-ms-win-*.dll | ucrtbase.dll) ;;
        *) die "$(basename "$1") imports $dll, which a bare Windows does not have" ;;
        esac
    done
}

# dist/ gets the zip that a Windows user downloads: one folder with both
# programs, terrain.jpg beside glider.exe (the program reads it from its
# working directory, which is the program's folder when it is started by a
# double click) and a text on starting and controlling them.
package_name=particle-demos-windows-x64
zip_programs() {
    need_tools zip zip unzip unzip
    local stage=$out/package/$package_name
    rm -rf "$out/package"
    mkdir -p "$stage" "$root/dist"
    cp "$out/apps/flag/flag.exe" "$out/apps/glider/glider.exe" "$stage/"
    cp "$root/apps/glider/data/terrain.jpg" "$stage/"
    # Notepad of older Windows shows a text with bare LF ends on one line.
    sed 's/$/\r/' "$root/apps/windows-readme.txt" >"$stage/README.txt"
    # The same files give the same zip: fixed dates, no extra attributes.
    local date
    date=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)}
    find "$out/package" -exec touch -d "@$date" {} +
    rm -f "$root/dist/$package_name.zip"
    (cd "$out/package" && zip -q -X -r "$root/dist/$package_name.zip" "$package_name")
    log "dist/$package_name.zip: $(unzip -l "$root/dist/$package_name.zip" | tail -n 1 | awk '{ print $2 " files, " $1 " bytes unpacked" }')"
}

# The tests under Wine and Xvfb (tests/windows/), on the programs as the zip
# ships them. simbench.exe's traces are compared with those of the native
# simbench in NATIVE_BUILD, whose screenshot checkers and terrain helper the
# tests use too.
run_tests() {
    local native
    native=$(realpath -m "$1")
    need_tools wine wine winepath wine Xvfb xvfb xdotool xdotool import imagemagick unzip unzip flock util-linux
    # The 64-bit loader, without which wine runs no x86-64 program.
    [ -x /usr/lib/wine/wine64 ] || die "missing Debian package: wine64 (scripts/install-deps.sh installs it)"
    local simbench=$native/tools/simbench/simbench
    [ -x "$simbench" ] || die "no native simbench in $native (build the Linux programs there first: make build)"
    local flag_check glider_check
    flag_check=$(find "$native/apps/flag" -name flag_screenshot_check -type f -perm -u+x | head -n 1)
    glider_check=$(find "$native/apps/glider" -name glider_check -type f -perm -u+x | head -n 1)
    [ -n "$flag_check" ] && [ -n "$glider_check" ] ||
        die "no flag_screenshot_check or glider_check in $native (a native build with BUILD_TESTING=ON has them)"

    zip_programs
    local unpacked=$out/unpacked
    rm -rf "$unpacked"
    mkdir -p "$unpacked" "$out/screenshots"
    unzip -q "$root/dist/$package_name.zip" -d "$unpacked"

    local started font
    started=$(date +%s)
    font=$("$root/scripts/debian-source.sh" freeglut "$freeglut_version" "$deps/src")/src/fg_font_data.c
    cmake -S "$root/tests/windows" -B "$out/tests" -DCMAKE_BUILD_TYPE=Release \
        -DWINDOWS_BUILD="$out" -DPACKAGE_DIR="$unpacked/$package_name" -DFONT_SOURCE="$font" \
        -DNATIVE_SIMBENCH="$simbench" -DFLAG_CHECK="$flag_check" -DGLIDER_CHECK="$glider_check" \
        -DWINEPREFIX_DIR="$out/wine" -DSCREENSHOT_DIR="$out/screenshots" >"$out/tests-configure.log" 2>&1 ||
        { cat "$out/tests-configure.log" >&2; die "configuring the Wine tests failed"; }
    cmake --build "$out/tests" -j "$jobs" >/dev/null
    local status=0
    ctest --test-dir "$out/tests" --output-on-failure || status=$?
    log "tests under Wine took $(since "$started") s; screenshots in $out/screenshots"
    return "$status"
}

case "${1:-}" in
build)
    build
    ;;
zip)
    build
    zip_programs
    ;;
test)
    build
    run_tests "${2:-$root/build}"
    ;;
*)
    echo "usage: $0 build | zip | test [NATIVE_BUILD_DIR]" >&2
    exit 2
    ;;
esac
