#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole test command, one stage after another, none building what another
# built: the plain build and its whole test suite, each benchmark once from
# that build, the Debian package (built once, without its tests, which the
# plain stage ran), the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the tests labelled "threads" under
# ThreadSanitizer, and every fuzz target briefly. Prints each stage's time.
set -eu
cd "$(dirname "$0")/.."

# A merge left half done must never pass.
if git grep -nIE '^(<<<<<<<|>>>>>>>)( |$)' -- . ':!tests/fuzz/corpus' 2>/dev/null; then
    echo "Merge conflict markers in the files above." >&2
    exit 1
fi

times=""
stage_started=$(date +%s)
# Ends the stage NAME: notes its time since the previous stage ended.
stage() {
    now=$(date +%s)
    times="$times$(printf '%-12s %5d s' "$1" $((now - stage_started)))
"
    stage_started=$now
}

scripts/install-deps.sh
stage apt

# The configurations are the presets of CMakePresets.json; a tree configured
# before is reused. Warnings are errors here, as in CI. ccache serves repeat
# runs (each tree's first configuration takes it from the environment); the
# package build never uses it.
if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
JOBS=$(nproc)
STRICT=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --preset default "$STRICT"
cmake --build --preset default -j"$JOBS"
stage build
ctest --preset default -j"$JOBS"
stage tests

# Each benchmark once, from the benchmarks the plain stage built, into one
# table, so that the report cannot rot.
scripts/bench.sh build
stage benchmarks

scripts/check-package.sh build
stage package

# The sanitizers' leak check stays on, with the libraries' own leaks suppressed.
cmake --preset sanitizers "$STRICT"
cmake --build --preset sanitizers -j"$JOBS"
ctest --preset sanitizers -j"$JOBS"
stage sanitizers

# The programs that run the port's worker thread (label "threads"), under
# ThreadSanitizer; none of them runs the worker and starts a child process
# (orbexctl's test only starts orbexctl, which runs its worker under
# ThreadSanitizer itself): Qt 6.4 starts children with a vfork-like clone
# whose child shares the parent's memory, after which ThreadSanitizer loses
# the starting thread's synchronisation and reports races that are none.
# Qt's own hand-over between threads is suppressed in
# tests/sanitizers/tsan.supp, nothing of ours.
cmake --preset threads "$STRICT"
cmake --build --preset threads -j"$JOBS"
ctest --preset threads -j"$JOBS"
stage threads

scripts/fuzz-all.sh
stage fuzz

echo "Stage times:"
printf '%s' "$times"
