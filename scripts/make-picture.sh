#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the editor's background picture again: builds kestrand-picture and writes
# resources/DovizurOduze.png, its double-size rendering resources/DovizurOduzeDouble.png (for
# windows wider than 1536 pixels), and in the build folder a preview at the editor's size with
# the controls and texts sketched over it. The pictures are committed; the normal build never
# runs this.
#
#     scripts/make-picture.sh [BUILD_FOLDER]     (default: build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir="${1:-build}"

"$root/scripts/setup.sh"
configure "$dir"
build "$dir" kestrand-picture

picture="$root/resources/DovizurOduze.png"
double="$root/resources/DovizurOduzeDouble.png"
preview="$root/$dir/picture-preview.png"
"$root/$dir/tools/picture/kestrand-picture" "$picture" --preview "$preview"
"$root/$dir/tools/picture/kestrand-picture" --double "$double"

echo "Picture: $picture ($(stat -c %s "$picture") bytes)"
echo "Double size: $double ($(stat -c %s "$double") bytes)"
echo "Preview: $preview"
