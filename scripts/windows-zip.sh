#!/bin/sh
# The zip that a Windows user downloads: one folder with both programs,
# terrain.jpg beside glider.exe (the program reads it from its working
# directory, which is the program's folder when it is started by a double
# click) and a text on starting and controlling them. The same files give
# the same zip, byte for byte: fixed dates (SOURCE_DATE_EPOCH, else the last
# commit's), no extra attributes.
#
#   windows-zip.sh OUT.zip FLAG.EXE GLIDER.EXE TERRAIN.JPG README.TXT
set -eu
[ $# -eq 5 ] || { echo "usage: $0 OUT.zip FLAG.EXE GLIDER.EXE TERRAIN.JPG README.TXT" >&2; exit 2; }
zip=$(realpath -m "$1")
name=$(basename "$zip" .zip)
stage=$(dirname "$zip")/package
root=$(cd "$(dirname "$0")/.." && pwd)

rm -rf "$stage" "$zip"
mkdir -p "$stage/$name"
cp "$2" "$3" "$4" "$stage/$name/"
# Notepad of older Windows shows a text with bare LF ends on one line.
sed 's/$/\r/' "$5" >"$stage/$name/README.txt"
date=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)}
find "$stage" -exec touch -d "@$date" {} +
(cd "$stage" && zip -q -X -r "$zip" "$name")
