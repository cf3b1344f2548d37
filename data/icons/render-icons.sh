#!/bin/sh
# Renders the program's icon from orbex-remote.svg (run from this directory
# after changing the SVG; needs rsvg-convert from librsvg2-bin): one PNG per
# size of the hicolor theme, and the window icon the program carries.
set -eu
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" orbex-remote.svg -o "orbex-remote-$size.png"
done
cp orbex-remote-64.png ../../ui/resources/icons/orbex-remote.png
