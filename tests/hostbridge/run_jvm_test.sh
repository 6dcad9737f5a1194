#!/bin/sh
# Runs a Java test program under -Xcheck:jni. It fails when the program fails
# or when the JVM reports anything about JNI use: every "WARNING" line counts.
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

output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$java" -Xcheck:jni "$@" -Djava.library.path="$library_path" -cp "$class_path" "$main_class" \
  >"$output" 2>&1
status=$?
cat "$output"
if grep -n 'WARNING' "$output" >/dev/null; then
  echo "FAILED: the JVM reported JNI warnings:" >&2
  grep -n 'WARNING' "$output" >&2
  exit 1
fi
exit "$status"
