#!/bin/sh
# Cross builds and their test suites, each in its own build directory:
#
#   scripts/cross.sh aarch64   # build-aarch64: static Arm64 programs under qemu-aarch64
#   scripts/cross.sh wasm      # build-wasm: WebAssembly programs under node
#
# The libraries that the headless parts link (libjpeg for the glider's
# terrain files, GoogleTest for the tests) are built for the target from
# Debian's source packages at pinned versions, inside the build directory
# (BUILD/deps), and kept there: a second run only builds and tests the
# project. Nothing is installed on the machine for the target architecture.
# Then the project is configured without the programs that draw, built, and
# its whole headless suite run through the emulator. The time of each phase
# and of the suite is printed at the end.
#
# Environment: JOBS (default 2), BUILD_DIR (default build-TARGET),
# CTEST_ARGS (extra ctest arguments, e.g. "-R simbench_checksum").
set -eu

usage() {
    echo "usage: $0 aarch64|wasm" >&2
    exit 2
}
[ $# -eq 1 ] || usage
target=$1
case $target in
    aarch64) toolchain_name=aarch64-linux-gnu ;;
    wasm) toolchain_name=wasm ;;
    *) usage ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-2}
build=${BUILD_DIR:-$root/build-$target}
case $build in
    /*) ;;
    *) build=$(pwd)/$build ;;
esac
toolchain=$root/cmake/toolchains/$toolchain_name.cmake
toolchain_files=$toolchain
[ "$target" = wasm ] && toolchain_files="$toolchain_files $root/cmake/toolchains/wasm-exit.js"
deps=$build/deps
prefix=$deps/prefix

# Pinned to the versions the native build gets from Debian 12, so that every
# target decodes and tests with the same code.
GTEST_VERSION=1.12.1-0.2
JPEG_VERSION=1:2.1.5-2

need() {
    # need PROGRAM PACKAGE
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "$0: $1 is missing (Debian package $2)" >&2
        exit 1
    fi
}
need cmake cmake
need dpkg-source dpkg-dev
case $target in
    aarch64)
        need aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
        need qemu-aarch64 qemu-user
        ;;
    wasm)
        need emcc emscripten
        need node nodejs
        # Emscripten's JavaScript optimiser loads its parser from here.
        NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
        export NODE_PATH
        ;;
esac

now() { date +%s; }
elapsed() { echo $(($(now) - $1)); }

mkdir -p "$deps"
start=$(now)

# --- Third-party libraries, cached under BUILD/deps/prefix ------------------
# Each library's stamp holds its version, its configure arguments and a hash
# of the toolchain files: a change to any of them builds it again.
# shellcheck disable=SC2086
toolchain_sum=$(cat $toolchain_files | cksum)
mkdir -p "$prefix/include" "$prefix/lib"

# needs_build NAME VERSION CMAKE_ARGS...: false when the prefix has it.
needs_build() {
    stamp="$2 $(shift 2; echo "$@") $toolchain_sum"
    ! { [ -f "$prefix/.$1.stamp" ] && [ "$(cat "$prefix/.$1.stamp")" = "$stamp" ]; }
}
# configure_dep NAME VERSION CMAKE_ARGS...: fetches the source package into
# BUILD/deps/src (kept) and configures it for the target; sets $src.
configure_dep() {
    name=$1
    echo "== $name $2 for $target (from Debian's source package)"
    src=$("$root/scripts/debian-source.sh" "$name" "$2" "$deps/src")
    shift 2
    rm -rf "$deps/build/$name"
    cmake -S "$src" -B "$deps/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$deps/build-$name.log" 2>&1 || {
        cat "$deps/build-$name.log" >&2
        exit 1
    }
}
# build_dep NAME CMAKE_BUILD_ARGS...
build_dep() {
    name=$1
    shift
    cmake --build "$deps/build/$name" -j "$jobs" "$@" >>"$deps/build-$name.log" 2>&1 || {
        tail -n 60 "$deps/build-$name.log" >&2
        exit 1
    }
}

common=""
# Emscripten links slowly: the libraries' configure checks only compile.
[ "$target" = wasm ] && common=-DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY

# shellcheck disable=SC2086
set -- $common -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
# No threads under node: GoogleTest then needs none.
[ "$target" = wasm ] && set -- "$@" -Dgtest_disable_pthreads=ON
if needs_build googletest "$GTEST_VERSION" "$@"; then
    configure_dep googletest "$GTEST_VERSION" "$@"
    build_dep googletest --target install
    echo "$stamp" >"$prefix/.googletest.stamp"
fi

# The library alone, static, with the libjpeg 6b interface that Debian
# ships. Arm64 gets its NEON code as in Debian's arm64 package; the library
# has none for WebAssembly. The accurate integer DCT that the decoder uses
# gives the same samples with and without it.
# shellcheck disable=SC2086
set -- $common -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
[ "$target" = wasm ] && set -- "$@" -DWITH_SIMD=OFF
if needs_build libjpeg-turbo "$JPEG_VERSION" "$@"; then
    configure_dep libjpeg-turbo "$JPEG_VERSION" "$@"
    # Only the library: its command-line tools are not needed here.
    build_dep libjpeg-turbo --target jpeg-static
    cp "$deps/build/libjpeg-turbo/libjpeg.a" "$prefix/lib/"
    cp "$deps/build/libjpeg-turbo/jconfig.h" "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$prefix/include/"
    echo "$stamp" >"$prefix/.libjpeg-turbo.stamp"
fi
deps_time=$(elapsed "$start")

# --- The project ------------------------------------------------------------
phase=$(now)
echo "== configure $build"
# The toolchain's flags only reach a new cache: start afresh when they changed.
fresh=
[ "$(cat "$build/.toolchain.stamp" 2>/dev/null)" = "$toolchain_sum" ] || fresh=--fresh
cmake $fresh -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GUI=OFF -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="$([ -n "${CI:-}" ] && echo ON || echo OFF)" >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
echo "$toolchain_sum" >"$build/.toolchain.stamp"
echo "== build"
cmake --build "$build" -j "$jobs"
build_time=$(elapsed "$phase")

phase=$(now)
echo "== test"
status=0
# shellcheck disable=SC2086
(cd "$build" && ctest --output-on-failure -j "$jobs" ${CTEST_ARGS:-}) || status=$?
test_time=$(elapsed "$phase")

echo "== $target: dependencies ${deps_time} s, configure and build ${build_time} s, tests ${test_time} s, total $(elapsed "$start") s"
exit $status
