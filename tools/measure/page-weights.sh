#!/bin/bash
# The web pages' weight at several commits, as CSV: for each commit the
# pages are built as `make web` builds them (the web preset, in a worktree
# under build-compare/pages-COMMIT), then each page's files are weighed: the
# .html, the .js, the WebAssembly module inside the .js (decoded from its
# base64), the .js without that base64 (the scripts: Emscripten's runtime,
# the page's own scripts, the chart library), the whole page and the whole
# page gzipped at level 9 (as tests/web/bench.js weighs it).
#
#   tools/measure/page-weights.sh COMMIT...      (default: HEAD)
#
# WORKTREE=DIR weighs that checkout's dist/web as it is instead (no build),
# labelled "worktree".
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
weigh=$(cat <<'EOF'
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const [dir, label] = process.argv.slice(1);
for (const page of ['flag', 'glider']) {
    const html = fs.readFileSync(path.join(dir, page + '.html'));
    const js = fs.readFileSync(path.join(dir, page + '.js'));
    const base64 = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(js.toString('latin1'));
    const wasm = base64 ? Buffer.from(base64[1], 'base64').length : 0;
    const scripts = js.length - (base64 ? base64[1].length : 0);
    const gzipped = zlib.gzipSync(html, {level: 9}).length + zlib.gzipSync(js, {level: 9}).length;
    console.log([label, page, html.length, js.length, wasm, scripts, html.length + js.length, gzipped].join(','));
}
EOF
)

echo "commit,page,html_bytes,js_bytes,wasm_bytes,scripts_bytes,page_bytes,page_gzip9_bytes"
if [ -n "${WORKTREE:-}" ]; then
    node -e "$weigh" "$WORKTREE/dist/web" worktree
    exit 0
fi
[ $# -gt 0 ] || set -- HEAD
for commit in "$@"; do
    short=$(git -C "$root" rev-parse --short "$commit")
    tree=$root/build-compare/pages-$short
    if [ ! -d "$tree" ]; then
        git -C "$root" worktree add --detach "$tree" "$short" >/dev/null
    fi
    # The chart library, where the commit has one, from this checkout's
    # install (the same pinned version since it came).
    if [ -f "$tree/viewer/web/package.json" ] && [ ! -e "$tree/viewer/web/node_modules" ]; then
        ln -s "$root/viewer/web/node_modules" "$tree/viewer/web/node_modules"
    fi
    (cd "$tree" && cmake --workflow --preset web >build-web.log 2>&1) ||
        { echo "building the pages of $short failed: $tree/build-web.log" >&2; exit 1; }
    node -e "$weigh" "$tree/dist/web" "$short"
done
