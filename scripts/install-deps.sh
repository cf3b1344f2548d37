#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages the build and the tests need, when missing.
set -eu

PACKAGES="cmake g++ make qt6-base-dev qt6-tools-dev libxcb-keysyms1-dev libgtest-dev libgmock-dev
libbenchmark-dev xvfb xauth xdotool imagemagick fonts-dejavu-core clang-14 libclang-rt-14-dev
at-spi2-core python3-pyatspi dbus-x11 ser2net
dpkg-dev debhelper ninja-build pkgconf blhc file desktop-file-utils appstream lintian man-db bash-completion"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing </dev/null
