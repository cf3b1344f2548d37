#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Run before each release (as root, about an hour on two cores):
# 1. builds the Debian package twice, in two folders, and fails unless both
#    give the same .deb files;
# 2. in a clean Debian 12 root (debootstrap --variant=minbase bookworm),
#    installs the build dependencies from debian/control alone, builds the
#    package with its test suite as a normal user, then runs its autopkgtests
#    (debian/tests/) on that root against the package just built.
# Everything goes to BUILD_DIR/reproducible (BUILD_DIR: default build);
# --no-clean-root does step 1 only.
set -eu
cd "$(dirname "$0")/.."
clean_root=true
if [ "${1:-}" = --no-clean-root ]; then
    clean_root=false
    shift
fi
work=$(realpath -m "${1:-build}/reproducible")
mkdir -p "$work"
jobs=$(nproc)

DEB_BUILD_OPTIONS="nocheck parallel=$jobs" scripts/build-package.sh "$work" first
DEB_BUILD_OPTIONS="nocheck parallel=$jobs" scripts/build-package.sh "$work" second
differ=0
for first in "$work"/first/*.deb; do
    second="$work/second/$(basename "$first")"
    if ! cmp -s "$first" "$second"; then
        echo "check-reproducible: $(basename "$first") differs between two builds of the same source" >&2
        dpkg-deb -c "$first" >"$work/first.contents"
        dpkg-deb -c "$second" >"$work/second.contents"
        diff "$work/first.contents" "$work/second.contents" >&2 || true
        differ=1
    fi
done
[ "$differ" -eq 0 ] || exit 1
echo "check-reproducible: two builds gave the same packages"
$clean_root || exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "check-reproducible: the clean root needs root (debootstrap, chroot)" >&2
    exit 1
fi
command -v debootstrap >/dev/null || {
    echo "check-reproducible: the clean root needs debootstrap (apt-get install debootstrap)" >&2
    exit 1
}
root=$work/root
umount_all() {
    for fs in sys dev/pts dev proc; do
        mountpoint -q "$root/$fs" && umount "$root/$fs"
    done
    return 0
}
trap umount_all EXIT INT TERM
umount_all
rm -rf "$root"
# MIRROR: another Debian mirror than debootstrap's default.
debootstrap --variant=minbase bookworm "$root" ${MIRROR:-} >"$work/debootstrap.log" 2>&1 || {
    tail -n 20 "$work/debootstrap.log" >&2
    exit 1
}
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount --bind /sys "$root/sys"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

# The source as a tarball would carry it, owned by a normal user.
in_root useradd --create-home builder
mkdir -p "$root/home/builder/src/orbex-remote"
git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null |
    tar -xf - -C "$root/home/builder/src/orbex-remote"
in_root chown -R builder: /home/builder/src

started=$(date +%s)
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    build-essential dpkg-dev
in_root sh -c 'cd /home/builder/src/orbex-remote &&
    DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends ./'
echo "check-reproducible: the clean root with the build dependencies took $(($(date +%s) - started)) s"

started=$(date +%s)
if ! in_root runuser -u builder -- env HOME=/home/builder DEB_BUILD_OPTIONS="parallel=$jobs" \
    sh -c 'cd /home/builder/src/orbex-remote && dpkg-buildpackage -us -uc -b' \
    >"$work/clean-root.log" 2>&1; then
    tail -n 60 "$work/clean-root.log" >&2
    echo "check-reproducible: the build with tests failed in the clean root, see $work/clean-root.log" >&2
    exit 1
fi
echo "check-reproducible: the build with tests in the clean root took $(($(date +%s) - started)) s"

# The autopkgtests of debian/tests/control, with autopkgtest itself on this
# root as the testbed (its "null" runner), the normal user being builder.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    autopkgtest >/dev/null
in_root sh -c 'autopkgtest --user builder /home/builder/src/orbex-remote_*.deb \
    /home/builder/src/orbex-remote/ -- null' >"$work/autopkgtest.log" 2>&1 || {
    cat "$work/autopkgtest.log" >&2
    echo "check-reproducible: autopkgtest failed" >&2
    exit 1
}
tail -n 5 "$work/autopkgtest.log"
echo "check-reproducible: all checks passed"
