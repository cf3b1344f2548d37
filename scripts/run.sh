#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and starts it.
#
# Without any ORBEX_COMn set, it also starts the device emulator orbex-devsim
# on a pseudo-terminal and points all ten port names at it, so the window finds
# a device whichever port it last used; the emulator stops with the program.
# With ORBEX_COMn set (for example ORBEX_COM1=/dev/ttyUSB0), it uses those
# ports and starts no emulator.
#
# The program runs in build/run/, where it keeps its settings file Orbex.ini.
# Arguments are passed on to orbex-remote.
set -eu
cd "$(dirname "$0")/.."
. scripts/wait-for.sh

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target orbex-remote orbex-devsim

bin=$(pwd)/build/bin
mkdir -p build/run

if env | grep -q '^ORBEX_COM[0-9]*='; then
    echo "Using the ports in ORBEX_COMn; no emulator."
    cd build/run
    exec "$bin/orbex-remote" "$@"
fi

work=$(mktemp -d)
devsim=""
cleanup() {
    [ -n "$devsim" ] && kill "$devsim" 2>/dev/null && wait "$devsim" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$bin/orbex-devsim" >"$work/devsim.out" &
devsim=$!
wait_for -s "$work/devsim.out" "$devsim" orbex-devsim
tty=$(head -n 1 "$work/devsim.out")
echo "Device emulator on $tty"
for n in 1 2 3 4 5 6 7 8 9 10; do
    export "ORBEX_COM$n=$tty"
done

cd build/run
status=0
"$bin/orbex-remote" "$@" || status=$?
exit "$status"
