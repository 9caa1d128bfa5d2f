#!/bin/sh
# Installs the Debian packages that this project needs, only those that are
# missing. Needs nothing but sh and apt: it is the first step on a bare
# Debian 12 machine (it also brings make). Uses sudo when not run as root.
#
#   scripts/install-deps.sh [PART...]
#
# Without arguments: building, running and the native test suites (GCC,
# sanitizers, Clang). Parts on request:
#   aarch64   cross compiler and emulator for the Arm64 suite
#   wasm      WebAssembly compiler and node for the WebAssembly suite
#   web       WebAssembly compiler and node for the web pages, and the
#             Debian source of libjpeg-turbo that their build compiles;
#             the browser suite's three engines, Chromium, Firefox ESR and
#             WebKitGTK (its WebDriver and MiniBrowser), about 0.6 GB more
#             than the pages need; npm (where no npm command exists) and
#             the browser tests' node packages (tests/web, pinned by its
#             lock file)
#   windows   MinGW-w64 cross compiler, nasm and Wine for the Windows build
#   fuzz      AFL++ for scripts/fuzz-terrain.sh
#   soak      gdb for scripts/soak.sh
#   record    ffmpeg for scripts/record-animations.sh
# Every cross part also brings dpkg-dev, which unpacks the Debian source
# packages of the libraries built for those targets.
set -eu

# Building, the programs and the native suites.
PACKAGES="
build-essential
make
cmake
pkg-config
freeglut3-dev
libglu1-mesa-dev
libgl1-mesa-dev
libgl1-mesa-dri
libjpeg-dev
libgtest-dev
clang
xvfb
xauth
xdotool
libx11-dev
libxtst-dev
gnuplot-nox
"
for part in "$@"; do
    case $part in
        aarch64) PACKAGES="$PACKAGES g++-aarch64-linux-gnu qemu-user dpkg-dev" ;;
        wasm) PACKAGES="$PACKAGES emscripten nodejs dpkg-dev" ;;
        web)
            PACKAGES="$PACKAGES emscripten nodejs dpkg-dev python3"
            # The browser suite's engines; Firefox and WebKit draw WebGL
            # with Mesa under Xvfb (both in the native packages above).
            PACKAGES="$PACKAGES chromium firefox-esr webkit2gtk-driver"
            # Debian 12's nodejs comes without npm; a node installed with
            # its own npm cannot take Debian's npm beside it.
            command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
            ;;
        windows) PACKAGES="$PACKAGES g++-mingw-w64-x86-64-posix nasm wine wine64 zip unzip imagemagick dpkg-dev" ;;
        fuzz) PACKAGES="$PACKAGES afl++" ;;
        soak) PACKAGES="$PACKAGES gdb" ;;
        record) PACKAGES="$PACKAGES ffmpeg" ;;
        *)
            echo "$0: unknown part '$part' (aarch64, wasm, web, windows, fuzz, soak or record)" >&2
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

# Sources that a build compiles for its target, fetched here so that the
# build itself needs no network.
for part in "$@"; do
    case $part in
        web)
            "$(dirname "$0")/web.sh" fetch
            # The browser tests' packages, again only when the lock file
            # changed, so that later runs need no network.
            tests=$(cd "$(dirname "$0")/../tests/web" && pwd)
            if ! cmp -s "$tests/package-lock.json" "$tests/node_modules/.installed-lock.json"; then
                (cd "$tests" && npm ci --no-audit --no-fund)
                cp "$tests/package-lock.json" "$tests/node_modules/.installed-lock.json"
            fi
            ;;
    esac
done
