#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one fuzz target for a while:
#
#     scripts/fuzz.sh TARGET SECONDS    (TARGET: reception, or fuzz_reception)
#
# Builds it with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ when needed, then fuzzes from the
# seed corpus in tests/fuzz/corpus/TARGET/. New inputs it finds go to
# build-fuzz/corpus/TARGET/, a crash or failed property to
# build-fuzz/findings/; the exit status is not 0 after a finding.
set -eu
cd "$(dirname "$0")/.."

if [ $# -ne 2 ]; then
    echo "usage: scripts/fuzz.sh TARGET SECONDS" >&2
    exit 2
fi
name=${1#fuzz_}
seconds=$2
BUILD=build-fuzz

[ -f "$BUILD/CMakeCache.txt" ] || cmake --preset fuzzing
cmake --build --preset fuzzing -j"$(nproc)" --target "fuzz_$name"

mkdir -p "$BUILD/corpus/$name" "$BUILD/findings"
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
seeds=tests/fuzz/corpus/$name
[ -d "$seeds" ] || seeds=""
echo "== fuzz_$name for $seconds s"
"$BUILD/bin/fuzz_$name" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$BUILD/findings/$name-" "$BUILD/corpus/$name" $seeds
