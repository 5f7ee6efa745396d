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

# CPack gives a package maintainer scripts that call ldconfig when it holds an ELF shared object
# one folder below /usr/lib, as the CLAP in /usr/lib/clap is. A plug-in is no library that
# ldconfig looks after, and calling it is all those scripts do: they are taken out again.
unpacked="$root/$dir/package/unpacked"
rm -rf "$unpacked"
dpkg-deb -R "$package" "$unpacked"
if [ -f "$unpacked/DEBIAN/postinst" ] || [ -f "$unpacked/DEBIAN/postrm" ]; then
    rm -f "$unpacked/DEBIAN/postinst" "$unpacked/DEBIAN/postrm"
    dpkg-deb --root-owner-group -b "$unpacked" "$package" >/dev/null
fi
rm -rf "$unpacked"

# lintian says it should not run as root; the check is the same.
lintian --fail-on error --allow-root "$package"
echo "Package: $package"
