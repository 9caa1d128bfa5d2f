#!/bin/sh
# Installs the Debian packages that this project needs, only those that are
# missing. Needs nothing but sh and apt: it is the first step on a bare
# Debian 12 machine (it also brings make). Uses sudo when not run as root.
#
#   scripts/install-deps.sh [PART...]
#
# Always make and cmake, the front of every build. Then the parts named, or
# native without arguments:
#   native    building, running and the native test suites (GCC,
#             sanitizers, Clang)
#   aarch64   cross compiler and emulator for the Arm64 suite
#   wasm      WebAssembly compiler and node for the WebAssembly suite, and
#             the pages' chart library (that build builds the pages too)
#   web       what building the web pages needs, and nothing for testing
#             them: WebAssembly compiler, node, python3 (make serve-web),
#             the Debian source of libjpeg-turbo that their build compiles,
#             fetched into build-wasm so that the build needs no network,
#             and the pages' chart library (viewer/web, pinned by its lock
#             file; npm where no npm command exists)
#   test-web  the browser suite: its three engines, Chromium, Firefox ESR
#             and WebKitGTK (its WebDriver and MiniBrowser; about 0.6 GB
#             more than the pages need), npm (where no npm command exists)
#             and the browser tests' node packages (tests/web, pinned by
#             its lock file)
#   windows   MinGW-w64 cross compiler, nasm and Wine for the Windows build
#   fuzz      AFL++ for scripts/fuzz-terrain.sh and scripts/fuzz-runs.sh
#   soak      gdb for tools/measure/soak.sh
#   record    ffmpeg for tools/measure/record-animations.sh
# Every cross part also brings dpkg-dev, which unpacks the Debian source
# packages of the libraries built for those targets (at the versions that
# cmake/versions.env pins).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- native

PACKAGES="make cmake"
for part in "$@"; do
    case $part in
        native)
            PACKAGES="$PACKAGES build-essential pkg-config freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev"
            PACKAGES="$PACKAGES libgl1-mesa-dri libjpeg-dev libgtest-dev clang xvfb xauth xdotool"
            PACKAGES="$PACKAGES libx11-dev libxtst-dev gnuplot-nox"
            ;;
        aarch64) PACKAGES="$PACKAGES g++-aarch64-linux-gnu qemu-user dpkg-dev" ;;
        wasm | web)
            PACKAGES="$PACKAGES emscripten nodejs dpkg-dev"
            [ "$part" = wasm ] || PACKAGES="$PACKAGES python3"
            command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
            ;;
        test-web)
            # The browser suite's engines; Firefox and WebKit draw WebGL
            # with Mesa under Xvfb (xvfb comes with the native part).
            PACKAGES="$PACKAGES nodejs xvfb xauth chromium firefox-esr webkit2gtk-driver"
            # Debian 12's nodejs comes without npm; a node installed with
            # its own npm cannot take Debian's npm beside it.
            command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
            ;;
        windows) PACKAGES="$PACKAGES g++-mingw-w64-x86-64-posix nasm wine wine64 zip unzip imagemagick dpkg-dev" ;;
        fuzz) PACKAGES="$PACKAGES afl++" ;;
        soak) PACKAGES="$PACKAGES gdb" ;;
        record) PACKAGES="$PACKAGES ffmpeg" ;;
        *)
            echo "$0: unknown part '$part' (native, aarch64, wasm, web, test-web, windows, fuzz, soak or record)" >&2
            exit 2
            ;;
    esac
done

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        case " $missing " in
            *" $p "*) ;;
            *) missing="$missing $p" ;;
        esac
    fi
done

if [ -n "$missing" ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        SUDO="sudo"
    fi

    echo "Installing:$missing"
    case " $missing " in
        *" firefox-esr "* | *" webkit2gtk-driver "*)
            echo "(the browser suite's Firefox ESR and WebKitGTK engines take about 0.6 GB)" ;;
    esac
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# What the builds and tests take from elsewhere, fetched here so that they
# need no network themselves; again only when it changed.
# A directory's node packages, as its lock file pins them.
npm_install() {
    if ! cmp -s "$1/package-lock.json" "$1/node_modules/.installed-lock.json"; then
        (cd "$1" && npm ci --no-audit --no-fund)
        cp "$1/package-lock.json" "$1/node_modules/.installed-lock.json"
    fi
}

for part in "$@"; do
    case $part in
        wasm)
            npm_install "$root/viewer/web"
            ;;
        web)
            . "$root/cmake/versions.env"
            "$root/scripts/debian-source.sh" libjpeg-turbo "$DEBIAN_JPEG_VERSION" "$root/build-wasm/deps/src" >/dev/null
            npm_install "$root/viewer/web"
            ;;
        test-web)
            npm_install "$root/tests/web"
            ;;
    esac
done
