#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages the build and the tests need, when missing;
# asks apt nothing when all are there. The list is debian/control's
# Build-Depends (the build and the test suite), plus what only the test
# command and the benchmarks use beyond the package build, below.
set -eu
cd "$(dirname "$0")/.."

# g++ and dpkg-dev come with build-essential on a package builder;
# libbenchmark-dev builds bench/; clang-14 and its runtime the fuzz targets;
# ccache speeds up repeat builds; the rest checks the built package
# (scripts/check-package.sh).
EXTRA="g++ dpkg-dev libbenchmark-dev clang-14 libclang-rt-14-dev ccache
blhc file desktop-file-utils appstream lintian man-db bash-completion"

# Build-Depends as package names: versions, architectures and build profiles
# dropped, the first of alternatives taken; debhelper-compat is provided by
# debhelper.
build_depends=$(sed -n '/^Build-Depends:/,/^[^ ]/{s/^Build-Depends://;/^[^ ]/!p}' debian/control |
    tr ',' '\n' | sed 's/|.*//; s/([^)]*)//g; s/\[[^]]*\]//g; s/<[^>]*>//g; s/ //g' |
    sed 's/^debhelper-compat$/debhelper/' | grep -v '^$')

# One question to dpkg for all of them.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' $build_depends $EXTRA 2>/dev/null |
    sed -n 's/ install ok installed$//p')
missing=""
for p in $build_depends $EXTRA; do
    echo "$installed" | grep -q -x -F "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing </dev/null
