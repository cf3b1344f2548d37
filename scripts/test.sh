#!/bin/sh
# Builds everything, runs the whole test suite and checks the Debian package,
# then runs the suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs every fuzz target for a short while.
set -eu
cd "$(dirname "$0")/.."

# A merge left half done must never pass.
if git grep -nIE '^(<<<<<<<|>>>>>>>)( |$)' -- . ':!tests/fuzz/corpus' 2>/dev/null; then
    echo "Merge conflict markers in the files above." >&2
    exit 1
fi

scripts/install-deps.sh

JOBS=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$JOBS"
ctest --test-dir build --output-on-failure -j"$JOBS"
scripts/check-package.sh build

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORBEX_SANITIZE=ON -DORBEX_BUILD_BENCH=OFF
cmake --build build-asan -j"$JOBS"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$JOBS"

scripts/fuzz-all.sh
