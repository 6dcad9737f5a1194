#!/bin/sh
# Sets up, builds, and runs every test: the unit tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, the bridge library's thread hand-off under
# ThreadSanitizer, then all tests on the normal build, then
# the fuzz targets for a few seconds each (fuzz/run.sh). A source
# off the project's format, a compiler warning, or a file that the tests leave
# in the temporary folder fails the run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --tests

# The sources keep the style of .clang-format.
(cd "$root" && git ls-files -z '*.c' '*.h' '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run -Werror)

# The tests' own temporary folder, open to the unprivileged user that some
# tests run as, checked for leftovers at the end. No "-" in its name: the
# launcher reads a JDK's version after the first "-" of its path.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/javabundle_tests.XXXXXX")
chmod 755 "$scratch"
# The JVM keeps its performance data in /tmp/hsperfdata_USER, whatever
# TMPDIR says; when this run made that folder, it goes again once empty.
perfdata="/tmp/hsperfdata_$(id -un)"
if [ -e "$perfdata" ]; then perfdata=""; fi
trap 'rm -rf "$scratch"; if [ -n "$perfdata" ]; then rmdir "$perfdata" 2>/dev/null || true; fi' EXIT

# Instrumented: the unit tests, the end-to-end tests on the stub runtime (the
# real JVM does not run inside an instrumented launcher) and the bridge
# library's JNI tests.
BUILD_DIR="$root/build-asan" "$root/scripts/build.sh" -DSANITIZE=ON -DBUILD_TESTING=ON -DWARNINGS_AS_ERRORS=ON
TMPDIR="$scratch" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0" \
  ctest --test-dir "$root/build-asan" -L 'unit|e2e|jni' -LE jvm --output-on-failure -j "$(nproc)"

# ThreadSanitizer over the bridge library's hand-off between the calling
# threads and its UI thread: only the test that drives it, in a build of its own.
BUILD_DIR="$root/build-tsan" TARGET=dialog_handoff_test "$root/scripts/build.sh" -DTHREAD_SANITIZE=ON \
  -DBUILD_TESTING=ON -DWARNINGS_AS_ERRORS=ON
TMPDIR="$scratch" TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$root/build-tsan" -L tsan --output-on-failure

BUILD_DIR="$root/build-tests" "$root/scripts/build.sh" -DBUILD_TESTING=ON -DWARNINGS_AS_ERRORS=ON
TMPDIR="$scratch" ctest --test-dir "$root/build-tests" --output-on-failure -j "$(nproc)"

# Every reader of outside input, fuzzed for a few seconds from its seed
# corpus (a clang build of its own in build-fuzz/).
TMPDIR="$scratch" "$root/fuzz/run.sh"

leftovers=$(find "$scratch" -mindepth 1 -maxdepth 1)
if [ -n "$leftovers" ]; then
  echo "test: the tests left these behind in the temporary folder:" >&2
  echo "$leftovers" >&2
  exit 1
fi
