#!/bin/sh
# The launcher's own work up to the resolved runtime entry, as a whole
# process, against a program that only loads the same libjli and resolves
# JLI_Launch. The bundle carries the stub libjli of the tests, so the runtime
# entry returns at once. Target: within 1.3x.
set -eu
build=${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build-tests}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

app="$work/Bench.app"
mkdir -p "$app/Contents/MacOS" "$app/Contents/Java" "$app/Contents/PlugIns/rt/Contents/Home/lib"
cp "$build/launcher/launcher" "$app/Contents/MacOS/"
cp "$build/tests/e2e/stub/libjli.so" "$app/Contents/PlugIns/rt/Contents/Home/lib/"
cat > "$app/Contents/Info.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleName</key><string>Bench</string>
<key>JVMRuntime</key><string>rt</string>
<key>JVMMainClassName</key><string>Main</string>
</dict></plist>
PLIST

lib="$app/Contents/PlugIns/rt/Contents/Home/lib/libjli.so"
env -u DISPLAY hyperfine -N --warmup 20 --runs 300 \
  "$build/bench/dlopen_jli $lib" \
  "$app/Contents/MacOS/launcher"
