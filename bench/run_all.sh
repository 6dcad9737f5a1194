#!/bin/bash
# Runs every benchmark of the project and prints one table: each figure as
# min, median and max over whole-process runs, beside its peer measured in the
# same run, and the ratio of the medians. The runs of a figure and its peer
# take turns in rounds, so that a load that comes and goes on the machine
# touches both alike. The in-process micro-benchmarks follow in their own
# formats. Builds what it needs into BUILD_DIR; every file of the run goes to
# a folder removed after.
# Usage: bench/run_all.sh [BUILD_DIR]   (default: build-bench in the source tree)
# Environment: ROUNDS (default 5) rounds of turns; DEB_ROUNDS (default 2, or
# ROUNDS when fewer) for making the Debian packages, a minute or more each;
# JAVA_HOME, the JDK a new BUILD_DIR is configured with (default: the javac
# on PATH); every figure runs on the build's JDK.
# The table goes to standard output, progress to standard error.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-bench}
rounds=${ROUNDS:-5}
deb_rounds=${DEB_ROUNDS:-$((rounds < 2 ? rounds : 2))}
# shellcheck source=tests/support/harness.sh
. "$root/tests/support/harness.sh"

# Each tool with the Debian package it comes in; jpackage makes its .deb with
# fakeroot and dpkg-deb.
for need in hyperfine:hyperfine Xvfb:xvfb xdotool:xdotool fakeroot:fakeroot dpkg-deb:dpkg convert:imagemagick; do
  if ! command -v "${need%%:*}" >/dev/null; then
    echo "run_all: ${need%%:*} is missing; install it with: sudo apt-get install ${need#*:}" >&2
    exit 1
  fi
done

# Only the figures that need a display get one, a virtual one of their own.
unset DISPLAY WAYLAND_DISPLAY
progress() { echo "$*" >&2; }

progress "Building into $build ..."
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
jdk=$(harness_jdk "$build")
if [ ! -x "$jdk/bin/jpackage" ]; then
  echo "run_all: $jdk has no jpackage; configure BUILD_DIR anew with JAVA_HOME naming a JDK 17" >&2
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target launcher java_home make_bundle hostbridge hostbridge_jar \
  swing_demo_bundle dlopen_jli bench_stub_jli bench_fixtures properties_bench plist_bench hostbridge_bench \
  dialog_bench first_pixel >/dev/null

harness_work_folder
work=$harness_work

# The tools as users install them: stripped, make-bundle in bin and the
# launcher, java_home and library it copies into bundles in lib/make-bundle.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
make_bundle="$prefix/bin/make-bundle"
swing_jar="$build/demo/swing-demo.jar"
bridge_jar="$build/hostbridge/hostbridge.jar"
stub_jli="$build/bench/stub/libjli.so"
table="$work/table.md"
details="$work/details.txt"
: >"$details"

# The launcher finds installed JDKs with java_home, which scans the folders
# in JAVA_HOME_SCAN_DIRS: one folder per JDK, so that a bundle gets the JDK
# its peer runs on.
scan_folder() {
  mkdir -p "$work/jvm$1"
  ln -sfn "$2" "$work/jvm$1/$(basename "$2")"
  echo "$work/jvm$1"
}

# Times each command (a NAME=COMMAND word each) in turns: ROUNDS rounds, each
# running every command RUNS times after WARMUP runs, each run after the
# command in ${prepare_of[NAME]}, else in $prepare, when it is set. The
# seconds of every run go to $work/times/NAME.
prepare=""
declare -A prepare_of=()
time_in_turns() {
  local runs=$1 warmup=$2
  shift 2
  mkdir -p "$work/times"
  local round entry before
  for entry in "$@"; do : >"$work/times/${entry%%=*}"; done
  for ((round = 0; round < rounds; round++)); do
    for entry in "$@"; do
      before=${prepare_of[${entry%%=*}]:-$prepare}
      # Its warnings about outliers would fill the screen; its errors are shown.
      if ! hyperfine -N --style none --warmup "$warmup" --runs "$runs" ${before:+--prepare "$before"} \
        --export-json "$work/round.json" "${entry#*=}" >/dev/null 2>"$work/hyperfine.txt"; then
        cat "$work/hyperfine.txt" >&2
        return 1
      fi
      awk '/"times": \[/ { inside = 1; next } inside && /\]/ { exit } inside { gsub(/[ ,]/, ""); print }' \
        "$work/round.json" >>"$work/times/${entry%%=*}"
    done
  done
}

