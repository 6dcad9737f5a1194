#!/bin/sh
# Runs a Java test program under -Xcheck:jni. It fails when the program fails
# or when the JVM reports anything about JNI use: every "WARNING" line counts,
# and so does a signal handler of the JVM's that it finds changed.
# Usage: run_jvm_test.sh JAVA LIBRARY_PATH CLASS_PATH MAIN_CLASS [JVM_OPTION...]
set -u
java=$1
library_path=$2
class_path=$3
main_class=$4
shift 4

# The same locale whatever the caller's: the JVM encodes file names by it.
LC_ALL=C.UTF-8
export LC_ALL
unset LANGUAGE

# A library built with AddressSanitizer needs its runtime, which the build
# names in SANITIZER_RUNTIME, loaded before the JVM's own libraries, and the
# C++ runtime with it: the sanitizer finds the functions it wraps
# (__cxa_throw) only in libraries loaded by then. The JVM's memory is not the
# test's to report: leak checking stays off, and the JVM keeps its own
# SIGSEGV handling.
if [ -n "${SANITIZER_RUNTIME:-}" ]; then
  cxx=$(ldd "${library_path%%:*}/libhostbridge.so" | sed -n 's/^[[:space:]]*libstdc++[^ ]* => \([^ ]*\).*/\1/p')
  LD_PRELOAD="$SANITIZER_RUNTIME $cxx"
  ASAN_OPTIONS=detect_leaks=0:handle_segv=0:abort_on_error=1${ASAN_EXTRA_OPTIONS:+:$ASAN_EXTRA_OPTIONS}
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LD_PRELOAD ASAN_OPTIONS UBSAN_OPTIONS
fi

output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$java" -Xcheck:jni "$@" -Djava.library.path="$library_path" -cp "$class_path" "$main_class" \
  >"$output" 2>&1
status=$?
cat "$output"
# GTK ignores SIGPIPE for a moment while it starts, before the library puts
# the JVM's handler back; now and then the JVM's check falls in that moment.
# That the handler is back for good, FileDialogTest checks itself.
reported=$(grep -n -E 'WARNING|handler modified' "$output" | grep -v 'Warning: SIGPIPE handler modified')
if [ -n "$reported" ]; then
  echo "FAILED: the JVM reported JNI warnings:" >&2
  printf '%s\n' "$reported" >&2
  exit 1
fi
exit "$status"
