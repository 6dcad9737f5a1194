#!/bin/sh
# Sets up, builds, assembles both demo bundles with make-bundle and launches
# the console one, Demo.app, with --verbose.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
(cd "$root" && cmake --preset default --log-level=WARNING >/dev/null && cmake --build --preset default --target demos)
# The launcher expands $APP_ROOT in the environment it hands the application.
DEMO_RESOURCES='$APP_ROOT/Contents/Resources' exec "$root/build/Demo.app/Contents/MacOS/launcher" --verbose "$@"
