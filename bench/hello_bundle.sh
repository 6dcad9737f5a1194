#!/bin/sh
# A hello-world application three ways on the same JDK 17, side by side:
# from a bundle through the launcher, with plain `java -cp`, and with the
# JDK's jpackage app-image launcher. Prints the wall times (hyperfine) and
# the peak resident memory of each. Targets: launcher within 1.03x of plain
# java, at least 2x faster than jpackage's, peak memory within 2 MiB of java.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jdk=${JDK_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

app="$work/Hello.app"
mkdir -p "$app/Contents/MacOS" "$app/Contents/Java" "$app/Contents/PlugIns/jdk/Contents"
cp "$build/launcher/launcher" "$app/Contents/MacOS/"
cp "$build/bench/hello.jar" "$app/Contents/Java/"
ln -s "$jdk" "$app/Contents/PlugIns/jdk/Contents/Home"
cat > "$app/Contents/Info.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleName</key><string>Hello</string>
<key>JVMRuntime</key><string>jdk</string>
<key>JVMMainClassName</key><string>Hello</string>
</dict></plist>
PLIST

mkdir -p "$work/input"
cp "$build/bench/hello.jar" "$work/input/"
"$jdk/bin/jpackage" --type app-image --dest "$work/image" --name HelloImage --input "$work/input" \
  --main-jar hello.jar --main-class Hello --runtime-image "$jdk"

launcher="$app/Contents/MacOS/launcher"
java="$jdk/bin/java -cp $app/Contents/Java/hello.jar Hello"
jpackage="$work/image/HelloImage/bin/HelloImage"

env -u DISPLAY hyperfine -N --warmup 5 --runs 60 --export-json "$work/times.json" "$java" "$launcher" "$jpackage"
medians=$(grep '"median"' "$work/times.json" | sed 's/[^0-9.]//g' | tr '\n' ' ')
echo "$medians" | awk '{ printf "Median wall time (ms): java %.1f, launcher %.1f, jpackage %.1f\n", $1*1000, $2*1000, $3*1000;
  printf "launcher / java: %.3f   jpackage / launcher: %.2f\n", $2/$1, $3/$2 }'

echo "Peak resident memory (KiB), median of 9 runs:"
for name in java launcher jpackage; do
  eval "command=\$$name"
  for _ in 1 2 3 4 5 6 7 8 9; do
    env -u DISPLAY /usr/bin/time -f %M $command 2>&1 >/dev/null | tail -1
  done | sort -n | sed -n 5p | sed "s/^/  $name: /"
done
