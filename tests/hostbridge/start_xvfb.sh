# Sourced by the scripts that need a virtual display of their own: starts
# Xvfb on a free display number, sets server to its process ID and exports
# DISPLAY. Usage: start_xvfb FOLDER (a folder of the caller's, for the
# display number).
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$1/display" >/dev/null 2>&1 &
  server=$!
  tries=0
  until [ -s "$1/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ]; then
      echo "Xvfb did not start" >&2
      exit 1
    fi
    sleep 0.05
  done
  DISPLAY=":$(head -n 1 "$1/display")"
  export DISPLAY
}
