#!/bin/sh
# Runs a Java test program through run_jvm_test.sh on a virtual display of its
# own (Xvfb), optionally managed by openbox, with GTK kept off D-Bus and every
# file GTK writes (recent files, settings) in a folder removed afterwards.
# Usage: run_display_test.sh [--window-manager] RUN_JVM_TEST JAVA LIBRARY_PATH CLASS_PATH MAIN_CLASS [JVM_OPTION...]
set -u
manager=no
if [ "$1" = --window-manager ]; then
  manager=yes
  shift
fi

# shellcheck source=tests/support/harness.sh
. "$(dirname "$0")/../support/harness.sh"
harness_work_folder || exit 1
work=$harness_work

harness_start_xvfb "$work" || exit 1
if [ "$manager" = yes ]; then
  harness_start_openbox || exit 1
fi
harness_isolate_gtk "$work" || exit 1
sh "$@" "-Djava.io.tmpdir=$TMPDIR"
