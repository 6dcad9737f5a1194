# Shell functions for the tests that run in a minimal Debian root: making
# one with debootstrap from this machine's package sources, keeping it
# pristine as a tar in a cache, and running commands in it as a user.
# Sourcing defines the functions and debian_root_cache (FRESH_CACHE, by
# default /var/cache/javabundle-fresh) and nothing else.
debian_root_cache=${FRESH_CACHE:-/var/cache/javabundle-fresh}
debian_root_library=$(cd "$(dirname "$0")/../fresh" && pwd)/debian_root.sh

# Unless the script already runs as root, runs it again with sudo -n and the
# same arguments, FRESH_CACHE and TMPDIR kept, and ends with its status.
# Fails, the reason in debian_root_refusal, when there is neither root nor
# sudo without a password, or no mount and PID namespace can be made.
# Usage: debian_root_privileges ARGUMENT...
debian_root_privileges() {
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      exec sudo -n env FRESH_CACHE="$debian_root_cache" TMPDIR="${TMPDIR:-/tmp}" sh "$0" "$@"
    fi
    debian_root_refusal="a Debian root needs root or sudo without a password"
    return 1
  fi
  if ! unshare --mount --pid --fork true 2>/dev/null; then
    debian_root_refusal="no mount and process namespace can be made here"
    return 1
  fi
}

# Prints the package sources for SUITE, "SITE SUITE COMPONENT" a line: the
# machine's own Debian sites (deb.debian.org when it lists none), the suite,
# its updates and its security updates, main only.
# Usage: debian_root_sources SUITE
debian_root_sources() {
  debian_root_listed=$(apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
    awk '$3 == "main"' | sort -u)
  debian_root_site=$(printf '%s\n' "$debian_root_listed" | awk '$2 !~ /-/ { print $1; exit }')
  debian_root_security=$(printf '%s\n' "$debian_root_listed" | awk '$2 ~ /-security$/ { print $1; exit }')
  printf '%s %s main\n%s %s-updates main\n%s %s-security main\n' \
    "${debian_root_site:-http://deb.debian.org/debian}" "$1" "${debian_root_site:-http://deb.debian.org/debian}" "$1" \
    "${debian_root_security:-http://deb.debian.org/debian-security}" "$1"
}

# Makes ROOT (removed first) a minimal Debian SUITE with the comma-separated
# PACKAGES, no services starting, the function PREPARE run with ROOT last
# (a user, settings). The result is kept as NAME-KEY.tar in the cache, KEY
# from the calling script, this file, debootstrap, the package sources and
# PACKAGES, and unpacked from there while they stay the same; an older
# NAME-*.tar goes. debootstrap's messages go to ROOT.debootstrap.log.
# Returns 2, saying so, when the root is not in the cache and the archive
# does not answer or does not deliver a package.
# Usage: debian_root_make ROOT NAME SUITE PACKAGES PREPARE
debian_root_make() {
  debian_root_list=$(debian_root_sources "$3")
  debian_root_mirror=$(printf '%s\n' "$debian_root_list" | awk '{ print $1; exit }')
  debian_root_key=$({
    cat "$0" "$debian_root_library"
    debootstrap --version
    printf '%s\n%s\n' "$debian_root_list" "$4"
  } | sha256sum | cut -c1-16)
  debian_root_pristine="$debian_root_cache/$2-$debian_root_key.tar"
  rm -rf --one-file-system "$1"
  mkdir "$1"
  if [ -f "$debian_root_pristine" ]; then
    tar -C "$1" -xf "$debian_root_pristine"
    return
  fi
  if ! wget -q -T 20 -t 2 -O /dev/null "$debian_root_mirror/dists/$3/InRelease"; then
    echo "Debian's archive does not answer for $3: $debian_root_mirror/dists/$3/InRelease"
    return 2
  fi
  debootstrap --variant=minbase --include="$4" "$3" "$1" "$debian_root_mirror" >"$1.debootstrap.log" 2>&1 || {
    tail -n 30 "$1.debootstrap.log"
    if grep -q "Couldn't download" "$1.debootstrap.log"; then
      echo "Debian's archive did not deliver the packages of $3 (debootstrap's own retries included)"
      return 2
    fi
    return 1
  }
  printf '%s\n' "$debian_root_list" | sed 's/^/deb /' >"$1/etc/apt/sources.list"
  # No services start inside the root, as in any chroot.
  printf '#!/bin/sh\nexit 101\n' >"$1/usr/sbin/policy-rc.d"
  chmod 755 "$1/usr/sbin/policy-rc.d"
  # The packages debootstrap fetched would only double the cached tar.
  find "$1/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -delete
  "$5" "$1"
  mkdir -p "$debian_root_cache"
  # Another run may make the same root at the same time: each writes its own.
  tar -C "$1" -cf "$debian_root_pristine.$$" .
  mv "$debian_root_pristine.$$" "$debian_root_pristine"
  find "$debian_root_cache" -maxdepth 1 -name "$2-????????????????.tar" ! -name "$2-$debian_root_key.tar" -delete
}

# Runs the shell command COMMAND in ROOT as USER (root too) in FOLDER, with
# the user's home, the system's PATH, no locale and the NAME=VALUEs, in a
# mount and PID namespace of its own: its mounts and every process it
# started end with it, or after TIMEOUT seconds. The root gets /proc, /dev,
# /sys, its own /run, the host's apt archive and the host folders named in
# debian_root_binds (space-separated), each at the same place.
# Usage: debian_root_run TIMEOUT ROOT USER FOLDER COMMAND [NAME=VALUE...]
debian_root_run() {
  debian_root_timeout=$1 debian_root_dir=$2 debian_root_user=$3 debian_root_folder=$4 debian_root_command=$5
  shift 5
  debian_root_home=$(awk -F: -v user="$debian_root_user" '$1 == user { print $6 }' "$debian_root_dir/etc/passwd")
  timeout --kill-after=30 "$debian_root_timeout" unshare --mount --pid --fork --kill-child sh -c '
    set -e
    mount --make-rprivate /
    mount -t proc proc "$1/proc"
    mount --rbind /dev "$1/dev"
    mount -t sysfs sysfs "$1/sys"
    mount -t tmpfs tmpfs "$1/run"
    # Packages this machine already fetched are not fetched again.
    mount --bind /var/cache/apt/archives "$1/var/cache/apt/archives"
    for bind in $6; do
      mkdir -p "$1$bind"
      mount --rbind "$bind" "$1$bind"
    done
    root=$1 user=$2 home=$3 folder=$4 command=$5
    shift 6
    exec chroot "$root" /usr/sbin/runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" \
      SHELL=/bin/bash PATH=/usr/local/bin:/usr/bin:/bin "$@" sh -c "cd \"\$0\" && $command" "$folder"
  ' sh "$debian_root_dir" "$debian_root_user" "$debian_root_home" "$debian_root_folder" "$debian_root_command" \
    "${debian_root_binds:-}" "$@"
}
