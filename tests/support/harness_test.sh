#!/bin/sh
# The shell library's limits and choices, with stand-ins for Xvfb, xdotool
# and a JDK first on PATH: a display server that dies or never answers fails
# the start instead of hanging it, a window that never shows fails the wait,
# and the JDK comes from the build's cache before any folder search.
# Usage: harness_test.sh
set -u
# shellcheck source=tests/support/harness.sh
. "$(dirname "$0")/harness.sh"
harness_work_folder
work=$harness_work
mkdir -p "$work/bin"
PATH="$work/bin:$PATH"
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Installs a stand-in for a program: NAME and its sh body.
stand_in() {
  printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}

# Runs a command of the library in a subshell; its status, standard error and
# whole seconds go to $status, $errors and $seconds.
run() {
  started=$(date +%s)
  (
    set -e
    "$@"
    # The server stand-in's number, when it gave one.
    echo "${DISPLAY:-}" >"$work/display"
    harness_stop_xvfb
  ) 2>"$work/errors"
  status=$?
  seconds=$(($(date +%s) - started))
  errors=$(cat "$work/errors")
}

# Xvfb: STAND-IN BODY|STATUS|MESSAGE FOUND|MOST SECONDS.
while IFS='|' read -r body expected message most; do
  stand_in Xvfb "$body"
  rm -f "$work/display"
  run harness_start_xvfb "$work"
  [ "$status" = "$expected" ] || fail "Xvfb '$body': status $status, expected $expected ($errors)"
  case $errors in *"$message"*) ;; *) fail "Xvfb '$body': '$errors' does not say '$message'" ;; esac
  [ "$seconds" -le "$most" ] || fail "Xvfb '$body': $seconds s"
  if [ "$expected" = 0 ] && [ "$(cat "$work/display")" != :42 ]; then
    fail "Xvfb '$body': DISPLAY $(cat "$work/display")"
  fi
done <<'ROWS'
echo 'cannot open /dev/dri' >&2; exit 1|1|cannot open /dev/dri|5
echo $$ >>"${0%/*}/../servers"; exec sleep 60|1|no display within 10 s|25
echo $$ >>"${0%/*}/../servers"; echo 42 >&3; exec sleep 60|0||5
ROWS
# Neither the one that never answered nor the one that did is left running.
while read -r server; do
  if kill -0 "$server" 2>/dev/null; then
    fail "the Xvfb stand-in $server is still running"
    kill "$server"
  fi
done <"$work/servers"

# Waiting for a window: XDOTOOL BODY|SECONDS|PROGRAM|STATUS|MESSAGE FOUND|MOST SECONDS.
sleep 60 &
alive=$!
true &
ended=$!
wait "$ended"
while IFS='|' read -r body limit program expected message most; do
  stand_in xdotool "$body"
  pid=""
  [ "$program" = alive ] && pid=$alive
  [ "$program" = ended ] && pid=$ended
  run harness_wait_window '^Title$' "$limit" ${pid:+"$pid"}
  [ "$status" = "$expected" ] || fail "window '$body' $program: status $status, expected $expected"
  case $errors in *"$message"*) ;; *) fail "window '$body' $program: '$errors' does not say '$message'" ;; esac
  [ "$seconds" -le "$most" ] || fail "window '$body' $program: $seconds s"
done <<'ROWS'
exit 0|1|alive|0||3
exit 1|1|alive|1|no window named ^Title$ within 1 s|5
exit 1|30|ended|1|the program ended|5
if [ -e "${0%/*}/../shown" ]; then exit 0; fi; touch "${0%/*}/../shown"; exit 1|5|alive|0||4
ROWS
kill "$alive"
wait "$alive" 2>/dev/null

# The JDK: CACHE LINE|FOUND.
# The compiler as a cache names it: a link to the JDK's, as /usr/bin/javac is.
mkdir -p "$work/jdk/bin" "$work/other/bin" "$work/links"
for home in jdk other; do
  printf '#!/bin/sh\n' >"$work/$home/bin/java"
  chmod +x "$work/$home/bin/java"
done
cp "$work/other/bin/java" "$work/other/bin/javac"
ln -s "$work/other/bin/javac" "$work/links/javac"
while IFS='|' read -r line found; do
  mkdir -p "$work/build"
  printf 'OTHER:STRING=x\n%s\n' "$line" >"$work/build/CMakeCache.txt"
  answer=$(harness_jdk "$work/build" 2>/dev/null)
  [ "$answer" = "$work/$found" ] || fail "cache '$line': '$answer', expected $work/$found"
done <<ROWS
JDK_HOME:PATH=$work/jdk|jdk
Java_JAVAC_EXECUTABLE:FILEPATH=$work/links/javac|other
ROWS
# Without a cache: a JDK 17 of /usr/lib/jvm by its release file, or a reason.
if answer=$(harness_jdk "$work/none" 2>"$work/errors"); then
  grep -q '^JAVA_VERSION="17' "$answer/release" || fail "no cache: $answer is no JDK 17"
else
  grep -q 'no JDK' "$work/errors" || fail "no cache: no JDK found and no reason given"
fi

if [ "$failures" -gt 0 ]; then
  echo "harness_test: $failures checks failed"
  exit 1
fi
echo "harness_test: all checks passed"
