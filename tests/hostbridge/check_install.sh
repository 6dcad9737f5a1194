#!/bin/sh
# Installs the build into a fresh prefix and checks that the library and the
# jar with com.moravane.jni.OSAccess are where applications look for them,
# that make-bundle and java_home are the commands in bin, and that the
# installed make-bundle makes a bundle of the stripped parts in
# lib/make-bundle.
# Usage: check_install.sh CMAKE BUILD_DIR JAR_TOOL
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "$1" >&2
  exit 1
}
"$1" --install "$2" --prefix "$prefix" >/dev/null
test -f "$prefix/lib/libhostbridge.so" || fail "missing lib/libhostbridge.so"
test -f "$prefix/share/java/hostbridge.jar" || fail "missing share/java/hostbridge.jar"
"$3" --list --file "$prefix/share/java/hostbridge.jar" | grep -qx 'com/moravane/jni/OSAccess.class' ||
  fail "hostbridge.jar lacks com/moravane/jni/OSAccess.class"
commands=$(ls "$prefix/bin" | tr '\n' ' ')
test "$commands" = "java_home make-bundle " || fail "bin holds $commands instead of java_home make-bundle"
for part in launcher java_home libhostbridge.so; do
  file="$prefix/lib/make-bundle/$part"
  test -f "$file" || fail "missing lib/make-bundle/$part"
  if readelf --section-headers --wide "$file" | grep -q '\.debug_\|\.symtab'; then
    fail "lib/make-bundle/$part is not stripped"
  fi
done
"$prefix/bin/make-bundle" --main-class com.moravane.jni.OSAccess -o "$prefix/Probe.app" \
  "$prefix/share/java/hostbridge.jar"
cmp "$prefix/lib/make-bundle/launcher" "$prefix/Probe.app/Contents/MacOS/launcher"
cmp "$prefix/lib/make-bundle/java_home" "$prefix/Probe.app/Contents/MacOS/java_home"
cmp "$prefix/lib/make-bundle/libhostbridge.so" "$prefix/Probe.app/Contents/MacOS/libhostbridge.so"
echo "installed: bin/{java_home,make-bundle} lib/make-bundle/{launcher,java_home,libhostbridge.so}" \
  "lib/libhostbridge.so share/java/hostbridge.jar"
