#!/bin/sh
# Sets up, builds, assembles both demo bundles with make-bundle and launches
# the console one, Demo.app, with --verbose.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
(cd "$root" && cmake --preset default --log-level=WARNING >/dev/null && cmake --build --preset default --target demos)
# The launcher expands $APP_ROOT in the environment it hands the application.
status=0
DEMO_RESOURCES='$APP_ROOT/Contents/Resources' "$root/build/Demo.app/Contents/MacOS/launcher" --verbose "$@" || status=$?
echo
echo "Next: make a bundle of your own application, as README.md says under \"Ship your application\"."
exit $status
