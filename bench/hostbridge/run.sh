#!/bin/sh
# Builds the bridge library and this benchmark, runs it and prints each
# conversion's time and its ratio to the bare JNI calls it is made of.
# Usage: bench/hostbridge/run.sh [BUILD_DIR]   (default: build-hostbridge)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-hostbridge}
jdk=${JDK_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target hostbridge hostbridge_jar -j2 >/dev/null

out="$build/bench-hostbridge"
mkdir -p "$out"
c++ -std=c++20 -O2 -DNDEBUG -fPIC -shared -Wall -Wextra \
  -I"$root/hostbridge/include" -I"$jdk/include" -I"$jdk/include/linux" \
  "$here/bench_natives.cpp" -o "$out/libhostbridge_bench.so" \
  -L"$build/hostbridge" -lhostbridge -Wl,-rpath,"$build/hostbridge" -pthread
"$jdk/bin/javac" -encoding UTF-8 -cp "$build/hostbridge/hostbridge.jar" -d "$out" "$here/HostBridgeBench.java"
exec "$jdk/bin/java" -Xms256m -Xmx256m -Djava.library.path="$build/hostbridge:$out" \
  -cp "$build/hostbridge/hostbridge.jar:$out" HostBridgeBench
