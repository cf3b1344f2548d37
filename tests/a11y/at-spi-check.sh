#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on the emulator, under its own Xvfb, session bus and
# accessibility bus, checked as a screen reader sees it (at_spi_tree.py).
# Usage: at-spi-check.sh BIN_DIR
set -eu
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

number=$((200 + $$ % 500))
display=:$number
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids="$pids $!"
# The program needs the server up before it starts.
while [ ! -S "/tmp/.X11-unix/X$number" ]; do
    kill -0 "$!" 2>/dev/null || { cat "$work/xvfb.log"; exit 1; }
    sleep 0.1
done
export DISPLAY="$display"
eval "$(dbus-launch --sh-syntax)"
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids="$pids $!"

"$bin/orbex-devsim" >"$work/devsim.out" 2>"$work/devsim.log" &
pids="$pids $!"
while [ ! -s "$work/devsim.out" ]; do
    kill -0 "$!" 2>/dev/null || { cat "$work/devsim.log"; exit 1; }
    sleep 0.1
done
slave=$(head -n 1 "$work/devsim.out")

cd "$work"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb ORBEX_COM1="$slave" \
    "$bin/orbex-remote" >"$work/program.log" 2>&1 &
pids="$pids $!"

status=0
/usr/bin/python3 "$here/at_spi_tree.py" || status=$?
[ "$status" -eq 0 ] || cat "$work/program.log" "$work/at-spi.log"
exit "$status"
