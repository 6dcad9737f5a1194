#!/bin/sh
# Sets up, builds and runs the tests, in stages, each with a heading and its
# time. Usage: scripts/test.sh [STAGE...]; without a stage, all of them (what
# CI runs). Every test runs once, in the build that shows most of it:
#   setup         what building and testing need (scripts/setup.sh --tests);
#                 always first
#   format        the sources keep the style of .clang-format
#   null          the null flavour (build-null/): the launcher and the bridge
#                 library link against a platform with no back end, and the
#                 launcher ends with status 1, saying why
#   instrumented  one clang build with AddressSanitizer and
#                 UndefinedBehaviorSanitizer (build-instrumented/): the unit
#                 tests, the end-to-end tests on the stub runtime and the
#                 bridge library's JNI tests; it also builds the fuzz targets
#   tsan          ThreadSanitizer over the bridge library's hand-off between
#                 threads (build-tsan/, that one test)
#   cocoa         the Cocoa back end against GNUstep (build-cocoa/): the
#                 platform's unit tests, the launcher's end-to-end tests and
#                 the bridge library's JNI and panel tests
#   tests         the optimized build (build-tests/): the real JVM, the bundle
#                 tool, the packages, the launcher as shipped, the AppImage
#                 runtime and the demo's AppImage on Debian 13, 12 and 11
#   fuzz          every fuzz target for FUZZ_SECONDS (10) from its corpus
#   fresh         the README's commands on a fresh minimal Debian 12, as a
#                 normal user with sudo and no locale (tests/fresh/)
#   quick         the developer's loop, only when named: an unoptimized build
#                 (build-quick/) and the tests that need no real JVM, display
#                 or package
# leftovers, always last, fails the run when the tests left files in their
# temporary folder. A compiler warning, a source off the format or a failed
# test or fuzz target fails it too. At the end: each stage's time and the
# labels it ran, the skipped tests with their reasons, and the counts.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

all_stages="format null instrumented tsan cocoa tests fuzz fresh"
stages=${*:-$all_stages}
for name in $stages; do
  case " $all_stages quick " in
  *" $name "*) ;;
  *)
    echo "usage: $0 [STAGE...], the stages: $all_stages quick" >&2
    exit 2
    ;;
  esac
done

# The tests' own temporary folder, open to the unprivileged user that some
# tests run as, checked for leftovers at the end. A "-" in its name, as
# users' folders have: a JDK is judged by what it is, not by its path.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/javabundle-tests.XXXXXX")
chmod 755 "$scratch"
results="$scratch/.results"
mkdir "$results"
# The JVM keeps its performance data in /tmp/hsperfdata_USER, whatever
# TMPDIR says; when this run made that folder, it goes again once empty.
perfdata="/tmp/hsperfdata_$(id -un)"
if [ -e "$perfdata" ]; then perfdata=""; fi
trap 'rm -rf "$scratch"; if [ -n "$perfdata" ]; then rmdir "$perfdata" 2>/dev/null || true; fi' EXIT

# GNUstep's own folder in /tmp, when no program of this run made it.
gnustep_before=$(ls -d /tmp/GNUstepSecure"$(id -u)" 2>/dev/null || true)
failed_stages=""
summary=""
ran=""
started=$(date +%s)

seconds_since() {
  echo $(($(date +%s) - $1))
}

minutes() {
  printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

# stage NAME COMMAND...: runs the command under a heading and notes its time
# and result; a failed stage fails the run but the others still run.
stage() {
  name=$1
  shift
  printf '\n=== %s\n' "$name"
  stage_start=$(date +%s)
  if "$@"; then
    result=ok
  else
    result=FAILED
    failed_stages="$failed_stages $name"
  fi
  took=$(seconds_since "$stage_start")
  printf '=== %s: %s in %s\n' "$name" "$result" "$(minutes "$took")"
  summary="$summary$(printf '  %-13s %6s  %s' "$name" "$(minutes "$took")" "$result")
"
}

format_check() {
  cd "$root" && git ls-files -z '*.c' '*.h' '*.cpp' '*.hpp' '*.mm' | xargs -0 clang-format --dry-run -Werror
}

# build PRESET: configures and builds the preset's folder.
build() {
  cmake --preset "$1" --log-level=WARNING >/dev/null && cmake --build --preset "$1" -j "$jobs"
}

# labels PRESET: the label sets of the tests the preset runs, with a count
# each, as "unit 235, e2e 183".
labels() {
  (cd "$root" && ctest --preset "$1" -N --show-only=json-v1 2>/dev/null) | awk '
    /"name" : "LABELS"/ { reading = 1; set = ""; next }
    reading && /^ *"[^"]*",? *$/ { gsub(/[ ",]/, ""); set = set (set == "" ? "" : ";") $0 }
    reading && /\]/ { count[set]++; if (!(set in seen)) { seen[set] = 1; order[++n] = set }; reading = 0 }
    END { for (i = 1; i <= n; i++) printf "%s%s %d", (i > 1 ? ", " : ""), order[i], count[order[i]] }'
}

