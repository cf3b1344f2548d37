#!/bin/sh
# Builds every fuzz target into build-fuzz/ and runs each for a short while
# (FUZZ_SECONDS, 20 by default) from its seed corpus. Any crash or failed
# property fails the run. Skipped, saying so, when clang is missing.
set -eu
cd "$(dirname "$0")/.."

if ! command -v clang++-14 >/dev/null; then
    echo "Fuzzing skipped: clang++-14 not found (scripts/install-deps.sh installs it)."
    exit 0
fi

BUILD=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORBEX_FUZZ=ON -DORBEX_BUILD_TESTS=OFF -DORBEX_BUILD_BENCH=OFF
cmake --build "$BUILD" -j"$(nproc)" --target fuzzers

for target in "$BUILD"/bin/fuzz_*; do
    scripts/fuzz.sh "$(basename "$target")" "${FUZZ_SECONDS:-20}"
done
echo "All fuzz targets ran without a finding."
