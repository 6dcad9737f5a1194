#!/bin/sh
# Runs a Java test program through run_jvm_test.sh on a virtual display of its
# own (Xvfb), optionally managed by openbox, with GTK kept off D-Bus and every
# file GTK writes (recent files, settings) in a folder removed afterwards.
# Usage: run_display_test.sh [--window-manager] RUN_JVM_TEST JAVA LIBRARY_PATH CLASS_PATH MAIN_CLASS [JVM_OPTION...]
set -u
manager=no
if [ "$1" = --window-manager ]; then
  manager=yes
  shift
fi

work=$(mktemp -d)
server=""
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/start_xvfb.sh"
start_xvfb "$work"

if [ "$manager" = yes ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ]; then
      echo "openbox did not start" >&2
      exit 1
    fi
    sleep 0.05
  done
fi

mkdir -p "$work/config" "$work/data" "$work/cache" "$work/tmp"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  TMPDIR="$work/tmp" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 \
  sh "$@" "-Djava.io.tmpdir=$work/tmp"
