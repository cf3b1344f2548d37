#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package once with dpkg-buildpackage and checks it the way
# Debian's own tools see it:
# - each source file carries its licence line (scripts/check-licence.sh);
# - debian/changelog's upstream version is the one CMakeLists.txt gives the
#   program;
# - the compiler and linker ran with dpkg-buildflags' hardening flags (blhc on
#   the verbose build log), every program is a PIE with BIND_NOW and carries
#   no RUNPATH, and lintian finds no error and no hardening tag but
#   hardening-no-fortify-functions (see the README's Install section);
# - each icon has its folder's size;
# - its dependencies, computed from the binaries, name the Qt 6 libraries;
#   orbexd's name Qt Core but neither Qt Gui nor Qt Widgets;
# - the orbexd package holds the program, its system and user units, its
#   system user (sysusers.d, made by the postinst), the adapters' drivers to
#   load at boot and the example configuration as a conffile, and the system
#   unit rates an exposure of at most 3.0 (systemd-analyze security);
# - the .desktop entry and the AppStream metadata validate, with the entry
#   the metainfo launches, with and without the network check;
# - each manual page renders without warnings and names every option the
#   command's --help lists, and so does each bash completion;
# - the user's README.Debian is where the manual page and the first-start
#   bar send users;
# - apt, simulating, finds everything it needs to install it.
# The package build skips the test suite (DEB_BUILD_OPTIONS=nocheck), which
# the test command runs on its own; that two builds give the same packages,
# and the build with its tests in a clean root, are
# scripts/check-reproducible.sh's (before a release). Everything goes to
# BUILD_DIR/package (BUILD_DIR: default build): the copy of the source tree,
# its build log and the packages beside them.
# A real install would change this machine's packages, so the unpacked tree
# stands in for an installed one.
set -eu
cd "$(dirname "$0")/.."
work=${1:-build}/package

failures=0
fail() {
    echo "check-package: $*" >&2
    failures=$((failures + 1))
}

scripts/check-licence.sh || fail "source files without the licence line"

product_version=$(sed -n 's/^set(ORBEX_PRODUCT_VERSION "\(.*\)")$/\1/p' CMakeLists.txt)
upstream_version=$(dpkg-parsechangelog -S Version | sed 's/^[0-9]*://; s/-[^-]*$//')
[ "$upstream_version" = "$product_version" ] ||
    fail "debian/changelog's upstream version is $upstream_version, CMakeLists.txt's $product_version"

DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" scripts/build-package.sh "$work" deb
deb=$(ls "$work"/deb/orbex-remote_*.deb)
service_deb=$(ls "$work"/deb/orbexd_*.deb)
echo "check-package: $deb $service_deb"
for package in orbex-remote orbexd; do
    ls "$work"/deb/"$package"-dbgsym_*.deb >/dev/null 2>&1 || fail "no $package-dbgsym package"
done

# GCC builds position-independent executables by default here, which blhc
# cannot see in the log: its PIE lines are left to the check of the binaries
# below; any other missing flag fails.
missing_flags=$(blhc --all "$work/deb.log" 2>&1 |
    grep -v -e '^CXXFLAGS missing (-fPIE):' -e '^LDFLAGS missing (-fPIE -pie):' || true)
if [ -n "$missing_flags" ]; then
    echo "$missing_flags" >&2
    fail "blhc: build flags missing (see above)"
fi

root=$(mktemp -d)
service_root=$(mktemp -d)
trap 'rm -rf "$root" "$service_root"' EXIT
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$service_deb" "$service_root"
programs="$(ls "$root"/usr/bin/* "$service_root"/usr/bin/*)"

# Every program is a position-independent executable bound at load time,
# and finds its libraries where the system keeps them.
for program in $programs; do
    readelf -d "$program" | grep -q 'Flags: NOW PIE' ||
        fail "$(basename "$program") is not a PIE with BIND_NOW"
    if readelf -d "$program" | grep -E '\((RUNPATH|RPATH)\)'; then
        fail "$(basename "$program") carries a RUNPATH"
    fi
done

