#!/bin/sh
# Starts a program and ends once a window whose name matches TITLE shows on
# $DISPLAY, killing the program there: timed as a whole, one start-up of an
# application that cannot be told to end itself once shown. The window is
# looked for every 20 ms, for a minute at most.
# Usage: first_window.sh TITLE COMMAND [ARGUMENT]...
set -u
# shellcheck source=tests/support/harness.sh
. "$(dirname "$0")/../tests/support/harness.sh"
title=$1
shift
"$@" >/dev/null 2>&1 &
program=$!
if ! harness_wait_window "$title" 60 "$program"; then
  echo "first_window: $1 showed no window named $title" >&2
  kill -KILL "$program" 2>/dev/null
  exit 1
fi
kill -KILL "$program"
wait "$program" 2>/dev/null
exit 0
