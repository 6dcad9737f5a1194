#!/bin/sh
# Times the bridge library's file dialog beside a bare GTK chooser program, in
# one run on a virtual display of its own (Xvfb) with GTK kept off D-Bus: the
# key press to the path in Java, the CPU time of a thread waiting on an open
# dialog, and a Java filter's share in listing 10,000 files. Builds what it
# needs into BUILD_DIR; every file of the run goes to a folder removed after.
# Usage: bench/hostbridge/dialog_bench.sh [BUILD_DIR] [ROUNDS]
#        (default: build-bench in the source tree, 30 rounds)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}
rounds=${2:-30}
jdk=${JDK_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target hostbridge hostbridge_jar -j2 >/dev/null

out="$build/bench-dialog"
mkdir -p "$out"
# shellcheck disable=SC2046 # pkg-config gives several words on purpose
cc -std=gnu11 -O2 -Wall -Wextra $(pkg-config --cflags gtk+-3.0) "$here/dialog/bare_chooser.c" \
  -o "$out/bare_chooser" $(pkg-config --libs gtk+-3.0)
c++ -std=c++20 -O2 -DNDEBUG -Wall -Wextra -fPIC -shared -I"$root/hostbridge" \
  -I"$root/hostbridge/include" -I"$jdk/include" -I"$jdk/include/linux" \
  "$here/dialog/dialog_bench_natives.cpp" -o "$out/libdialog_bench.so" \
  -L"$build/hostbridge" -lhostbridge -Wl,-rpath,"$build/hostbridge" -lXtst -lX11 -pthread
"$jdk/bin/javac" -encoding UTF-8 -Xlint:all -Werror -cp "$build/hostbridge/hostbridge.jar" -d "$out" \
  "$here/dialog/DialogBench.java" "$root/tests/hostbridge/java/hostbridgetest/Desktop.java"

work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. "$root/tests/hostbridge/start_xvfb.sh"
start_xvfb "$work"

mkdir -p "$work/config" "$work/data" "$work/cache" "$work/tmp" "$work/files"
echo "file dialog: ours (libhostbridge) and a bare GTK chooser, $(nproc) cores, Xvfb $DISPLAY"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  TMPDIR="$work/tmp" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 \
  "$jdk/bin/java" -Xms256m -Xmx256m -Djava.io.tmpdir="$work/tmp" \
  -Djava.library.path="$build/hostbridge:$out" -cp "$build/hostbridge/hostbridge.jar:$out" \
  DialogBench "$out/bare_chooser" "$work/files" "$rounds" "$(getconf CLK_TCK)"
