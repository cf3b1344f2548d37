#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a tracked source file (C++, CMake, shell, Python, the desktop
# entry, the AppStream metadata, debian/rules) lacks the licence line
#     SPDX-License-Identifier: GPL-3.0-or-later
# in its first five lines, and lists those files. The AppStream metadata is
# CC0-1.0 instead, as software centres want it (and debian/copyright says).
#
# With --add, writes the line into each of them instead: as the first line,
# or the second after a "#!" or "<?xml" line, in the file's comment style.
set -eu
cd "$(dirname "$0")/.."

# Prints the licence line FILE must carry.
spdx() {
    case $1 in
    *.metainfo.xml) echo 'SPDX-License-Identifier: CC0-1.0' ;;
    *) echo 'SPDX-License-Identifier: GPL-3.0-or-later' ;;
    esac
}
add=false
case ${1:-} in
--add) add=true ;;
"") ;;
*)
    echo "usage: $0 [--add]" >&2
    exit 2
    ;;
esac

# Prints the comment line that carries the licence in FILE.
licence_line() {
    case $1 in
    *.cpp | *.h) echo "// $(spdx "$1")" ;;
    *.xml) echo "<!-- $(spdx "$1") -->" ;;
    *) echo "# $(spdx "$1")" ;;
    esac
}

missing=0
for file in $(git ls-files -- '*.cpp' '*.h' '*CMakeLists.txt' '*.cmake' '*.sh' '*.py' \
    '*.desktop' '*.metainfo.xml' 'data/completion/*' debian/rules); do
    [ -f "$file" ] || continue
    head -n 5 "$file" | grep -q -F "$(spdx "$file")" && continue
    if ! $add; then
        echo "check-licence: $file has no '$(spdx "$file")' line" >&2
        missing=$((missing + 1))
        continue
    fi
    line=$(licence_line "$file")
    case $(head -n 1 "$file") in
    '#!'* | '<?xml'*) sed -i "1a $line" "$file" ;;
    *) sed -i "1i $line" "$file" ;;
    esac
    echo "check-licence: added the licence line to $file"
done

if [ "$missing" -gt 0 ]; then
    echo "check-licence: $missing file(s) without the licence line; scripts/check-licence.sh --add writes it" >&2
    exit 1
fi
