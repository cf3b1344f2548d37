#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in Release into build-bench/, runs them and prints one
# table: each figure, its goal and its ratio to the physical floor measured in
# the same run. The start is measured under a private Xvfb (a real X server),
# the rest on the offscreen platform.
#
#     scripts/bench.sh [BUILD_DIR]
#
# With BUILD_DIR (the test command gives build/), runs the benchmarks built
# there as they are, without building: a check that every benchmark runs and
# the table comes out, not figures to publish.
set -eu
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    build=$1
else
    build=build-bench
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORBEX_BUILD_BENCH=ON >/dev/null
    cmake --build "$build" -j2 --target orbex-bench orbex-bench-console orbex-bench-profiles \
        orbex-bench-reconnect orbex-bench-network orbex-bench-start >/dev/null
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT INT TERM
export QT_QPA_PLATFORM=offscreen
run() {
    name=$1
    shift
    echo "running $name" >&2
    if ! "$@" --benchmark_format=json --benchmark_out="$out/$name.json" >/dev/null 2>"$out/$name.log"; then
        cat "$out/$name.log" >&2
        echo "$name failed: its log is above" >&2
        failed=1
    fi
}
failed=0
run replies "$build/bin/orbex-bench"
run console "$build/bin/orbex-bench-console" \
    --benchmark_filter='ConsoleLog/50000|ConsoleLogMemory|ConsoleClickDuringFlood'
run profiles "$build/bin/orbex-bench-profiles"
run reconnect "$build/bin/orbex-bench-reconnect"
run network "$build/bin/orbex-bench-network"
QT_QPA_PLATFORM=xcb run start tests/shell/with-xvfb.sh "$build/bin/orbex-bench-start"
python3 scripts/bench-table.py "$out"
exit "$failed"
