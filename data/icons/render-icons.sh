#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the program's icon (run from this directory after changing an SVG;
# needs rsvg-convert from librsvg2-bin): one PNG per size of the hicolor
# theme, and the window icon the program carries. The small sizes have their
# own drawings on the pixel grid (orbex-remote-SIZE.svg); the others are
# scaled from orbex-remote.svg.
set -eu
for size in 16 22 24 32 48 64 128 256; do
    drawing=orbex-remote-$size.svg
    [ -f "$drawing" ] || drawing=orbex-remote.svg
    rsvg-convert -w "$size" -h "$size" "$drawing" -o "orbex-remote-$size.png"
done
cp orbex-remote-64.png ../../ui/resources/icons/orbex-remote.png
