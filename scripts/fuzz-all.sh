#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds every fuzz target into build-fuzz/ and checks each the same way on
# every run of the same commit: its seed corpus replayed, then FUZZ_RUNS
# (2000 by default) inputs mutated from a fixed seed. Any crash or failed
# property fails the run. Exploring runs with random seeds are
# scripts/fuzz.sh's job. Skipped, saying so, when clang is missing.
set -eu
cd "$(dirname "$0")/.."

if ! command -v clang++-14 >/dev/null; then
    echo "Fuzzing skipped: clang++-14 not found (scripts/install-deps.sh installs it)."
    exit 0
fi

# The fuzzing preset's tree.
BUILD=build-fuzz
cmake --preset fuzzing
cmake --build --preset fuzzing -j"$(nproc)"

export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
# Qt seeds its hashes at random; a fixed seed keeps every run on one path.
export QT_HASH_SEED=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$BUILD/findings"
for target in "$BUILD"/bin/fuzz_*; do
    name=$(basename "$target")
    name=${name#fuzz_}
    seeds=tests/fuzz/corpus/$name
    echo "== fuzz_$name: seed corpus, then inputs from seed 1 up to ${FUZZ_RUNS:-2000} runs"
    # The seeds run first; new inputs go to a scratch folder, so that the
    # next run starts alike.
    mkdir "$scratch/$name"
    "$target" -seed=1 -runs="${FUZZ_RUNS:-2000}" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$BUILD/findings/$name-" "$scratch/$name" "$seeds"
done
echo "All fuzz targets ran without a finding."
