#!/bin/sh
# Times the bridge library's file dialog beside a bare GTK chooser program, in
# one run on a virtual display of its own (Xvfb) with GTK kept off D-Bus: the
# key press to the path in Java, the CPU time of a thread waiting on an open
# dialog, and a Java filter's share in listing 10,000 files. Builds what it
# needs into BUILD_DIR; every file of the run goes to a folder removed after.
# Usage: bench/hostbridge/dialog_bench.sh [BUILD_DIR] [ROUNDS]
#        (default: build-bench in the source tree, 30 rounds)
# Environment: JAVA_HOME, the JDK a new BUILD_DIR is configured with (default:
# the javac on PATH).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}
rounds=${2:-30}
# shellcheck source=tests/support/harness.sh
. "$root/tests/support/harness.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target dialog_bench -j2 >/dev/null
jdk=$(harness_jdk "$build")

harness_work_folder
work=$harness_work

harness_start_xvfb "$work"
harness_isolate_gtk "$work"
mkdir -p "$work/files"
echo "file dialog: ours (libhostbridge) and a bare GTK chooser, $(nproc) cores, Xvfb $DISPLAY"
"$jdk/bin/java" -Xms256m -Xmx256m -Djava.io.tmpdir="$TMPDIR" \
  -Djava.library.path="$build/hostbridge:$build/bench" \
  -cp "$build/hostbridge/hostbridge.jar:$build/tests/support/java/test-support.jar:$build/bench/dialog-bench.jar" \
  DialogBench "$build/bench/bare_chooser" "$work/files" "$rounds" "$(getconf CLK_TCK)"
