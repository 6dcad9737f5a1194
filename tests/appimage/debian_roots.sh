#!/bin/sh
# An AppImage of the Swing demo on a Debian release that has nothing this
# machine installed: a minimal root made with debootstrap, with the
# libraries the AppImage leaves to every desktop (X11, fonts, GLib), but no
# Java, no GTK and none of the libraries the AppImage carries. There, on this machine's Xvfb (its socket bound into the
# root, its cookie in the user's XAUTHORITY), the AppImage opens a document
# whose path has spaces: as a normal user by extraction, asked for and chosen
# by the runtime itself where FUSE is closed to the user, and as root
# through FUSE. Each run's window is found with xdotool and shot, Ctrl+Q ends
# it with status 0, it prints the document it opened, and it leaves no mount
# and nothing in the root's temporary folder. Where the root's C library is
# older than the newest the AppImage's parts ask for (objdump -T), each run
# must stop with the dynamic loader's message naming a version it lacks. The
# AppImage guide must name the version the parts need.
#
# Usage: debian_roots.sh RELEASE APPIMAGE WORK OUTPUT GUIDE
#   RELEASE   13 (trixie), 12 (bookworm) or 11 (bullseye)
#   WORK      a folder of the caller's, for the root (removed again, as root)
#   OUTPUT    where the screenshots go
#   GUIDE     the page that names the C library the AppImage needs
#
# Exits with 77, saying why, without root or sudo without a password, mount
# namespaces, the tools, or the Debian archive when the root is not cached.
# The pristine root is cached as fresh_machine.sh caches its own.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/fresh/debian_root.sh
. "$here/../fresh/debian_root.sh"
# shellcheck source=tests/support/harness.sh
. "$here/../support/harness.sh"

skip() {
  echo "skipped: $1"
  exit 77
}

[ $# -eq 5 ] || {
  echo "usage: $0 RELEASE APPIMAGE WORK OUTPUT GUIDE" >&2
  exit 2
}
release=$1
appimage=$(readlink -f "$2")
output=$4
guide=$5
# Of what Java's AWT needs beyond the JDK, only what the AppImage leaves to
# every desktop: the X11 client libraries (with libx11-6), fontconfig,
# FreeType, libpng, zlib and GLib, and fonts. HarfBuzz, Little CMS, libjpeg
# and giflib come with the AppImage. Debian 13 renamed some for 64-bit time.
common=libx11-6,libxext6,libxrender1,libxtst6,libxi6,fontconfig,fonts-dejavu-core,libfreetype6,zlib1g
case $release in
13) suite=trixie packages=$common,libpng16-16t64,libglib2.0-0t64 ;;
12) suite=bookworm packages=$common,libpng16-16,libglib2.0-0 ;;
11) suite=bullseye packages=$common,libpng16-16,libglib2.0-0 ;;
*)
  echo "$0: the releases are 13, 12 and 11, not $release" >&2
  exit 2
  ;;
esac
user=sam

for tool in debootstrap wget Xvfb xauth xdotool import objdump; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (scripts/setup.sh --tests installs it)"
done
debian_root_privileges "$@" || skip "$debian_root_refusal"

work="$3/debian$release"
root="$work/root"
rm -rf --one-file-system "$work"
mkdir -p "$work" "$output"
trap 'harness_stop_xvfb; rm -rf --one-file-system "$work"' EXIT
trap 'exit 130' INT TERM

add_user() {
  chroot "$1" useradd --create-home --shell /bin/bash "$user"
}

started=$(date +%s)
made=0
debian_root_make "$root" "appimage-debian$release" "$suite" "$packages" add_user >"$work/root.log" 2>&1 || made=$?
if [ "$made" -eq 2 ]; then
  skip "$(tail -n 1 "$work/root.log")"
elif [ "$made" -ne 0 ]; then
  echo "the Debian $release root could not be made:" >&2
  cat "$work/root.log" >&2
  exit 1
fi
echo "Debian $release root ($suite) ready in $(($(date +%s) - started)) s"

# The newest C library version any ELF file of the AppImage asks for, and
# the root's own.
(cd "$work" && "$appimage" --appimage-extract >/dev/null)
needed=$(find "$work/squashfs-root" -type f -exec sh -c '
  for file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d " ")" = "177ELF" ]; then
      objdump -T "$file" 2>/dev/null | grep -o "GLIBC_[0-9][0-9.]*" | sed "s|\$| ${file#"$0"/}|"
    fi
  done' "$work/squashfs-root" {} + | sort -u -V | tail -n 1)
