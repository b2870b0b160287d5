#!/bin/sh
# Renders the six pictures for review into docs/art:
#   <Name>-LABEL.png      2x, the bare picture
#   <Name>-LABEL-1x.png   1x, with what the program draws on it (<Name>.overlay: the start prompt,
#                         the menu, typed answers)
# usage: docs/art/render.sh LABEL [BUILD_DIR] [FONT.psf]
# The font is an uncompressed PC 8 x 16 console font, e.g.
#   zcat /usr/share/consolefonts/default8x16.psf.gz > font.psf   (Debian package console-data)
set -eu
label=${1:?usage: docs/art/render.sh LABEL [BUILD_DIR] [FONT.psf]}
build=${2:-build/default}
font=${3:-font.psf}
here=$(dirname "$0")
view="$build/tools/screenview/screenview"
for name in $("$view" --list); do
    "$view" "$name" --png "$here/$name-$label.png" --font "$font" --scale 2
    "$view" "$name" --overlay "$here/$name.overlay" --png "$here/$name-$label-1x.png" --font "$font"
done
