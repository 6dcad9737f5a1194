# Shell functions for the scripts of the display tests and the benchmarks:
# a virtual display of their own, a window manager on it, waiting for a
# window, GTK kept to a folder of the script's, and the build's JDK.
# Sourcing defines the functions and nothing else; each function fails with a
# message on standard error, never waits without a limit, and works under
# set -e.

# Makes a folder for the script's files, named in harness_work, and has the
# script's end, interrupted or not, stop the Xvfb and window manager of the
# functions below and remove the folder. Usage: harness_work_folder
harness_work_folder() {
  harness_work=$(mktemp -d) || return 1
  trap 'harness_stop_xvfb; rm -rf "$harness_work"' EXIT
  trap 'exit 130' INT TERM
}

# Starts Xvfb on a free display number, with the options given, and exports
# DISPLAY. FOLDER (the caller's) gets the display number and Xvfb's
# messages. Fails when Xvfb ends or gives no display within 10 s.
# Usage: harness_start_xvfb FOLDER [XVFB_OPTION...]
harness_start_xvfb() {
  harness_folder=$1
  shift
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset "$@" 3>"$harness_folder/xvfb.display" \
    >"$harness_folder/xvfb.log" 2>&1 &
  harness_xvfb_pid=$!
  set -- "$harness_folder"
  harness_tries=0
  until [ -s "$1/xvfb.display" ]; do
    if ! kill -0 "$harness_xvfb_pid" 2>/dev/null; then
      wait "$harness_xvfb_pid" 2>/dev/null || :
      harness_xvfb_pid=""
      echo "Xvfb ended before it gave a display:" >&2
      cat "$1/xvfb.log" >&2
      return 1
    fi
    harness_tries=$((harness_tries + 1))
    if [ "$harness_tries" -gt 200 ]; then
      echo "Xvfb gave no display within 10 s" >&2
      harness_stop_xvfb
      return 1
    fi
    sleep 0.05
  done
  DISPLAY=":$(head -n 1 "$1/xvfb.display")"
  export DISPLAY
}

# Ends the Xvfb and the window manager of harness_start_xvfb and
# harness_start_openbox, when they run. Usage: harness_stop_xvfb
harness_stop_xvfb() {
  if [ -n "${harness_wm_pid:-}" ]; then
    kill "$harness_wm_pid" 2>/dev/null || :
    wait "$harness_wm_pid" 2>/dev/null || :
  fi
  harness_wm_pid=""
  if [ -n "${harness_xvfb_pid:-}" ]; then
    kill "$harness_xvfb_pid" 2>/dev/null || :
    wait "$harness_xvfb_pid" 2>/dev/null || :
  fi
  harness_xvfb_pid=""
}

# Starts openbox on $DISPLAY and waits until it manages the screen, 10 s at
# most. Usage: harness_start_openbox
harness_start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  harness_wm_pid=$!
  harness_tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    harness_tries=$((harness_tries + 1))
    if ! kill -0 "$harness_wm_pid" 2>/dev/null || [ "$harness_tries" -gt 200 ]; then
      echo "openbox did not start on $DISPLAY" >&2
      return 1
    fi
    sleep 0.05
  done
}

# Waits until a visible window whose name matches the regular expression
# TITLE shows on $DISPLAY, looking every 20 ms for SECONDS at most; fails at
# once when the process PID, if given, has ended. xdotool gives up with
# BadWindow when a window goes away while it looks: it is asked again.
# Usage: harness_wait_window TITLE SECONDS [PID]
harness_wait_window() {
  harness_tries=0
  until xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
    if [ -n "${3:-}" ] && ! kill -0 "$3" 2>/dev/null; then
      echo "the program ended before a window named $1 showed" >&2
      return 1
    fi
    harness_tries=$((harness_tries + 1))
    if [ "$harness_tries" -gt $(($2 * 50)) ]; then
      echo "no window named $1 within $2 s" >&2
      return 1
    fi
    sleep 0.02
  done
}

# Keeps GTK off D-Bus and the accessibility bus and every file it writes
# (recent files, settings, caches, temporary files) in FOLDER, for the
# commands the caller starts after. Usage: harness_isolate_gtk FOLDER
harness_isolate_gtk() {
  mkdir -p "$1/config" "$1/data" "$1/cache" "$1/tmp" || return 1
  XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data" XDG_CACHE_HOME="$1/cache" TMPDIR="$1/tmp"
  GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
  export XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME TMPDIR GSETTINGS_BACKEND NO_AT_BRIDGE
}

# Prints the JDK the build in BUILD_DIR was configured with, as its cache
# records it; without a cache there, the first JDK 17 in /usr/lib/jvm, by
# its release file. Usage: harness_jdk BUILD_DIR
harness_jdk() {
  harness_found=""
  if [ -f "$1/CMakeCache.txt" ]; then
    harness_found=$(sed -n 's/^JDK_HOME:[A-Z]*=//p' "$1/CMakeCache.txt")
    if [ -z "$harness_found" ]; then
      harness_found=$(sed -n 's/^Java_JAVAC_EXECUTABLE:[A-Z]*=//p' "$1/CMakeCache.txt")
      if [ -n "$harness_found" ]; then
        harness_found=$(dirname "$(dirname "$(readlink -f "$harness_found")")")
      fi
    fi
  fi
  if [ -z "$harness_found" ]; then
    for harness_folder in /usr/lib/jvm/*; do
      if grep -q '^JAVA_VERSION="17[."]' "$harness_folder/release" 2>/dev/null; then
        harness_found=$harness_folder
        break
      fi
    done
  fi
  if [ -z "$harness_found" ] || [ ! -x "$harness_found/bin/java" ]; then
    echo "no JDK: configure a build in $1 or install a JDK 17 in /usr/lib/jvm" >&2
    return 1
  fi
  echo "$harness_found"
}