# "min median max" of a file of numbers, scaled by $2.
stats() {
  sort -g "$1" | awk -v scale="$2" '{ v[NR] = $1 * scale }
    END { printf "%.1f %.1f %.1f", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'
}

# One table row: FIGURE OURS-NAME PEER-LABEL PEER-NAME UNIT GOAL, from the
# measures of two commands: seconds shown in ms or s, or KiB shown in MiB.
row() {
  local scale=1000
  [ "$5" = s ] && scale=1
  [ "$5" = MiB ] && scale=$(awk 'BEGIN { print 1 / 1024 }')
  local ours peer
  ours=$(stats "$work/times/$2" "$scale")
  peer=$(stats "$work/times/$4" "$scale")
  printf '%s\n' "$1|$ours|$3|$peer|$5|$6" >>"$table"
}

# A row whose figures were measured elsewhere: FIGURE "MIN MED MAX" PEER-LABEL "MIN MED MAX" UNIT GOAL.
row_of() {
  printf '%s\n' "$1|$2|$3|$4|$5|$6" >>"$table"
}

skip_row() {
  printf '%s\n' "$1|-|$2|-|-|$3" >>"$table"
}

# The major version of the JDK in folder $1, from its release file.
jdk_major() {
  if [ -f "$1/release" ]; then sed -n 's/^JAVA_VERSION="\([0-9]*\).*/\1/p' "$1/release"; fi
}

# Hello world, three ways on the same JDK 17 files: the launcher with the JDK
# copied into the bundle, as jpackage copies it into its image; the launcher
# finding the installed JDK with java_home; plain java.
progress "Hello world: launcher, plain java, jpackage ..."
mkdir -p "$work/hello-input"
cp "$build/bench/hello.jar" "$work/hello-input/"
"$make_bundle" --quiet --main-class Hello --runtime-copy "$jdk" -o "$work/HelloCopy.app" "$build/bench/hello.jar"
"$make_bundle" --quiet --main-class Hello --jvm-version "$(jdk_major "$jdk")" -o "$work/HelloFound.app" \
  "$build/bench/hello.jar"
"$jdk/bin/jpackage" --type app-image --dest "$work/jpackage" --name HelloImage --input "$work/hello-input" \
  --main-jar hello.jar --main-class Hello --runtime-image "$jdk"
JAVA_HOME_SCAN_DIRS=$(scan_folder "$(jdk_major "$jdk")" "$jdk") time_in_turns 12 3 \
  "hello-java=$jdk/bin/java -cp $work/hello-input/hello.jar Hello" \
  "hello-copy=$work/HelloCopy.app/Contents/MacOS/launcher" \
  "hello-found=$work/HelloFound.app/Contents/MacOS/launcher" \
  "hello-jpackage=$work/jpackage/HelloImage/bin/HelloImage"
row "Hello world, launcher (JDK in the bundle)" hello-copy "java -cp hello.jar Hello" hello-java ms "<= 1.03"
row "Hello world, launcher (installed JDK found by java_home)" hello-found "java -cp hello.jar Hello" hello-java ms ""
row "Hello world, launcher (JDK in the bundle)" hello-copy "jpackage app-image launcher (JDK in the image)" \
  hello-jpackage ms "<= 0.5"

# Peak resident memory of hello world, the launcher and java in turns.
progress "Hello world peak memory ..."
if [ -x /usr/bin/time ]; then
  : >"$work/times/rss-java"
  : >"$work/times/rss-copy"
  for ((run = 0; run < 9; run++)); do
    /usr/bin/time -f %M -o "$work/rss" "$jdk/bin/java" -cp "$work/hello-input/hello.jar" Hello >/dev/null
    cat "$work/rss" >>"$work/times/rss-java"
    /usr/bin/time -f %M -o "$work/rss" "$work/HelloCopy.app/Contents/MacOS/launcher" >/dev/null
    cat "$work/rss" >>"$work/times/rss-copy"
  done
  row "Hello world peak resident memory, launcher (JDK in the bundle)" rss-copy "java -cp hello.jar Hello" \
    rss-java MiB "<= +2 MiB"
else
  skip_row "Hello world peak resident memory: no /usr/bin/time (apt-get install time)" "java" "<= +2 MiB"
fi

# The launcher's own work: up to the resolved JLI_Launch of a stub libjli
# that returns at once, against a program that only loads it.
progress "Launcher's own cost ..."
app="$work/Stub.app"
mkdir -p "$app/Contents/MacOS" "$app/Contents/Java" "$app/Contents/PlugIns/rt/Contents/Home/lib"
cp "$prefix/lib/make-bundle/launcher" "$app/Contents/MacOS/"
cp "$stub_jli" "$app/Contents/PlugIns/rt/Contents/Home/lib/"
cat >"$app/Contents/Info.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleName</key><string>Stub</string>
<key>JVMRuntime</key><string>rt</string>
<key>JVMMainClassName</key><string>Main</string>
</dict></plist>
PLIST
time_in_turns 60 10 \
  "stub-launcher=$app/Contents/MacOS/launcher" \
  "stub-dlopen=$build/bench/dlopen_jli $app/Contents/PlugIns/rt/Contents/Home/lib/libjli.so"
row "Launcher up to JLI_Launch (stub libjli)" stub-launcher "dlopen + dlsym of libjli" stub-dlopen ms "<= 1.3"

progress "java_home ..."
time_in_turns 60 10 \
  "java-home=$prefix/bin/java_home -v 17" \
  "ls-jvm=ls /usr/lib/jvm"
row "java_home -v 17" java-home "ls /usr/lib/jvm" ls-jvm ms "<= 2"

# The Swing demo until its first frame is painted on a virtual display: it
# ends itself there (--exit-on-shown), so a whole process is one start-up.
# The same jars and JDK both ways; only the launcher differs from java -jar.
progress "Swing demo to its first shown frame ..."
harness_start_xvfb "$work"
archive=no
if "$make_bundle" --help | grep -q -- --archive; then archive=yes; fi

# What the launcher's check of the start-up archive costs: the archived Swing
# bundle, on the stub runtime, up to JLI_Launch, against the same bundle
# without the tool's record of the archive, which the launcher then reads
# as is.
archive_check_row() {
  local major=$1 kind=$2 checked="$work/CheckedArchive$1.app" unchecked="$work/UncheckedArchive$1.app"
  # -a keeps the jars' times, which the record holds.
  cp -a "$work/SwingArchive$major.app" "$checked"
  mkdir -p "$checked/Contents/PlugIns/rt/Contents/Home/lib"
  cp "$stub_jli" "$checked/Contents/PlugIns/rt/Contents/Home/lib/"
  sed -i '0,/<dict>/s||<dict><key>JVMRuntime</key><string>rt</string>|' "$checked/Contents/Info.plist"
  cp -a "$checked" "$unchecked"
  sed -i '/<key>StartupArchive<\/key>/,/<\/dict>/d' "$unchecked/Contents/Info.plist"
  local size
  size=$(du -m "$checked"/Contents/Resources/app.* | cut -f1)
  time_in_turns 20 3 \
    "check$major-on=$checked/Contents/MacOS/launcher" \
    "check$major-off=$unchecked/Contents/MacOS/launcher"
  row "Launcher up to JLI_Launch (stub libjli), checking the $size MB $kind (JDK $major)" "check$major-on" \
    "the same, archive unchecked" "check$major-off" ms ""
}

# The splash screen's image, of a colour no window of the bench has, and the
# program that times a command to its first pixel at the screen's centre.
splash_colour=ff8000
splash="$work/splash.png"
convert -size 320x200 "xc:#$splash_colour" "$splash"
first_pixel="$build/bench/first_pixel $splash_colour"

# The Swing demo with a splash screen, beside java -splash: of the same
# image and jars on the JDK in $2 (major $1): the time to the splash
# screen's first pixel, and to the first frame, which the splash adds to.
swing_splash_rows() {
  local major=$1 home=$2 scan
  scan=$(scan_folder "$major" "$home")
  "$make_bundle" --quiet --main-jar "$swing_jar" --jvm-version "$major" --argument --exit-on-shown \
    --splash "$splash" -o "$work/SwingSplash$major.app" "$bridge_jar"
  local java="$home/bin/java -splash:$splash -jar $work/Swing$major.app/Contents/Java/swing-demo.jar --exit-on-shown"
  local launcher="$work/SwingSplash$major.app/Contents/MacOS/launcher"
  JAVA_HOME_SCAN_DIRS=$scan time_in_turns 4 1 \
    "pixel$major-java=$first_pixel $java" "pixel$major-launcher=$first_pixel $launcher" \
    "splash$major-java=$java" "splash$major-launcher=$launcher"
  local peer="java -splash: -jar (JDK $major)"
  row "Swing demo to its splash screen's first pixel, launcher, --splash (JDK $major)" "pixel$major-launcher" \
    "$peer" "pixel$major-java" ms "< 300 ms"
  row "Swing demo to its first frame, launcher, --splash (JDK $major)" "splash$major-launcher" "$peer" \
    "splash$major-java" ms ""
}

# Makes the bench's Swing bundles for the JDK in $2 (major $1) and times them
# beside java -jar on that JDK.
swing_rows() {
  local major=$1 home=$2 scan
  scan=$(scan_folder "$major" "$home")
  local common=(--main-jar "$swing_jar" --jvm-version "$major" --argument --exit-on-shown)
  "$make_bundle" --quiet "${common[@]}" -o "$work/Swing$major.app" "$bridge_jar"
  local commands=(
    "swing$major-java=$home/bin/java -jar $work/Swing$major.app/Contents/Java/swing-demo.jar --exit-on-shown"
    "swing$major-launcher=$work/Swing$major.app/Contents/MacOS/launcher")
  if [ "$archive" = yes ]; then
    JAVA_HOME=$home JAVA_HOME_SCAN_DIRS=$scan "$make_bundle" --quiet "${common[@]}" --archive \
      -o "$work/SwingArchive$major.app" "$bridge_jar"
    commands+=("swing$major-archive=$work/SwingArchive$major.app/Contents/MacOS/launcher")
  fi
  JAVA_HOME_SCAN_DIRS=$scan time_in_turns 4 1 "${commands[@]}"
  row "Swing demo to its first frame, launcher (JDK $major)" "swing$major-launcher" "java -jar (JDK $major)" \
    "swing$major-java" ms ""
  local kind goal
  if [ "$major" -ge 24 ]; then kind="AOT cache" goal="<= 0.6"; else kind="CDS archive" goal="<= 0.8"; fi
  if [ "$archive" = yes ]; then
    row "Swing demo to its first frame, launcher, --archive ($kind, JDK $major)" "swing$major-archive" \
      "java -jar (JDK $major)" "swing$major-java" ms "$goal"
    archive_check_row "$major" "$kind"
  else
    skip_row "Swing demo, --archive ($kind, JDK $major): make-bundle has no --archive" "java -jar (JDK $major)" "$goal"
  fi
  swing_splash_rows "$major" "$home"
}
swing_rows "$(jdk_major "$jdk")" "$jdk"
newest=""
for folder in /usr/lib/jvm/*/; do
  folder=${folder%/}
  [ -L "$folder" ] && continue
  major=$(jdk_major "$folder")
  if [ -n "$major" ] && [ "$major" -ge 24 ] && [ -x "$folder/bin/java" ] &&
    { [ -z "$newest" ] || [ "$major" -gt "$(jdk_major "$newest")" ]; }; then
    newest=$folder
  fi
done
if [ -n "$newest" ]; then
  swing_rows "$(jdk_major "$newest")" "$newest"
else
  skip_row "Swing demo, --archive (AOT cache): no JDK 24 or later in /usr/lib/jvm" "java -jar" "<= 0.6"
fi

# A real application to its first window: Debian's Jmol showing a molecule,
# started as Debian's wrapper starts it (java -Xmx512m -jar Jmol.jar FILE),
# against its bundles. It cannot end itself once shown: first_window.sh
# kills it there. Its settings and temporary files go to folders of the
# run's, both ways.
jmol_jar=/usr/share/java/Jmol.jar
jmol_rows() {
  local major=$1 home=$2 scan
  scan=$(scan_folder "$major" "$home")
  local window="sh $here/first_window.sh ^water\\.xyz"
  local common=(--quiet --main-jar "$jmol_jar" --jvm-version "$major" --jvm-option -Xmx512m
    --jvm-option "-Duser.home=$work/jmol-home" --jvm-option "-Djava.io.tmpdir=$work/jmol-tmp")
  "$make_bundle" "${common[@]}" -o "$work/Jmol$major.app"
  JAVA_HOME=$home JAVA_HOME_SCAN_DIRS=$scan "$make_bundle" "${common[@]}" --archive \
    --archive-argument "$work/water.xyz" -o "$work/JmolArchive$major.app"
  JAVA_HOME_SCAN_DIRS=$scan time_in_turns 4 1 \
    "jmol$major-java=$window $home/bin/java -Xmx512m -Duser.home=$work/jmol-home -Djava.io.tmpdir=$work/jmol-tmp -jar $jmol_jar $work/water.xyz" \
    "jmol$major-launcher=$window $work/Jmol$major.app/Contents/MacOS/launcher $work/water.xyz" \
    "jmol$major-archive=$window $work/JmolArchive$major.app/Contents/MacOS/launcher $work/water.xyz"
  local peer="java -Xmx512m -jar Jmol.jar (JDK $major)" kind goal
  if [ "$major" -ge 24 ]; then kind="AOT cache" goal=""; else kind="CDS archive" goal="<= 0.75"; fi
  row "Jmol to its window showing a molecule, launcher (JDK $major)" "jmol$major-launcher" "$peer" \
    "jmol$major-java" ms ""
  row "Jmol to its window showing a molecule, launcher, --archive ($kind, JDK $major)" "jmol$major-archive" \
    "$peer" "jmol$major-java" ms "$goal"
  # With a splash screen: its first pixel, long before the first window.
  "$make_bundle" "${common[@]}" --splash "$splash" -o "$work/JmolSplash$major.app"
  local java="$home/bin/java -splash:$splash -Xmx512m -Duser.home=$work/jmol-home -Djava.io.tmpdir=$work/jmol-tmp -jar $jmol_jar $work/water.xyz"
  local launcher="$work/JmolSplash$major.app/Contents/MacOS/launcher $work/water.xyz"
  JAVA_HOME_SCAN_DIRS=$scan time_in_turns 4 1 \
    "jmol-pixel$major-java=$first_pixel $java" "jmol-pixel$major-launcher=$first_pixel $launcher" \
    "jmol-splash$major-java=$window $java" "jmol-splash$major-launcher=$window $launcher"
  peer="java -splash: -Xmx512m -jar Jmol.jar (JDK $major)"
  row "Jmol to its splash screen's first pixel, launcher, --splash (JDK $major)" "jmol-pixel$major-launcher" \
    "$peer" "jmol-pixel$major-java" ms "< 300 ms"
  row "Jmol to its window showing a molecule, launcher, --splash (JDK $major)" "jmol-splash$major-launcher" \
    "$peer" "jmol-splash$major-java" ms ""
}
if [ ! -f "$jmol_jar" ]; then
  skip_row "Jmol to its first window: Jmol is not installed (apt-get install jmol)" "java -jar Jmol.jar" "<= 0.75"
elif [ "$archive" = no ]; then
  skip_row "Jmol to its first window: make-bundle has no --archive" "java -jar Jmol.jar" "<= 0.75"
else
  progress "Jmol to its first window ..."
  printf '3\nwater\nO 0.000 0.000 0.117\nH 0.000 0.757 -0.467\nH 0.000 -0.757 -0.467\n' >"$work/water.xyz"
  mkdir -p "$work/jmol-home" "$work/jmol-tmp"
  jmol_rows "$(jdk_major "$jdk")" "$jdk"
  if [ -n "$newest" ]; then jmol_rows "$(jdk_major "$newest")" "$newest"; fi
fi
harness_stop_xvfb

# The tool itself on the Swing demo, without a runtime: against copying the
# bundle it makes, the least any tool must do.
progress "make-bundle ..."
"$make_bundle" --quiet --main-jar "$swing_jar" -o "$work/Made.app" "$bridge_jar"
# Each run makes a new bundle, not one replacing the last.
prepare="rm -rf $work/Timed.app"
time_in_turns 4 1 \
  "make-bundle=$make_bundle --quiet --main-jar $swing_jar -o $work/Timed.app $bridge_jar" \
  "copy=cp -R $work/Made.app $work/Timed.app"
prepare=""
row "make-bundle of the Swing demo (no runtime)" make-bundle "cp -R of the bundle it makes" copy ms "< 1 s"

# Sizes: the Swing demo with a jlink runtime of the modules jdeps finds,
# against jpackage's image of the same jars and library, with jpackage's own
# choice of modules and with the same modules.
progress "Bundle sizes ..."
"$make_bundle" --quiet --main-jar "$swing_jar" --jlink --jdk "$jdk" -o "$work/Linked.app" "$bridge_jar"
mkdir -p "$work/swing-input"
cp "$swing_jar" "$bridge_jar" "$prefix/lib/libhostbridge.so" "$work/swing-input/"
"$jdk/bin/jpackage" --type app-image --dest "$work/jpackage" --name SwingDefault --input "$work/swing-input" \
  --main-jar swing-demo.jar
modules=$("$jdk/bin/jdeps" --print-module-deps --ignore-missing-deps --multi-release base "$swing_jar" "$bridge_jar")
"$jdk/bin/jpackage" --type app-image --dest "$work/jpackage" --name SwingSame --input "$work/swing-input" \
  --main-jar swing-demo.jar --add-modules "$modules"
megabytes() {
  du -sb "$1" | awk '{ m = $1 / 1e6; printf "%.1f %.1f %.1f", m, m, m }'
}
row_of "Swing demo bundle with a jlink runtime ($modules)" "$(megabytes "$work/Linked.app")" \
  "jpackage app-image, its default modules" "$(megabytes "$work/jpackage/SwingDefault")" MB "<= 1"
row_of "Swing demo bundle with a jlink runtime ($modules)" "$(megabytes "$work/Linked.app")" \
  "jpackage app-image, the same modules" "$(megabytes "$work/jpackage/SwingSame")" MB ""

# Debian packages of the same jars and library with a runtime of the same
# modules, each with a desktop menu entry: make-bundle's of its --jlink bundle
# against jpackage's, in turns, each run into a folder emptied before it.
# Fewer rounds than the rest: a package takes a minute or more to make.
progress "Debian packages ($deb_rounds rounds) ..."
mkdir -p "$work/deb-ours" "$work/deb-jpackage"
prepare_of[deb-ours]="find $work/deb-ours -mindepth 1 -delete"
prepare_of[deb-jpackage]="find $work/deb-jpackage -mindepth 1 -delete"
rounds=$deb_rounds time_in_turns 1 0 \
  "deb-ours=$make_bundle --quiet --main-jar $swing_jar --jlink --jdk $jdk --package deb \
--identifier com.moravane.SwingDemo --app-version 1.0 --maintainer 'Bench <bench@example.org>' \
-o $work/deb-ours/SwingDemo.app $bridge_jar" \
  "deb-jpackage=$jdk/bin/jpackage --type deb --dest $work/deb-jpackage --name SwingDemo --input $work/swing-input \
--main-jar swing-demo.jar --add-modules $modules --app-version 1.0 --linux-package-name swingdemo \
--linux-deb-maintainer bench@example.org --linux-shortcut"
prepare_of=()
ours_deb=$(echo "$work"/deb-ours/*.deb)
jpackage_deb=$(echo "$work"/deb-jpackage/*.deb)
# What dpkg reports as the installed package's size: its control file's
# Installed-Size, in KiB.
installed_megabytes() {
  dpkg-deb -f "$1" Installed-Size | awk '{ m = $1 * 1024 / 1e6; printf "%.1f %.1f %.1f", m, m, m }'
}
row_of "Swing demo .deb, make-bundle --jlink --package deb ($modules), package size" "$(megabytes "$ours_deb")" \
  "jpackage --type deb, the same modules" "$(megabytes "$jpackage_deb")" MB "<= 1"
row "Swing demo .deb, make-bundle --jlink --package deb ($modules), time to make it ($deb_rounds rounds)" \
  deb-ours "jpackage --type deb, the same modules" deb-jpackage s "<= 1"
row_of "Swing demo .deb, make-bundle --jlink --package deb ($modules), installed size" \
  "$(installed_megabytes "$ours_deb")" "jpackage --type deb, the same modules" \
  "$(installed_megabytes "$jpackage_deb")" MB "<= 1"

# The AppImage of the Swing demo's --jlink bundle: its size against the .deb
# made of the same bundle in the same run, and the mount's cost, the first
# frame through FUSE and by extraction against the bundle started directly.
# The mounts and extractions go to a folder of the run's.
progress "AppImage ..."
if ! command -v mksquashfs >/dev/null || ! command -v patchelf >/dev/null; then
  skip_row "Swing demo AppImage: mksquashfs or patchelf missing (apt-get install squashfs-tools patchelf)" \
    "the bundle started directly" "<= 1.05"
else
  mkdir -p "$work/appimage" "$work/appimage-run"
  chmod 700 "$work/appimage-run"
  "$make_bundle" --quiet --main-jar "$swing_jar" --jlink --jdk "$jdk" --argument --exit-on-shown \
    --identifier com.moravane.SwingDemo --app-version 1.0 --maintainer 'Bench <bench@example.org>' \
    --package appimage --package deb -o "$work/appimage/SwingDemo.app" "$bridge_jar"
  appimage=$(echo "$work"/appimage/*.AppImage)
  row_of "Swing demo AppImage, make-bundle --jlink --package appimage, file size" "$(megabytes "$appimage")" \
    ".deb of the same bundle" "$(megabytes "$(echo "$work"/appimage/*.deb)")" MB "<= 1.05"
  XDG_RUNTIME_DIR="$work/appimage-run" TMPDIR="$work/appimage-run" time_in_turns 4 1 \
    "appimage-direct=$work/appimage/SwingDemo.app/Contents/MacOS/launcher" "appimage-fuse=$appimage" \
    "appimage-extracted=$appimage --appimage-extract-and-run"
  if [ -r /dev/fuse ] && [ -w /dev/fuse ]; then
    row "Swing demo to its first frame, AppImage through FUSE" appimage-fuse "the bundle started directly" \
      appimage-direct ms "<= 1.05"
  else
    skip_row "Swing demo to its first frame, AppImage through FUSE: /dev/fuse cannot be used here" \
      "the bundle started directly" "<= 1.05"
  fi
  row "Swing demo to its first frame, AppImage extracted (--appimage-extract-and-run)" appimage-extracted \
    "the bundle started directly" appimage-direct ms ""
fi

progress "File dialog (Return to the path in Java) ..."
dialog_stats() {
  grep -F "  $1 " "$work/dialog.txt" | head -n 1 | awk '{ printf "%.1f %.1f %.1f", $(NF-5), $(NF-3), $(NF-1) }'
}
if sh "$here/hostbridge/dialog_bench.sh" "$build" 30 >"$work/dialog.txt" 2>&1; then
  row_of "File dialog, Return to the path in Java (Java filter)" "$(dialog_stats "ours, Java filter")" \
    "bare GTK chooser program" "$(dialog_stats "peer: bare GTK chooser")" ms "<= +3 ms"
  # The library answers once its dialog is gone from the screen; so does this peer.
  row_of "File dialog, Return to the path in Java (Java filter)" "$(dialog_stats "ours, Java filter")" \
    "bare GTK chooser program, path after taking the dialog down" \
    "$(dialog_stats "peer, path after destroy")" ms ""
else
  skip_row "File dialog, Return to the path in Java: the benchmark failed (see below)" \
    "bare GTK chooser program" "<= +3 ms"
fi
cat "$work/dialog.txt" >>"$details"

progress "Micro-benchmarks ..."
{
  echo
  echo "Generated system properties (bench/properties_bench.sh):"
  sh "$here/properties_bench.sh" "$build" 100
  echo
  echo "Info.plist with 2,000 JVMOptions, XML and binary (bench/plist_bench, ms):"
  "$build/bench/plist_bench" 2000 21
  echo
  echo "String conversions of the bridge library (bench/hostbridge/run.sh):"
  sh "$here/hostbridge/run.sh" "$build"
} >>"$details" 2>&1

echo
echo "$(date -u +%Y-%m-%d), $(nproc) cores; min / median / max over $rounds rounds of turns; ratio = ours / peer (medians)"
echo
echo "| Figure | Ours (min / median / max) | Peer | Peer (min / median / max) | Ratio | Goal |"
echo "|---|---|---|---|---|---|"
while IFS='|' read -r figure ours peer_label peer unit goal; do
  if [ "$ours" = - ]; then
    echo "| $figure | - | $peer_label | - | - | $goal |"
    continue
  fi
  read -r ours_min ours_median ours_max <<<"$ours"
  read -r peer_min peer_median peer_max <<<"$peer"
  ratio=$(awk -v a="$ours_median" -v b="$peer_median" 'BEGIN { printf "%.2f", a / b }')
  echo "| $figure | $ours_min / $ours_median / $ours_max $unit | $peer_label |" \
    "$peer_min / $peer_median / $peer_max $unit | $ratio | $goal |"
done <"$table"
echo
echo "Details of the file dialog and the in-process micro-benchmarks:"
cat "$details"
