#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the code is formatted as .clang-format describes and every source file names its
# licence, then builds and runs the whole test suite: the normal build (its tests include the
# host torture tests, the LV2 bundle in jalv and the Standalone on a JACK server, both bundles
# in Ardour 7, and the CLAP in the project's own CLAP host and in clap-info) and its Debian
# package, checked by lintian and as installed into a scratch root; the engine's
# bit-identity tests without compiler vector extensions; the normal build again with Clang, on
# a JUCE source tree when one is given; then the same tests under AddressSanitizer with
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, and every fuzz target
# for a bounded time.
#
#   KESTRAND_JUCE_SOURCE    a JUCE source tree (such as JUCE 8) for the Clang build instead of
#                           the installed JUCE
#   KESTRAND_CLAP_SOURCE    a clap-juce-extensions tree to build the CLAP with (in the normal,
#                           Clang and AddressSanitizer builds); without it the CLAP is skipped
#   KESTRAND_CLAP_INFO_SOURCE  a clap-info tree, built in the normal build to check the CLAP with
#   KESTRAND_FUZZ_SECONDS   seconds of fuzzing for all targets together (default 60; 0 builds
#                           the fuzz targets and replays their corpora only)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

fuzz_seconds="${KESTRAND_FUZZ_SECONDS:-60}"
[[ "$fuzz_seconds" =~ ^[0-9]+$ ]] || { echo "KESTRAND_FUZZ_SECONDS must be a whole number of seconds" >&2; exit 2; }
fuzz_targets=(kestrand-fuzz-state-block kestrand-fuzz-state-xml kestrand-fuzz-preset-file kestrand-fuzz-parameter-text)

# stage NAME: starts a stage; the time each took is listed at the end.
stage_names=()
stage_starts=()
stage() {
    echo "== $1"
    stage_names+=("$1")
    stage_starts+=("$SECONDS")
}
report_times() {
    stage_starts+=("$SECONDS")
    echo "== Time per stage"
    for i in "${!stage_names[@]}"; do
        printf '%6d s  %s\n' $((stage_starts[i + 1] - stage_starts[i])) "${stage_names[i]}"
    done
    printf '%6d s  in all\n' "$SECONDS"
}
trap report_times EXIT

stage "Set-up"
"$root/scripts/setup.sh"

stage "Code format and licence lines"
# Every C and C++ source as .clang-format describes it, and every source file (code, build
# description, script) opening with its licence line.
git -C "$root" ls-files -z '*.cpp' '*.h' '*.c' | (cd "$root" && xargs -0 clang-format-14 --dry-run --Werror)
unlicensed=$(cd "$root" && git ls-files '*.cpp' '*.h' '*.c' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' '*.sh' '*.lua' '.ci/run' |
    while read -r file; do head -n 2 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$file"; done)
[ -z "$unlicensed" ] || { echo "no SPDX licence line at the top of:" >&2; echo "$unlicensed" >&2; exit 1; }
echo "formatted as .clang-format describes; every source file names its licence"

# The CLAP's wrapper for the builds that make and test the CLAP, and clap-info for the normal
# one; given every time, so that a build folder follows the environment.
clap=(-DKESTRAND_CLAP_SOURCE="${KESTRAND_CLAP_SOURCE:-}")

stage "Release build and tests"
configure build "${clap[@]}" -DKESTRAND_CLAP_INFO_SOURCE="${KESTRAND_CLAP_INFO_SOURCE:-}"
build build
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

stage "Debian package (from the release build)"
"$root/scripts/package.sh" build
"$root/tests/package/check-package.sh" "$root/build"

stage "Engine without compiler vector extensions (bit identity)"
configure build-portable -DKESTRAND_VECTOR_EXTENSIONS=OFF -DKESTRAND_COPY_PLUGINS=OFF -DKESTRAND_BUILD_BENCHMARKS=OFF
build build-portable kestrand-engine-tests
ctest --test-dir "$root/build-portable" --output-on-failure -j "$jobs" -R '^(Engine|EngineLanes|Lanes/EngineReference)\.'

# One build covers the second compiler and the other JUCE: Clang on the JUCE source tree when
# one is given (CI gives JUCE 8), on the installed JUCE otherwise.
stage "Clang build and tests${KESTRAND_JUCE_SOURCE:+ on the JUCE source tree}"
if [ -n "${KESTRAND_JUCE_SOURCE:-}" ]; then
    echo "JUCE from $KESTRAND_JUCE_SOURCE"
    clang_build=build-clang-juce-source
    juce=(-DKESTRAND_JUCE_SOURCE="$KESTRAND_JUCE_SOURCE")
else
    echo "JUCE from the installed package (set KESTRAND_JUCE_SOURCE to a JUCE source tree, such as JUCE 8, to build on it)"
    clang_build=build-clang
    juce=()
fi
configure "$clang_build" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${juce[@]}" "${clap[@]}" \
    -DKESTRAND_COPY_PLUGINS=OFF -DKESTRAND_BUILD_BENCHMARKS=OFF
build "$clang_build"
ctest --test-dir "$root/$clang_build" --output-on-failure -j "$jobs"

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAND_SANITIZER=address "${clap[@]}" -DKESTRAND_COPY_PLUGINS=OFF -DKESTRAND_BUILD_BENCHMARKS=OFF
asan_targets=(kestrand-engine-tests kestrand-tests kestrand-host-test kestrand-lv2-test)
[ -z "${KESTRAND_CLAP_SOURCE:-}" ] || asan_targets+=(kestrand-clap-test)
build build-asan "${asan_targets[@]}"
ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$root/tests/sanitizers/lsan.supp":print_suppressions=0 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

stage "ThreadSanitizer (concurrency, processing and torture tests, the LV2 and its window in the lilv host)"
configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAND_SANITIZER=thread -DKESTRAND_COPY_PLUGINS=OFF -DKESTRAND_BUILD_BENCHMARKS=OFF
build build-tsan kestrand-tests kestrand-lv2-test
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" -R '^(Concurrency|ProcessBlock|RealtimeSafety|ProcessorTorture|Lv2Bundle|Lv2Ui)\.'

stage "Fuzzing ($fuzz_seconds s)"
configure build-fuzz -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRAND_FUZZ=ON -DKESTRAND_BUILD_TESTS=OFF -DKESTRAND_BUILD_BENCHMARKS=OFF -DKESTRAND_COPY_PLUGINS=OFF
build build-fuzz "${fuzz_targets[@]}"

# All targets at once, each from its seed corpus (the inputs that once found a fault
# included) into a working corpus of its own; new inputs never land in the source tree.
pids=()
for target in "${fuzz_targets[@]}"; do
    mkdir -p "$root/build-fuzz/corpus/$target" "$root/build-fuzz/artifacts"
    "$root/build-fuzz/fuzz/$target" "$root/build-fuzz/corpus/$target" "$root/fuzz/corpus/$target" \
        -dict="$root/fuzz/kestrand.dict" -max_total_time="$fuzz_seconds" -runs="$([ "$fuzz_seconds" -eq 0 ] && echo 0 || echo -1)" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$root/build-fuzz/artifacts/$target-" >"$root/build-fuzz/$target.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!fuzz_targets[@]}"; do
    log="$root/build-fuzz/${fuzz_targets[i]}.log"
    if wait "${pids[i]}"; then
        echo "${fuzz_targets[i]}: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0) runs, no finding"
    else
        failed=1
        echo "${fuzz_targets[i]} FAILED (input kept in build-fuzz/artifacts/):" >&2
        tail -n 40 "$log" >&2
    fi
done
[ "$failed" -eq 0 ]
