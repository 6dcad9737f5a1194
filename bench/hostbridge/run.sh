#!/bin/sh
# Builds the bridge library and this benchmark, runs it and prints each
# conversion's time and its ratio to the bare JNI calls it is made of.
# Usage: bench/hostbridge/run.sh [BUILD_DIR]   (default: build-hostbridge)
# Environment: JDK_HOME, a JDK to configure a new build with.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-hostbridge}
# shellcheck source=tests/support/harness.sh
. "$root/tests/support/harness.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${JDK_HOME:+"-DJDK_HOME=$JDK_HOME"} >/dev/null
cmake --build "$build" --target hostbridge_bench -j2 >/dev/null
jdk=$(harness_jdk "$build")

exec "$jdk/bin/java" -Xms256m -Xmx256m -Djava.library.path="$build/hostbridge:$build/bench" \
  -cp "$build/hostbridge/hostbridge.jar:$build/bench/hostbridge-bench.jar" HostBridgeBench
