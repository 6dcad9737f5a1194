#!/bin/sh
# Sets up, builds, assembles both demo bundles with make-bundle and launches
# the console one, Demo.app, with --verbose.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
BUILD_DIR="$root/build" TARGET=demos "$root/scripts/build.sh" -DBUILD_TESTING=OFF
# The launcher expands $APP_ROOT in the environment it hands the application.
DEMO_RESOURCES='$APP_ROOT/Contents/Resources' exec "$root/build/Demo.app/Contents/MacOS/launcher" --verbose "$@"
