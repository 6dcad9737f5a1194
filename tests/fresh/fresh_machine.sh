#!/bin/sh
# Follows the README as a new user would, on a machine that has nothing yet:
# a minimal Debian 12 made with debootstrap from this machine's own package
# sources, a normal user with sudo, no locale. There, from nothing,
# ./scripts/demo.sh, then scripts/setup.sh --tests and the configure step of
# every build preset. A package the commands need but do not install fails
# here, not on a user's machine.
#
# Usage: fresh_machine.sh WORK RESULTS
#   WORK     a folder of the caller's, for the root (removed again, as root)
#   RESULTS  where the steps' results go, as JUnit XML for the closing count
#
# Needs root, or sudo without a password, and a mount namespace; skipped with
# the reason otherwise. The pristine root is kept in FRESH_CACHE (by default
# /var/cache/javabundle-fresh) and made again whenever this script, the
# package sources or debootstrap change. Each step runs in a mount and process
# namespace of its own: the root's mounts and every process a step started end
# with the step.
set -eu
project=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/fresh/debian_root.sh
. "$project/tests/fresh/debian_root.sh"
work=$1
results=$2
user=ann-marie
home=/home/$user
# A space in the project's folder, as users' folders have.
checkout="$home/java bundles"

cases=""
failures=0
skips=0

# record NAME STATUS [TEXT]: one test case (STATUS run, fail or notrun).
record() {
  text=$(printf '%s' "${3:-}" | tr -d '\000-\010\013\014\016-\037' | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g')
  # Laid out as ctest lays out its own, line by line, which the test
  # command's closing list reads.
  case $2 in
  fail)
    failures=$((failures + 1))
    inner="		<failure message=\"failed\"/>
"
    ;;
  notrun)
    skips=$((skips + 1))
    inner="		<skipped message=\"skipped\"/>
"
    ;;
  *) inner="" ;;
  esac
  cases="$cases	<testcase name=\"Fresh.$1\" classname=\"Fresh.$1\" status=\"$2\">
$inner		<system-out>$text
</system-out>
	</testcase>
"
}

write_results() {
  count=$(printf '%s' "$cases" | grep -c '<testcase' || true)
  cat >"$results" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="fresh"
	tests="$count"
	failures="$failures"
	disabled="0"
	skipped="$skips"
	>
$cases</testsuite>
EOF
}

skip_all() {
  for step in Root Demo TestSetup Configure; do
    record "$step" notrun "$1"
  done
  echo "fresh: skipped: $1"
  write_results
  exit 0
}

debian_root_privileges "$work" "$results" || skip_all "$debian_root_refusal"

root="$work/root"
mkdir -p "$work"
trap 'rm -rf --one-file-system "$root"' EXIT
trap 'exit 130' INT TERM

# in_root TIMEOUT COMMAND: runs the shell command as the user in the root,
# in the project's folder.
in_root() {
  debian_root_run "$1" "$root" "$user" "$checkout" "$2"
}

# A user with sudo, as on a desktop.
add_user() {
  chroot "$1" useradd --create-home --shell /bin/bash "$user"
  printf '%s ALL=(ALL) NOPASSWD:ALL\n' "$user" >"$1/etc/sudoers.d/$user"
  chmod 440 "$1/etc/sudoers.d/$user"
}

make_root() {
  debian_root_make "$root" debian12 bookworm sudo add_user
}

# The project's files as they stand in this work tree, without any build.
copy_project() {
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  printf '127.0.0.1 localhost\n127.0.1.1 %s\n' "$(hostname)" >"$root/etc/hosts"
  mkdir -p "$root$checkout"
  git -C "$project" ls-files -z | (cd "$project" && tar --null -T - -cf -) | tar -C "$root$checkout" -xf -
  chroot "$root" chown -R "$user:$user" "$checkout"
}

# step NAME TIMEOUT COMMAND [EXPECTED]: runs the command in the root; it
# passes when it ends with status 0 and prints EXPECTED (when given).
step() {
  log="$work/$1.log"
  printf 'fresh: %s: %s\n' "$1" "$3"
  status=0
  in_root "$2" "$3" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ] && { [ -z "${4:-}" ] || grep -qF "$4" "$log"; }; then
    record "$1" run
    return 0
  fi
  why="status $status"
  [ "$status" -eq 0 ] && why="no line \"$4\""
  echo "fresh: $1 failed ($why); its last lines:" >&2
  tail -n 40 "$log" >&2
  record "$1" fail "$(tail -n 40 "$log")"
  return 1
}

status=0
if make_root >"$work/root.log" 2>&1 && copy_project >>"$work/root.log" 2>&1; then
  record Root run
  step Demo 1800 ./scripts/demo.sh "Hello from the demo application" || status=1
  if step TestSetup 2400 "./scripts/setup.sh --tests"; then
    step Configure 900 'for preset in $(cmake --list-presets | sed -n "s/^ *\"\([^\"]*\)\".*/\1/p"); do
      echo "configuring $preset"; cmake --preset "$preset" --log-level=WARNING >/dev/null || exit 1; done' || status=1
  else
    status=1
    record Configure notrun "the test packages did not install"
  fi
else
  cat "$work/root.log" >&2
  record Root fail "$(tail -n 40 "$work/root.log")"
  status=1
fi
write_results
exit $status
