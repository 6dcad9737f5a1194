#!/bin/sh
# Runs a command as on a desktop where GTK 3 is not installed: in a mount
# namespace of its own, the GTK 3 and GDK 3 libraries that the loader finds
# are covered by /dev/null, so that loading them fails while every other file
# stays as it is and the machine's own mounts are untouched. A normal user
# gets the namespace through a user namespace of its own. Exits 77, the
# test's "skipped", where no mount namespace can be made.
# Usage: without_gtk.sh COMMAND [ARGUMENT...]
set -u
if [ "${without_gtk_inside:-}" != yes ]; then
  map=""
  if [ "$(id -u)" != 0 ]; then
    map=--map-root-user
  fi
  if ! unshare --mount $map true 2>/dev/null; then
    echo "skipped: no mount namespace can be made here" >&2
    exit 77
  fi
  without_gtk_inside=yes
  export without_gtk_inside
  exec unshare --mount $map sh "$0" "$@"
fi
unset without_gtk_inside

libraries=$(/sbin/ldconfig -p | sed -n 's/^[[:space:]]*lib\(gtk\|gdk\)-3\.so\.0 (.*) => //p')
if [ -z "$libraries" ]; then
  echo "the loader's cache names no GTK 3 to hide" >&2
  exit 1
fi
for library in $libraries; do
  mount --bind /dev/null "$library" || exit 1
done
exec "$@"
