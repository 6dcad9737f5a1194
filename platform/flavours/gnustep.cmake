# The Cocoa layer on Linux, against GNUstep's Foundation and AppKit: GNUstep
# runs on Linux's kernel, loader, X server and JDKs.
set(PLATFORM_LAYERS shared posix linux cocoa gnustep)
# As on the Linux flavour, but with the shared C++ runtime: Foundation on
# GNUstep loads it anyway (through ICU), and a static copy would only be a
# second one.
set(PLATFORM_LAUNCHER_LINK_OPTIONS "LINKER:--dynamic-list=${PROJECT_SOURCE_DIR}/launcher/exports.list"
                                   "LINKER:--as-needed")
set(PLATFORM_BRIDGE_LINK_OPTIONS "LINKER:--version-script=${PROJECT_SOURCE_DIR}/hostbridge/exports.map"
                                 "LINKER:--as-needed")
