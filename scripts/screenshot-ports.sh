#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/ports-dialog.png: the "Serial ports" dialog of the program
# connected to the emulator, with one adapter that is away and a line on the
# network added by its "Add network port..." dialog (docs/network-port.png),
# on a private Xvfb.
# Usage: scripts/screenshot-ports.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
out=$(pwd)/docs/ports-dialog.png
network_out=$(pwd)/docs/network-port.png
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
shoot() { # window file
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -display "$DISPLAY" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}
# Add network port...: host, port, protocol (RFC 2217), com3.
xdotool windowfocus --sync "$dialog" key --delay 300 alt+a
add=$(xdotool search --sync --onlyvisible --name '^Add network port$' | head -n 1)
xdotool windowfocus --sync "$add" type --delay 50 rack-3
xdotool key --delay 200 Tab ctrl+a && xdotool type --delay 50 4001
xdotool key --delay 200 Tab Tab Down Down
sleep 1
shoot "$add" "$network_out"
xdotool key Return
sleep 2
shoot "$dialog" "$out"
kill -TERM "$remote"
wait "$remote"
echo "Wrote $out and $network_out"
