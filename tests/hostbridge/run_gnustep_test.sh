#!/bin/sh
# Runs a test program of the Cocoa back end with GNUstep's user folders
# (defaults, services) and temporary folder (message ports) in a folder of
# its own, removed afterwards. GNUstep takes the home folder from the
# password database, not HOME, and its user folders from its configuration
# file: the program gets a copy of the system's with those folders moved.
# AppKit starts GNUstep's notification daemon (gdnc), which outlives the
# program: the one started for this folder ends with it.
# Usage: run_gnustep_test.sh PROGRAM [ARGUMENT...]
set -u
home=$(mktemp -d) || exit 1

stop_daemons() {
  for pid in $(pgrep -x gdnc); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "TEMP=$home"; then
      kill "$pid" 2>/dev/null
      tries=0
      while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 50 ]; do
        sleep 0.1
        tries=$((tries + 1))
      done
    fi
  done
}
trap 'stop_daemons; rm -rf "$home"' EXIT

system_config=${GNUSTEP_CONFIG_FILE:-/etc/GNUstep/GNUstep.conf}
sed "s|^\(GNUSTEP_USER_[A-Z_]*\)=GNUstep/|\1=$home/GNUstep/|" "$system_config" >"$home/GNUstep.conf" || exit 1
HOME=$home TEMP=$home GNUSTEP_CONFIG_FILE=$home/GNUstep.conf "$@"
status=$?
exit "$status"
