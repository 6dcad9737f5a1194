#!/bin/sh
# Runs a test program of the Cocoa back end with a HOME and TEMP of its own,
# removed afterwards: GNUstep keeps its defaults and services under HOME and
# its message ports under TEMP (else in /tmp), and reads both from the
# environment the process starts with.
# Usage: run_gnustep_test.sh PROGRAM [ARGUMENT...]
set -u
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
HOME=$home TEMP=$home "$@"
status=$?
exit "$status"
