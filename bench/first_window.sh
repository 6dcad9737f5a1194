#!/bin/sh
# Starts a program and ends once a window whose name matches TITLE shows on
# $DISPLAY, killing the program there: timed as a whole, one start-up of an
# application that cannot be told to end itself once shown. The window is
# looked for every 20 ms.
# Usage: first_window.sh TITLE COMMAND [ARGUMENT]...
set -u
title=$1
shift
"$@" >/dev/null 2>&1 &
program=$!
tries=0
until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
  if ! kill -0 "$program" 2>/dev/null; then
    echo "first_window: $1 ended before a window named $title showed" >&2
    exit 1
  fi
  tries=$((tries + 1))
  if [ "$tries" -gt 3000 ]; then
    echo "first_window: no window named $title within a minute" >&2
    kill -KILL "$program"
    exit 1
  fi
  sleep 0.02
done
kill -KILL "$program"
wait "$program" 2>/dev/null
exit 0
