#!/bin/sh
# Installs the build into a fresh prefix and checks that the library and the
# jar with com.moravane.jni.OSAccess are where applications look for them.
# Usage: check_install.sh CMAKE BUILD_DIR JAR_TOOL
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$1" --install "$2" --prefix "$prefix" >/dev/null
test -f "$prefix/lib/libhostbridge.so" || { echo "missing lib/libhostbridge.so" >&2; exit 1; }
test -f "$prefix/share/java/hostbridge.jar" || { echo "missing share/java/hostbridge.jar" >&2; exit 1; }
"$3" --list --file "$prefix/share/java/hostbridge.jar" | grep -qx 'com/moravane/jni/OSAccess.class' ||
  { echo "hostbridge.jar lacks com/moravane/jni/OSAccess.class" >&2; exit 1; }
echo "installed: lib/libhostbridge.so share/java/hostbridge.jar"
