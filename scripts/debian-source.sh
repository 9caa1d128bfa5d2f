#!/bin/sh
# Fetches and unpacks one Debian source package at a pinned version, for the
# cross builds of libraries that Debian ships only for the machine's own
# architecture. Uses a private apt state under CACHE_DIR, made from the
# machine's own Debian sources with deb-src entries, so that the system's
# apt configuration is never touched and no root is needed.
#
#   debian-source.sh PACKAGE VERSION CACHE_DIR
#
# Prints the unpacked source directory. A second call finds it in the cache
# and downloads nothing.
set -eu

if [ $# -ne 3 ]; then
    echo "usage: $0 PACKAGE VERSION CACHE_DIR" >&2
    exit 2
fi
package=$1
version=$2
# apt reads relative paths from its own configuration directory.
cache=$(realpath -m "$3")
upstream=${version#*:}            # no epoch in file names
upstream_noepoch=${upstream%-*}   # no Debian revision
srcdir="$cache/$package-$upstream_noepoch"

if [ -f "$srcdir/.unpacked" ]; then
    echo "$srcdir"
    exit 0
fi

for tool in apt-get dpkg-source; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$0: $tool is missing (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done

apt_dir="$cache/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/archives/partial"

# deb-src twins of the machine's enabled Debian entries, in both formats.
: >"$apt_dir/parts/src.list"
: >"$apt_dir/parts/src.sources"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/parts/src.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
        /^[[:space:]]*$/ { if (block != "" && isdeb) print block "\n"; block = ""; isdeb = 0; next }
        /^#/ { next }
        /^Types:/ { if ($0 ~ /[[:space:]]deb([[:space:]]|$)/) isdeb = 1; block = block "Types: deb-src\n"; next }
        { block = block $0 "\n" }
        END { if (block != "" && isdeb) print block }
    ' "$f" >>"$apt_dir/parts/src.sources"
done

apt_opts="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$apt_dir/parts
 -o Dir::State::Lists=$apt_dir/lists -o Dir::Cache::Archives=$apt_dir/archives
 -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o Debug::NoLocking=1
 -o APT::Sandbox::User=root"

# shellcheck disable=SC2086
apt-get -qq $apt_opts update
mkdir -p "$cache/download"
# shellcheck disable=SC2086
(cd "$cache/download" && apt-get -qq $apt_opts source --download-only "$package=$version")

dsc=$(ls "$cache/download/${package}_${upstream}.dsc")
rm -rf "$srcdir"
dpkg-source --no-check -x "$dsc" "$srcdir" >/dev/null
touch "$srcdir/.unpacked"
echo "$srcdir"
