#!/bin/sh
# The generated system properties run once per launch, in a fresh process:
# targets are 1 ms with a display and 0.3 ms without. Uses the benchmark
# program of a build tree, starts its own Xvfb for the display case and runs
# each case in many fresh processes.
# Usage: bench/properties_bench.sh [build dir] [processes]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="${1:-$root/build}"
processes="${2:-100}"
if [ ! -x "$build/bench/properties_bench" ]; then
  echo "$build/bench/properties_bench not found; build the project in $build or pass another build dir" >&2
  exit 1
fi

# shellcheck source=tests/support/harness.sh
. "$root/tests/support/harness.sh"
harness_work_folder
work=$harness_work

cp "$build/bench/properties_bench" "$work/properties_bench"

mkdir -p "$work/Bench.app/Contents/MacOS"
: > "$work/Bench.app/Contents/MacOS/launcher"
cat > "$work/Bench.app/Contents/Info.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.bench</string></dict></plist>
PLIST
executable="$work/Bench.app/Contents/MacOS/launcher"

# Median and 90th percentile of column $1 over the runs in file $2.
stats() {
  cut -d' ' -f"$1" "$2" | sort -n | awk '{ v[NR] = $1 } END { printf "%8.1f %8.1f", v[int((NR + 1) / 2)], v[int(NR * 0.9 + 0.5)] }'
}

run_case() {
  out="$work/$1.txt"
  : > "$out"
  i=0
  while [ "$i" -lt "$processes" ]; do
    "$work/properties_bench" "$executable" 50 >> "$out"
    i=$((i + 1))
  done
}

(unset DISPLAY; run_case without)

if command -v Xvfb > /dev/null; then
  harness_start_xvfb "$work"
  run_case with
  harness_stop_xvfb
else
  echo "Xvfb not installed: no display case" >&2
fi

echo "fresh process, $processes processes each; µs        first run (median  p90)   later runs (median)   properties"
for c in without with; do
  [ -f "$work/$c.txt" ] || continue
  printf '%-8s display                                 %s          %8s           %s\n' "$c" \
    "$(stats 1 "$work/$c.txt")" "$(stats 2 "$work/$c.txt" | awk '{ print $1 }')" "$(cut -d' ' -f3 "$work/$c.txt" | sort -u | tr '\n' ' ')"
done
