#!/bin/sh
# java_home runs at every application launch, so it should cost about as much
# as listing the JVM folder (target: within 2x of `ls /usr/lib/jvm`).
# Usage: bench/java_home_bench.sh [path/to/java_home]
set -eu

tool="${1:-$(dirname "$0")/../build-javahome/tools/java_home}"
if [ ! -x "$tool" ]; then
  echo "java_home not found at $tool; build it or pass its path" >&2
  exit 1
fi

exec hyperfine --shell=none --warmup 50 --min-runs 500 \
  --command-name "java_home" "$tool" \
  --command-name "java_home -v 17" "$tool -v 17" \
  --command-name "ls /usr/lib/jvm" "ls /usr/lib/jvm"
