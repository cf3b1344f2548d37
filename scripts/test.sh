#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything, runs the whole test suite and checks the Debian package,
# then runs the suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the tests of the serial port's worker thread under ThreadSanitizer,
# then runs every fuzz target for a short while.
set -eu
cd "$(dirname "$0")/.."

# A merge left half done must never pass.
if git grep -nIE '^(<<<<<<<|>>>>>>>)( |$)' -- . ':!tests/fuzz/corpus' 2>/dev/null; then
    echo "Merge conflict markers in the files above." >&2
    exit 1
fi

scripts/install-deps.sh

# The configurations are the presets of CMakePresets.json; a tree configured
# before is reused. Warnings are errors here, as in CI.
JOBS=$(nproc)
STRICT=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --preset default "$STRICT"
cmake --build --preset default -j"$JOBS"
ctest --preset default -j"$JOBS"
scripts/check-package.sh build

# The sanitizers' leak check stays on, with the libraries' own leaks suppressed.
cmake --preset sanitizers "$STRICT"
cmake --build --preset sanitizers -j"$JOBS"
ctest --preset sanitizers -j"$JOBS"

# The programs that run the port's worker thread, under ThreadSanitizer; none
# of them runs the worker and starts a child process (orbexctl's test only
# starts orbexctl, which runs its worker under ThreadSanitizer itself): Qt 6.4
# starts children with a vfork-like clone whose child shares the parent's
# memory, after which ThreadSanitizer loses the starting thread's
# synchronisation and reports races that are none. Qt's own hand-over between
# threads is suppressed in tests/sanitizers/tsan.supp, nothing of ours.
cmake --preset threads "$STRICT"
cmake --build --preset threads -j"$JOBS"
ctest --preset threads -j"$JOBS"

scripts/fuzz-all.sh
