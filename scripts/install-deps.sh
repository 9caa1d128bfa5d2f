#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# only those that are missing. Uses sudo when not run as root.
set -eu

PACKAGES="
build-essential
cmake
pkg-config
freeglut3-dev
libglu1-mesa-dev
libgl1-mesa-dev
libgl1-mesa-dri
libjpeg-dev
libgtest-dev
xvfb
xauth
xdotool
libx11-dev
libxtst-dev
x11-apps
imagemagick
gnuplot-nox
"
# The fuzzing script only (AFL++ brings its own clang); installed on request.
if [ "${WITH_FUZZ:-0}" = 1 ]; then
    PACKAGES="$PACKAGES afl++"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
