#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package, BUILD_FOLDER/package/kestrand_<version>_amd64.deb, from the normal
# build and the install rules (cmake/Install.cmake, cmake/Package.cmake), and checks it with
# lintian, which must report no error.
#
#     scripts/package.sh [BUILD_FOLDER]     (default: build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir="${1:-build}"

"$root/scripts/setup.sh"
# The changelog's date: the last commit's, so the same sources give the same package.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}"
configure "$dir"
build "$dir"

rm -rf "$root/$dir/package"
(cd "$root/$dir" && cpack -G DEB >/dev/null)
package="$(ls "$root/$dir"/package/kestrand_*_amd64.deb)"

# lintian says it should not run as root; the check is the same.
lintian --fail-on error --allow-root "$package"
echo "Package: $package"
