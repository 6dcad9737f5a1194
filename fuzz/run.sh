#!/bin/sh
# Builds the fuzz targets in the instrumented clang build
# (build-instrumented/, the preset of that name) and runs each over a copy of
# its seed corpus, with its dictionary.
#
#   fuzz/run.sh [TARGET]...                 10 seconds a target (FUZZ_SECONDS),
#                                           as many at once as there are cores
#   fuzz/run.sh --long SECONDS [TARGET]...  SECONDS a target, one at a time
#
# FUZZ_JOBS sets how many targets run at once. An input that crashes, leaks,
# runs longer than 5 seconds or takes more than 2 GB fails the run; it is kept
# in build-instrumented/findings/ to reproduce with
# `build-instrumented/fuzz/TARGET_fuzz FILE`. At the end a table gives the
# inputs each target executed; FUZZ_RESULTS names a file that gets one line
# "TARGET ok" or "TARGET failed" a target.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

seconds=${FUZZ_SECONDS:-10}
jobs=${FUZZ_JOBS:-$(nproc)}
if [ "${1:-}" = "--long" ]; then
  [ $# -ge 2 ] || {
    echo "usage: fuzz/run.sh [--long SECONDS] [TARGET]..." >&2
    exit 2
  }
  seconds=$2
  jobs=${FUZZ_JOBS:-1}
  shift 2
fi

# The dictionaries of each target, by the formats its input holds.
dictionaries() {
  case $1 in
    info_plist) echo plist ;;
    user_defaults) echo plist settings_ini ;;
    strings_table) echo strings plist ;;
    java_preferences) echo java_preferences ;;
    release_file) echo release_file version ;;
    version_spec) echo version ;;
    tool_output) echo tool_output version ;;
    format) echo printf ;;
    heap_percentage | psn_filter) echo launcher_arguments ;;
    command_line) echo make_bundle ;;
    jar_reader) echo zip ;;
    class_constants) echo class_file ;;
    icon) echo icon ;;
    desktop_entry) echo desktop_entry ;;
    package_recipe) echo package_recipe ;;
  esac
}

targets=${*:-$(cd "$root/fuzz/corpus" && ls)}
for target in $targets; do
  [ -d "$root/fuzz/corpus/$target" ] || {
    echo "fuzz: no target $target" >&2
    exit 2
  }
done

"$root/scripts/setup.sh" --tests
build="$root/build-instrumented"
(cd "$root" && cmake --preset instrumented --log-level=WARNING >/dev/null &&
  cmake --build --preset instrumented --target fuzzers -j "$(nproc)")
findings="$build/findings"
mkdir -p "$findings"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/javabundle_fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Runs one target in a folder of its own, which is also its temporary folder,
# and leaves its result there: the inputs executed, then "ok" or "failed".
run_target() {
  target=$1
  work="$scratch/$target"
  mkdir -p "$work/tmp"
  cp -R "$root/fuzz/corpus/$target" "$work/corpus"
  for dictionary in $(dictionaries "$target"); do cat "$root/fuzz/dict/$dictionary.dict"; done >"$work/dict"
  status=ok
  (cd "$work" && TMPDIR="$work/tmp" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/${target}_fuzz" corpus -dict=dict -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" >log 2>&1) || status=failed
  # The target's own scratch files go when it ends; any left are a fault.
  if [ -n "$(find "$work/tmp" -mindepth 1 -maxdepth 1)" ]; then
    echo "fuzz: $target left files in its temporary folder" >>"$work/log"
    status=failed
  fi
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  echo "${inputs:-0} $status" >"$work/result"
}

started=$(date +%s)
running=0
for target in $targets; do
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait
elapsed=$(($(date +%s) - started))

failed=""
total=0
printf '%-18s %12s %10s  %s\n' target inputs inputs/s result
for target in $targets; do
  inputs=0
  status=failed
  [ -f "$scratch/$target/result" ] && read -r inputs status <"$scratch/$target/result"
  total=$((total + inputs))
  printf '%-18s %12s %10s  %s\n' "$target" "$inputs" "$((inputs / seconds))" "$status"
  if [ -n "${FUZZ_RESULTS:-}" ]; then echo "$target $status" >>"$FUZZ_RESULTS"; fi
  if [ "$status" != ok ]; then
    failed="$failed $target"
    echo "--- $target:" >&2
    tail -n 60 "$scratch/$target/log" >&2
  fi
done
echo "fuzz: $total inputs in all, $seconds s a target, $elapsed s of wall time"
if [ -n "$failed" ]; then
  echo "fuzz: failed:$failed (inputs kept in $findings)" >&2
  exit 1
fi
