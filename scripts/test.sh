#!/bin/sh
# Sets up, builds, and runs every test: the unit tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, then all tests on the normal build.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

BUILD_DIR="$root/build-asan" "$root/scripts/build.sh" -DSANITIZE=ON -DBUILD_TESTING=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" -L unit --output-on-failure -j "$(nproc)"

BUILD_DIR="$root/build" "$root/scripts/build.sh" -DBUILD_TESTING=ON
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