# Each icon has the size its theme folder names.
for icon in "$root"/usr/share/icons/hicolor/*x*/apps/*.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    file "$icon" | grep -q ": PNG image data, ${size%x*} x ${size#*x}," ||
        fail "${icon#"$root"/} is not a $size PNG"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "check-package: Depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6; do
    echo "$depends" | grep -q "\b$lib\b" || fail "Depends does not name $lib"
done
dpkg-deb -f "$deb" Suggests | grep -q '\borbexd\b' || fail "orbex-remote does not suggest orbexd"
service_depends=$(dpkg-deb -f "$service_deb" Depends)
echo "check-package: orbexd Depends: $service_depends"
echo "$service_depends" | grep -q '\blibqt6core6\b' || fail "orbexd's Depends does not name libqt6core6"
if echo "$service_depends" | grep -E '\blibqt6(gui|widgets)6\b'; then
    fail "orbexd depends on Qt Gui or Qt Widgets"
fi

# The service: its units, user and drivers where systemd looks for them, the
# user made before the unit starts, the configuration kept across upgrades.
for file in lib/systemd/system/orbexd.service usr/lib/systemd/user/orbexd.service \
    usr/lib/sysusers.d/orbexd.conf usr/lib/modules-load.d/orbexd.conf etc/orbexd/orbexd.conf; do
    [ -f "$service_root/$file" ] || fail "orbexd holds no /$file"
done
dpkg-deb -I "$service_deb" conffiles 2>/dev/null | grep -q -x /etc/orbexd/orbexd.conf ||
    fail "/etc/orbexd/orbexd.conf is not a conffile"
# The postinst makes the user before it starts the system unit.
postinst=$(dpkg-deb -I "$service_deb" postinst 2>/dev/null || true)
made=$(echo "$postinst" | grep -n 'systemd-sysusers.* orbexd\.conf' | cut -d: -f1 | head -n 1)
started=$(echo "$postinst" | grep -n "deb-systemd-invoke .*'orbexd.service'" | cut -d: -f1 | head -n 1)
[ -n "$made" ] || fail "orbexd's postinst does not make its user"
[ -n "$started" ] || fail "orbexd's postinst does not start orbexd.service"
[ -z "$made" ] || [ -z "$started" ] || [ "$made" -lt "$started" ] ||
    fail "orbexd's postinst starts orbexd.service before it makes its user"
echo "$postinst" | grep -q "deb-systemd-helper enable 'orbexd.service'" ||
    fail "orbexd's postinst does not enable orbexd.service"
# A unit file's unknown keys are ignored by systemd with a warning only: any
# warning fails here, and so does an exposure above 3.0.
unit="$service_root/lib/systemd/system/orbexd.service"
if ! exposure=$(systemd-analyze security --offline=yes --threshold=30 "$unit" 2>"$service_root.warnings"); then
    fail "orbexd.service: exposure above 3.0"
fi
echo "$exposure" | tail -n 1
if [ -s "$service_root.warnings" ]; then
    cat "$service_root.warnings" >&2
    fail "orbexd.service: systemd-analyze warns (see above)"
fi
rm -f "$service_root.warnings"

for desktop in "$root"/usr/share/applications/*.desktop; do
    desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
done
# The whole tree, so that the metadata's launchable must be there too.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
# With the network check too: it names no address that could fail it.
appstreamcli validate "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"

# Prints the long options that the completion script FILE offers for COMMAND
# after "--".
completed_options() {
    bash -c '
        . /usr/share/bash-completion/bash_completion
        . "$1"
        command=$2
        function=$(complete -p "$command" | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
        COMP_WORDS=("$command" --)
        COMP_CWORD=1
        COMP_LINE="$command --"
        COMP_POINT=${#COMP_LINE}
        "$function" "$command" -- "$command"
        printf "%s\n" "${COMPREPLY[@]}"
    ' sh "$1" "$2"
}

for program in $programs; do
    name=$(basename "$program")
    tree=${program%/usr/bin/*}
    page="$tree/usr/share/man/man1/$name.1.gz"
    if [ ! -f "$page" ]; then
        fail "no manual page for $name"
        continue
    fi
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $name.1: $warnings"

    options=$(QT_QPA_PLATFORM=offscreen "$program" --help 2>/dev/null | grep -o -e '--[a-z][a-z-]*' | sort -u)
    [ -n "$options" ] || fail "$name --help lists no option"
    text=$(LC_ALL=C MANWIDTH=1000 man -l "$page" 2>/dev/null)
    completion="$tree/usr/share/bash-completion/completions/$name"
    offered=""
    [ -f "$completion" ] && offered=$(completed_options "$completion" "$name")
    for option in $options; do
        echo "$text" | grep -q -e "$option\b" || fail "$name.1 does not mention $option"
        if [ -f "$completion" ]; then
            echo "$offered" | grep -q -x -e "$option" || fail "completion of $name does not offer $option"
        fi
    done
done

# The documentation the manual page points to, uncompressed where the
# first-start bar names it.
for doc in README.Debian examples/99-orbex-remote.rules; do
    [ -f "$root/usr/share/doc/orbex-remote/$doc" ] || fail "no /usr/share/doc/orbex-remote/$doc"
    LC_ALL=C MANWIDTH=1000 man -l "$root/usr/share/man/man1/orbex-remote.1.gz" 2>/dev/null |
        grep -q -F "/usr/share/doc/orbex-remote/$doc" ||
        fail "orbex-remote.1 does not name $doc"
done
grep -q -a -F '/usr/share/doc/orbex-remote/README.Debian' "$root/usr/bin/orbex-remote" ||
    fail "the first-start bar does not name README.Debian"

# Lintian: errors fail, and so does any hardening tag but
# hardening-no-fortify-functions, which only says that no call in the binary
# was one that _FORTIFY_SOURCE rewrites. Warnings stay visible in the log.
lintian --fail-on error --tag-display-limit 0 "$work"/deb/*.changes >"$root.lintian" ||
    fail "lintian reports errors"
cat "$root.lintian"
if grep -E ' hardening-' "$root.lintian" | grep -v -q ' hardening-no-fortify-functions '; then
    fail "lintian reports hardening tags"
fi
rm -f "$root.lintian"

installed=$(apt-get install --simulate "$(realpath "$deb")" "$(realpath "$service_deb")")
for package in orbex-remote orbexd; do
    echo "$installed" | grep -q "^Inst $package " || fail "apt cannot install $package"
done

if [ "$failures" -gt 0 ]; then
    echo "check-package: $failures problem(s)" >&2
    exit 1
fi
echo "check-package: all checks passed"
