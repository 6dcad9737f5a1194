#!/bin/sh
# Makes the Swing demo with --jlink into an AppImage, FILE, for the tests that
# run it elsewhere; made again only when one of its inputs changed (their
# sizes and times are kept in FILE.inputs).
#
# Usage: demo_appimage.sh FILE MAKE_BUNDLE PARTS RUNTIME JDK MAIN_JAR JAR...
#   PARTS    the folder of the parts make-bundle copies into a bundle
#   RUNTIME  the AppImage runtime
#   JDK      the JDK the jlink image is made from
set -eu
file=$1
make_bundle=$2
parts=$3
runtime=$4
jdk=$5
main_jar=$6
shift 6

# demo_appimage FOLDER JAR...: the AppImage in FILE, made in FOLDER: the
# runtime followed by a SquashFS image of an AppDir holding the bundle and an
# AppRun that starts its launcher with the arguments as they came.
demo_appimage() {
  folder=$1
  shift
  app_dir="$folder/AppDir"
  mkdir "$app_dir"
  TMPDIR="$folder" JAVA_HOME="$jdk" "$make_bundle" --quiet --main-jar "$main_jar" --jlink --jdk "$jdk" \
    --name "Swing Demo" --identifier com.moravane.SwingDemo --app-version 1.0 --output "$app_dir/SwingDemo.app" "$@"
  # The launcher's libraries beyond the C library (libplist), which a
  # desktop without this project's packages lacks. The bridge's (GTK) are
  # not carried: the demo loads the bridge at its first dialog only.
  mkdir -p "$app_dir/usr/lib"
  ldd "$app_dir/SwingDemo.app/Contents/MacOS/launcher" | awk '$3 ~ /^\// { print $3 }' | while read -r library; do
    case ${library##*/} in
    libc.so.* | libm.so.* | ld-linux*) ;;
    *) cp "$library" "$app_dir/usr/lib/" ;;
    esac
  done
  cat >"$app_dir/AppRun" <<'EOF'
#!/bin/sh
here=$(dirname "$(readlink -f "$0")")
LD_LIBRARY_PATH="$here/usr/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" exec "$here/SwingDemo.app/Contents/MacOS/launcher" "$@"
EOF
  chmod 755 "$app_dir/AppRun"
  mksquashfs "$app_dir" "$folder/image" -noappend -quiet -no-progress -root-owned
  cat "$runtime" "$folder/image" >"$file.new"
  chmod 755 "$file.new"
  mv "$file.new" "$file"
}

inputs=$(find "$make_bundle" "$parts" "$runtime" "$jdk/release" "$main_jar" "$@" "$0" -type f -exec stat -c '%n %s %Y' {} +)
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
