#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/main-window.png (the main window connected to the emulator, on
# its Input page) and docs/page-*.png (each other page and image sub-page), on
# a private Xvfb. Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
docs=$(pwd)/docs
mkdir -p "$docs"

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
shoot() {
    import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
        "$docs/$1.png"
    echo "Wrote $docs/$1.png"
}
# Clicks a tab, at its place in the window with the DejaVu Sans of Debian 12
# (a click on a tab sends nothing to the device).
tab() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.7
}
shoot main-window
tab 327 78 && shoot page-output
tab 391 78 && shoot page-image-position
tab 357 216 && shoot page-image-anti-flicker
tab 431 216 && shoot page-image-color
tab 459 78 && shoot page-genlock
kill -TERM "$remote"
wait "$remote"

# A larger desktop type and a dark palette, as the tests set them up (a bare
# X server gives the program neither).
ORBEX_SHOT_DIR=$docs QT_QPA_PLATFORM=offscreen "$build/bin/test_layout" \
    --gtest_filter='Screenshots.*' >/dev/null
ORBEX_SHOT_DIR=$docs QT_QPA_PLATFORM=offscreen "$build/bin/test_contrast" \
    --gtest_filter='DarkPalette.*' >/dev/null
echo "Wrote $docs/larger-type-13pt.png $docs/dark-palette.png"
