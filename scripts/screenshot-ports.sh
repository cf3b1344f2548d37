#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/ports-dialog.png: the "Serial ports" dialog of the program
# connected to the emulator, with one adapter that is away, on a private Xvfb.
# Usage: scripts/screenshot-ports.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
out=$(pwd)/docs/ports-dialog.png
mkdir -p docs

if [ -z "${ORBEX_SHOT_INNER:-}" ]; then
    ORBEX_SHOT_INNER=1 exec tests/shell/with-xvfb.sh "$0" "$build"
fi

work=$(mktemp -d)
"$build/bin/orbex-devsim" --type 65 --link "$work/ttyORBEX" >"$work/devsim.out" &
devsim=$!
trap 'kill "$devsim" 2>/dev/null || true; rm -rf "$work"' EXIT
until [ -s "$work/devsim.out" ]; do sleep 0.05; done
# The machine's own devices come from sysfs; an adapter that was seen before
# and is unplugged now comes from the port map.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/orbex-remote"
printf 'com5=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n' \
    >"$XDG_CONFIG_HOME/orbex-remote/ports.ini"
export ORBEX_COM1="$work/ttyORBEX"
cd "$work"
"$build/bin/orbex-remote" &
remote=$!
window=$(xdotool search --sync --onlyvisible --pid "$remote" | head -n 1)
sleep 3
# Controls, Serial port, Serial ports...
xdotool windowfocus --sync "$window" key --delay 300 alt+c s p
sleep 2
dialog=$(xdotool search --sync --onlyvisible --name '^Serial ports$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$dialog")"
import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
kill -TERM "$remote"
wait "$remote"
echo "Wrote $out"
