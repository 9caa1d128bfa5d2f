#!/bin/sh
# The web pages (make web, make serve-web):
#
#   scripts/web.sh fetch   # the install step: libjpeg-turbo's Debian source into build-web/deps/src
#   scripts/web.sh build   # dist/web/{index,flag,glider}.html, offline
#   scripts/web.sh serve   # dist/web on http://127.0.0.1:$PORT/ (default 8000)
#
# The build compiles libjpeg-turbo for WebAssembly from the fetched source
# (once, kept in build-web/deps), then configures the project with the
# WebAssembly toolchain and BUILD_WEB=ON in build-web and builds the target
# web, which puts the pages in dist/web. Each page is one .html with its .js
# beside it, the WebAssembly inside the .js, so it opens from file://.
#
# Environment: JOBS (default 2), BUILD_DIR (default build-web).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-2}
build=${BUILD_DIR:-$root/build-web}
case $build in
    /*) ;;
    *) build=$(pwd)/$build ;;
esac
deps=$build/deps
prefix=$deps/prefix
toolchain=$root/cmake/toolchains/wasm.cmake
# The version the other builds use (scripts/cross.sh pins it).
jpeg_version=$(sed -n 's/^JPEG_VERSION=//p' "$root/scripts/cross.sh")

usage() {
    echo "usage: $0 fetch|build|serve" >&2
    exit 2
}
[ $# -eq 1 ] || usage

case $1 in
    fetch)
        "$root/scripts/debian-source.sh" libjpeg-turbo "$jpeg_version" "$deps/src" >/dev/null
        exit 0
        ;;
    serve)
        port=${PORT:-8000}
        [ -f "$root/dist/web/index.html" ] || {
            echo "$0: no pages in dist/web: run make web first" >&2
            exit 1
        }
        echo "Serving dist/web on http://127.0.0.1:$port/ (Ctrl-C stops)"
        exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/dist/web"
        ;;
    build) ;;
    *) usage ;;
esac

for tool in emcc node cmake; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "$0: $tool is missing (scripts/install-deps.sh web installs it)" >&2
        exit 1
    }
done
# Emscripten's JavaScript optimiser loads its parser from here.
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_PATH

upstream=${jpeg_version#*:}
src=$deps/src/libjpeg-turbo-${upstream%-*}
[ -f "$src/.unpacked" ] || {
    echo "$0: libjpeg-turbo's source is missing: run scripts/install-deps.sh web (or $0 fetch)" >&2
    exit 1
}

# libjpeg alone, static, as in the WebAssembly suite (scripts/cross.sh).
stamp="$jpeg_version $(cksum <"$toolchain")"
if [ "$(cat "$prefix/.libjpeg-turbo.stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "== libjpeg-turbo $jpeg_version for WebAssembly"
    mkdir -p "$prefix/include" "$prefix/lib"
    rm -rf "$deps/build/libjpeg-turbo"
    cmake -S "$src" -B "$deps/build/libjpeg-turbo" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DWITH_SIMD=OFF \
        >"$deps/libjpeg-turbo.log" 2>&1 &&
        cmake --build "$deps/build/libjpeg-turbo" -j "$jobs" --target jpeg-static >>"$deps/libjpeg-turbo.log" 2>&1 || {
        tail -n 60 "$deps/libjpeg-turbo.log" >&2
        exit 1
    }
    cp "$deps/build/libjpeg-turbo/libjpeg.a" "$prefix/lib/"
    cp "$deps/build/libjpeg-turbo/jconfig.h" "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$prefix/include/"
    echo "$stamp" >"$prefix/.libjpeg-turbo.stamp"
fi

echo "== configure $build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_WEB=ON -DBUILD_GUI=OFF -DBUILD_TESTING=OFF -DCMAKE_PREFIX_PATH="$prefix" \
    -DWEB_DIST_DIR="$root/dist/web" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="$([ -n "${CI:-}" ] && echo ON || echo OFF)" >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
echo "== build"
cmake --build "$build" -j "$jobs" --target web
ls -l "$root/dist/web"
