#!/bin/sh
# The web pages' two helpers around the web preset (make web, make serve-web):
#
#   scripts/web.sh fetch   # the install step: libjpeg-turbo's Debian source into build-web/deps/src
#   scripts/web.sh serve   # dist/web on http://127.0.0.1:$PORT/ (default 8000)
#
# fetch runs in the install step, so that configuring and building the
# pages (cmake --preset web, target web) needs no network: the cross
# libraries' module (cmake/DebianDeps.cmake) finds the source in its cache.
#
# Environment: WEB_BUILD_DIR (default build-web), PORT.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${WEB_BUILD_DIR:-$root/build-web}
case $build in
    /*) ;;
    *) build=$(pwd)/$build ;;
esac

usage() {
    echo "usage: $0 fetch|serve" >&2
    exit 2
}
[ $# -eq 1 ] || usage

case $1 in
    fetch)
        # The version the cross libraries' module pins.
        version=$(sed -n 's/^set(DEBIAN_JPEG_VERSION \(.*\))$/\1/p' "$root/cmake/DebianDeps.cmake")
        [ -n "$version" ] || {
            echo "$0: no libjpeg-turbo version in cmake/DebianDeps.cmake" >&2
            exit 1
        }
        "$root/scripts/debian-source.sh" libjpeg-turbo "$version" "$build/deps/src" >/dev/null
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
    *) usage ;;
esac
