#!/bin/sh
# Fails when the library needs GTK, GDK or GLib to load: by a library the
# loader would bring in with it, or by a GTK, GDK or GLib function it
# leaves for the loader to find.
# Usage: check_no_gtk.sh LIBRARY
set -u
linked=$(ldd "$1") || exit 1
desktop=$(printf '%s\n' "$linked" | grep -E 'lib(gtk|gdk|glib|gobject|gio|gmodule|pango|cairo|atk)')
calls=$(nm -D --undefined-only "$1" | grep -E ' (gtk|gdk|g)_')
if [ -n "$desktop" ] || [ -n "$calls" ]; then
  echo "$1 needs the desktop's libraries to load:" >&2
  printf '%s\n' "$desktop" "$calls" >&2
  exit 1
fi
echo "$1 links:"
printf '%s\n' "$linked"
