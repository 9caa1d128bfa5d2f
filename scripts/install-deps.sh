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
#   node18    Debian 12's own node (the newest 18.x that apt offers) for
#             the browser suite's run under it (make test-web-node18),
#             unpacked into build-node18 beside whatever node is installed,
#             which it leaves alone: apt installs only what that node loads
#             from the system (libnode's libraries, and the built-in
#             modules Debian's node takes from /usr/share/nodejs)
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
        node18)
            # libnode108's dependencies, as apt-cache depends lists them.
            PACKAGES="$PACKAGES libbrotli1 libc-ares2 libicu72 libnghttp2-14 libssl3 libstdc++6 libuv1 zlib1g"
            PACKAGES="$PACKAGES node-acorn node-cjs-module-lexer node-undici"
            ;;
        windows) PACKAGES="$PACKAGES g++-mingw-w64-x86-64-posix nasm wine wine64 zip unzip imagemagick dpkg-dev" ;;
        fuzz) PACKAGES="$PACKAGES afl++" ;;
        soak) PACKAGES="$PACKAGES gdb" ;;
        record) PACKAGES="$PACKAGES ffmpeg" ;;
        *)
            echo "$0: unknown part '$part' (native, aarch64, wasm, web, test-web, node18, windows, fuzz, soak or record)" >&2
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

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
if [ -n "$missing" ]; then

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

# Debian 12's node in build-node18 (its program: build-node18/usr/bin/node),
# from the packages nodejs and libnode108 of the newest 18.x in apt's lists,
# kept until apt offers a newer one. The program finds libnode.so.108 in
# ../lib (its run path), so that nothing else is given that library.
node18() {
    dir="$root/build-node18"
    version=$(newest_node18)
    if [ -z "$version" ]; then
        # Lists older than the release's node 18: fetch them once.
        $SUDO apt-get update -qq
        version=$(newest_node18)
    fi
    [ -n "$version" ] || {
        echo "$0: apt offers no nodejs 18.x (apt-cache madison nodejs): is this Debian 12?" >&2
        exit 1
    }
    if [ "$(cat "$dir/version" 2>/dev/null)" = "$version" ] && [ -x "$dir/usr/bin/node" ]; then
        return
    fi
    echo "Fetching Debian's node $version into $dir"
    rm -rf "$dir"
    mkdir -p "$dir/debs"
    # As root apt would hand the download to its sandbox user, who cannot
    # write here.
    sandbox=""
    [ "$(id -u)" -ne 0 ] || sandbox="-o APT::Sandbox::User=root"
    # shellcheck disable=SC2086
    if ! (cd "$dir/debs" && apt-get download -qq $sandbox "nodejs=$version" "libnode108=$version"); then
        # Lists that name a version the archive has replaced since.
        $SUDO apt-get update -qq
        version=$(newest_node18)
        # shellcheck disable=SC2086
        (cd "$dir/debs" && apt-get download -qq $sandbox "nodejs=$version" "libnode108=$version")
    fi
    for deb in "$dir"/debs/*.deb; do
        dpkg -x "$deb" "$dir"
    done
    rm -rf "$dir/debs"
    ln -s "$(cd "$dir/usr/lib" && echo */libnode.so.108)" "$dir/usr/lib/libnode.so.108"
    "$dir/usr/bin/node" --version >/dev/null
    echo "$version" >"$dir/version"
}

# The newest 18.x of nodejs in apt's lists, whatever version is installed.
newest_node18() {
    apt-cache madison nodejs | awk -F'|' '{gsub(/ /, "", $2); if ($2 ~ /^18\./) print $2}' | {
        newest=""
        while read -r v; do
            if [ -z "$newest" ] || dpkg --compare-versions "$v" gt "$newest"; then
                newest=$v
            fi
        done
        echo "$newest"
    }
}

for part in "$@"; do
    case $part in
        node18)
            node18
            ;;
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
