#!/bin/sh
# Builds the Debian package in BUILD_DIR (default: build) and checks it the way
# Debian's own tools see it:
# - unpacked, it holds exactly the files in data/package-files.txt, and each
#   icon has its folder's size;
# - its dependencies, computed from the binaries, name the Qt 6 libraries;
# - the .desktop entry and the AppStream metainfo validate, with the entry
#   the metainfo launches;
# - each manual page renders without warnings and names every option the
#   command's --help lists, and so does each bash completion;
# - lintian finds no error (its warnings are printed and let pass);
# - apt, simulating, finds everything it needs to install it.
# A real install would change this machine's packages, so the unpacked tree
# stands in for an installed one.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}

failures=0
fail() {
    echo "check-package: $*" >&2
    failures=$((failures + 1))
}

rm -f "$build"/orbex-remote_*.deb
cmake --build "$build" --target package
deb=$(ls "$build"/orbex-remote_*.deb)
echo "check-package: $deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

# Files: nothing missing, nothing unexpected.
grep -v -e '^#' -e '^$' data/package-files.txt | sort >"$root.expected"
(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$root.actual"
if ! diff -u "$root.expected" "$root.actual" >"$root.diff"; then
    fail "package files differ from data/package-files.txt (- missing, + unexpected):"
    grep '^[-+][^-+]' "$root.diff" >&2
fi
rm -f "$root.expected" "$root.actual" "$root.diff"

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

for desktop in "$root"/usr/share/applications/*.desktop; do
    desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
done
# The whole tree, so that the metadata's launchable must be there too.
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"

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

for program in "$root"/usr/bin/*; do
    name=$(basename "$program")
    page="$root/usr/share/man/man1/$name.1.gz"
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
    completion="$root/usr/share/bash-completion/completions/$name"
    offered=""
    [ -f "$completion" ] && offered=$(completed_options "$completion" "$name")
    for option in $options; do
        echo "$text" | grep -q -e "$option\b" || fail "$name.1 does not mention $option"
        if [ -f "$completion" ]; then
            echo "$offered" | grep -q -x -e "$option" || fail "completion of $name does not offer $option"
        fi
    done
done

# Lintian: errors fail; warnings stay visible in the log.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

apt-get install --simulate "$(realpath "$deb")" | grep -q '^Inst orbex-remote ' ||
    fail "apt cannot install the package"

if [ "$failures" -gt 0 ]; then
    echo "check-package: $failures problem(s)" >&2
    exit 1
fi
echo "check-package: all checks passed"
