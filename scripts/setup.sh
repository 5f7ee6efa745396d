#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Kestrand needs. Idempotent and quiet when everything is there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source lv2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core fonts-manrope
    clang-14 libclang-rt-14-dev clang-format-14
    jalv jackd2 libjack-jackd2-dev lv2file lilv-utils liblilv-dev ecasound xvfb x11-utils libxtst-dev
    ardour
    dpkg-dev lintian desktop-file-utils man-db
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# jackd2 asks whether to allow real-time scheduling; without a terminal it takes the default (no).
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
