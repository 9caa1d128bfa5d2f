#!/bin/sh
# Serves the web pages that make web built (make serve-web):
#
#   scripts/web.sh serve   # dist/web on http://127.0.0.1:$PORT/ (default 8000)
#
# Ctrl-C, or a TERM signal, is how the server is meant to stop: it then
# ends quietly with status 0.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)

[ $# -eq 1 ] && [ "$1" = serve ] || {
    echo "usage: $0 serve" >&2
    exit 2
}

port=${PORT:-8000}
[ -f "$root/dist/web/index.html" ] || {
    echo "$0: no pages in dist/web: run make web first" >&2
    exit 1
}
echo "Serving dist/web on http://127.0.0.1:$port/ (Ctrl-C stops)"
# In the background, so that a signal to this shell stops the server at
# once (a trap waits for a foreground child); it ignores Ctrl-C itself, as
# background children of a script do.
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/dist/web" &
server=$!
trap 'kill "$server" 2>/dev/null || :; wait "$server" 2>/dev/null || :; exit 0' INT TERM
wait "$server"
