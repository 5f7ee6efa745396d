#!/usr/bin/env bash
# Builds and runs the whole test suite: the normal build, then the same tests under
# AddressSanitizer with UndefinedBehaviorSanitizer, then the concurrency tests under
# ThreadSanitizer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh"

echo "== Release build and tests"
configure build
build build
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAND_SANITIZER=address -DKESTRAND_COPY_PLUGINS=OFF -DKESTRAND_BUILD_BENCHMARKS=OFF
build build-asan kestrand-tests kestrand-host-test
ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$root/tests/sanitizers/lsan.supp":print_suppressions=0 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

echo "== ThreadSanitizer (concurrency and processing tests)"
configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAND_SANITIZER=thread -DKESTRAND_COPY_PLUGINS=OFF -DKESTRAND_BUILD_BENCHMARKS=OFF
build build-tsan kestrand-tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" -R '^(Concurrency|ProcessBlock|RealtimeSafety)\.'
