#!/bin/sh
# Makes the Swing demo with --jlink into an AppImage, FILE, for the tests that
# run it elsewhere; made again only when one of its inputs changed (their
# sizes and times are kept in FILE.inputs).
#
# Usage: demo_appimage.sh FILE MAKE_BUNDLE PARTS JDK MAIN_JAR JAR...
#   PARTS    the folder of the parts make-bundle copies into a bundle and
#            the AppImage runtime it puts in front
#   JDK      the JDK the jlink image is made from
set -eu
file=$1
make_bundle=$2
parts=$3
jdk=$4
main_jar=$5
shift 5

# demo_appimage FOLDER JAR...: the AppImage in FILE, made by make-bundle in
# FOLDER.
demo_appimage() {
  folder=$1
  shift
  TMPDIR="$folder" JAVA_HOME="$jdk" "$make_bundle" --quiet --main-jar "$main_jar" --jlink --jdk "$jdk" \
    --name "Swing Demo" --identifier com.moravane.SwingDemo --app-version 1.0 --package appimage \
    --package-dir "$folder/packages" --output "$folder/SwingDemo.app" "$@"
  mv "$folder"/packages/*.AppImage "$file"
}

inputs=$(find "$make_bundle" "$parts" "$jdk/release" "$main_jar" "$@" "$0" -type f -exec stat -c '%n %s %Y' {} +)
if [ -f "$file" ] && [ -f "$file.inputs" ] && [ "$(cat "$file.inputs")" = "$inputs" ]; then
  echo "the AppImage is up to date: $file"
  exit 0
fi
rm -f "$file.inputs"
work=$(mktemp -d "${TMPDIR:-/tmp}/demo-appimage.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
started=$(date +%s)
demo_appimage "$work" "$@"
printf '%s\n' "$inputs" >"$file.inputs"
echo "made $file ($(stat -c %s "$file") bytes) in $(($(date +%s) - started)) s"
