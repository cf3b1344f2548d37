#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian binary packages from a copy of the tracked and new files:
#
#     scripts/build-package.sh WORK NAME
#
# The copy goes to WORK/NAME/orbex-remote, the packages beside it and the
# build log to WORK/NAME.log. DEB_BUILD_OPTIONS passes through (the test
# command builds with "nocheck parallel=N"). No compiler launcher such as
# ccache takes part: the package is the compiler's own output.
set -eu
cd "$(dirname "$0")/.."
work=$1
name=$2

rm -rf "${work:?}/$name"
mkdir -p "$work/$name/orbex-remote"
git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$work/$name/orbex-remote"
started=$(date +%s)
if ! (cd "$work/$name/orbex-remote" &&
    env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER dpkg-buildpackage -us -uc -b) \
    >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log" >&2
    echo "build-package: dpkg-buildpackage failed, see $work/$name.log" >&2
    exit 1
fi
echo "build-package: $name took $(($(date +%s) - started)) s"
