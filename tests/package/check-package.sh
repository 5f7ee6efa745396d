#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian package that scripts/package.sh made, as installed: unpacked into a scratch
# root under the build folder (never the system's folders), it holds exactly the files of
# files.txt beside this script (its CLAP only when the build makes one), none naming the build
# or source folder or the builder's home; its desktop entry is valid; each console program's
# --help is what its manual page holds; and the installed LV2 and VST3 bundles and CLAP pass the
# host tests that the build's own pass (the LV2 also in the small lilv host, window included, and
# in the offline hosts, its installed description read back; both on an X display of their own).
#
#     tests/package/check-package.sh BUILD_FOLDER
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source="$(cd "$here/../.." && pwd)"
build="$(cd "$1" && pwd)"
package="$(ls "$build"/package/kestrand_*_amd64.deb)"
root="$build/package-root"
host_test="$(find "$build/tests/hosts" -name kestrand-host-test -type f -perm -u+x | head -n 1)"
clap_test="$(find "$build/tests/hosts" -name kestrand-clap-test -type f -perm -u+x | head -n 1)"
has_clap="$(grep -q '^KESTRAND_HAS_CLAP:INTERNAL=ON$' "$build/CMakeCache.txt" && echo yes || echo no)"
lv2_test="$(find "$build/tests/hosts" -name kestrand-lv2-test -type f -perm -u+x | head -n 1)"

fail() { echo "check-package: $*" >&2; exit 1; }

rm -rf "$root"
dpkg-deb -x "$package" "$root"

echo "-- files"
diff -u <(if [ "$has_clap" = yes ]; then cat "$here/files.txt"; else grep -v '^usr/lib/clap/' "$here/files.txt"; fi) \
    <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) \
    || fail "the package's files differ from files.txt (- expected, + packaged)"
for path in "$build" "$source" "${HOME:-}"; do
    [ "${#path}" -gt 1 ] || continue
    if grep -rlF -- "$path" "$root"; then fail "the files above name $path"; fi
done

echo "-- desktop entry"
desktop-file-validate "$root/usr/share/applications/kestrand.desktop"

# The unfilled block of a page written by cmake/ManPage.cmake, its roff escapes undone.
man_page_text() {
    zcat "$1" | sed -n '/^\.nf$/,/^\.fi$/p' | sed -e '1d' -e '$d' -e 's/^\\&//' -e 's/\\-/-/g' -e 's/\\e/\\/g'
}
echo "-- manual pages"
for program in kestrand-render kestrand-snapshot; do
    diff -u <("$root/usr/bin/$program" --help) <(man_page_text "$root/usr/share/man/man1/$program.1.gz") \
        || fail "$program --help differs from its manual page (- --help, + page)"
    MANWIDTH=100 man -l "$root/usr/share/man/man1/$program.1.gz" 2>&1 >/dev/null | grep . && fail "man warns about $program's page"
done

echo "-- host tests on the installed bundles"
[ -n "$host_test" ] || fail "no kestrand-host-test in $build/tests/hosts"
[ -n "$lv2_test" ] || fail "no kestrand-lv2-test in $build/tests/hosts"
installed=(KESTRAND_VST3_BUNDLE="$root/usr/lib/vst3/Kestrand.vst3" KESTRAND_LV2_BUNDLE="$root/usr/lib/lv2/Kestrand.lv2")
# The host test must take the bundles it is given: a missing one fails it.
for format in VST3 LV2; do
    if env "KESTRAND_${format}_BUNDLE=$root/missing/Kestrand.${format,,}" "$host_test" \
        --gtest_filter="Bundles/HostTest.ListsTheNineParametersInOrder/$format" >/dev/null 2>&1; then
        fail "the host test passed on a missing bundle: it does not take KESTRAND_${format}_BUNDLE"
    fi
done
env "${installed[@]}" "$source/tests/hosts/with-display.sh" "$host_test" --gtest_filter='Bundles/*' --gtest_brief=1
env "${installed[@]}" "$source/tests/hosts/with-display.sh" "$lv2_test" --gtest_brief=1
if [ "$has_clap" = yes ]; then
    [ -n "$clap_test" ] || fail "no kestrand-clap-test in $build/tests/hosts"
    KESTRAND_CLAP_PLUGIN="$root/missing/Kestrand.clap" "$clap_test" --gtest_filter='ClapFactory.*' >/dev/null 2>&1 \
        && fail "the CLAP test passed on a missing plug-in: it does not take KESTRAND_CLAP_PLUGIN"
    KESTRAND_CLAP_PLUGIN="$root/usr/lib/clap/Kestrand.clap" "$clap_test" --gtest_brief=1
fi
echo "package checked: $package"
