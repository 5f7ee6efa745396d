# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the build and test scripts: where builds go and how they are configured.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$root"
jobs="$(nproc)"

# configure DIR [cmake options...]: configures a Ninja build folder once, then reuses it.
configure() {
    local dir="$1"; shift
    cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
}

# build DIR [targets...]
build() {
    local dir="$1"; shift
    local targets=()
    for target in "$@"; do targets+=(--target "$target"); done
    cmake --build "$root/$dir" --parallel "$jobs" "${targets[@]}"
}