rm -rf "$work/squashfs-root"
needed_version=${needed%% *}
needed_version=${needed_version#GLIBC_}
has_version=$(chroot "$root" getconf GNU_LIBC_VERSION | sed 's/^glibc //')
echo "the AppImage needs glibc $needed_version (${needed#* }); Debian $release has $has_version"
older=$(printf '%s\n%s\n' "$needed_version" "$has_version" | sort -V | head -n 1)
if [ "$older" = "$needed_version" ]; then
  expect=window
else
  expect=refusal
fi

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

if ! grep -qF "needs glibc ≥ $needed_version," "$guide"; then
  fail "$guide does not say the AppImage needs glibc ≥ $needed_version"
fi

# The display, open only to who has its cookie: an entry for any display
# number, as Xvfb chooses its own.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$work/xauthority"
printf 'ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 %s\n' "$cookie" |
  xauth -q -f "$work/xauthority" nmerge -
XAUTHORITY="$work/xauthority"
export XAUTHORITY
harness_start_xvfb "$work" -auth "$work/xauthority"

user_home=$(awk -F: -v user="$user" '$1 == user { print $6 }' "$root/etc/passwd")
cp "$appimage" "$root$user_home/Swing Demo.AppImage"
mkdir "$root$user_home/my notes"
: >"$root$user_home/my notes/a note.txt"
chroot "$root" chown -R "$user:$user" "$user_home"
for home in "$user_home" /root; do
  cp "$work/xauthority" "$root$home/.Xauthority"
  chmod 600 "$root$home/.Xauthority"
done
chroot "$root" chown "$user:$user" "$user_home/.Xauthority"
fuse_device=yes
{ [ -c /dev/fuse ] && : <>/dev/fuse; } 2>/dev/null || fuse_device=no
debian_root_binds=/tmp/.X11-unix

# run_case NAME USER OPTION SAYS: starts the AppImage in the root as USER
# with OPTION (may be empty) and the document; SAYS is what its standard
# error must hold ("" for nothing from the runtime).
run_case() {
  name=$1 as=$2 option=$3 says=$4
  failures_before=$failures
  shown=""
  document="$user_home/my notes/a note.txt"
  printf '%s: ' "$name"
  # The mount table is read in the run's own namespace, which ends with it.
  command="./\"Swing Demo.AppImage\" $option \"$document\"; status=\$?
    if grep -F /.mount_ /proc/self/mountinfo >&2; then exit 99; fi; exit \$status"
  run_start=$(date +%s%N)
  debian_root_run 300 "$root" "$as" "$user_home" "$command" DISPLAY="$DISPLAY" XAUTHORITY="$(
    awk -F: -v user="$as" '$1 == user { print $6 }' "$root/etc/passwd"
  )/.Xauthority" >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
  status=0
  if [ "$expect" = window ]; then
    if harness_wait_window '^Swing Demo$' 120 "$pid" 2>>"$work/$name.err"; then
      shown=$((($(date +%s%N) - run_start) / 1000000))
      sleep 0.5
      import -window root "$output/debian$release-$name.png"
      # The build folder's owner keeps what a run through sudo makes there.
      chown --reference="$output/.." "$output" "$output/debian$release-$name.png"
      window=$(xdotool search --onlyvisible --name '^Swing Demo$' | head -n 1)
      # A click on its label gives the window the keyboard once it has
      # settled, which a loaded machine may delay past the first key press.
      tries=0
      while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 3 ]; do
        timeout 10 xdotool mousemove --window "$window" 400 60 click 1 2>/dev/null || :
        sleep 0.3
        timeout 10 xdotool key ctrl+q 2>/dev/null || :
        tries=$((tries + 1))
        waited=0
        while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 50 ]; do
          sleep 0.1
          waited=$((waited + 1))
        done
      done
    fi
    # The run's timeout, the background shell's child, passes the signal
    # on; the run's namespace ends with it.
    for child in $(grep -l "^PPid:[[:space:]]*$pid\$" /proc/[0-9]*/status 2>/dev/null | cut -d/ -f3); do
      kill "$child" 2>/dev/null || :
    done
    wait "$pid" || status=$?
    took=$((($(date +%s%N) - run_start) / 1000000))
    if [ -z "${shown:-}" ]; then
      fail "$name: no window (status $status)"
    else
      echo "window after $shown ms, ended after $took ms"
      [ "$status" -eq 0 ] || fail "$name: status $status, not 0"
      grep -qxF "Opened: $document" "$work/$name.out" || fail "$name: it did not print \"Opened: $document\""
    fi
  else
    wait "$pid" || status=$?
    took=$((($(date +%s%N) - run_start) / 1000000))
    echo "stopped with status $status after $took ms: $(grep -m 1 GLIBC_ "$work/$name.err" || :)"
    case $status in 0 | 99) fail "$name: status $status, not the loader's" ;; esac
    grep -qF "version \`GLIBC_" "$work/$name.err" || fail "$name: the loader named no missing C library version"
  fi
  [ "$status" -ne 99 ] || fail "$name: it left the image mounted"
  if [ -n "$says" ]; then
    grep -qF "$says" "$work/$name.err" || fail "$name: standard error lacks \"$says\""
  elif grep -q '^Swing Demo.AppImage: ' "$work/$name.err"; then
    fail "$name: the runtime complained: $(grep '^Swing Demo.AppImage: ' "$work/$name.err")"
  fi
  # What the JVM keeps for its tools (hsperfdata_USER) is Java's, not ours.
  left=$(find "$root/tmp" -mindepth 1 -maxdepth 1 ! -name .X11-unix ! -name 'hsperfdata_*')
  if [ -n "$left" ]; then
    fail "$name: it left $left"
    # The next run is judged by what it leaves itself.
    printf '%s\n' "$left" | while read -r file; do rm -rf "$file"; done
  fi
  if [ "$failures" -ne "$failures_before" ]; then
    sed 's/^/  /' "$work/$name.err"
  fi
}

run_case extract-and-run "$user" --appimage-extract-and-run ""
run_case without-fuse "$user" "" "to a temporary folder instead"
if [ "$fuse_device" = yes ]; then
  run_case fuse root "" ""
else
  echo "fuse: not run, /dev/fuse does not open here"
fi

[ "$failures" -eq 0 ] || exit 1
