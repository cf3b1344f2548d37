#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds orbexd and its clients and starts the service on the device
# emulator, to see one unit shared by several programs at once:
#
# - two emulators on pseudo-terminals, unit-1 (type 64) and unit-2 (type 65);
# - orbexd as a user's service on them, with a configuration of its own and
#   its own socket (ORBEXD_SOCKET), so that it meets no other orbexd here;
#
# then prints the commands that connect the window and orbexctl to the units,
# and shows the service's log (every write is audited there) until Ctrl+C,
# which stops the service and the emulators.
set -eu
cd "$(dirname "$0")/.."
. scripts/wait-for.sh

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target orbexd orbex-devsim orbex-remote orbexctl

bin=$(pwd)/build/bin
work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The emulators, each printing its pseudo-terminal as its first line.
for unit in 1:64 2:65; do
    "$bin/orbex-devsim" --type "${unit#*:}" >"$work/unit-${unit%:*}.out" &
    pids="$pids $!"
    wait_for -s "$work/unit-${unit%:*}.out" $! "orbex-devsim"
done

cat >"$work/orbexd.conf" <<EOF
[service]
# No TCP port: a user's own service may hold the default one.
tcp-port = 0

[unit unit-1]
line = $(head -n 1 "$work/unit-1.out")
description = emulator, type 64

[unit unit-2]
line = $(head -n 1 "$work/unit-2.out")
description = emulator, type 65
EOF

export ORBEXD_SOCKET="$work/orbexd.sock"
"$bin/orbexd" --config "$work/orbexd.conf" &
orbexd=$!
pids="$orbexd $pids"
wait_for -S "$ORBEXD_SOCKET" "$orbexd" "orbexd"

cat <<EOF

orbexd serves unit-1 and unit-2 (emulators) on $ORBEXD_SOCKET.
In other terminals, from $(pwd):

    export ORBEXD_SOCKET=$ORBEXD_SOCKET
    ORBEX_COM1=orbexd:unit-1 ORBEX_COM2=orbexd:unit-2 build/bin/orbex-remote
    build/bin/orbexctl --port orbexd:unit-1 set hPos=140
    build/bin/orbexctl --port orbexd:unit-2 get hPos
    build/bin/orbexctl --port 'orbexd:unit-1?monitor' watch

(com1 and com2 in the window are the two units.) A change made in one
program appears in the others. The service's log follows; Ctrl+C stops it
and the emulators.

EOF

status=0
wait "$orbexd" || status=$?
exit "$status"
