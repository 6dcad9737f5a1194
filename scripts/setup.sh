#!/bin/sh
# Installs what building and running the project need on Debian 12, and with
# --tests also what the tests need. Quick when everything is there already.
set -eu

packages="build-essential cmake ninja-build pkg-config libplist-dev libpugixml-dev libicu-dev libglib2.0-dev zlib1g-dev libpng-dev libxxhash-dev
libsquashfuse-dev libfuse3-dev libzstd-dev liblz4-dev liblzma-dev liblzo2-dev
libgtk-3-dev libx11-dev libxcb1-dev openjdk-17-jdk-headless libgtk-3-0 libx11-6 libxcb1 desktop-file-utils shared-mime-info"
if [ "${1:-}" = "--tests" ]; then
  # The full JDK for the Swing windows of the dialog tests, openbox for
  # their full-screen window; xauth, which xvfb-run needs and xvfb only
  # recommends; desktop-file-validate, gio, xdg-mime and the shared MIME
  # database for the bundle tool's desktop entries and MIME types; clang with
  # libFuzzer's runtime (only recommended by clang, so named here) for the
  # instrumented build and its fuzz targets, lld to link it quickly, and llvm
  # for the symbolizer that puts names in their reports. Debian's own Java desktop applications, which the bundle tool's
  # tests make bundles of; rpm and lintian, which make and check its packages;
  # GNUstep's Foundation and AppKit, its X11 back end and GCC's Objective-C++
  # for the Cocoa back end's build and tests; debootstrap for the fresh
  # machine the README's commands are tried on and the Debian releases the
  # demo's AppImage is started on; squashfs-tools, whose
  # mksquashfs makes the AppImage runtime's test images, fuse3 for
  # fusermount3, with which a normal user mounts them, zsync, whose
  # zsyncmake makes the update file beside an AppImage, and patchelf, which
  # gives an AppImage's programs the run path to the libraries it carries.
  packages="$packages gobjc++ libgnustep-base-dev libgnustep-gui-dev gnustep-back0.29 libgtest-dev googletest clang-format openjdk-17-jdk xvfb xauth xdotool imagemagick x11-utils openbox
desktop-file-utils libglib2.0-bin xdg-utils shared-mime-info clang libclang-rt-14-dev lld llvm jedit logisim jmol josm sweethome3d rpm lintian debootstrap
squashfs-tools fuse3 zsync patchelf"
fi

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "setup: these packages are missing and neither root nor sudo is available:$missing" >&2
  exit 1
fi
echo "setup: installing$missing"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
