#!/bin/sh
# Builds the bridge library and this benchmark, runs it and prints each
# conversion's time and its ratio to the bare JNI calls it is made of.
# Usage: bench/hostbridge/run.sh [BUILD_DIR]   (default: build-hostbridge)
# Environment: JAVA_HOME, the JDK a new BUILD_DIR is configured with (default:
# the javac on PATH).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-hostbridge}
# shellcheck source=tests/support/harness.sh
. "$root/tests/support/harness.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target hostbridge_bench -j2 >/dev/null
jdk=$(harness_jdk "$build")

exec "$jdk/bin/java" -Xms256m -Xmx256m -Djava.library.path="$build/hostbridge:$build/bench" \
  -cp "$build/hostbridge/hostbridge.jar:$build/bench/hostbridge-bench.jar" HostBridgeBench