# run_tests PRESET: builds the preset and runs its tests, their results kept
# for the closing count and their labels for the closing list.
run_tests() {
  preset=$1
  build "$preset" || return 1
  ran="$ran$(printf '  %-13s %s' "$preset" "$(labels "$preset")")
"
  (cd "$root" && TMPDIR="$scratch" ctest --preset "$preset" -j "$jobs" --output-junit "$results/$preset.xml")
}

# GNUstep keeps message ports and the list of launched applications in TEMP
# (else in a folder of its own in /tmp): here a private folder, removed with
# what GNUstep left in it.
cocoa() {
  gnustep_temporary="$scratch/.gnustep"
  mkdir -m 700 "$gnustep_temporary"
  TEMP="$gnustep_temporary" run_tests cocoa
  status=$?
  rm -rf "$gnustep_temporary"
  return $status
}

# The null flavour's launcher, which nothing can start, runs once: it must
# fail as a launch fails, with a message and status 1.
null_flavour() {
  build null || return 1
  status=0
  message=$("$root/build-null/launcher/launcher" 2>&1 >/dev/null) || status=$?
  if [ "$status" -ne 1 ] || ! printf '%s\n' "$message" | grep -q 'is not supported'; then
    echo "the null flavour's launcher ended with status $status, saying: $message" >&2
    return 1
  fi
}

fuzz() {
  TMPDIR="$scratch" FUZZ_RESULTS="$results/fuzz.txt" "$root/fuzz/run.sh"
}

# The fresh machine's root lies in the run's temporary folder; the script
# removes it, as root, whatever happens.
fresh() {
  mkdir "$scratch/fresh"
  status=0
  "$root/tests/fresh/fresh_machine.sh" "$scratch/fresh" "$results/fresh.xml" || status=$?
  rm -rf "$scratch/fresh"
  return $status
}

leftovers() {
  found=$(find "$scratch" -mindepth 1 -maxdepth 1 ! -name .results)
  if [ -e /tmp/GNUstepSecure"$(id -u)" ] && [ -z "$gnustep_before" ]; then
    found="$found /tmp/GNUstepSecure$(id -u)"
  fi
  [ -z "$found" ] && return 0
  echo "the tests left these behind in the temporary folder:" >&2
  echo "$found" >&2
  return 1
}

stage setup "$root/scripts/setup.sh" --tests
for name in $stages; do
  case $name in
  format) stage format format_check ;;
  null) stage null null_flavour ;;
  cocoa) stage cocoa cocoa ;;
  fuzz) stage fuzz fuzz ;;
  fresh) stage fresh fresh ;;
  *) stage "$name" run_tests "$name" ;;
  esac
done
stage leftovers leftovers

# The skipped tests, each with the reason it gave: GoogleTest's message
# after "Skipped", or the last line a script printed.
skipped=$(cat "$results"/*.xml 2>/dev/null | awk '
  function unescape(text) {
    gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&quot;/, "\"", text); gsub(/&apos;/, "\047", text)
    gsub(/&amp;/, "\\&", text)
    return text
  }
  /<testcase / {
    skipping = ($0 ~ /status="notrun"/ || $0 ~ /status="disabled"/)
    match($0, /name="[^"]*"/)
    test = unescape(substr($0, RSTART + 6, RLENGTH - 7))
    reason = ""; last = ""; after_skip = 0; reading = 0
    next
  }
  skipping && /<system-out>/ { reading = 1; sub(/.*<system-out>/, "") }
  skipping && reading {
    line = $0
    sub(/<\/system-out>.*/, "", line)
    if (after_skip && reason == "" && line != "") reason = line
    if (line ~ /: Skipped$/) after_skip = 1
    if (line != "" && line !~ /^\[  SKIPPED \]/) last = line
  }
  skipping && /<\/system-out>/ { reading = 0 }
  skipping && /<\/testcase>/ {
    if (reason == "") reason = last
    printf "  %s: %s\n", test, unescape(reason)
    skipping = 0
  }')

count() {
  # The attribute $1 of every test suite, added up.
  cat "$results"/*.xml 2>/dev/null | sed -n "s/^[[:space:]]*$1=\"\\([0-9]*\\)\".*/\\1/p" | awk '{ n += $1 } END { print n + 0 }'
}
total=$(count tests)
failures=$(count failures)
skips=$(($(count skipped) + $(count disabled)))
fuzz_passed=0
fuzz_failed=0
if [ -f "$results/fuzz.txt" ]; then
  fuzz_passed=$(grep -c ' ok$' "$results/fuzz.txt" || true)
  fuzz_failed=$(grep -vc ' ok$' "$results/fuzz.txt" || true)
fi

printf '\n=== summary\n%s' "$summary"
printf '  %-13s %6s\n' total "$(minutes "$(seconds_since "$started")")"
if [ -n "$ran" ]; then
  printf 'labels run:\n%s' "$ran"
fi
if [ -n "$skipped" ]; then
  printf 'skipped:\n%s\n' "$skipped"
fi
printf '%d passed, %d failed, %d skipped\n' $((total - failures - skips + fuzz_passed)) $((failures + fuzz_failed)) "$skips"
if [ -n "$failed_stages" ]; then
  echo "failed stages:$failed_stages" >&2
  exit 1
fi
