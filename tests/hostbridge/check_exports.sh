#!/bin/sh
# Compares the library's defined dynamic symbols with the list of exports.
# Usage: check_exports.sh LIBRARY EXPECTED_LIST
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# C++ names demangled: everything after the address and the type letter.
nm -D -C --defined-only "$1" | cut -d' ' -f3- | sort >"$work/actual"
grep -v '^#' "$2" | sort >"$work/expected"
if ! diff "$work/expected" "$work/actual" >"$work/diff"; then
  echo "the exports of $1 differ from $2 (< missing, > unexpected):" >&2
  cat "$work/diff" >&2
  exit 1
fi
echo "exports match:"
cat "$work/actual"
