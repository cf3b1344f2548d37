#!/bin/sh
# Takes docs/main-window.png: the main window connected to the emulator, on a
# private Xvfb. Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
out=$(pwd)/docs/main-window.png
mkdir -p docs

if [ -z "${ORBEX_SHOT_INNER:-}" ]; then
    ORBEX_SHOT_INNER=1 exec tests/shell/with-xvfb.sh "$0" "$build"
fi

work=$(mktemp -d)
"$build/bin/orbex-devsim" --type 65 >"$work/devsim.out" &
devsim=$!
trap 'kill "$devsim" 2>/dev/null || true; rm -rf "$work"' EXIT
until [ -s "$work/devsim.out" ]; do sleep 0.05; done
ORBEX_COM1=$(head -n 1 "$work/devsim.out")
export ORBEX_COM1
cd "$work"
"$build/bin/orbex-remote" &
remote=$!
# Let the device report everything and the status blink settle.
sleep 6
window=$(xdotool search --sync --onlyvisible --pid "$remote" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
kill -TERM "$remote"
wait "$remote"
echo "Wrote $out"
